/*
 * Settles where bank files are read from and written to. The exchange folder comes from the
 * settings or falls back to the home folder, and is created on demand; the other two functions
 * turn the paths of a description into full ones, leaving absolute paths alone.
 */
#include "accounting/bank_exchange_folder.h"

#include "shell/services/db_ini_file.h"
#include "shell/services/store_vars.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace accounting {

QString BankExchangeFolder(QString *error)
{
    QString folder = shell::DBIni
                         ? shell::DBIni->ReadString(QStringLiteral("General"), QStringLiteral("BankFolder"), QString())
                         : QString();
    folder = folder.trimmed();
    // Just a leading "~/" is expanded: "~/pay" becomes "pay" in the home folder.
    if (folder.isEmpty())
        folder = QDir::home().filePath(QStringLiteral("bank"));
    else if (folder.startsWith(QLatin1String("~/")))
        folder = QDir::home().filePath(folder.mid(2));
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("Не удалось создать папку обмена с банком %1").arg(folder);
            return {};
        }
        // Reached for a folder created here; an existing one keeps its permissions.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder;
}

QString BankDescriptionPath(const QString &path)
{
    if (QFileInfo(path).isAbsolute())
        return path;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("erpdesk-bank/") + path);
}

QString BankOutputPath(const QString &path, const QString &folder)
{
    return QFileInfo(path).isAbsolute() ? path : QDir(folder).filePath(path);
}

} // namespace accounting
