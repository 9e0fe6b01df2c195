#include "desk/termination_signals.h"

#include "platform/data/connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace shell {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// What the handler may touch: plain descriptors and a flag, nothing that
// allocates or locks.
std::atomic<int> g_notifyFd{-1};
std::atomic<int> g_watchdogFd{-1};
std::atomic<int> g_received{0};

void writeByte(int fd, unsigned char byte)
{
    if (fd < 0)
        return;
    ssize_t written;
    do
        written = ::write(fd, &byte, 1);
    while (written < 0 && errno == EINTR);
}

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    // A second signal means the user will not wait for the clean end.
    if (g_received.exchange(signalNumber) != 0)
        ::_exit(128 + signalNumber);
    const auto byte = static_cast<unsigned char>(signalNumber);
    writeByte(g_notifyFd.load(), byte);
    writeByte(g_watchdogFd.load(), byte);
    errno = savedErrno;
}

bool makePipe(int fds[2])
{
    return ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
}

void closeBoth(int fds[2])
{
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) {
            ::close(fds[i]);
            fds[i] = -1;
        }
}

} // namespace

class TerminationSignals::Private
{
public:
    int notify[2] = {-1, -1};
    int watchdog[2] = {-1, -1};
    struct sigaction previous[std::size(kSignals)] = {};
    std::unique_ptr<QSocketNotifier> notifier;
    std::thread watchdogThread;
    bool installed = false;

    // Waits for a signal; then gives the program the grace period to end.
    // A zero byte (the destructor) ends the wait at either stage.
    static void watch(int fd, int graceSeconds)
    {
        int timeout = -1;
        int signalNumber = 0;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, timeout);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                ::_exit(128 + signalNumber); // the clean end did not come
            unsigned char byte = 0;
            if (::read(fd, &byte, 1) != 1)
                continue;
            if (byte == 0)
                return;
            signalNumber = byte;
            timeout = graceSeconds * 1000;
        }
    }
};

TerminationSignals::TerminationSignals(QObject *parent, int graceSeconds)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    if (g_notifyFd.load() >= 0) {
        qWarning("termination signals: handlers already owned by another object");
        return;
    }
    if (!makePipe(d->notify) || !makePipe(d->watchdog)) {
        // The program still runs; a signal then ends it the default way.
        qWarning("termination signals: no pipe (%s); the default handling stays", std::strerror(errno));
        closeBoth(d->notify);
        closeBoth(d->watchdog);
        return;
    }
    g_received = 0;
    g_notifyFd = d->notify[1];
    g_watchdogFd = d->watchdog[1];
    d->notifier = std::make_unique<QSocketNotifier>(d->notify[0], QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    d->watchdogThread = std::thread(&Private::watch, d->watchdog[0], graceSeconds);
    // The engine installs its own handlers at the first connection and then
    // calls this one too; it must leave the connections alone.
    data::keepConnectionsOnTerminationSignals();
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &d->previous[i]);
    d->installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!d->installed)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction current = {};
        ::sigaction(kSignals[i], nullptr, &current);
        // The engine's dispatcher may stand in front of ours by now: it is
        // left in place and finds the descriptors closed below.
        if (current.sa_handler == onTerminationSignal)
            ::sigaction(kSignals[i], &d->previous[i], nullptr);
    }
    g_notifyFd = -1;
    g_watchdogFd = -1;
    writeByte(d->watchdog[1], 0);
    d->watchdogThread.join();
    d->notifier.reset();
    closeBoth(d->notify);
    closeBoth(d->watchdog);
    g_received = 0;
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(d->notify[0], &byte, 1) == 1)
        if (m_signal == 0)
            m_signal = byte;
    if (m_signal == 0)
        return;
    qInfo("signal %d: the program ends", m_signal);
    // Every loop about to wait for events from now on is left at once: the
    // modal windows running now, and any a clean-up still opens.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TerminationSignals::leaveEventLoops,
                Qt::UniqueConnection);
    emit terminationRequested(m_signal);
    leaveEventLoops();
}

void TerminationSignals::leaveEventLoops()
{
    QCoreApplication::exit(exitCode());
}

} // namespace shell
