// A card swipe through the reader on a pseudo-terminal pair, against the
// plainest reader with the same rule:
//   delivery  the last byte of a 40-byte swipe written to the master until
//             OnReceiveData runs on the main thread (the silence of
//             ReadInterval included), against a poll loop on the slave that
//             reads until the line is silent as long (the floor)
//   stop      StopComm of an open port, against closing the bare descriptor
//             and joining an idle QThread
// Ends with: RESULT delivery_vs_floor=… stop_vs_floor=…
#include "documents/comm32.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Swipes = 40;
constexpr int Stops = 10;
const QByteArray Swipe = QByteArray(";1234567890123456789012345678901234567?");

struct Pty
{
    int master = -1;
    QByteArray slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave = ptsname(master);
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
    }
    ~Pty() { ::close(master); }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double deliveryRun(Pty &pty)
{
    documents::TComm32 comm;
    comm.CommPort = QString::fromLocal8Bit(pty.slave);
    bool got = false;
    comm.OnReceiveData = [&](QObject *, const QByteArray &) { got = true; };
    comm.StartComm();
    std::vector<double> times;
    for (int i = 0; i < Swipes; ++i) {
        got = false;
        QElapsedTimer timer;
        ::write(pty.master, Swipe.constData(), static_cast<size_t>(Swipe.size()));
        timer.start();
        while (!got)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        times.push_back(static_cast<double>(timer.nsecsElapsed()));
    }
    comm.StopComm();
    return median(times);
}

double deliveryFloor(Pty &pty)
{
    const int fd = ::open(pty.slave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    std::vector<double> times;
    char buffer[2048];
    for (int i = 0; i < Swipes; ++i) {
        QElapsedTimer timer;
        ::write(pty.master, Swipe.constData(), static_cast<size_t>(Swipe.size()));
        timer.start();
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, -1);
        while (::read(fd, buffer, sizeof buffer) > 0 || ::poll(&p, 1, 25) > 0) {
        }
        times.push_back(static_cast<double>(timer.nsecsElapsed()));
    }
    ::close(fd);
    return median(times);
}

double stopRun(Pty &pty)
{
    std::vector<double> times;
    for (int i = 0; i < Stops; ++i) {
        documents::TComm32 comm;
        comm.CommPort = QString::fromLocal8Bit(pty.slave);
        comm.StartComm();
        QElapsedTimer timer;
        timer.start();
        comm.StopComm();
        times.push_back(static_cast<double>(timer.nsecsElapsed()));
    }
    return median(times);
}

double stopFloor(Pty &pty)
{
    std::vector<double> times;
    for (int i = 0; i < Stops; ++i) {
        const int fd = ::open(pty.slave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QThread idle;
        idle.start();
        QThread::msleep(5);
        QElapsedTimer timer;
        timer.start();
        ::close(fd);
        idle.quit();
        idle.wait();
        times.push_back(static_cast<double>(timer.nsecsElapsed()));
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Pty pty;
    const double delivery = deliveryRun(pty);
    const double floor = deliveryFloor(pty);
    const double stop = stopRun(pty);
    const double stopBase = stopFloor(pty);
    std::printf("delivery %.2f ms, floor %.2f ms; stop %.3f ms, floor %.3f ms\n", delivery / 1e6, floor / 1e6,
                stop / 1e6, stopBase / 1e6);
    std::printf("RESULT delivery_vs_floor=%.2f stop_vs_floor=%.2f\n", delivery / floor, stop / stopBase);
    return 0;
}
