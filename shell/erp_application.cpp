/*
 * Runs event delivery through ui::guarded, so a delivery that yields no result is reported as not
 * handled.
 */
#include "shell/erp_application.h"

#include "platform/ui/guarded.h"

namespace shell {

ErpApplication::ErpApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ErpApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    ui::guarded([&] { handled = QApplication::notify(receiver, event); }, receiver);
    return handled;
}

} // namespace shell
