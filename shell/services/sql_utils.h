#pragma once

#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace data {
class Connection;
class DataSet;
class Field;
class Query;
} // namespace data

// Small routines nearly every window calls: one-value selects and plain
// statements on the main database, keys and generators, session context,
// reopening a data set on the same record, message boxes, the hourglass and
// the view notification.
namespace shell {

// Named values bound to the parameters of a statement (":NAME" in its text).
using Bindings = std::vector<std::pair<QString, QVariant>>;

void bindAll(data::Query &query, const Bindings &bindings);

// True and Value := the first column of the first row; false (Value
// untouched) for an empty result. Runs on the main database.
bool SelectValue(const QString &sql, QVariant &value, const Bindings &bindings = {});
// Executes one statement without a result set on the main database.
void ExecSQLStatement(const QString &sql, const Bindings &bindings = {});
// One statement made of the given lines on the named database, under the
// hourglass.
void ExecSQLLines(const QString &databaseName, const QStringList &lines, const Bindings &bindings = {});

// Tells the server the computer the client runs on.
void RegisterComputerName(const QString &name);
// A generator's value advanced by Step (0: its current value). The name must
// be a plain identifier.
int GenId(const QString &generator, int step);
// A new key for a table from the database's NEXT_KEY; with a count above 1
// the first of that many consecutive keys (NEXT_KEYS), all of them the
// caller's. The keys are durable when returned (their own committed
// transaction, apart from the connection's explicit one), so no crash hands
// them out again.
int NextKey(const QString &tableName, int count = 1);
// Result := the previous value as RDB$SET_CONTEXT returns it (Null when no
// row); an Empty or Null value clears the variable.
void SetSessionContext(const QString &nameSpace, const QString &name, const QVariant &value, QVariant &result);

// Reopens a data set and returns to the record that was current, by its key;
// the first record when it is gone. Failures come back as rtl::Error with the
// text "{*Ошибка при открытии запроса!!!*}", a line break and the cause.
void ReopenAndLocate(data::DataSet &dataSet, const QString &keyFieldName);
void ReopenAndLocateValue(data::DataSet &dataSet, const QString &keyFieldName, const QVariant &value);

[[nodiscard]] bool IsEditing(const data::DataSet &dataSet);
// Posts a record being edited when any of its fields holds a text, else
// cancels it.
void PostIfNotEmpty(data::DataSet &dataSet);
void SetFieldIfNull(data::Field &field, const QVariant &value);
// Whether a card can be shown for the current record; with ShowMessage one
// error box tells why not.
bool CheckCurrentRecord(const data::DataSet &dataSet, const QString &keyFieldName, bool showMessage);
// The connection serving a database name, or none.
[[nodiscard]] data::Connection *FindDatabase(const QString &databaseName);

void ErrorBox(const QString &text);
void InfoBox(const QString &text);
ui::Button Confirm(const QString &text);
ui::Button AskYesNoCancel(const QString &text);
// True while Shift is held; a test's answer instead once one is set.
[[nodiscard]] bool ShiftPressed();
// Tests set what ShiftPressed answers; nullopt returns it to the keyboard.
void SetShiftPressedForTests(std::optional<bool> pressed);
void HourglassOn();
void HourglassOff();

// The hourglass for one scope.
class Hourglass
{
public:
    Hourglass() { HourglassOn(); }
    ~Hourglass() { HourglassOff(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

// Posts a notification to one window; false when there is none.
bool PostToControl(QObject *control, int message, int code, const QVariant &payload = QVariant());
// Posts a notification to every open view window.
void BroadcastToViewForms(int message, int code, const QVariant &payload = QVariant());
// Tells the view windows that document cdDocum's line cdMove should be shown
// (code 10; payload ui::MoveAndDocum).
void NotifyViewForms(int cdDocum, int cdMove);

inline constexpr int kNotifyShowMove = 10;

} // namespace shell
