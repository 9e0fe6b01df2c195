/*
 * Windows notify each other through events posted to Qt's queue, each carrying a message number, a
 * code and a payload. The main window and the list of open forms are kept as QPointers, so
 * destroyed windows read as null. A broadcast takes the live forms and posts a separate event to
 * each.
 */
#include "platform/ui/view_notify.h"

#include "platform/ui/window_ties.h"

#include <QCoreApplication>
#include <QWidget>

namespace ui {

ViewNotifyEvent::ViewNotifyEvent(int message, int code, QVariant payload)
    : QEvent(eventType())
    , m_message(message)
    , m_code(code)
    , m_payload(std::move(payload))
{}

QEvent::Type ViewNotifyEvent::eventType()
{
    // Registered once, as each registration yields a new number and receivers compare against this
    // one.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QVariant windowPayload(QWidget *window)
{
    return QVariant::fromValue(WindowRef{QPointer<QWidget>(window), reinterpret_cast<quintptr>(window)});
}

WindowRef windowFromPayload(const QVariant &payload)
{
    return payload.canConvert<WindowRef>() ? payload.value<WindowRef>() : WindowRef{};
}

bool postViewNotify(QObject *receiver, int message, int code, const QVariant &payload)
{
    if (!receiver)
        return false;
    // The event queue takes ownership of the event and deletes it.
    QCoreApplication::postEvent(receiver, new ViewNotifyEvent(message, code, payload));
    return true;
}

namespace {
QPointer<QWidget> &mainWindowSlot()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void setMainWindow(QWidget *window)
{
    mainWindowSlot() = window;
    // Every window opened from now on stays above it.
    if (window)
        tieWindowsShownLater();
}

QWidget *mainWindow()
{
    return mainWindowSlot().data();
}

ViewFormList &ViewFormList::instance()
{
    static ViewFormList list;
    return list;
}

void ViewFormList::add(QObject *form)
{
    // A form added twice is kept once, so it gets each broadcast once.
    if (form && !forms().contains(form))
        m_forms.append(QPointer<QObject>(form));
}

void ViewFormList::remove(QObject *form)
{
    // Also sweeps out entries whose form has been destroyed.
    m_forms.removeIf([form](const QPointer<QObject> &p) { return p.isNull() || p.data() == form; });
}

QList<QObject *> ViewFormList::forms() const
{
    QList<QObject *> result;
    for (const auto &p : m_forms)
        if (!p.isNull())
            result.append(p.data());
    return result;
}

void ViewFormList::broadcast(int message, int code, const QVariant &payload) const
{
    for (QObject *form : forms())
        postViewNotify(form, message, code, payload);
}

} // namespace ui
