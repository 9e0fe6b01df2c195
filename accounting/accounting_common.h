#pragma once

#include "controls/grid_layout_desc.h"
#include "platform/ui/guarded.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobContext;
} // namespace controls
namespace data {
class Connection;
class DataSet;
} // namespace data

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QObject;
class QVBoxLayout;
class QWidget;

namespace views {
class TViewForm;
}

// Small helpers the accounting windows share; not a public interface of the
// library.
namespace accounting::detail {

// A query on DURVABASE (or unconnected in a test without the data module).
[[nodiscard]] controls::TKivQuery *newQuery(QObject *owner, const char *name);
// The field's integer, 0 when the set is closed or the field null or absent.
[[nodiscard]] int fieldInt(const data::DataSet &set, const char *name);
[[nodiscard]] QString fieldText(const data::DataSet &set, const char *name);
// A context value; invalid when the context has none or gives null.
[[nodiscard]] QVariant contextValue(const controls::TobContext *context, const char *name);
// The session's firm, 0 without a session.
[[nodiscard]] int sessionFirm();
// A date text of the session's short format ("dd.mm.yyyy") as a date;
// invalid when it is none.
[[nodiscard]] QVariant sessionDate(const QString &text);
// A context or field value as a date, invalid when it is none.
[[nodiscard]] QVariant toDate(const QVariant &value);
// The status text of a period: "C <start>" " по <end>", "На <date>" when
// both are applied and equal, the prefix first.
[[nodiscard]] QString periodText(const QString &prefix, bool useStart, const QVariant &start, bool useStop,
                                 const QVariant &stop, bool unlimitedWord);

// A read-only grid column.
[[nodiscard]] controls::TKivColumnDesc column(const char *field, const char *title, int width, bool visible = true);
// The firm's name as "FirmRef" gives it; empty when unknown.
[[nodiscard]] QString firmName(int firm);
// A date as the date dialogs take it (days since 30.12.1899) and back.
[[nodiscard]] double toDays(const QVariant &date);
[[nodiscard]] QVariant fromDays(double days);
// Runs body in a transaction of its own on the connection, committed when
// it returns, rolled back when it throws (and the exception passed on).
// The three status panels of a list: period, firm, row count.
void addStatusPanels(QMainWindow &window, QLabel *&period, QLabel *&firm, QLabel *&count);
void inTransaction(data::Connection &db, const std::function<void()> &body);

// Puts a window's own buttons first on its tool panel, in this order.
void putSpeedButtonsFirst(views::TViewForm &form, std::initializer_list<QWidget *> buttons);
// "Просмотр" (F4) and "Выбрать" at the top of the window's first menu, their
// keys working anywhere in the window.
void addViewSelectItems(views::TViewForm &form, QAction *&view, QAction *&select);

// The body of the balance windows: the client's name above a read-only grid
// over the query, as the window's central widget; its layout for more.
QVBoxLayout *clientAndGrid(QMainWindow &window, QLabel *&clientLabel, controls::TKivDBGrid *&grid, const char *gridName,
                           controls::TKivQuery *query);
// The client's name by key (ClientRef), the query the balance windows open.
[[nodiscard]] controls::TKivQuery *newClientNameQuery(QObject *owner);

// A context that hands the chosen row's columns back by the list's
// "field=column" line (a party's account with the party).
[[nodiscard]] controls::TobContext *fieldListContext(QObject *owner, const char *name, const char *fieldList);

// "Вид затрат по НУ" (the kind of cost for tax accounting) on the window's
// menu bar: the radio items "Прямые", "Косвенные", "Не учитывать в НУ" for
// the values 0-2 of flTempDiffNU; a pick runs onPick with its value through
// the one guard.
QMenu *addTempDiffMenu(QMainWindow &window, QAction *(&items)[3], const std::function<void(int)> &onPick);
// The menu shows while the header has the field; its item of the value is
// checked.
void followTempDiff(QMenu *menu, QAction *const (&items)[3], const data::DataSet &header);
// The header's kind of cost becomes the value (edit state first); nothing
// while the header is closed, empty or lacks the field.
void setTempDiff(data::DataSet &header, int value);

// Connects a signal to a handler of the form, run through the one guard.
template <class Form, class Sender, class Signal>
void onGuarded(Form *form, Sender *sender, Signal signal, void (Form::*handler)())
{
    QObject::connect(sender, signal, form,
                     [form, handler] { ui::guarded([form, handler] { (form->*handler)(); }, form); });
}

} // namespace accounting::detail
