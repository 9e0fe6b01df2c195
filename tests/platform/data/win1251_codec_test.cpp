/*
 * Checks the Windows-1251 codec both ways: all 256 byte values must decode as core's table does
 * and encode back unchanged, and characters outside the code page must become question marks.
 */
#include "platform/data/win1251_codec.h"

#include "core/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(Win1251CodecTest, AgreesWithCoresTableOnEveryByteAndComesBackUnchanged)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QTextCodec &codec = data::Win1251Codec::instance();
    const QString text = codec.toUnicode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text, QString::fromStdString(core::win1251ToUtf8(all.toStdString())));
    EXPECT_EQ(codec.fromUnicode(text), all);
}

TEST(Win1251CodecTest, ACharacterOutsideTheCodePageIsOneQuestionMark)
{
    const QTextCodec &codec = data::Win1251Codec::instance();
    // The four-byte character takes two QChars but gives one question mark; the euro sign has a
    // byte of its own, 0x88.
    EXPECT_EQ(codec.fromUnicode(QString::fromUtf8("Цена \xF0\x9F\x98\x80 €")), QByteArray("\xD6\xE5\xED\xE0 ? \x88"));
    EXPECT_EQ(codec.fromUnicode(QStringLiteral("中文")), QByteArray("??"));
}

} // namespace
