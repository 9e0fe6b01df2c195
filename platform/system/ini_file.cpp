/*
 * Keeps string settings in an INI file through QSettings, addressing each value as section/key.
 * The default file lies beside the program when that folder is writable, otherwise in the user's
 * configuration folder.
 */
#include "platform/system/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace sys {

QString IniFile::defaultPath()
{
    const QString program = QCoreApplication::applicationFilePath();
    const QFileInfo info(program);
    // A program path without a base name still needs a file name, hence the fixed one.
    const QString fileName = (info.completeBaseName().isEmpty() ? QStringLiteral("erpdesk") : info.completeBaseName())
                             + QStringLiteral(".ini");
    if (!program.isEmpty() && QFileInfo(info.absolutePath()).isWritable())
        return info.absolutePath() + QLatin1Char('/') + fileName;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The fallback folder may not exist yet, so it is made before the path is handed out.
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + fileName;
}

IniFile::IniFile()
    : IniFile(defaultPath())
{}

IniFile::IniFile(const QString &path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{}

IniFile::~IniFile() = default;

QString IniFile::path() const
{
    return m_settings->fileName();
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_settings->value(section + QLatin1Char('/') + key, defaultValue).toString();
}

bool IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_settings->setValue(section + QLatin1Char('/') + key, value);
    // QSettings delays its writes; syncing at once lets the status below tell whether the file was
    // written.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace sys
