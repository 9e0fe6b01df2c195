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

bool ownedByUs(const struct stat &st)
{
    return st.st_uid == 0 || st.st_uid == ::geteuid();
}

// The folders above path up to "/", nearest first.
QStringList ancestors(const QString &path)
{
    QStringList folders;
    QString folder = QDir::cleanPath(path);
    while (folder != QLatin1String("/") && !folder.isEmpty()) {
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        folder = slash <= 0 ? QStringLiteral("/") : folder.left(slash);
        folders << folder;
    }
    return folders;
}

// Why a folder above the update folder is not to be trusted; empty when it
// may be. It must be owned by root or by the user running the updater and
// writable by no one else, unless it is sticky (as /tmp is).
QString ancestorDistrustReason(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    struct stat st
    {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return {}; // missing: no update folder below it to take anything from, and its parent is checked
    if (!ownedByUs(st))
        return QStringLiteral("Папка \"%1\", в которой лежит папка обновления, принадлежит другому пользователю")
            .arg(shown);
    // A sticky folder (/tmp) lets others add entries but not rename or remove ours.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
        return QStringLiteral("Папку \"%1\", в которой лежит папка обновления, может изменять не только её владелец")
            .arg(shown);
    return {};
}

QStringList untrustedAncestors(const QString &updateFolder)
{
    // Both the path as given and the one its links lead to: whoever may
    // write either could swap the update folder between the check and the copy.
    QStringList folders = ancestors(QFileInfo(updateFolder).absoluteFilePath());
    const QString canonical = QFileInfo(updateFolder).canonicalFilePath();
    if (!canonical.isEmpty()) {
        for (const QString &folder : ancestors(canonical)) {
            if (!folders.contains(folder))
                folders << folder;
        }
    }
    QStringList refused;
    for (const QString &folder : std::as_const(folders)) {
        const QString why = ancestorDistrustReason(folder);
        if (!why.isEmpty())
            refused << why;
    }
    return refused;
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
    if (!ownedByUs(st))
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
    refused = untrustedAncestors(updateFolder);
    if (!refused.isEmpty() || !check(updateFolder))
        return refused; // nothing in a folder another may change or swap can be trusted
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
