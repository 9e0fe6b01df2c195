#include "documents/comm32.h"

#include "documents/comm32_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace documents {

namespace {

constexpr int kStopWaitMs = 5000;
constexpr int kLineErrorPollMs = 100;

struct CommTraceFile
{
    QMutex mutex;
    QString name;
};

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
    if (!folder.exists() && folder.mkpath(QStringLiteral(".")))
        QFile::setPermissions(folder.absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QMutexLocker lock(&traceFile().mutex);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.close();
}

} // namespace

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

void TComm32::setCommsLogFileName(const QString &Name)
{
    m_logFileName = Name;
    const QMutexLocker lock(&traceFile().mutex);
    traceFile().name = Name;
}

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

QString TComm32::DeviceName(const QString &Port)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(Port.trimmed());
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return Port;
}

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
    if (ErrorWord & ~14u)
        add("EV_ERR Unknown EvtMask");
    return QStringLiteral("Comm Event: ") + description.left(128) + QStringLiteral(", EvtMask = ")
           + QString::number(ErrorWord);
}

bool TComm32::StartComm()
{
    if (IsOpen())
        throw ECommsError(QStringLiteral("Порт уже открыт"));
    emptyTrace(m_logFileName);
    const QString device = DeviceName(CommPort);
    // The device must exist and be a terminal before the port is opened on the worker.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Trace(QStringLiteral("Ошибка открытия порта ") + device + QStringLiteral(": ") + systemText(errno));
        throw ECommsError(QStringLiteral("Ошибка открытия порта"));
    }
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    if (!terminal) {
        Trace(QStringLiteral("Not a terminal: ") + device);
        throw ECommsError(QStringLiteral("Неверный указатель. "));
    }
    if (StopBits != 1 && StopBits != 2)
        Trace(QStringLiteral("StopBits %1 not supported, one stop bit used").arg(StopBits));

    auto *thread = new QThread(this);
    thread->setObjectName(QStringLiteral("CommReadThread"));
    auto worker = std::make_unique<CommWorker>(device, BaudRate, Bits, StopBits, ReadInterval);
    worker->moveToThread(thread);
    thread->start(QThread::HighestPriority);
    QString failure;
    QMetaObject::invokeMethod(worker.get(), "open", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QString, failure));
    if (!failure.isEmpty()) {
        QMetaObject::invokeMethod(worker.get(), "close", Qt::BlockingQueuedConnection);
        thread->wait();
        worker.reset();
        delete thread;
        Trace(QStringLiteral("Ошибка открытия порта ") + device + QStringLiteral(": ") + failure);
        throw ECommsError(QStringLiteral("Ошибка открытия порта"));
    }
    connect(worker.get(), &CommWorker::block, this, &TComm32::Dispatch);
    connect(worker.get(), &CommWorker::hangup, this, [this] {
        if (OnRequestHangup)
            OnRequestHangup(this);
    });
    m_thread = thread;
    m_worker = worker.release();
    Trace(QStringLiteral("Waiting for data from comm connection."));
    return true;
}

bool TComm32::StopComm()
{
    if (!IsOpen())
        return true;
    Trace(QStringLiteral("Stopping the Comm"));
    Trace(QStringLiteral("Closing Read Thread "));
    disconnect(m_worker, nullptr, this, nullptr);
    QMetaObject::invokeMethod(m_worker, "close", Qt::QueuedConnection);
    QThread *thread = m_thread;
    CommWorker *worker = m_worker;
    m_thread = nullptr;
    m_worker = nullptr;
    if (!thread->wait(kStopWaitMs)) {
        // Never terminated: it is freed, with its worker, when it ends.
        Trace(QStringLiteral("Read thread not exiting."));
        thread->setParent(nullptr);
        connect(thread, &QThread::finished, worker, &QObject::deleteLater);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        return false;
    }
    // The thread has ended: nothing runs the worker any more.
    delete worker;
    delete thread;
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
        const ReceiveEvent handler = OnReceiveData;
        handler(this, Block);
    }
}

CommWorker::CommWorker(QString Device, int BaudRate, int Bits, int StopBits, int ReadInterval)
    : m_device(std::move(Device))
    , m_baudRate(BaudRate)
    , m_bits(Bits)
    , m_stopBits(StopBits)
    , m_readInterval(ReadInterval > 0 ? ReadInterval : 1)
{}

CommWorker::~CommWorker() = default;

QString CommWorker::open()
{
    m_port = new QSerialPort(this);
    m_port->setPortName(m_device);
    if (!m_port->open(QIODevice::ReadWrite))
        return m_port->errorString();
    m_port->clear();
    m_port->setBaudRate(m_baudRate);
    m_port->setDataBits(m_bits >= 5 && m_bits <= 8 ? static_cast<QSerialPort::DataBits>(m_bits) : QSerialPort::Data8);
    m_port->setStopBits(m_stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_silence = new QTimer(this);
    m_silence->setSingleShot(true);
    m_silence->setInterval(m_readInterval);
    m_silence->setTimerType(Qt::PreciseTimer);
    connect(m_silence, &QTimer::timeout, this, &CommWorker::flush);
    connect(m_port, &QSerialPort::readyRead, this, &CommWorker::readSome);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
            return;
        TComm32::Trace(QStringLiteral("Unexpected ReadFile error: ") + m_port->errorString());
        if (error == QSerialPort::ResourceError) {
            m_port->close();
            emit hangup();
        }
    });
    m_errorPoll = new QTimer(this);
    m_errorPoll->setInterval(kLineErrorPollMs);
    connect(m_errorPoll, &QTimer::timeout, this, &CommWorker::checkLineErrors);
    checkLineErrors();
    if (m_countersKnown)
        m_errorPoll->start();
    return {};
}

void CommWorker::close()
{
    TComm32::Trace(QStringLiteral("Read thread shutting down"));
    if (m_silence)
        m_silence->stop();
    if (m_errorPoll)
        m_errorPoll->stop();
    if (m_port && m_port->isOpen()) {
        m_port->clear(QSerialPort::Input);
        m_port->close();
    }
    delete m_port;
    m_port = nullptr;
    QThread::currentThread()->quit();
}

void CommWorker::readSome()
{
    m_buffer += m_port->readAll();
    while (m_buffer.size() >= TComm32::kBufferSize) {
        emit block(m_buffer.left(TComm32::kBufferSize));
        m_buffer.remove(0, TComm32::kBufferSize);
    }
    if (m_buffer.isEmpty())
        m_silence->stop();
    else
        m_silence->start();
}

void CommWorker::flush()
{
    if (m_buffer.isEmpty())
        return;
    emit block(m_buffer);
    m_buffer.clear();
}

void CommWorker::checkLineErrors()
{
    if (!m_port || !m_port->isOpen())
        return;
    serial_icounter_struct counters{};
    if (::ioctl(static_cast<int>(m_port->handle()), TIOCGICOUNT, &counters) != 0) {
        m_countersKnown = false;
        if (m_errorPoll)
            m_errorPoll->stop();
        return;
    }
    if (m_countersKnown) {
        unsigned word = 0;
        if (counters.frame != m_frame)
            word |= 8;
        if (counters.overrun != m_overrun)
            word |= 2;
        if (counters.parity != m_parity)
            word |= 4;
        if (word != 0)
            emit block(TComm32::CommEventText(word).toLatin1());
    }
    m_countersKnown = true;
    m_frame = counters.frame;
    m_overrun = counters.overrun;
    m_parity = counters.parity;
}

} // namespace documents
