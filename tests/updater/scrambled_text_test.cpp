/*
 * Checks that plain text survives the trip into its scrambled file form and back. The tests build
 * files in a temporary folder, either line by line with EncodeString or through scrambleTextFile
 * and writeScrambledLog, then read them back and compare the result with the expected text. They
 * also pin down line positions, the refusal of input that cannot be scrambled and the splitting of
 * log entries that are too long.
 */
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
    // Mixes CRLF and LF line ends, an empty line and a line of three spaces. The two text lines
    // are encoded with different second arguments, 0 and 40, and both have to decode.
    const QByteArray file =
        QByteArray::fromStdString(updater::EncodeString("commit;", 0)) + "\r\n\r\n   \n"
        + QByteArray::fromStdString(updater::EncodeString(updater::toWin1251(QStringLiteral("-- Склад")), 40)) + "\n";
    updatertest::writeFile(path, file);
    const auto text = updater::readScrambledTextFile(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "commit;\n\n\n" + updater::toWin1251(QStringLiteral("-- Склад")) + "\n\n");
    EXPECT_FALSE(updater::readScrambledTextFile(dir.filePath(QStringLiteral("gone.upd"))));
}

TEST(ScrambledText, APlainScriptScramblesIntoWhatAnUpdateReads)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("5.sql"));
    const QString script = dir.filePath(QStringLiteral("5.upd"));
    const QString sql = QStringLiteral("-- Склад «Южный»\r\ninsert into t values ('ё');\n\ncommit;\n");
    updatertest::writeFile(plain, sql.toUtf8());
    QString error;
    ASSERT_TRUE(updater::scrambleTextFile(plain, script, &error)) << error.toStdString();
    const auto text = updater::readScrambledTextFile(script);
    ASSERT_TRUE(text);
    // CRLF has become LF, and the UTF-8 input has become Windows-1251.
    EXPECT_EQ(*text, updater::toWin1251(QStringLiteral("-- Склад «Южный»\ninsert into t values ('ё');\n\ncommit;\n\n")))
        << "the reader gives the last line break's empty line too";

    // A file already in Windows-1251 is taken as it is.
    updatertest::writeFile(plain, QByteArray::fromStdString(updater::toWin1251(QStringLiteral("-- Касса\n"))));
    ASSERT_TRUE(updater::scrambleTextFile(plain, script, &error)) << error.toStdString();
    EXPECT_EQ(*updater::readScrambledTextFile(script), updater::toWin1251(QStringLiteral("-- Касса\n\n")));

    // What the scrambler cannot carry is refused by line, and the old script stays.
    const std::pair<QByteArray, QString> bad[] = {
        {QStringLiteral("commit;\n-- 漢字\n").toUtf8(), QStringLiteral("Строка 2")},
        {QByteArray(10001, 'x'), QStringLiteral("Строка 1")}};
    for (const auto &[contents, where] : bad) {
        updatertest::writeFile(plain, contents);
        EXPECT_FALSE(updater::scrambleTextFile(plain, script, &error));
        EXPECT_TRUE(error.startsWith(where)) << error.toStdString();
        EXPECT_EQ(*updater::readScrambledTextFile(script), updater::toWin1251(QStringLiteral("-- Касса\n\n")));
    }
    EXPECT_FALSE(updater::scrambleTextFile(dir.filePath(QStringLiteral("gone.sql")), script, &error));
}

TEST(ScrambledText, LogEntryBeyondTheScramblerLimitIsSplitNotLost)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("updater.upd"));
    QString statement;
    // Each turn adds four characters, so every fourth one is a space.
    for (int i = 0; i < 3000; ++i)
        statement += QStringLiteral("ab%1 ").arg(i % 10); // 12 000 characters
    ASSERT_TRUE(updater::writeScrambledLog(path, {QStringLiteral("первая"), statement},
                                           QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
    const QStringList lines = updatertest::readLog(path);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("первая"));
    // Character 10000 is a space, as 10000 divides by four, and it does not come back from the
    // log. The part therefore reads as 9999 characters, and the next check puts the space back
    // between the parts.
    EXPECT_EQ(lines[1].size(), 10000 - 1) << "each part holds at most the scrambler's 10000 bytes";
    EXPECT_EQ((lines[1] + QLatin1Char(' ') + lines[2]).trimmed(), statement.trimmed());
    EXPECT_EQ(lines[3], QStringLiteral("02.01.2026 03:04:05"));

    // What updater --read-log refuses rather than print as a log.
    EXPECT_FALSE(updater::readScrambledLog(dir.filePath(QStringLiteral("gone.upd"))));
    updatertest::writeFile(path, "plain text, no log\n");
    // A missing log gives an empty result, but a file that is there and does not decode throws, so
    // a caller has to handle both.
    EXPECT_THROW((void)updater::readScrambledLog(path), std::runtime_error);
}

} // namespace
