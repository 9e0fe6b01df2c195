#include "updater/trusted_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

bool writableByOthers(const QString &path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false; // gone: nothing will be taken from it
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

namespace {

bool inside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QString distrustReason(const QString &path, const QString &updateFolder)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {};
    if (::lstat(name.constData(), &st) != 0)
        return {}; // gone: nothing will be taken from it
    if (S_ISLNK(st.st_mode)) {
        const QString root = QFileInfo(updateFolder).canonicalFilePath();
        const QString target = QFileInfo(path).canonicalFilePath();
        if (root.isEmpty() || target.isEmpty() || !inside(target, root))
            return QStringLiteral("Ссылка \"%1\" ведёт за пределы папки обновления").arg(shown);
        if (::stat(name.constData(), &st) != 0)
            return QStringLiteral("Ссылка \"%1\" ведёт за пределы папки обновления").arg(shown);
    }
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder && !S_ISREG(st.st_mode))
        return QStringLiteral("\"%1\" не является обычным файлом").arg(shown);
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return folder ? QStringLiteral("Папка обновления \"%1\" принадлежит другому пользователю").arg(shown)
                      : QStringLiteral("Файл обновления \"%1\" принадлежит другому пользователю").arg(shown);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return folder ? QStringLiteral("Папку обновления \"%1\" может изменять не только её владелец").arg(shown)
                      : QStringLiteral("Файл обновления \"%1\" может изменять не только его владелец").arg(shown);
    return {};
}

QStringList untrustedItems(const QString &updateFolder, const QStringList &subFolders)
{
    QStringList refused;
    const auto check = [&](const QString &path) {
        const QString why = distrustReason(path, updateFolder);
        if (!why.isEmpty())
            refused << why;
        return why.isEmpty();
    };
    const auto checkEntries = [&](const QString &folder) {
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString path = folder + QLatin1Char('/') + name;
            if (folder != updateFolder || !subFolders.contains(name))
                check(path);
        }
    };
    if (!check(updateFolder))
        return refused; // nothing in a folder another may change can be trusted
    checkEntries(updateFolder);
    for (const QString &sub : subFolders) {
        const QString folder = updateFolder + QLatin1Char('/') + sub;
        if (QFileInfo(folder).isSymLink() || QFileInfo::exists(folder)) {
            if (check(folder) && QFileInfo(folder).isDir())
                checkEntries(folder);
        }
    }
    return refused;
}

void requireTrustedUpdate(const QString &updateFolder, const QStringList &subFolders)
{
    const QStringList refused = untrustedItems(updateFolder, subFolders);
    if (!refused.isEmpty())
        throw std::runtime_error(QStringLiteral("Обновление не выполняется: в папке обновления есть то, чему нельзя "
                                                "доверять:\r\n%1")
                                     .arg(refused.join(QStringLiteral("\r\n")))
                                     .toStdString());
}

} // namespace updater
