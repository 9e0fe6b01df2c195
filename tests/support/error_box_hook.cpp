/*
 * Puts a handler that shows exceptions in an error box in place of the current one, and restores
 * the earlier handler on destruction, so nested hooks must end in reverse order.
 */
#include "tests/support/error_box_hook.h"

#include "platform/ui/dialog_service.h"

#include <QString>

namespace ui {

namespace {

void showErrorBox(const std::exception *e, QObject *) noexcept
{
    try {
        DialogService::instance().ErrorBox(e ? QString::fromUtf8(e->what()) : QStringLiteral("Неизвестная ошибка"));
    } catch (...) {
        // The function is noexcept, so an exception from the box itself must end here.
        reportUnhandled(e);
    }
}

} // namespace

ErrorBoxHook::ErrorBoxHook()
    : m_previous(exceptionHandler())
{
    setExceptionHandler(showErrorBox);
}

ErrorBoxHook::~ErrorBoxHook()
{
    setExceptionHandler(m_previous);
}

} // namespace ui
