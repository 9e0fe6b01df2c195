#pragma once

#include "desk/termination_signals.h"

#include <QApplication>

#include <memory>

// The application object of the clients: an exception that escapes an event
// handler is handed to the exception hook here instead of unwinding into Qt's
// event loop, and SIGTERM or SIGINT end the program cleanly even while a
// modal window waits.
namespace shell {

class ErpApplication : public QApplication
{
    Q_OBJECT

public:
    ErpApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    [[nodiscard]] const TerminationSignals &terminationSignals() const { return *m_termination; }

private:
    // Goes before the application object, while its event dispatcher lives.
    std::unique_ptr<TerminationSignals> m_termination;
};

} // namespace shell
