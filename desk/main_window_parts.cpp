/*
 * Keeps the "Окна" menu in step with the open view windows and supplies the main window with its
 * close question, caption, strip height and stored size. WindowList holds no list of its own: the
 * menu's actions are the list, and each window item carries the notification payload that later
 * notifications are matched against by id. After a served notification or a completed closing run,
 * the separator's visibility is settled first and the close-all action is enabled from it. The
 * free functions keep no state between calls; the height refit runs from an event filter that the
 * watched bar owns.
 */
#include "desk/main_window_parts.h"

#include "controls/layout_store.h"
#include "controls/xml_node.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"

#include <QAction>
#include <QCoreApplication>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>

namespace shell {

void focusWindow(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

WindowList::WindowList(QMenu *menu, QAction *closeAll, QAction *separator)
    : QObject(menu)
    , m_menu(menu)
    , m_closeAll(closeAll)
    , m_separator(separator)
{
    updateSeparator();
}

// An unknown code returns before updateSeparator, so it leaves the menu untouched. The served
// codes share that final call, because each may change whether the separator is the last action.
bool WindowList::notify(int code, const QVariant &payload)
{
    switch (code) {
    case 1:
        windowShown(payload);
        break;
    case 2:
        windowClosed(payload);
        break;
    case 3:
        windowRenamed(payload);
        break;
    default:
        return false;
    }
    updateSeparator();
    return true;
}

// Id 0 matches nothing, so a payload without a window id can't hit an item. The type check passes
// over actions whose data holds no WindowRef, such as plain menu entries.
QAction *WindowList::windowItem(quintptr id) const
{
    if (id == 0)
        return nullptr;
    for (QAction *item : m_menu->actions()) {
        if (item->data().canConvert<ui::WindowRef>() && ui::windowFromPayload(item->data()).id == id)
            return item;
    }
    return nullptr;
}

void WindowList::windowShown(const QVariant &payload)
{
    const ui::WindowRef ref = ui::windowFromPayload(payload);
    // Gone before the news arrived: nothing to list.
    if (!ref.window)
        return;
    // Made visible before the item is added, since updateSeparator only ever hides it.
    m_separator->setVisible(true);
    // A window announced twice keeps its one item and only gets its title refreshed.
    if (QAction *known = windowItem(ref.id)) {
        known->setText(ref.window->windowTitle());
        return;
    }
    QAction *item = m_menu->addAction(ref.window->windowTitle());
    item->setData(payload);
    // The click handler holds a QPointer, which turns null when the window is destroyed;
    // focusWindow then does nothing.
    const QPointer<QWidget> window = ref.window;
    connect(item, &QAction::triggered, this, [window] { focusWindow(window); });
}

void WindowList::windowClosed(const QVariant &payload)
{
    if (QAction *item = windowItem(ui::windowFromPayload(payload).id)) {
        m_menu->removeAction(item);
        delete item;
    }
}

void WindowList::windowRenamed(const QVariant &payload)
{
    const ui::WindowRef ref = ui::windowFromPayload(payload);
    if (QAction *item = windowItem(ref.id); item && ref.window)
        item->setText(ref.window->windowTitle());
}

// The menu must hold at least the separator, as last() needs a non-empty list. Hidden actions
// still count in actions(), so the separator is last exactly when no action follows it.
void WindowList::updateSeparator()
{
    if (m_menu->actions().last() == m_separator)
        m_separator->setVisible(false);
    m_closeAll->setEnabled(m_separator->isVisible());
}

// Walks by index from the end and fetches the actions anew each round, because closing a window
// and processing events can remove items. With four actions, i runs 3, 2, 1; if closing the window
// at 3 also drops the one at 2, only two are left and i = 2 is skipped. Index 0 is never looked
// at.
bool WindowList::CloseAllWindows()
{
    for (int i = static_cast<int>(m_menu->actions().size()) - 1; i >= 1; --i) {
        const QList<QAction *> items = m_menu->actions();
        if (i >= items.size())
            continue;
        QAction *item = items.at(i);
        if (!item->isVisible() || !item->data().canConvert<ui::WindowRef>())
            continue;
        const ui::WindowRef ref = ui::windowFromPayload(item->data());
        if (ref.window) {
            // To the front, so that its own question is seen; a hidden one stays hidden.
            if (ref.window->isVisible()) {
                ref.window->raise();
                ref.window->activateWindow();
            }
            if (!ref.window->close())
                return false;
            // Lets pending events run, among them deferred work of the closed window, before the
            // menu is checked for its item.
            QCoreApplication::processEvents();
        }
        // Gone without a word (or never told us): its item goes with it.
        if (m_menu->actions().contains(item)) {
            m_menu->removeAction(item);
            delete item;
        }
    }
    updateSeparator();
    return true;
}

bool ConfirmProgramClose()
{
    // With no view window open, closing goes ahead without a question; otherwise any answer but
    // Yes keeps the program open.
    if (ui::ViewFormList::instance().count() == 0)
        return true;
    return ui::DialogService::instance().MessageBox(QStringLiteral("Выход"), QStringLiteral("Завершить работу?"),
                                                    ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
           == ui::Button::Yes;
}

// For example, prefix "P: ", firm "F", 15 December 2024 and path "db" give "P: F (воскресенье, 15
// декабря 2024 года) [db]"; an empty path drops the bracketed part.
QString mainCaption(const QString &prefix, const QDate &today, const QString &firm, const QString &databasePath)
{
    // Russian whatever the machine's locale; the format month name is the
    // genitive ("15 декабря"), the stand-alone one would read "15 декабрь".
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QString caption = prefix + firm + QStringLiteral(" (")
                      + russian.dayName(today.dayOfWeek(), QLocale::LongFormat).toLower() + QStringLiteral(", ")
                      + QString::number(today.day()) + QLatin1Char(' ')
                      + russian.monthName(today.month(), QLocale::LongFormat).toLower() + QLatin1Char(' ')
                      + QString::number(today.year()) + QStringLiteral(" года)");
    if (!databasePath.isEmpty())
        caption += QStringLiteral(" [") + databasePath + QLatin1Char(']');
    return caption;
}

void FitStripHeight(QMainWindow *window, std::initializer_list<QWidget *> bars)
{
    if (window->windowState() & Qt::WindowFullScreen)
        return;
    int height = window->menuBar()->isVisible() ? window->menuBar()->sizeHint().height() : 0;
    // A panel hidden by the panels menu stays as a line of its fixed height.
    for (QWidget *bar : bars) {
        // isVisibleTo also counts a bar that would show once the window does. The clamp lets a
        // fixed height win over the hint: hint 40 with minimum and maximum 6 adds 6.
        if (bar && bar->isVisibleTo(window))
            height += std::clamp(bar->sizeHint().height(), bar->minimumHeight(), bar->maximumHeight());
    }
    height += window->statusBar()->sizeHint().height();
    // Its only height, maximised too: a window manager keeps a maximised
    // window within its size limits, so the strip stays a strip across the
    // top of the screen instead of a grey area that covers the other
    // windows.
    if (window->minimumHeight() != height || window->maximumHeight() != height)
        window->setFixedHeight(height);
}

namespace {

// Parented to the bar, so it is deleted with it. The callback must not be empty, and what it
// captures must stay valid as long as the bar lives.
class HeightWatch final : public QObject
{
public:
    HeightWatch(QWidget *bar, std::function<void()> refit)
        : QObject(bar)
        , m_refit(std::move(refit))
    {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const auto *resize = static_cast<QResizeEvent *>(event);
            // A change of width alone doesn't alter the strip, so it triggers no refit.
            if (resize->size().height() != resize->oldSize().height())
                m_refit();
        }
        // The event is only observed; returning false lets the bar handle its resize as usual.
        return false;
    }

private:
    std::function<void()> m_refit;
};

} // namespace

void RefitOnHeightChange(QWidget *bar, std::function<void()> refit)
{
    new HeightWatch(bar, std::move(refit));
}

void RestoreWindowSize(QMainWindow *window, const controls::XmlNode &root)
{
    // A layout without this entry counts as maximised.
    const bool maximize = controls::ReadXmlInt(root, QStringLiteral("Maximized"), 1) == 1;
    // The window manager owns a maximised window's size: it is never
    // resized. Otherwise the normal size first, then the state.
    const bool maximized = window->windowState() & Qt::WindowMaximized;
    if (maximized && maximize)
        return;
    // A maximised window's geometry() is the screen-filling one, so the normal rectangle is taken,
    // unless the window has none yet.
    QRect geometry = maximized ? window->normalGeometry() : window->geometry();
    if (!geometry.isValid())
        geometry = window->geometry();
    controls::LoadFormSize(root, geometry);
    // Reached only when the layout asks for a normal window; the state is cleared first so that
    // the geometry below applies to it.
    if (maximized)
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    window->setGeometry(geometry);
    if (maximize)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void SaveWindowSize(const QMainWindow *window, controls::XmlNode &root)
{
    // While maximised or minimised, the size to return to is stored, not the current one.
    controls::SaveFormSize(root, window->isMaximized() || window->isMinimized() ? window->normalGeometry()
                                                                                : window->geometry());
    controls::WriteXmlInt(root, QStringLiteral("Maximized"), window->isMaximized() ? 1 : 0);
}

} // namespace shell
