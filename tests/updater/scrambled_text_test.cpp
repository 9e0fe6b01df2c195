#include "updater/scrambled_text.h"

#include "tests/updater/update_fixture.h"
#include "updater/string_scrambler_seam.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ScrambledText, ScriptLinesKeepTheirNumbersAcrossBlankLinesAndLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.upd"));
    const QByteArray file =
        QByteArray::fromStdString(updater::EncodeString("commit;", 0)) + "\r\n\r\n   \n"
        + QByteArray::fromStdString(updater::EncodeString(updater::toWin1251(QStringLiteral("-- Склад")), 40)) + "\n";
    updatertest::writeFile(path, file);
    const auto text = updater::readScrambledTextFile(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "commit;\n\n\n" + updater::toWin1251(QStringLiteral("-- Склад")) + "\n\n");
    EXPECT_FALSE(updater::readScrambledTextFile(dir.filePath(QStringLiteral("gone.upd"))));
}

TEST(ScrambledText, LogEntryBeyondTheScramblerLimitIsSplitNotLost)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("updater.upd"));
    QString statement;
    for (int i = 0; i < 3000; ++i)
        statement += QStringLiteral("ab%1 ").arg(i % 10); // 12 000 characters
    ASSERT_TRUE(updater::writeScrambledLog(path, {QStringLiteral("первая"), statement},
                                           QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
    const QStringList lines = updatertest::readLog(path);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("первая"));
    EXPECT_EQ(lines[1].size(), 10000 - 1) << "each part holds at most the scrambler's 10000 bytes";
    EXPECT_EQ((lines[1] + QLatin1Char(' ') + lines[2]).trimmed(), statement.trimmed());
    EXPECT_EQ(lines[3], QStringLiteral("02.01.2026 03:04:05"));
}

} // namespace
