/*
 * Passes event delivery through ui::guarded, and sets up signal handling and Russian texts once
 * QApplication exists.
 */
#include "desk/erp_application.h"

#include "platform/ui/guarded.h"
#include "platform/ui/translations.h"

namespace shell {

ErpApplication::ErpApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_termination(std::make_unique<TerminationSignals>())
{
    ui::installRussianTranslations();
}

bool ErpApplication::notify(QObject *receiver, QEvent *event)
{
    // Stays false when a handler throws, so the event counts as unhandled.
    bool handled = false;
    ui::guarded([&] { handled = QApplication::notify(receiver, event); }, receiver);
    return handled;
}

} // namespace shell
