#pragma once
// The show and hide menu of a window's tool panels: "Панели" in its main
// menu and the same choices behind its panels button, a hide strip with an
// "X" on each panel, and which panels are shown kept in the window's layout.
// Every window with tool panels builds it through these calls, and the
// report catalogue forwards its own panel operations here.

#include <QList>

class QAbstractButton;
class QMenuBar;
class QWidget;

namespace controls {
class XmlNode;
}

namespace views {

// The property that groups a panel with its menu items, as menu items and
// report buttons carry it too.
inline constexpr char kPanelTagProperty[] = "Tag";
// The "Tag" of a hide strip: never a tool panel, never counted in a height.
inline constexpr int kHideStripTag = 1234567890;
// The "Tag" of the two commands at the top of the menus.
inline constexpr int kShowAllPanelsTag = -2;
inline constexpr int kHideAllPanelsTag = -1;

// A tool panel: a panel widget of the window (tool bar, frame, group box or
// plain container, never a button, edit, label or grid) with a "Tag" other
// than 0 and a hint.
[[nodiscard]] bool IsToolPanel(const QWidget *widget);
// The window's tool panels in the order they were made; the windows the
// form owns have panels of their own and are left out.
[[nodiscard]] QList<QWidget *> ToolPanels(QWidget *form);
// Shown means meant to be visible and not kept as a 1-pixel line.
[[nodiscard]] bool PanelShown(const QWidget *panel);

// Builds "Показать все", "Скрыть все", a separator and a check item per
// tool panel, sorted by "Tag", into the main menu's "Панели" (appended at
// the end of the menu bar when it has none) and into the popup the panels
// button shows; with addHideStrips each panel gets its strip. A second build
// replaces what the first made.
void BuildPanelsMenu(QWidget *form, QMenuBar *mainMenu, bool addHideStrips, QAbstractButton *panelsButton);
// Gives the panel its height back (the one recorded while it was shown, or
// what its contents need when more) and checks its menu items.
void ShowPanel(QWidget *panel);
// Keeps the panel as a 1-pixel line whose controls neither Tab nor a click
// reaches, and unchecks its menu items.
void HidePanel(QWidget *panel);
// "<panel name>_Visible": 1 shows the panel, any other number hides it; a
// missing value keeps the panel as it is.
// throws std::invalid_argument for a stored value that is not an integer
void LoadPanelsState(QWidget *form, const controls::XmlNode &node);
void SavePanelsState(QWidget *form, controls::XmlNode &node);

// Orders a menu's items by their "Tag", ascending; items of one tag keep
// their order.
void SortMenuItemsByTag(QWidget *menu);

} // namespace views
