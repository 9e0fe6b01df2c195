/*
 * Converts between code page 1251 bytes and QString in both directions, checking that bytes
 * survive the round trip and that foreign characters degrade predictably.
 */
#include "controls/script/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScriptCp1251Test, EveryByteComesBackAsItselfTheUndefinedOneIncluded)
{
    std::string all;
    // The counter is an int because an 8-bit one could never reach 256.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = script::cp1251::toUnicode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0x98).unicode(), 0x0098); // undefined in 1251: kept, not replaced
    EXPECT_EQ(text.at(0xA8), QChar(u'Ё'));
    EXPECT_EQ(text.at(0xB9), QChar(u'№'));
    EXPECT_EQ(script::cp1251::fromUnicode(text), all);
}

TEST(ScriptCp1251Test, ACharacterOutsideTheCodePageIsOneQuestionMark)
{
    // The expected bytes are code page 1251: Ё is A8, ж is E6 and the euro sign is 88.
    struct Case
    {
        QString text;
        std::string bytes;
    } cases[] = {
        {QStringLiteral("Ёж"), "\xA8\xE6"},
        {QString::fromUtf8("a\xF0\x9F\x98\x80z"), "a?z"}, // a surrogate pair is one character
        {QStringLiteral("€ 5"), "\x88 5"},
        {QStringLiteral("中"), "?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(script::cp1251::fromUnicode(c.text), c.bytes);
    }
}

} // namespace
