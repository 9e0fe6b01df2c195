/*
 * Appends dated entries to a log file whose path is worked out anew for each one: the override if
 * set, else beside the program, else the user's state folder. Between calls nothing is kept but
 * the override, so a changed path takes effect with the next entry.
 */
#include "shell/services/log_file.h"

#include "shell/helpers/code_page_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell {

namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

QString stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // An empty variable counts the same as an unset one.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QLatin1Char('/') + QCoreApplication::applicationName();
}

} // namespace

QString logFilePath()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // Just the last extension is replaced: "client.v2.exe" gives "client.v2.log".
    const QString name = program.completeBaseName() + QStringLiteral(".log");
    if (QFileInfo(program.absolutePath()).isWritable())
        return program.absolutePath() + QLatin1Char('/') + name;
    return stateFolder() + QLatin1Char('/') + name;
}

QString userStateFolder()
{
    return stateFolder();
}

void setLogFilePath(const QString &path)
{
    overridePath() = path;
}

void WriteLog(const QString &text)
{
    if (!QCoreApplication::instance())
        return;
    const QString path = logFilePath();
    // The state folder may not exist yet. The result is not checked here, because a folder that
    // could not be made shows up as a failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Append mode creates a missing file; every write lands at the end even
    // when another copy of the program appended in between.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw LogError(QStringLiteral("Не удалось открыть журнал %1: %2").arg(path, file.errorString()).toStdString());
    const QString entry = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                          + QLatin1Char(' ') + text + QStringLiteral("\r\n");
    const QByteArray bytes = toWin1251(entry);
    // write may do no more than fill the buffer, so flush is needed to bring a disk error to light
    // while it can still be thrown.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw LogError(
            QStringLiteral("Не удалось записать в журнал %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace shell
