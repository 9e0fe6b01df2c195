/*
 * Gives windows short calls for common database and screen work. The SQL helpers build a local
 * query, set its text, bind the named values and run it. Session context and computer name go
 * through SelectValue, while keys and generators use queries of their own that can commit apart
 * from the caller's transaction. The two reopen functions gather candidate keys first and then
 * share one routine that reopens the data set and finds the record. Other calls wrap the dialog
 * service, the wait cursor and the posting of messages to view windows.
 */
#include "shell/services/sql_utils.h"

#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/quoting.h"
#include "platform/rtl/errors.h"
#include "shell/services/store_vars.h"

#include <QCursor>
#include <QGuiApplication>

namespace shell {

// The query's text must be set before this call, because its parameters come from that text.
void bindAll(data::Query &query, const Bindings &bindings)
{
    for (const auto &[name, value] : bindings)
        query.ParamByName(name).setValue(value);
}

bool SelectValue(const QString &sql, QVariant &value, const Bindings &bindings)
{
    data::Query q;
    q.setDatabaseName(kMainDatabase);
    q.setSQL(sql);
    bindAll(q, bindings);
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0)
        return false;
    value = q.Fields(0)->Value();
    return true;
}

void ExecSQLStatement(const QString &sql, const Bindings &bindings)
{
    data::Query q;
    q.setDatabaseName(kMainDatabase);
    q.setSQL(sql);
    bindAll(q, bindings);
    q.ExecSQL();
}

void ExecSQLLines(const QString &databaseName, const QStringList &lines, const Bindings &bindings)
{
    // Being a scoped object, it restores the cursor also when the statement throws.
    Hourglass hourglass;
    data::Query q;
    q.setDatabaseName(databaseName);
    q.setSQL(lines.join(QLatin1Char('\n')));
    bindAll(q, bindings);
    q.ExecSQL();
}

void RegisterComputerName(const QString &name)
{
    QVariant ignored;
    // The server function is called by selecting it, so it runs for the row jobs_empty yields;
    // what it returns is of no interest here.
    SelectValue(QStringLiteral("select SetCompName(cast(:NAME as varchar(5000))) from jobs_empty"), ignored,
                {{QStringLiteral("NAME"), name}});
}

int GenId(const QString &generator, int step)
{
    // A generator's name cannot be a statement parameter and goes into the text itself, so it
    // passes the identifier check first.
    const QString name = data::checkedIdentifier(generator.trimmed());
    data::Query q;
    q.setDatabaseName(kMainDatabase);
    // A step hands values out: durable before they are used, as NextKey's.
    q.setCommitsApart(step != 0);
    q.setSQL(QStringLiteral("select gen_id(%1, %2) from jobs_empty").arg(name).arg(step));
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
}

int NextKey(const QString &tableName, int count)
{
    // The generator's step reaches the database file only when the
    // transaction that took it ends: drawn inside the caller's open
    // transaction, a key the caller already holds would be handed out again
    // after a server crash. So it is drawn in a transaction of its own,
    // committed before the key is returned.
    data::Query q;
    q.setDatabaseName(kMainDatabase);
    q.setCommitsApart(true);
    // A count of 1 or less, zero and negatives included, takes the single-key path. With 5,
    // NEXT_KEYS is asked for five keys and the first is returned.
    if (count > 1) {
        q.setSQL(QStringLiteral("select RES from NEXT_KEYS(cast(:TABLE_NAME as varchar(31)), :HOWMANY)"));
        q.ParamByName(QStringLiteral("HOWMANY")).setAsInteger(count);
    } else {
        q.setSQL(QStringLiteral("select RES from NEXT_KEY(cast(:TABLE_NAME as varchar(31)))"));
    }
    q.ParamByName(QStringLiteral("TABLE_NAME")).setValue(tableName);
    q.Open();
    // A missing or null key is raised as an error, so that no caller stores a record under key 0
    // by mistake.
    if (q.IsEmpty() || q.FieldCount() == 0 || q.Fields(0)->IsNull())
        throw rtl::Error(QStringLiteral("Не получен новый ключ для таблицы %1").arg(tableName));
    return q.Fields(0)->AsInteger();
}

void SetSessionContext(const QString &nameSpace, const QString &name, const QVariant &value, QVariant &result)
{
    // The result is reset before the value is read, so both must not be the same variable. It
    // stays invalid when no row comes back.
    result = QVariant();
    // Clearing writes a literal null into the statement, which then has no VAL parameter; VAL is
    // therefore bound below only when there is a value. The number 5 travels as the text "5".
    const bool clear = !value.isValid() || value.isNull();
    const QString sql =
        QStringLiteral("select RDB$SET_CONTEXT(cast(:NS as varchar(80)), cast(:NAME as varchar(80)), %1) "
                       "from jobs_empty")
            .arg(clear ? QStringLiteral("null") : QStringLiteral("cast(:VAL as varchar(255))"));
    Bindings bindings{{QStringLiteral("NS"), nameSpace}, {QStringLiteral("NAME"), name}};
    if (!clear)
        bindings.emplace_back(QStringLiteral("VAL"), value.toString());
    QVariant row;
    if (SelectValue(sql, row, bindings))
        result = row;
}

namespace {

[[noreturn]] void rethrowAsOpenError(const std::exception &e)
{
    throw rtl::Error(QStringLiteral("{*Ошибка при открытии запроса!!!*}\r\n") + QString::fromUtf8(e.what()));
}

// Closes and opens the data set, then goes to the first of the candidates
// that a record holds, else to the first record.
void reopenOn(data::DataSet &dataSet, const QString &keyFieldName, const std::vector<QVariant> &candidates)
{
    dataSet.Close();
    dataSet.Open();
    // Without the key field there is nothing to search by, and the data set stays where Open left
    // it.
    if (!dataSet.FindField(keyFieldName))
        return;
    for (const QVariant &candidate : candidates) {
        // An invalid candidate is skipped, so callers may pass one when they have no key. The
        // order of the candidates is their priority.
        if (candidate.isValid() && dataSet.Locate(keyFieldName, candidate))
            return;
    }
    dataSet.First();
}

} // namespace

void ReopenAndLocate(data::DataSet &dataSet, const QString &keyFieldName)
{
    try {
        // The unsaved edit is dropped first, so the key read below is that of the record as it
        // stood before the edit.
        if (dataSet.isEditing())
            dataSet.Cancel();
        // The keys must be collected now, since closing the data set loses the current record.
        std::vector<QVariant> candidates;
        if (dataSet.Active() && !dataSet.IsEmpty()) {
            if (data::Field *key = dataSet.FindField(keyFieldName)) {
                candidates.push_back(key->Value());
                // A key changed only in the cache is not in the database yet. If 5 was changed to
                // 9, the candidates are 9 and 5, and the reopened data set is found on 5 when it
                // holds no 9.
                if (dataSet.CachedUpdates())
                    candidates.push_back(key->OldValue());
            }
        }
        reopenOn(dataSet, keyFieldName, candidates);
    } catch (const std::exception &e) {
        rethrowAsOpenError(e);
    }
}

void ReopenAndLocateValue(data::DataSet &dataSet, const QString &keyFieldName, const QVariant &value)
{
    try {
        if (dataSet.isEditing())
            dataSet.Cancel();
        std::vector<QVariant> candidates{value.isValid() ? value : QVariant()};
        // The requested value comes first; with cached updates, the current record's old key is
        // the fallback when that value is not found.
        if (dataSet.Active() && !dataSet.IsEmpty() && dataSet.CachedUpdates()) {
            if (data::Field *key = dataSet.FindField(keyFieldName))
                candidates.push_back(key->OldValue());
        }
        reopenOn(dataSet, keyFieldName, candidates);
    } catch (const std::exception &e) {
        rethrowAsOpenError(e);
    }
}

bool IsEditing(const data::DataSet &dataSet)
{
    return dataSet.isEditing();
}

void PostIfNotEmpty(data::DataSet &dataSet)
{
    if (!dataSet.isEditing())
        return;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        // One field with text is enough. The return after Post keeps the loop from posting again
        // and from reaching the Cancel below.
        if (!dataSet.Fields(i)->AsString().isEmpty()) {
            dataSet.Post();
            return;
        }
    }
    dataSet.Cancel();
}

void SetFieldIfNull(data::Field &field, const QVariant &value)
{
    if (field.IsNull())
        field.setValue(value);
}

bool CheckCurrentRecord(const data::DataSet &dataSet, const QString &keyFieldName, bool showMessage)
{
    QString why;
    // The first reason that applies wins, and the order matters: the key is read only once the
    // data set is known to be open, not in edit and not empty. An empty key name skips the key
    // check.
    if (!dataSet.Active())
        why = QStringLiteral("Набор данных закрыт.");
    else if (dataSet.isEditing())
        why = QStringLiteral("Завершите редактирование записи.");
    else if (dataSet.IsEmpty())
        why = QStringLiteral("Не могу показать \"форму\" для пустой таблицы.");
    else if (!keyFieldName.isEmpty()) {
        const data::Field *key = dataSet.FindField(keyFieldName);
        if (!key || key->IsNull())
            why = QStringLiteral("Сделайте \"сохранить\" и \"перечитать\".");
    }
    if (why.isEmpty())
        return true;
    if (showMessage)
        ErrorBox(why);
    return false;
}

data::Connection *FindDatabase(const QString &databaseName)
{
    return data::Connection::find(databaseName);
}

void ErrorBox(const QString &text)
{
    ui::DialogService::instance().ErrorBox(text);
}
void InfoBox(const QString &text)
{
    ui::DialogService::instance().InfoBox(text);
}
ui::Button Confirm(const QString &text)
{
    return ui::DialogService::instance().Confirm(text);
}
ui::Button AskYesNoCancel(const QString &text)
{
    return ui::DialogService::instance().AskYesNoCancel(text);
}

namespace {
std::optional<bool> &shiftOverride()
{
    static std::optional<bool> pressed;
    return pressed;
}
} // namespace

void SetShiftPressedForTests(std::optional<bool> pressed)
{
    shiftOverride() = pressed;
}

bool ShiftPressed()
{
    if (shiftOverride())
        return *shiftOverride();
    // Without a GUI application there is no keyboard to ask, and the answer is false. The query
    // reads the keys' present state, not the state at the last event handled.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
           && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

void HourglassOn()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // An override cursor already in place is changed rather than stacked on, so repeated calls do
    // not pile up cursors.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void HourglassOff()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Qt keeps override cursors on a stack; it is emptied completely, so one call brings back the
    // normal cursor, whoever pushed the overrides.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool PostToControl(QObject *control, int message, int code, const QVariant &payload)
{
    return ui::postViewNotify(control, message, code, payload);
}

void BroadcastToViewForms(int message, int code, const QVariant &payload)
{
    ui::ViewFormList::instance().broadcast(message, code, payload);
}

void NotifyViewForms(int cdDocum, int cdMove)
{
    BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyShowMove, QVariant::fromValue(ui::MoveAndDocum{cdMove, cdDocum}));
}

} // namespace shell
