/*
 * Locates, reads and writes the updater's settings file. A caller takes the path from
 * settingsFilePath and gives the same one to loadSettings and storePaths. The two are tied by the
 * file's permissions: loading refuses a password when group or others have access, and storing
 * leaves the file to its owner, so a password refused once is taken on the next load.
 */
#include "updater/update_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace updater {
namespace {

const QString FileName = QStringLiteral("updater.ini");

bool readableByOthers(const QString &fileName)
{
    struct stat st
    {};
    // Any group or other bit counts, not just reading: mode 0600 gives false, 0640 and 0602 give
    // true.
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

} // namespace

QString settingsFilePath(const QString &programFolder)
{
    const QString beside = QDir(programFolder).filePath(FileName);
    // An existing file wins even in a read-only folder, so stored settings are not lost from view;
    // storePaths then reports the failure.
    if (QFileInfo::exists(beside) || QFileInfo(programFolder).isWritable())
        return beside;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(FileName);
}

UpdateSettings loadSettings(const QString &fileName)
{
    UpdateSettings s;
    if (!QFileInfo::exists(fileName))
        return s;
    QSettings ini(fileName, QSettings::IniFormat);
    s.basePath = ini.value(QStringLiteral("Main/BasePath")).toString();
    s.fireBirdPath = ini.value(QStringLiteral("Main/FireBirdPath")).toString();
    s.updatePath = ini.value(QStringLiteral("Main/UpdatePath")).toString();
    s.instDir = ini.value(QStringLiteral("Main/InstDir")).toString();
    s.customerId = ini.value(QStringLiteral("Main/CustomerId")).toString();
    // A file without this key keeps the default login already in s.
    s.adminUser = ini.value(QStringLiteral("Admin/User"), s.adminUser).toString();
    const QString password = ini.value(QStringLiteral("Admin/Password")).toString();
    if (!password.isEmpty() && readableByOthers(fileName))
        s.passwordIgnored = true;
    else
        s.adminPassword = password;
    return s;
}

bool storePaths(const QString &fileName, const UpdateSettings &s)
{
    QDir().mkpath(QFileInfo(fileName).path());
    {
        // The block ends the QSettings object before the permissions are set, so no later write of
        // its own can follow them. setValue alone reports no failure; status is meaningful after
        // sync.
        QSettings ini(fileName, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Main/BasePath"), s.basePath);
        ini.setValue(QStringLiteral("Main/FireBirdPath"), s.fireBirdPath);
        ini.setValue(QStringLiteral("Main/UpdatePath"), s.updatePath);
        ini.setValue(QStringLiteral("Main/InstDir"), s.instDir);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    return QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace updater
