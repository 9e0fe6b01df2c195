/*
 * Computes where a window opens and moves it there. PlaceWindow takes a PlacementRule from the
 * main window and screen, lets PlaceFrame choose a frame rectangle, has GrowToShowWhole enlarge it
 * to what the controls need, and applies the result. The calculations use outer frames in screen
 * coordinates, converted from and back to client geometry at the ends. QRect's right and bottom
 * are the last pixels inside, hence the many +1 and -1 terms.
 */
#include "views/form_placement.h"

#include "platform/ui/view_notify.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

namespace views {

namespace {

// Where the main window's menu and panels end on the screen.
int panelsBottom(const QWidget &main)
{
    // Starts at the top of the client area, which is the answer when no menu bar or tool bar is
    // visible.
    int bottom = main.mapToGlobal(QPoint(0, 0)).y();
    for (const QWidget *bar : main.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if ((qobject_cast<const QToolBar *>(bar) || qobject_cast<const QMenuBar *>(bar)) && bar->isVisible())
            bottom = std::max(bottom, bar->mapToGlobal(QPoint(0, bar->height())).y());
    }
    return bottom;
}

QMargins frameMargins(const QWidget &window)
{
    // Both rectangles have inclusive edges, so plain differences give the widths: a frame starting
    // at x 100 around a client at 108 has a left margin of 8.
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

QRect PlaceFrame(const PlacementRule &rule, const QRect &frame, bool storedLayout, bool fillsFreeArea)
{
    const QRect s = rule.screen;
    // Clamping keeps at least one row free and turns the huge default freeBottom into the screen's
    // last row.
    const int freeTop = std::clamp(rule.freeTop, s.top(), s.bottom());
    const int freeBottom = std::clamp(rule.freeBottom, freeTop, s.bottom());
    // On a screen with rows 0 to 1079 and freeTop 200, the height is 1079 + 1 - 200 = 880.
    const QRect free(s.left(), freeTop, s.width(), freeBottom + 1 - freeTop);
    if (!storedLayout) {
        if (fillsFreeArea)
            return free;
        const int width = std::min(frame.width(), free.width());
        const int height = std::min(frame.height(), free.height());
        // An 800 wide window in a 1920 wide area starts 560 from its left edge.
        return {free.left() + (free.width() - width) / 2, free.top(), width, height};
    }
    // A stored frame wholly on the screen is kept even where it covers the main window.
    if (s.contains(frame))
        return frame;
    int left = frame.left();
    int top = frame.top();
    int width = frame.width();
    int height = frame.height();
    // The corner is corrected before the size, because the cuts below measure from the new
    // position.
    if (top < s.top() || top > s.bottom())
        top = freeTop;
    // With the last row at 1079, a frame at top 900 and height 300 is cut to 180.
    if (top + height > s.bottom() + 1)
        height = s.bottom() + 1 - top;
    if (left < s.left() || left > s.right())
        left = s.left();
    if (left + width > s.right() + 1)
        width = s.right() + 1 - left;
    return {left, top, width, height};
}

QRect GrowToShowWhole(const QRect &placed, const QSize &need, const QRect &screen)
{
    // An invalid need is -1 by -1 and so enlarges nothing. The screen bound comes last, so it wins
    // over the need.
    const QSize size = placed.size().expandedTo(need).boundedTo(screen.size());
    if (size == placed.size())
        return placed;
    // The top left corner stays put unless the larger frame would cross the right or bottom edge.
    QRect grown(placed.topLeft(), size);
    if (grown.right() > screen.right())
        grown.moveRight(screen.right());
    if (grown.bottom() > screen.bottom())
        grown.moveBottom(screen.bottom());
    return grown;
}

PlacementRule PlacementRuleFor(const QWidget &window, const QWidget *mainWindow)
{
    // A hidden or minimised main window takes no part, nor does the window being placed.
    const bool mainShown = mainWindow && mainWindow != &window && mainWindow->isVisible() && !mainWindow->isMinimized();
    const QScreen *screen = mainShown && mainWindow->screen() ? mainWindow->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    PlacementRule rule;
    // The default rule has an invalid screen rectangle, which PlaceWindow takes as the sign to
    // leave the window alone.
    if (!screen)
        return rule;
    rule.screen = screen->availableGeometry();
    rule.freeTop = rule.screen.top();
    if (mainShown) {
        // On a 1080 row screen starting at 0, a main frame ending at row 899 leaves 180 rows, less
        // than the quarter of 270, so the panels decide instead.
        int top = mainWindow->frameGeometry().bottom() + 1;
        // A main window leaving too little room below it (maximised, it fills
        // the screen) has the windows below its panels instead.
        if (rule.screen.bottom() + 1 - top < rule.screen.height() / 4) {
            top = panelsBottom(*mainWindow);
            // Its status bar (the period, the user) stays in sight.
            if (const auto *status = mainWindow->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
                status && status->isVisible())
                rule.freeBottom = status->mapToGlobal(QPoint(0, 0)).y() - 1;
        }
        rule.freeTop = std::clamp(top, rule.screen.top(), rule.screen.bottom());
    }
    return rule;
}

void PlaceWindow(QWidget &window, bool storedLayout, bool fillsFreeArea)
{
    const QWidget *main = ui::mainWindow();
    // The main window can't be placed below itself; without a main window the rule frees the whole
    // screen.
    if (main == &window)
        main = nullptr;
    const PlacementRule rule = PlacementRuleFor(window, main);
    if (!rule.screen.isValid())
        return;
    // A window never shown has no frame yet; the main window's is the best
    // guess of what the window manager will add.
    const QMargins margins =
        window.isVisible() ? frameMargins(window) : (main && main->isVisible() ? frameMargins(*main) : QMargins());
    const QRect frame = window.geometry().marginsAdded(margins);
    // The hint covers the client area only, so the margins are added to compare it with a frame.
    const QSize need = window.minimumSizeHint().grownBy(margins);
    const QRect placed = GrowToShowWhole(PlaceFrame(rule, frame, storedLayout, fillsFreeArea),
                                         need.isValid() ? need : QSize(), rule.screen);
    // setGeometry takes the client rectangle, so the margins added above come off again.
    const QRect client = placed.marginsRemoved(margins);
    if (client != window.geometry())
        window.setGeometry(client);
}

} // namespace views
