#pragma once

#include "views/card_helpers.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

namespace controls {
class TKivDBGrid;
class XmlNode;
} // namespace controls
namespace controls {
class TKivQuery;
}
namespace data {
class DataSet;
class DataSource;
class Field;
} // namespace data
namespace views {
class TViewForm;
class TVisibleCalculator;
} // namespace views

namespace documents {

using views::FocusGridField;
using views::LentDataSet;
using views::MoveListInsertSql;
using views::MoveListUpdateSql;
using views::PrintWithDataSets;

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

// What the plain cards (plans, combined plans) share: a header over a plain
// join of DocumRef, lines or links made only by the card's own commands,
// all written in one transaction (their line statements: views' card
// helpers).

// The key of a new header as it is posted: while Key is empty, the next key
// of DocumRef, which the document, the window's identity, the report
// context and each named parameter of the queries take too. The header's
// key. throws data::Error
int TakeHeaderKey(views::TViewForm &Form, data::Field &Key,
                  std::initializer_list<std::pair<controls::TKivQuery *, QString>> Params);

// Where a new plain header starts: the period and firm of the journal the
// card was opened from, else the session's.
struct NewHeaderContext
{
    double StartDate = 0;
    double StopDate = 0;
    int cdClientSelf = 0;
};
[[nodiscard]] NewHeaderContext NewHeaderContextOf(const views::TViewForm &Form);

// A client's name; an empty value when there is no such client. throws
// data::Error
[[nodiscard]] QVariant ClientName(int cdClient);

// A goods item's base unit and its name; both empty when there is no such
// item. throws data::Error
struct GoodsUnit
{
    QVariant cdMsh;
    QVariant Msh;
};
[[nodiscard]] GoodsUnit GoodsUnitOf(int cdMain);

// A line the card fills itself is not recalculated field by field: the
// calculator (when there is one) is off while the scope lives and as it
// was afterwards.
class CalculatorPause
{
public:
    explicit CalculatorPause(views::TVisibleCalculator *Calculator);
    ~CalculatorPause();
    CalculatorPause(const CalculatorPause &) = delete;
    CalculatorPause &operator=(const CalculatorPause &) = delete;
    // Whether the calculator ran before the pause.
    [[nodiscard]] bool WasActive() const { return m_active; }

private:
    views::TVisibleCalculator *m_calculator;
    bool m_active = false;
};

// Writes the data sets in one transaction: true when something was saved.
// A failure goes to the exception hook and leaves every change as it was
// typed: false, with nothing refreshed.
[[nodiscard]] bool SaveShowingError(views::TViewForm &Form, const std::vector<data::DataSet *> &DataSets);

// A saved document: the view marked saved, the window's identity set and
// every view window told (code 4).
void AnnounceSaved(views::TViewForm &Form, int cdDocum, int DocType);

// Rows of a data set are appended only while one of the window's commands
// holds a scope; any other insert is aborted silently (Check in
// BeforeInsert).
class InsertPermit
{
public:
    class Scope
    {
    public:
        explicit Scope(InsertPermit &permit)
            : m_permit(permit)
        {
            m_permit.m_allowed = true;
        }
        ~Scope() { m_permit.m_allowed = false; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        InsertPermit &m_permit;
    };

    [[nodiscard]] bool Allowed() const { return m_allowed; }
    void Check() const;

private:
    bool m_allowed = false;
};

// Changed runs, through the exception guard, on every change the source
// reports (record, data set, scroll, state); the connections end with Form.
void OnDataChange(views::TViewForm &Form, data::DataSource *Source, const std::function<void()> &Changed);

} // namespace documents
