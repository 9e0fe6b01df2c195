/*
 * Keeps report files in one folder and tells whether a stored copy can be used again. The
 * constructor checks the folder and throws on failure, so an object exists only once those checks
 * have passed. After that isCurrent and store both build their paths through pathOf, which turns
 * away names that could lead out of the folder. A false from isCurrent means the body has to be
 * stored anew; only the folder path is held between calls.
 */
#include "reports/report_cache.h"

#include "platform/rtl/errors.h"
#include "reports/report_crc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace reports {

namespace {

[[noreturn]] void refuse(const QString &text)
{
    throw rtl::Error(text);
}

} // namespace

QString ReportCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zir/Reports");
}

ReportCache::ReportCache(const QString &folder)
    : m_folder(QDir::cleanPath(folder))
{
    if (m_folder.isEmpty())
        refuse(QStringLiteral("Папка отчётов не задана"));
    const QByteArray native = QFile::encodeName(m_folder);
    struct stat st
    {};
    if (::lstat(native.constData(), &st) != 0) {
        // mkpath obeys the umask, so chmod sets the exact mode; the second lstat refills st, which
        // the tests below read.
        if (!QDir().mkpath(m_folder) || ::chmod(native.constData(), 0700) != 0 || ::lstat(native.constData(), &st) != 0)
            refuse(QStringLiteral("Папка отчётов %1 не создана").arg(m_folder));
    }
    // A link could point the cache anywhere; another user's folder, or one
    // others may write, could hand us a body we would run as our own.
    if (!S_ISDIR(st.st_mode))
        refuse(QStringLiteral("Папка отчётов %1 не папка").arg(m_folder));
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        refuse(QStringLiteral("Папка отчётов %1 доступна для записи другим пользователям: отчёты из неё не "
                              "выполняются")
                   .arg(m_folder));
}

bool ReportCache::isPlainFileName(const QString &name)
{
    // Two dots are refused anywhere in the name, so "a..b" fails too, while a single leading dot
    // passes.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString ReportCache::pathOf(const QString &fileName) const
{
    if (!isPlainFileName(fileName))
        refuse(QStringLiteral("Недопустимое имя файла отчёта «%1»").arg(fileName));
    return m_folder + QLatin1Char('/') + fileName;
}

bool ReportCache::isCurrent(const QString &fileName, qint32 crc) const
{
    const QString path = pathOf(fileName);
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // A file that exists but cannot be read throws rtl::Error here instead of counting as out of
    // date.
    return ReportFileCRC32(path) == crc;
}

void ReportCache::store(const QString &fileName, const QByteArray &body, const QDateTime &fileDate) const
{
    const QString path = pathOf(fileName);
    // The rename replaces a read-only file as well: the folder is ours.
    QTemporaryFile file(m_folder + QStringLiteral("/.") + fileName + QStringLiteral(".XXXXXX"));
    // flush pushes out buffered bytes, so a full disk shows before the rename; on a throw
    // QTemporaryFile deletes its file.
    if (!file.open() || file.write(body) != body.size() || !file.flush())
        refuse(QStringLiteral("Файл отчёта %1 не записан: %2").arg(path, file.errorString()));
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        refuse(QStringLiteral("Файл отчёта %1 не записан: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    file.setAutoRemove(false);
    // A time that cannot be set is ignored, since isCurrent goes by the checksum alone.
    if (fileDate.isValid()) {
        QFile written(path);
        if (written.open(QIODevice::ReadWrite))
            (void)written.setFileTime(fileDate, QFileDevice::FileModificationTime);
    }
}

} // namespace reports
