#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSerialPort;
class QTimer;

namespace documents {

// The port's side on the worker thread: the port, the silence timer and
// the driver's line-error counters.
class CommWorker : public QObject
{
    Q_OBJECT

public:
    CommWorker(QString Device, int BaudRate, int Bits, int StopBits, int ReadInterval);
    ~CommWorker() override;

    // On the worker thread: the port opened, or the user's text of why not.
    Q_INVOKABLE QString open();
    // On the worker thread: the port closed and the thread's loop asked to end.
    Q_INVOKABLE void close();

signals:
    void block(const QByteArray &Bytes);
    void hangup();

private:
    void readSome();
    void flush();
    void checkLineErrors();

    QString m_device;
    int m_baudRate;
    int m_bits;
    int m_stopBits;
    int m_readInterval;
    QSerialPort *m_port = nullptr;
    QTimer *m_silence = nullptr;
    QTimer *m_errorPoll = nullptr;
    QByteArray m_buffer;
    bool m_countersKnown = false;
    int m_frame = 0;
    int m_overrun = 0;
    int m_parity = 0;
};

} // namespace documents
