#pragma once

#include <QObject>

#include <memory>

namespace shell {

// Ends the program cleanly on SIGTERM and SIGINT, also while a modal window
// waits in an event loop of its own. The handler only writes the signal to a
// pipe; in the main thread every running event loop is then left, and each
// one started afterwards at once, so that the program unwinds as after its
// last window, closing its connections (the engine is told to leave them to
// that). A program still running a grace period later, or a second signal,
// ends the process at once. One object per process owns the handlers.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kGraceSeconds = 10;

    explicit TerminationSignals(QObject *parent = nullptr, int graceSeconds = kGraceSeconds);
    // Restores the handlers it found (where no one has replaced its own).
    ~TerminationSignals() override;

    // The signal that asked the program to end; 0 while none did.
    [[nodiscard]] int signalNumber() const { return m_signal; }
    // 128 + the signal, as a shell reports a program a signal ended.
    [[nodiscard]] int exitCode() const { return m_signal == 0 ? 0 : 128 + m_signal; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    void leaveEventLoops();

    class Private;
    std::unique_ptr<Private> d;
    int m_signal = 0;
};

} // namespace shell
