#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace updatertest {

// The script executor library of this build.
QString executorPath();
// Writes a file, creating its folder.
void writeFile(const QString &path, const QByteArray &contents);
// A scrambled script file: each line of the SQL (UTF-8 here, Windows-1251 in
// the file) scrambled as an update package carries it.
void writeScript(const QString &path, const QString &sql);
// The plain lines of a scrambled log file.
QStringList readLog(const QString &path);
// Sets a file's modification time, seconds from now (negative: in the past).
void setAge(const QString &path, int secondsFromNow);

} // namespace updatertest
