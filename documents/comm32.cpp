/*
 * Reads a Linux serial port on a background thread and hands what arrives to the owner's callbacks
 * on the owner's thread. StartComm prepares the descriptor, wraps it in a CommReader held jointly
 * by the component and the thread, then waits until the loop listens. Run gathers bytes until a
 * pause or a full buffer and posts the block as a queued call, which Dispatch sorts into data or
 * line error. StopComm detaches the receiver, wakes the loop through an eventfd and waits for the
 * thread, so the descriptors close with the last holder. A mutex-guarded trace file serves every
 * component and thread.
 */
#include "documents/comm32.h"

#include "documents/comm32_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace documents {

namespace {

// Bounds both waits on the reading thread: for it to start listening in StartComm and for it to
// end in StopComm.
constexpr int kStopWaitMs = 5000;
constexpr int kLineErrorPollMs = 100;

// The mutex covers the name and also the file operations on it, so a truncation cannot fall in the
// middle of another thread's line.
struct CommTraceFile
{
    QMutex mutex;
    QString name;
};

// A function-local static is built once on first use, even when two threads arrive together.
CommTraceFile &traceFile()
{
    static CommTraceFile t;
    return t;
}

QString systemText(int code)
{
    return QStringLiteral("GetLastError returned: \"%1\"").arg(QString::fromLocal8Bit(std::strerror(code)));
}

// The trace starts empty each time a port opens; its folder is the user's own.
void emptyTrace(const QString &name)
{
    if (name.isEmpty())
        return;
    const QFileInfo info(name);
    QDir folder = info.absoluteDir();
    // Owner-only permissions are set just when this call created the folder; an existing folder
    // keeps its own.
    if (!folder.exists() && folder.mkpath(QStringLiteral(".")))
        QFile::setPermissions(folder.absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QMutexLocker lock(&traceFile().mutex);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.close();
}

// Gives the device back to other programs before the descriptor goes.
void closePort(int fd)
{
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

// B0 stands for a rate missing from the table. As a termios speed it means hang up, so the caller
// must not pass it on to the device.
speed_t speedOf(int baudRate)
{
    static const struct
    {
        int rate;
        speed_t speed;
    } speeds[] = {{300, B300},       {600, B600},       {1200, B1200},    {2400, B2400},   {4800, B4800},
                  {9600, B9600},     {19200, B19200},   {38400, B38400},  {57600, B57600}, {115200, B115200},
                  {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto &s : speeds)
        if (s.rate == baudRate)
            return s.speed;
    return B0;
}

// Raw bytes at the rate, size and stop bits asked for; no parity, no flow
// control; reads never block (the reading thread waits on poll). Empty on
// success, else the system's reason.
QString applySettings(int fd, int baudRate, int bits, int stopBits)
{
    // Starting from the device's present settings means whatever is not changed below, such as an
    // unsupported rate, stays as it was.
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return systemText(errno);
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect still works; CREAD
    // turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | CRTSCTS);
    // Only the low byte counts, and anything but 5, 6 or 7 gives eight bits: 0x107 selects CS7, 9
    // selects CS8.
    switch (bits & 0xff) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    default:
        t.c_cflag |= CS8;
        break;
    }
    if (stopBits == 2)
        t.c_cflag |= CSTOPB;
    else if (stopBits != 1)
        TComm32::Trace(QStringLiteral("StopBits %1 not supported, one stop bit used").arg(stopBits));
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at zero a read returns at once with what has arrived. Run therefore reads only
    // after poll reports input and takes a zero count as end of file.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = speedOf(baudRate);
    if (speed != B0) {
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
    } else {
        TComm32::Trace(QStringLiteral("BaudRate %1 not supported, the device's rate kept").arg(baudRate));
    }
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        return systemText(errno);
    return {};
}

// The monotonic clock is unaffected by changes to the system time, so the deadlines in Run hold
// when the clock is set.
std::int64_t monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

// The text is stored as UTF-8, which text() relies on when it decodes what().
ECommsError::ECommsError(const QString &text)
    : std::runtime_error(text.toStdString())
{}

TComm32::TComm32(QObject *parent)
    : QObject(parent)
{}

TComm32::~TComm32()
{
    StopComm();
}

// The name is kept twice: the component's copy is what StartComm empties, the shared one is where
// Trace writes. With several components the last name set receives the lines of them all.
void TComm32::setCommsLogFileName(const QString &Name)
{
    m_logFileName = Name;
    const QMutexLocker lock(&traceFile().mutex);
    traceFile().name = Name;
}

// The file is opened and closed for each line under the lock. A line that cannot be written is
// dropped without an error, so tracing does not disturb the port.
void TComm32::Trace(const QString &Line)
{
    CommTraceFile &t = traceFile();
    const QMutexLocker lock(&t.mutex);
    if (t.name.isEmpty())
        return;
    QFile file(t.name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((Line + QLatin1Char('\n')).toUtf8());
}

// Case and surrounding spaces are ignored for COM1 to COM999: " com3 " gives /dev/ttyS2. "COM0"
// does not match and comes back unchanged.
QString TComm32::DeviceName(const QString &Port)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(Port.trimmed());
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return Port;
}

// Dispatch recognises line errors by the "Comm Event" prefix, so the two must change together.
// Word 10 (8 + 2) gives "Comm Event: CE_FRAME and CE_OVERRUN, EvtMask = 10".
QString TComm32::CommEventText(unsigned ErrorWord)
{
    QString description;
    if (ErrorWord == 0)
        description = QStringLiteral("NULL Error");
    const auto add = [&](const char *text) {
        if (!description.isEmpty())
            description += QStringLiteral(" and ");
        description += QLatin1String(text);
    };
    if (ErrorWord & 8)
        add("CE_FRAME");
    if (ErrorWord & 2)
        add("CE_OVERRUN");
    if (ErrorWord & 4)
        add("CE_RXPARITY");
    // 14 is 8 + 4 + 2, the three known bits; any other bit adds this text once.
    if (ErrorWord & ~14u)
        add("EV_ERR Unknown EvtMask");
    return QStringLiteral("Comm Event: ") + description.left(128) + QStringLiteral(", EvtMask = ")
           + QString::number(ErrorWord);
}

// Failures up to the port settings throw, while a failed eventfd returns false. Until the reader
// takes ownership, each failing step has to close the descriptor itself.
bool TComm32::StartComm()
{
    if (IsOpen())
        throw ECommsError(QStringLiteral("Порт уже открыт"));
    emptyTrace(m_logFileName);
    const QString device = DeviceName(CommPort);
    // O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the line from becoming
    // the process's controlling terminal, and O_CLOEXEC keeps child programs from inheriting it.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Trace(QStringLiteral("Ошибка открытия порта ") + device + QStringLiteral(": ") + systemText(errno));
        throw ECommsError(QStringLiteral("Ошибка открытия порта"));
    }
    if (::isatty(fd) != 1) {
        ::close(fd);
        Trace(QStringLiteral("Not a terminal: ") + device);
        throw ECommsError(QStringLiteral("Неверный указатель. "));
    }
    // Not shared: another program opening the device is refused while we hold it.
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
        // Saved first because close may overwrite errno.
        const int code = errno;
        ::close(fd);
        Trace(QStringLiteral("Ошибка открытия порта ") + device + QStringLiteral(": ") + systemText(code));
        throw ECommsError(QStringLiteral("Ошибка открытия порта"));
    }
    // Bytes queued before this opening are discarded, so the first block does not begin with stale
    // input.
    if (::tcflush(fd, TCIOFLUSH) != 0) {
        Trace(QStringLiteral("Error purging port: ") + systemText(errno));
        closePort(fd);
        throw std::runtime_error("Error purging port");
    }
    const QString failure = applySettings(fd, BaudRate, Bits, StopBits);
    if (!failure.isEmpty()) {
        closePort(fd);
        Trace(QStringLiteral("Ошибка открытия порта ") + device + QStringLiteral(": ") + failure);
        throw ECommsError(QStringLiteral("Ошибка открытия порта"));
    }
    // The counter starts at zero, so the descriptor is not readable until RequestStop writes to
    // it.
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        Trace(QStringLiteral("Unable to CreateEvent: ") + systemText(errno));
        closePort(fd);
        return false;
    }
    // From here the reader owns both descriptors and closes them in its destructor; no later step
    // may close them directly.
    auto reader = std::make_shared<CommReader>(fd, wake, ReadInterval);
    // Set before the thread starts, since blocks without a receiver are dropped.
    reader->SetReceiver(this);
    // The lambda's copy of the shared pointer is the thread's own hold on the reader.
    QThread *thread = QThread::create([reader] { reader->Run(); });
    thread->setObjectName(QStringLiteral("CommReadThread"));
    thread->setParent(this);
    thread->start(QThread::HighestPriority);
    m_thread = thread;
    m_reader = std::move(reader);
    // Open means read: once StartComm returns the thread is waiting on the
    // line, and a stop right after it does not wait for the thread's start.
    if (!m_reader->WaitListening(kStopWaitMs))
        Trace(QStringLiteral("Read thread not started in time."));
    Trace(QStringLiteral("Waiting for data from comm connection."));
    return true;
}

// Stopping a closed port succeeds and does nothing. The members are emptied before the wait, so
// IsOpen is already false whether or not the thread ends in time.
bool TComm32::StopComm()
{
    if (!IsOpen())
        return true;
    Trace(QStringLiteral("Stopping the Comm"));
    Trace(QStringLiteral("Closing Read Thread "));
    QThread *thread = m_thread;
    std::shared_ptr<CommReader> reader = std::move(m_reader);
    m_thread = nullptr;
    reader->RequestStop();
    ::tcflush(reader->Port(), TCIFLUSH);
    if (!thread->wait(kStopWaitMs)) {
        // Never terminated: it keeps its own hold on the port, which closes
        // when it ends, and it is freed then.
        Trace(QStringLiteral("Read thread not exiting."));
        // Without a parent the thread survives the component's destruction; deleting a QThread
        // that is still running aborts the program.
        thread->setParent(nullptr);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        return false;
    }
    delete thread;
    // The thread's hold is gone with it: the port closes here.
    reader.reset();
    return true;
}

void TComm32::Dispatch(const QByteArray &Block)
{
    if (Block.startsWith("Comm Event")) {
        const QString text = QString::fromLatin1(Block);
        Trace(text);
        if (OnCommError)
            OnCommError(this, text);
        return;
    }
    Trace(QStringLiteral("Got something from Comm port!!!"));
    if (OnReceiveData) {
        // Calling a copy lets the handler replace or clear OnReceiveData without destroying the
        // function that is running.
        const ReceiveEvent handler = OnReceiveData;
        handler(this, Block);
    }
}

// An interval of zero or less becomes 1 ms.
CommReader::CommReader(int Port, int Wake, int ReadInterval)
    : m_port(Port)
    , m_wake(Wake)
    , m_readInterval(ReadInterval > 0 ? ReadInterval : 1)
{}

CommReader::~CommReader()
{
    closePort(m_port);
    ::close(m_wake);
}

// Taking the lock waits out a post in progress, so after SetReceiver(nullptr) returns the loop no
// longer uses the old receiver.
void CommReader::SetReceiver(TComm32 *Receiver)
{
    const QMutexLocker lock(&m_receiverMutex);
    m_receiver = Receiver;
}

// Run releases the semaphore once and a successful wait consumes it, so this suits a single wait
// per reader.
bool CommReader::WaitListening(int Ms)
{
    return m_listening.tryAcquire(1, Ms);
}

// The receiver goes first, so nothing is posted while the loop winds down. The written value is
// not read back, so the wake-up stays pending even if the loop is busy elsewhere.
void CommReader::RequestStop()
{
    SetReceiver(nullptr);
    const std::uint64_t one = 1;
    while (::write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// The queued call carries its own copy of the block, so Run may clear its buffer at once. A block
// queued before a stop still reaches Dispatch if the component lives on.
void CommReader::deliver(const QByteArray &Block)
{
    // Under the lock: once the port is stopping nothing more is posted, and
    // what was posted is dropped with the component.
    const QMutexLocker lock(&m_receiverMutex);
    if (TComm32 *receiver = m_receiver)
        QMetaObject::invokeMethod(
            receiver, [receiver, Block] { receiver->Dispatch(Block); }, Qt::QueuedConnection);
}

// This only notifies: the loop ends, but the port counts as open until StopComm is called.
void CommReader::hangup()
{
    const QMutexLocker lock(&m_receiverMutex);
    if (TComm32 *receiver = m_receiver)
        QMetaObject::invokeMethod(
            receiver,
            [receiver] {
                if (receiver->OnRequestHangup)
                    receiver->OnRequestHangup(receiver);
            },
            Qt::QueuedConnection);
}

void CommReader::Run()
{
    constexpr std::int64_t kMs = 1000000;
    // This first call records the starting counts and finds out whether the device has counters;
    // it reports nothing.
    checkLineErrors();
    std::int64_t silenceAt = 0;
    std::int64_t errorCheckAt = monotonicNs() + kLineErrorPollMs * kMs;
    char chunk[TComm32::kBufferSize];
    m_listening.release();
    for (;;) {
        // Wait for bytes or the stop, no longer than the line's silence
        // (with bytes in hand) or the next look at the error counters.
        std::int64_t until = -1;
        // -1 means no deadline: with an empty buffer and no counters the poll sleeps until input
        // or a stop. silenceAt has a meaning only while bytes are held.
        if (!m_buffer.isEmpty())
            until = silenceAt;
        if (m_countersKnown && (until < 0 || errorCheckAt < until))
            until = errorCheckAt;
        timespec timeout{};
        timespec *limit = nullptr;
        if (until >= 0) {
            // A deadline already past gives a zero timeout, as ppoll rejects a negative one. 25 ms
            // left becomes 0 s and 25000000 ns.
            const std::int64_t left = std::max<std::int64_t>(0, until - monotonicNs());
            timeout.tv_sec = static_cast<time_t>(left / 1000000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000000);
            limit = &timeout;
        }
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_port, POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, limit, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            TComm32::Trace(QStringLiteral("Read WAIT_FAILED: ") + systemText(errno));
            hangup();
            break;
        }
        // Checked before the port, so a stop wins over waiting input, and bytes still in the
        // buffer are dropped.
        if (fds[0].revents != 0)
            break;
        const std::int64_t now = monotonicNs();
        // Input is taken before the hang-up flags are looked at, so bytes that arrived ahead of a
        // hang-up are still read.
        if (fds[1].revents & POLLIN) {
            // Reading no more than the free room keeps a block within 2048 bytes: with 2000 held,
            // at most 48 are read.
            const qsizetype room = TComm32::kBufferSize - m_buffer.size();
            const ssize_t n = ::read(m_port, chunk, static_cast<size_t>(room));
            if (n > 0) {
                m_buffer.append(chunk, n);
                if (m_buffer.size() >= TComm32::kBufferSize) {
                    deliver(m_buffer);
                    m_buffer.clear();
                } else {
                    // Each read moves the deadline on: at an interval of 25 ms, bytes at 0 and 20
                    // ms form one block, due at 45 ms.
                    silenceAt = now + m_readInterval * kMs;
                }
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            TComm32::Trace(QStringLiteral("Unexpected ReadFile error: ")
                           + (n < 0 ? systemText(errno) : QStringLiteral("end of file")));
            hangup();
            break;
        }
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            TComm32::Trace(
                QStringLiteral("ERROR_INVALID_HANDLE, Likely that the Service Provider has closed the port."));
            hangup();
            break;
        }
        // The time is compared because the poll may have woken for the error counters before the
        // silence is over.
        if (!m_buffer.isEmpty() && now >= silenceAt) {
            deliver(m_buffer);
            m_buffer.clear();
        }
        if (m_countersKnown && now >= errorCheckAt) {
            checkLineErrors();
            errorCheckAt = now + kLineErrorPollMs * kMs;
        }
    }
    TComm32::Trace(QStringLiteral("Read thread shutting down"));
}

// A device that refuses the counter request leaves m_countersKnown false, and Run then does not
// ask again.
void CommReader::checkLineErrors()
{
    serial_icounter_struct counters{};
    if (::ioctl(m_port, TIOCGICOUNT, &counters) != 0) {
        m_countersKnown = false;
        return;
    }
    // Counts are compared for change, not size: frame going from 3 to 5 and parity from 0 to 1
    // gives a single word, 12.
    if (m_countersKnown) {
        unsigned word = 0;
        if (counters.frame != m_frame)
            word |= 8;
        if (counters.overrun != m_overrun)
            word |= 2;
        if (counters.parity != m_parity)
            word |= 4;
        // Posted at once, so an error text can arrive ahead of data bytes still being collected in
        // the buffer.
        if (word != 0)
            deliver(TComm32::CommEventText(word).toLatin1());
    }
    m_countersKnown = true;
    m_frame = counters.frame;
    m_overrun = counters.overrun;
    m_parity = counters.parity;
}

} // namespace documents
