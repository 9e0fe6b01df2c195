#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QThread;

namespace documents {

class CommReader;

// An error of opening the serial port ("Порт уже открыт", "Ошибка открытия
// порта", "Неверный указатель. ", ...), with the system's reason traced.
class ECommsError : public std::runtime_error
{
public:
    explicit ECommsError(const QString &text);
    [[nodiscard]] QString text() const { return QString::fromUtf8(what()); }
};

// A serial port read on a thread of its own: the bytes that arrive
// are collected until the line falls silent for ReadInterval milliseconds
// (or 2048 are in) and delivered as one block on the thread that owns the
// component, through OnReceiveData. Line errors become a "Comm Event: ..."
// trace line and OnCommError, never data. The trace file is one for the
// process; its lines are written whole whatever thread writes them.
class TComm32 : public QObject
{
    Q_OBJECT

public:
    using ReceiveEvent = std::function<void(QObject *Sender, const QByteArray &Buffer)>;
    using NotifyEvent = std::function<void(QObject *Sender)>;
    using TextEvent = std::function<void(QObject *Sender, const QString &Text)>;

    static constexpr int kBufferSize = 2048;

    explicit TComm32(QObject *parent = nullptr);
    // Stops the port when open (cooperatively, as StopComm).
    ~TComm32() override;

    int BaudRate = 19200;
    int Bits = 8;
    // 1 or 2; anything else is one stop bit (traced).
    int StopBits = 1;
    QString CommPort = QStringLiteral("COM2");
    int ReadInterval = 25;
    ReceiveEvent OnReceiveData;
    NotifyEvent OnRequestHangup;
    TextEvent OnCommError;

    // Empty: no trace. Also the process's trace file.
    void setCommsLogFileName(const QString &Name);
    [[nodiscard]] QString CommsLogFileName() const { return m_logFileName; }

    // Opens the port and starts its reading thread. throws ECommsError
    bool StartComm();
    // Ends the reading thread within 5000 ms and closes the port; false when
    // the thread did not end in time (the port closes and the thread is
    // freed when it ends).
    bool StopComm();
    [[nodiscard]] bool IsOpen() const { return m_thread != nullptr; }

    // The device a port name means: "COMn" is /dev/ttyS(n-1), any other name as it is.
    [[nodiscard]] static QString DeviceName(const QString &Port);
    // The text of a line-error word (frame 8, overrun 2, parity 4).
    [[nodiscard]] static QString CommEventText(unsigned ErrorWord);
    // One trace line of the process's trace file, written whole.
    static void Trace(const QString &Line);

    // Where a block from the reading thread goes: a "Comm Event" text to the error
    // event, anything else to OnReceiveData.
    void Dispatch(const QByteArray &Block);

private:
    QString m_logFileName;
    QThread *m_thread = nullptr;
    std::shared_ptr<CommReader> m_reader;
};

} // namespace documents
