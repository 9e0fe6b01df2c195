/*
 * Checks the text log by pointing it at a file in a temporary folder, writing entries and
 * comparing the raw bytes. Each entry must carry a date and time stamp, be encoded in Windows-1251
 * and end with CR LF. The path is a process-wide setting, so the fixture sets it before each of
 * its tests and clears it afterwards; the last test runs outside the fixture to see the default
 * path.
 */
#include "shell/services/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("erpdesk.log"));
        shell::setLogFilePath(m_path);
    }
    void TearDown() override { shell::setLogFilePath(QString()); }

    QByteArray contents() const
    {
        QFile f(m_path);
        // A file that can't be opened reads as empty, so a missing log fails the comparisons
        // instead of stopping the test here.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(LogFileTest, CreatesTheFileAndAppendsEntriesInWindows1251)
{
    ASSERT_FALSE(QFile::exists(m_path));
    shell::WriteLog(QStringLiteral("Королёв №5"));
    ASSERT_TRUE(QFile::exists(m_path));
    shell::WriteLog(QString());
    shell::WriteLog(QStringLiteral("первая\r\nвторая"));

    const QByteArray log = contents();
    // date, time, a blank, the text in 1251, CR LF; the text's own breaks as they are
    static const QRegularExpression entry(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d $"));
    const QList<QByteArray> lines = log.split('\n');
    // Three entries end in a line break and the third has one inside its text: four breaks, so
    // five parts, the last one empty.
    ASSERT_EQ(lines.size(), 5); // four line breaks, then nothing
    // The literal is split before the 5, because a hex escape takes in every hex digit that
    // follows and \xB95 would be one character.
    EXPECT_TRUE(lines[0].endsWith(" \xCA\xEE\xF0\xEE\xEB\xB8\xE2 \xB9"
                                  "5\r"))
        << lines[0].toStdString();
    // The first 20 characters are ten of date, a blank, eight of time and the blank before the
    // text.
    EXPECT_TRUE(entry.match(QString::fromLatin1(lines[0].left(20))).hasMatch()) << lines[0].toStdString();
    // An empty text still writes a stamp; only the CR has to be cut off before matching.
    EXPECT_TRUE(entry.match(QString::fromLatin1(lines[1].chopped(1))).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(" \xEF\xE5\xF0\xE2\xE0\xFF\r"));
    // The second line of a text gets no stamp of its own.
    EXPECT_EQ(lines[3], QByteArray("\xE2\xF2\xEE\xF0\xE0\xFF\r"));
    EXPECT_TRUE(lines[4].isEmpty());

    const QDateTime stamp =
        QDateTime::fromString(QString::fromLatin1(lines[0].left(19)), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    ASSERT_TRUE(stamp.isValid());
    // The difference is taken without its sign, and a minute is left for a slow run.
    EXPECT_LE(std::abs(stamp.secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(LogFileTest, ExistingFileOnlyGrows)
{
    {
        // The inner block closes the file, so the old bytes are on disk before WriteLog opens it.
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old entry\r\n");
    }
    shell::WriteLog(QStringLiteral("new"));
    const QByteArray log = contents();
    EXPECT_TRUE(log.startsWith("old entry\r\n"));
    EXPECT_TRUE(log.endsWith(" new\r\n"));
}

TEST_F(LogFileTest, UnwritableLogRaises)
{
    // A folder in the way of the file: neither created nor opened.
    ASSERT_TRUE(QDir().mkpath(m_path));
    EXPECT_THROW(shell::WriteLog(QStringLiteral("x")), shell::LogError);
}

TEST(LogFilePathTest, NamedAfterTheProgram)
{
    const QString path = shell::logFilePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/shell_services_files_test.log"))) << path.toStdString();
}

} // namespace
