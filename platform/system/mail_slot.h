#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The report worker's mailslot: a local datagram socket (AF_UNIX, SOCK_DGRAM)
// in a folder only the current user can open, so that nobody else can send
// the worker a message. One message is at most kMaxMailSlotMessage bytes.
namespace sys {

inline constexpr int kMaxMailSlotMessage = 4096;

class MailSlotError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The folder of the user's slots: $XDG_RUNTIME_DIR/zir-slots, or a private
// folder under the temporary folder when it is unset. Created 0700 when
// missing; a folder that another user owns or others can open is refused.
// throws MailSlotError
[[nodiscard]] QString mailSlotFolder();
// The socket file of a slot name (letters, digits, '_', '-' and '.' only).
// throws MailSlotError
[[nodiscard]] QString mailSlotPath(const QString &name);

// The receiving side (the original's mailslot server).
class MailSlotServer
{
public:
    MailSlotServer() = default;
    ~MailSlotServer();
    MailSlotServer(const MailSlotServer &) = delete;
    MailSlotServer &operator=(const MailSlotServer &) = delete;

    // throws MailSlotError "TMailSlotServer: Ошибка создания канала !"
    void Open(const QString &name);
    // Waits for one message (timeoutMs < 0: without limit) and returns its
    // text as UTF-8; an empty message gives an empty text. A message longer
    // than the limit is refused, not cut.
    // throws MailSlotError "TMailSlotServer: Ошибка сбора информации!" (no
    // slot open, or the time ran out) or "TMailSlotServer: Ошибка чтения
    // сообщения !"
    void ReadMessage(int timeoutMs, QString &text);
    void Close();
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    QString m_path;
};

// Sends one message to a slot of this user; false when no slot of that name
// listens or the message is over the limit.
bool sendMailSlotMessage(const QString &name, const QByteArray &message);

} // namespace sys
