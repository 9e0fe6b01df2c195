#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

namespace controls {
class TKivDBGrid;
class XmlNode;
} // namespace controls
namespace data {
class DataSource;
}
namespace views {
class TViewForm;
}

namespace documents {

// What the cards of the combined incoming, its combined list and the
// conveyor manufacturing share beside the trade card base.

// The question on closing a window with unsaved changes ("Сохранить
// изменения", caption "Документ был изменен", Yes/No/Cancel): Yes saves and,
// when that succeeded, refreshes with the notification; Cancel keeps the
// window. True when the window may close. throws what the save throws
[[nodiscard]] bool AskSaveOnClose(views::TViewForm &Form, bool Modified);

// The report menu of a group in Menu and its buttons on the tool panel, and
// when ListPanel is given the buttons of ListGroup there; nothing without
// the report catalogue.
void BuildReportGroup(views::TViewForm &Form, QMenu *Menu, const QString &Group, QWidget *ListPanel = nullptr,
                      const QString &ListGroup = {});

// The window's size and the grids' layouts under their object names; the
// node is cleared before writing.
void LoadFormAndGrids(views::TViewForm &Form, const controls::XmlNode &Node,
                      std::initializer_list<controls::TKivDBGrid *> Grids);
void SaveFormAndGrids(views::TViewForm &Form, controls::XmlNode &Node,
                      std::initializer_list<controls::TKivDBGrid *> Grids);

// The "Сохранить" button on the tool panel and the item "Сохранить" (F2)
// first in the window's main menu, both disabled until there is something
// to save; each runs Click through the exception guard.
struct SaveCommands
{
    QAbstractButton *button = nullptr;
    QAction *item = nullptr;
};
SaveCommands AddSaveCommands(views::TViewForm &Form, const std::function<void()> &Click);

// Changed runs, through the exception guard, on every change the source
// reports (record, data set, scroll, state); the connections end with Form.
void OnDataChange(views::TViewForm &Form, data::DataSource *Source, const std::function<void()> &Changed);

} // namespace documents
