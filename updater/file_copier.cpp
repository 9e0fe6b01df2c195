/*
 * Installs a newer file over an older one so that the target name refers to either the complete
 * old file or the complete new one. updateFile compares modification times, copies the source to a
 * hidden temporary file beside the target, keeps the old file in a backup folder, and then renames
 * the temporary over the target. The temporary lies in the target's folder because rename works
 * only within one file system. A failed step removes the temporary and ends in an exception.
 */
#include "updater/file_copier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace updater {
namespace {

[[noreturn]] void raise(const QString &text, const QString &name)
{
    throw std::runtime_error((text + QLatin1Char('"') + name + QLatin1Char('"')).toStdString());
}

// Owns one descriptor. A negative value, from a failed open, is allowed and is not closed by the
// destructor.
class Fd
{
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    // Gives up the descriptor before closing, so the destructor cannot close a number that may
    // since have been reused. The result matters for written files: some write errors are reported
    // only at close.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// write may take fewer bytes than asked, so the loop goes on from where it stopped; an interrupted
// call is repeated.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies source into a new file at path (which must not exist) with the
// source's mode and times, flushed to disk. Removes the partial file on failure.
bool copyContents(const std::string &source, const struct stat &sourceStat, const std::string &path,
                  const CopyObserver &observer)
{
    // Not blocking: a pipe put where a file was expected must fail, not hang the run.
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0)
        return false;
    struct stat opened
    {};
    // Checks the opened descriptor rather than the path, so the answer is about the very file
    // being read. Folders and pipes open successfully above and are refused here.
    if (::fstat(in.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return false;
    // O_EXCL refuses a name already present, and the early return leaves that file alone. Mode
    // 0600 keeps the unfinished copy to its owner until fchmod sets the final mode.
    Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return false;
    bool ok = true;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAll(out.get(), buffer.data(), static_cast<size_t>(n)))) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (observer)
            observer(CopyStep::ChunkWritten);
    }
    if (ok) {
        // Times are set after the last write, which would change them again. updateFile compares
        // the copied modification time, so a repeated run with the same source finds equal times
        // and skips the file. fsync comes last to cover contents, mode and times.
        const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        ok = ::fchmod(out.get(), sourceStat.st_mode & 07777) == 0 && ::futimens(out.get(), times) == 0
             && ::fsync(out.get()) == 0;
    }
    // close() stands first so that it runs even when ok is already false.
    ok = out.close() && ok;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

// A new or renamed entry belongs to the folder, and flushing the file alone may not preserve it
// through a crash. Failure here is ignored.
void syncFolder(const std::string &folder)
{
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

// Temporary files of this name left by an updater that was killed: their process is gone.
void removeAbandoned(const QString &folder, const QString &name)
{
    const QString prefix = QLatin1Char('.') + name + QStringLiteral(".updating-");
    const QStringList leftovers = QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString &leftover : leftovers) {
        bool ok = false;
        // For ".a.txt.updating-1234-2" the part after the prefix is "1234-2", which gives process
        // 1234.
        const pid_t pid = leftover.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toInt(&ok);
        // Signal 0 delivers nothing and only tests for the process. Just ESRCH proves it gone:
        // EPERM means a live process of another user. Zero and negative numbers would address
        // process groups.
        if (ok && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(folder + QLatin1Char('/') + leftover);
    }
}

// removeAbandoned parses this format, so the two must change together.
std::string temporaryName(const std::string &folder, const std::string &name)
{
    // hidden, next to the target, unique per process and call
    static unsigned counter = 0;
    return folder + "/." + name + ".updating-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// The old file kept in the backup folder: a second name of the same file
// where the file system allows, else a complete copy put in place by rename.
bool keepBackup(const std::string &target, const struct stat &targetStat, const std::string &backup)
{
    // The later rename moves only the target's name to the new file; the old contents live on
    // under this second name.
    if (::link(target.c_str(), backup.c_str()) == 0)
        return true;
    // An existing backup is not overwritten. Other errors, such as a file system without hard
    // links, lead to the copy below.
    if (errno == EEXIST)
        return false;
    const std::string folder = QFileInfo(QString::fromStdString(backup)).path().toStdString();
    const std::string name = QFileInfo(QString::fromStdString(backup)).fileName().toStdString();
    const std::string temporary = temporaryName(folder, name);
    if (!copyContents(target, targetStat, temporary, {}))
        return false;
    if (::rename(temporary.c_str(), backup.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// A free name for the backup: the file's own, or with " (2)", " (3)"... when
// the same file was already replaced within the minute.
std::string freeBackupName(const QString &folder, const QString &fileName)
{
    QString candidate = folder + QLatin1Char('/') + fileName;
    // exists() follows links and reports a dangling one as absent, hence the separate isSymLink
    // test.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder + QLatin1Char('/') + fileName + QStringLiteral(" (%1)").arg(n);
    return QFile::encodeName(candidate).toStdString();
}

} // namespace

// The folder must end in a slash, since the name is appended directly. Calls within the same
// minute share one backup folder.
QString backupFolderFor(const QString &targetFolder, const QDateTime &now)
{
    return targetFolder + QStringLiteral("backup_") + now.toString(QStringLiteral("dd.MM.yyyy_hhmm"));
}

// Returns true when the file was put in place, false when the target is already as new; failures
// throw std::runtime_error.
bool updateFile(const QString &sourcePath, const QString &targetFolder, const QDateTime &now, const CopyTexts &texts,
                const CopyObserver &observer)
{
    const QString fileName = QFileInfo(sourcePath).fileName();
    const QString targetPath = targetFolder + fileName;
    const std::string source = QFile::encodeName(sourcePath).toStdString();
    const std::string target = QFile::encodeName(targetPath).toStdString();
    const std::string folder = QFile::encodeName(QFileInfo(targetPath).path()).toStdString();

    struct stat sourceStat
    {};
    if (::stat(source.c_str(), &sourceStat) != 0)
        raise(texts.copyFailure, targetPath);
    struct stat targetStat
    {};
    const bool exists = ::stat(target.c_str(), &targetStat) == 0;
    // Whole seconds are compared: a source at 100.9 and a target at 100.2 count as equal.
    if (exists && targetStat.st_mtim.tv_sec >= sourceStat.st_mtim.tv_sec)
        return false;

    removeAbandoned(QFileInfo(targetPath).path(), fileName);
    const std::string temporary = temporaryName(folder, QFile::encodeName(fileName).toStdString());
    if (!copyContents(source, sourceStat, temporary, observer))
        raise(texts.copyFailure, targetPath);
    if (observer)
        observer(CopyStep::TemporaryComplete);

    // Done only once the new copy is complete, so a failed copy creates no backup folder, and
    // before the rename, which takes the target name from the old file.
    if (exists) {
        const QString backupFolder = backupFolderFor(targetFolder, now);
        if (!QDir().mkpath(backupFolder)) {
            ::unlink(temporary.c_str());
            raise(QStringLiteral("Не удалось создать папку для резервного копирования "), backupFolder);
        }
        if (!keepBackup(target, targetStat, freeBackupName(backupFolder, fileName))) {
            ::unlink(temporary.c_str());
            raise(texts.backupFailure, targetPath);
        }
        // The backup's entry is flushed before the target changes, so a crash after the rename
        // should still find it.
        syncFolder(QFile::encodeName(backupFolder).toStdString());
        if (observer)
            observer(CopyStep::BackupMade);
    }
    // Replaces the name in one step; a process that has the old file open keeps reading the old
    // contents.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        raise(texts.copyFailure, targetPath);
    }
    syncFolder(folder);
    if (observer)
        observer(CopyStep::Replaced);
    return true;
}

} // namespace updater
