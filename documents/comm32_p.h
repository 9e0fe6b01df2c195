#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QString>

#include <atomic>

namespace documents {

class TComm32;

// The open port as the reading thread sees it: the descriptor, the wake-up
// descriptor that asks the thread to end, and where its blocks go. Shared
// with the thread, so a thread that outlives its stop still has both
// descriptors, which close with the last owner.
class CommReader
{
public:
    CommReader(int Port, int Wake, int ReadInterval);
    ~CommReader();
    CommReader(const CommReader &) = delete;
    CommReader &operator=(const CommReader &) = delete;

    // The thread's loop: reads until the line is silent ReadInterval ms or
    // 2048 bytes are in, watches the line-error counters, ends on wake-up.
    void Run();
    // Until the loop listens (at most Ms milliseconds); false when it does not.
    bool WaitListening(int Ms);
    // Asks the loop to end and stops every further delivery.
    void RequestStop();
    // Where blocks and hang-ups go (on the receiver's thread); none: dropped.
    void SetReceiver(TComm32 *Receiver);

    [[nodiscard]] int Port() const { return m_port; }

private:
    void deliver(const QByteArray &Block);
    void hangup();
    void checkLineErrors();

    int m_port;
    int m_wake;
    int m_readInterval;
    QSemaphore m_listening;
    QMutex m_receiverMutex;
    TComm32 *m_receiver = nullptr;
    QByteArray m_buffer;
    bool m_countersKnown = false;
    int m_frame = 0;
    int m_overrun = 0;
    int m_parity = 0;
};

} // namespace documents
