/*
 * Helpers that put update packages and logs on disk for the updater tests and read them back.
 * Scripts go through the same conversion and scrambling functions the updater library offers, so
 * tests can state their SQL as plain text.
 */
#include "tests/updater/update_fixture.h"

#include "updater/scrambled_text.h"
#include "updater/string_scrambler_seam.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace updatertest {

QString executorPath()
{
    return QStringLiteral(UPDATER_EXECUTOR_PATH);
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A fatal assertion leaves only this helper; the calling test goes on, marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
}

void writeScript(const QString &path, const QString &sql)
{
    QByteArray out;
    // split keeps empty parts, so blank lines hold their place and line numbers in errors match
    // the SQL.
    for (const QString &line : sql.split(QLatin1Char('\n'))) {
        out += QByteArray::fromStdString(updater::EncodeString(updater::toWin1251(line), 0));
        out += "\r\n";
    }
    writeFile(path, out);
}

QStringList readLog(const QString &path)
{
    // A missing log reads as an empty list.
    return updater::readScrambledLog(path).value_or(QStringList());
}

void setAge(const QString &path, int secondsFromNow)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow), QFileDevice::FileModificationTime));
}

} // namespace updatertest
