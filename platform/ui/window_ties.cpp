#include "platform/ui/window_ties.h"

#include "platform/ui/view_notify.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace ui {

namespace {

constexpr char kTieProperty[] = "erpWindowTie";

bool isTransientType(Qt::WindowType type)
{
    return type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

// Writes the window's transient link itself where the toolkit leaves it out
// (it writes one only for dialogs and tool windows, and clears it for every
// other window each time the window is shown), once the window is shown.
class TieKeeper final : public QObject
{
public:
    explicit TieKeeper(QWidget &window)
        : QObject(&window)
        , m_window(&window)
    {
        setObjectName(QStringLiteral("WindowTieKeeper"));
        window.installEventFilter(this);
    }

    void setOwner(QWidget *owner) { m_owner = owner; }

    // After the toolkit has mapped the window, not before: it would clear it.
    void schedule()
    {
        QTimer::singleShot(0, this, [this] { write(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)) {
            standOverTheGroup();
            // The window's own code may run the event loop while it shows,
            // before the toolkit maps it: the first exposure comes after.
            if (QWindow *handle = m_window->windowHandle()) {
                if (handle != m_handle) {
                    if (m_handle)
                        m_handle->removeEventFilter(this);
                    m_handle = handle;
                    handle->installEventFilter(this);
                }
            }
            m_exposePending = true;
            schedule();
        } else if (watched == m_handle && event->type() == QEvent::Expose && m_exposePending && m_handle->isExposed()) {
            m_exposePending = false;
            schedule();
        }
        return false;
    }

private:
    bool overTheGroup() const
    {
        return windowTie(*m_window) == WindowTie::Program || !m_owner || m_owner == mainWindow();
    }

    // A dialog standing over the main window has no window of its own to
    // stand over: the toolkit then links it to the whole program before it
    // maps, which is what the window manager reads when it places it.
    void standOverTheGroup() const
    {
        if (!m_window || !overTheGroup() || !isTransientType(m_window->windowType()))
            return;
        if (QWindow *handle = m_window->windowHandle())
            handle->setTransientParent(nullptr);
    }

    void write() const
    {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !m_window || !m_window->isVisible() || !m_window->windowHandle())
            return;
        xcb_connection_t *connection = x11->connection();
        if (!connection)
            return;
        xcb_window_t target = 0;
        QWidget *owner = m_owner ? m_owner.data() : mainWindow();
        // Window managers stack the windows transient for the whole group
        // (cards, journals) above those transient for one of its windows: a
        // window standing over the main window must be one of the group
        // too, or it would open under the cards.
        if (windowTie(*m_window) == WindowTie::Program || owner == mainWindow()) {
            const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
            if (!screens.rem)
                return;
            target = screens.data->root;
        } else {
            // A dialog's link the toolkit writes itself, before the window maps.
            if (isTransientType(m_window->windowType()))
                return;
            if (!owner || owner == m_window || !owner->windowHandle())
                return;
            target = static_cast<xcb_window_t>(owner->windowHandle()->winId());
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(m_window->winId()),
                            XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &target);
        xcb_flush(connection);
        // Mapped while still tied to the main window alone, it was put in
        // the group's place under the cards: it goes over them now.
        if (m_window->isModal())
            m_window->raise();
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_owner;
    QPointer<QWindow> m_handle;
    bool m_exposePending = false;
};

TieKeeper &keeperOf(QWidget &window)
{
    auto *keeper = window.findChild<TieKeeper *>(QStringLiteral("WindowTieKeeper"), Qt::FindDirectChildrenOnly);
    return keeper ? *keeper : *new TieKeeper(window);
}

// The windows nobody tied, as they show.
class LateTies final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        QWidget *main = mainWindow();
        if (!window->isWindow() || !main || window == main || window->property(kTieProperty).isValid()
            || window->testAttribute(Qt::WA_DontShowOnScreen))
            return false;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Window) {
            keepAboveMainWindow(*window);
        } else if (isTransientType(type)) {
            // Tied by the toolkit already when it has a parent, unless that
            // is the main window (see TieKeeper).
            const QWindow *handle = window->windowHandle();
            if (!handle || !handle->transientParent())
                keepAboveOwner(*window, modalOwner(window));
            else if (handle->transientParent() == main->windowHandle())
                keepAboveOwner(*window, main);
        }
        return false;
    }
};

} // namespace

void keepAboveMainWindow(QWidget &window)
{
    window.setProperty(kTieProperty, static_cast<int>(WindowTie::Program));
    TieKeeper &keeper = keeperOf(window);
    if (window.isVisible())
        keeper.schedule();
}

void keepAboveOwner(QWidget &window, QWidget *owner)
{
    QWidget *target = owner ? owner->window() : mainWindow();
    if (target == &window)
        target = mainWindow() == &window ? nullptr : mainWindow();
    window.setProperty(kTieProperty, static_cast<int>(WindowTie::Owner));
    TieKeeper &keeper = keeperOf(window);
    keeper.setOwner(target);
    if (!target)
        return;
    target->winId();
    window.winId();
    if (QWindow *handle = window.windowHandle())
        handle->setTransientParent(target == mainWindow() ? nullptr : target->windowHandle());
    if (window.isVisible())
        keeper.schedule();
}

QWidget *modalOwner(const QWidget *window, QWidget *candidate)
{
    const auto usable = [window](QWidget *w) -> QWidget * {
        if (!w)
            return nullptr;
        w = w->window();
        return w != window && w->isVisible() && !w->isMinimized() ? w : nullptr;
    };
    if (QWidget *w = usable(candidate))
        return w;
    if (QWidget *w = usable(QApplication::activeWindow()))
        return w;
    QWidget *main = mainWindow();
    return main != window ? main : nullptr;
}

WindowTie windowTie(const QWidget &window)
{
    const QVariant tie = window.property(kTieProperty);
    return tie.isValid() ? static_cast<WindowTie>(tie.toInt()) : WindowTie::None;
}

void tieWindowsShownLater()
{
    static QPointer<LateTies> ties;
    if (ties || !qApp)
        return;
    ties = new LateTies(qApp);
    qApp->installEventFilter(ties);
}

} // namespace ui
