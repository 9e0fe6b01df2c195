#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace views {

// Where a window opens: the one rule for journals, lists, cards and modal
// choosers alike.
//
// The free area is the screen's available area below the main window: below
// its menu and tool panels and above its status bar when it fills the screen
// (or leaves less than a quarter of the screen below it), else below its
// frame.
//
// A window the user never placed (no stored layout) opens at the top of the
// free area: a list or journal fills it, any other window keeps its own size
// cut to the free area and is centred across it. A window with a stored
// layout keeps it; only a part off the screen is brought back (below the
// main window when its top is off the screen, shortened and narrowed to end
// on the screen).
struct PlacementRule
{
    QRect screen;                // the screen's available area
    int freeTop = 0;             // where the free area begins, on the screen
    int freeBottom = 1000000000; // its last row: above a filling main window's status bar
};

// The frame rectangle a window of this frame gets.
[[nodiscard]] QRect PlaceFrame(const PlacementRule &rule, const QRect &frame, bool storedLayout, bool fillsFreeArea);

// The rule for a window on the screen it opens on, with the program's main
// window (none: the free area is the whole screen).
[[nodiscard]] PlacementRule PlacementRuleFor(const QWidget &window, const QWidget *mainWindow);

// A placed frame grown to the size its controls need (bounded by the
// screen), moved up or left only as far as the grown frame must to stay on
// the screen: a card cut to the free area would squeeze its groups to strips.
[[nodiscard]] QRect GrowToShowWhole(const QRect &placed, const QSize &need, const QRect &screen);

// Places a top-level window before it is shown by the rule above. The frame
// a window manager adds is not known before the first show: the main
// window's own frame stands in for it.
void PlaceWindow(QWidget &window, bool storedLayout, bool fillsFreeArea);

} // namespace views
