#pragma once

#include <QApplication>

// The application object of the clients: an exception that escapes an event
// handler is handed to the exception hook here instead of unwinding into Qt's
// event loop.
namespace shell {

class ErpApplication : public QApplication
{
    Q_OBJECT

public:
    ErpApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace shell
