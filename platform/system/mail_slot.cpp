#include "platform/system/mail_slot.h"

#include "core/code_page.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sys {

namespace {

const char *const kCreateError = "TMailSlotServer: Ошибка создания канала !";
const char *const kInfoError = "TMailSlotServer: Ошибка сбора информации!";
const char *const kReadError = "TMailSlotServer: Ошибка чтения сообщения !";

// The folder must be ours and closed to everybody else, or another user
// could plant a socket there and read the worker's messages.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st
    {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool fillAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= static_cast<int>(sizeof(address.sun_path)))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

} // namespace

namespace {

// Without a runtime folder the slots live in the user's own cache folder: a
// name in the shared temporary folder could be taken first by another user.
QString fallbackSlotBase()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            throw MailSlotError(kCreateError);
        cache = home + QStringLiteral("/.cache");
    }
    const QByteArray bytes = QFile::encodeName(cache);
    if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST)
        throw MailSlotError(kCreateError);
    struct stat st
    {};
    if (::stat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 022) != 0)
        throw MailSlotError(kCreateError);
    return cache;
}

} // namespace

QString mailSlotFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!base.isEmpty() && QFileInfo(base).isDir())
        folder = base + QStringLiteral("/zir-slots");
    else
        folder = fallbackSlotBase() + QStringLiteral("/zir-slots");
    const QByteArray bytes = QFile::encodeName(folder);
    if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST)
        throw MailSlotError(kCreateError);
    if (!isPrivateFolder(bytes))
        throw MailSlotError(kCreateError);
    return folder;
}

QString mailSlotPath(const QString &name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    if (!valid.match(name).hasMatch() || name.startsWith(QLatin1Char('.')))
        throw MailSlotError(kCreateError);
    return mailSlotFolder() + QLatin1Char('/') + name;
}

MailSlotServer::~MailSlotServer()
{
    Close();
}

void MailSlotServer::Open(const QString &name)
{
    Close();
    const QString path = mailSlotPath(name);
    sockaddr_un address{};
    if (!fillAddress(path, address))
        throw MailSlotError(kCreateError);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw MailSlotError(kCreateError);
    // A socket file left by a worker that did not end cleanly would block the
    // name; only our own private folder is touched.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        throw MailSlotError(kCreateError);
    }
    m_fd = fd;
    m_path = path;
}

void MailSlotServer::ReadMessage(int timeoutMs, QString &text)
{
    if (m_fd < 0)
        throw MailSlotError(kInfoError);
    pollfd waiting{m_fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&waiting, 1, timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        throw MailSlotError(kInfoError);
    // One byte more than the limit tells an over-long message from a full one.
    char buffer[kMaxMailSlotMessage + 1];
    ssize_t got = 0;
    do {
        got = ::recv(m_fd, buffer, sizeof(buffer), MSG_TRUNC);
    } while (got < 0 && errno == EINTR);
    if (got < 0 || got > kMaxMailSlotMessage)
        throw MailSlotError(kReadError);
    // The message is Windows-1251 text that ends at the first zero byte,
    // whatever follows it in the datagram.
    const std::string_view bytes(buffer, static_cast<std::size_t>(got));
    const std::string_view message = bytes.substr(0, bytes.find('\0'));
    text = QString::fromStdString(core::win1251ToUtf8(message));
}

void MailSlotServer::Close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
}

bool sendMailSlotMessage(const QString &name, const QByteArray &message)
{
    if (message.size() > kMaxMailSlotMessage)
        return false;
    sockaddr_un address{};
    try {
        if (!fillAddress(mailSlotPath(name), address))
            return false;
    } catch (const MailSlotError &) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const ssize_t sent = ::sendto(fd, message.constData(), static_cast<size_t>(message.size()), 0,
                                  reinterpret_cast<sockaddr *>(&address), sizeof(address));
    ::close(fd);
    return sent == message.size();
}

} // namespace sys
