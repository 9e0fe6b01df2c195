/*
 * Forwards the wait window's calls to the shared dialog service, so no waiting state is kept here.
 */
#include "shell/services/wait_window.h"

#include "platform/ui/dialog_service.h"

namespace shell {

void ShowWait(const QString &message)
{
    ui::DialogService::instance().ShowWait(message);
}

void HideWait()
{
    ui::DialogService::instance().HideWait();
}

bool IsWaiting()
{
    return ui::DialogService::instance().isWaiting();
}

} // namespace shell
