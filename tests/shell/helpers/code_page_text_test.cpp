/*
 * Checks the conversion between Unicode text and the single-byte Windows-1251 and DOS 866 code
 * pages, in both directions.
 */
#include "shell/helpers/code_page_text.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePageTextTest, ProgramTextToFileBytesAndBack)
{
    const QString name = QStringLiteral("Королёв №5");
    // The digit 5 stands in a literal of its own because a hex escape would swallow it as a
    // further digit.
    EXPECT_EQ(shell::toWin1251(name), QByteArray("\xCA\xEE\xF0\xEE\xEB\xB8\xE2 \xB9"
                                                 "5"));
    EXPECT_EQ(shell::toDos866(name), QByteArray("\x8A\xAE\xE0\xAE\xAB\xF1\xA2 \xFC"
                                                "5"));
    EXPECT_EQ(shell::fromDos866(shell::toDos866(name)), name);
    EXPECT_EQ(shell::fromWin1251(shell::toWin1251(name)), name);
    // Characters missing from the code page become "?". The emoji takes two UTF-16 units but must
    // yield a single "?", while the euro sign does exist in 1251, as 0x88.
    EXPECT_EQ(shell::toWin1251(QStringLiteral("日€😀")), QByteArray("?\x88?"));
}

} // namespace
