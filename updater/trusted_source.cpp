#include "updater/trusted_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <sys/stat.h>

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

void requireFolder(const QString &folder)
{
    if (writableByOthers(folder))
        throw std::runtime_error(QStringLiteral("Папку обновления \"%1\" может изменять не только её владелец: "
                                                "обновление из неё не выполняется")
                                     .arg(QDir::toNativeSeparators(folder))
                                     .toStdString());
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files) {
        if (writableByOthers(file.filePath()))
            throw std::runtime_error(QStringLiteral("Файл обновления \"%1\" может изменять не только его владелец: "
                                                    "обновление не выполняется")
                                         .arg(QDir::toNativeSeparators(file.filePath()))
                                         .toStdString());
    }
}

} // namespace

void requireTrustedUpdate(const QString &updateFolder, const QStringList &subFolders)
{
    requireFolder(updateFolder);
    for (const QString &sub : subFolders) {
        const QString folder = updateFolder + QLatin1Char('/') + sub;
        if (QFileInfo(folder).isDir())
            requireFolder(folder);
    }
}

} // namespace updater
