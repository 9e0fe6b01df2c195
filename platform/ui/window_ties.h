#pragma once

class QWidget;

// How the program's windows stand to each other on the screen. The window
// manager keeps them so: a click on the main window's menu, tool bar, panels
// or status bar raises the main window, never over the windows opened from
// it, and a modal window never goes under the window it was opened from.
namespace ui {

enum class WindowTie {
    None,    // as the window system places it
    Program, // above the main window, minimised alone (cards, journals, lists)
    Owner,   // above the window it was opened from, going with it (choosers, message boxes, previews)
};

// Keeps a modeless window above the main window. Transient for one window,
// it would be minimised together with it (the whole program with the main
// window): it is transient for the program's window group instead, the
// X11 way of "above every ordinary window of this program" (ICCCM:
// transient for the root window), written again after each show, since the
// toolkit clears it for ordinary windows.
void keepAboveMainWindow(QWidget &window);

// Keeps a window above owner (none: the main window), the toolkit's own
// transient link. Over the main window it is one of the program's group
// instead, as the cards are: a window manager stacks those above any window
// transient for the main window alone, which would open under the cards.
void keepAboveOwner(QWidget &window, QWidget *owner);

// The window a modal window opened now stands over: candidate's window when
// it is shown and not window itself, else the active window on the same
// terms, else the main window.
[[nodiscard]] QWidget *modalOwner(const QWidget *window = nullptr, QWidget *candidate = nullptr);

[[nodiscard]] WindowTie windowTie(const QWidget &window);

// From now on, every top-level window shown that nobody tied is tied by the
// rules above: a dialog without an owner to the window it was opened from,
// an ordinary window to the main window. Done once; the main window itself
// and pop-ups are left alone.
void tieWindowsShownLater();

} // namespace ui
