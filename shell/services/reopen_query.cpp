/*
 * Runs a query whose SQL is put together from separate lists of columns, tables, conditions,
 * grouping and order, with fallbacks registered per code. RebuildSQL turns the lists into text,
 * ReopenCore reruns the query inside a transaction and returns to the remembered row, and Search
 * repeats its dialog until a search succeeds or the user cancels. Posts and deletes set
 * m_modified; ApplyCachedUpdates sends the cached changes to the database and clears that mark.
 */
#include "shell/services/reopen_query.h"

#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"

#include <QMap>

namespace shell {

namespace {

struct Default
{
    QString condition;
    QString tables;
};

QMap<QString, Default> &defaults()
{
    static QMap<QString, Default> map;
    return map;
}

QStringList withoutBlankLines(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            result << line;
    return result;
}

} // namespace

// The code is stored and looked up in upper case; registering it again replaces both parts.
void registerReopenDefault(const QString &code, const QString &condition, const QString &tables)
{
    defaults().insert(code.toUpper(), Default{condition, tables});
}

TReopenQuery::TReopenQuery(QObject *parent)
    : data::Query(parent)
{}

TReopenQuery::~TReopenQuery() = default;

// Gives one list element per SQL line. Columns "Select a", table "T", sqlWhere "x = 1" and
// sqlMainWhere "y = 2" yield: Select a, From, T, Where, (, x = 1, ), and, (, y = 2, ).
QStringList TReopenQuery::assembleSQL() const
{
    const Default def = defaults().value(DefaultCode.toUpper());
    QStringList lines = sqlColums;
    lines << QStringLiteral("From ");
    const qsizetype afterFrom = lines.size();
    // The first source that is not empty wins; sqlFromTables is then added to it, after a comma if
    // there is something before it.
    if (!sqlTables.isEmpty())
        lines << sqlTables;
    else if (!sqlTablesDefault.isEmpty())
        lines << sqlTablesDefault;
    else if (!def.tables.isEmpty())
        lines << def.tables;
    if (!sqlFromTables.isEmpty()) {
        if (lines.size() > afterFrom)
            lines << QStringLiteral(",");
        lines << sqlFromTables;
    }
    // Blank condition lines count as none: "... and <blank>" is no SQL.
    const QStringList mainWhere = withoutBlankLines(sqlMainWhere);
    // The defaults replace an empty search condition and are not added to a given one, whereas
    // sqlMainWhere applies either way.
    QStringList where = withoutBlankLines(sqlWhere);
    if (where.isEmpty())
        where = withoutBlankLines(sqlWhereDefault);
    if (where.isEmpty() && !def.condition.trimmed().isEmpty())
        where << def.condition;
    if (!where.isEmpty() || !mainWhere.isEmpty()) {
        lines << QStringLiteral("Where ");
        if (!where.isEmpty() && !mainWhere.isEmpty()) {
            // Each side in parentheses: a search "A OR B" must not become
            // "A OR (B and <fixed conditions>)" and show rows they exclude.
            lines << QStringLiteral("(") << where << QStringLiteral(")") << QStringLiteral("and") << QStringLiteral("(")
                  << mainWhere << QStringLiteral(")");
        } else {
            lines << where << mainWhere;
        }
    }
    if (!sqlGroupBy.isEmpty())
        lines << QStringLiteral("Group By ") << sqlGroupBy;
    if (!sqlOrderBy.isEmpty())
        lines << QStringLiteral("Order By ") << sqlOrderBy;
    return lines;
}

void TReopenQuery::RebuildSQL(bool force)
{
    if (!force)
        return;
    const QString text = assembleSQL().join(QLatin1Char('\n'));
    if (text == SQL())
        return;
    // The parameters are copied before the text changes. Those whose names occur in the new text
    // get their type back, and their value too if it was not null and SaveParamValue is set.
    std::vector<data::Param> saved(params().begin(), params().end());
    setSQL(text);
    for (const data::Param &old : saved) {
        data::Param *p = params().FindParam(old.Name());
        if (!p)
            continue;
        p->setDataType(old.DataType());
        if (!old.IsNull() && SaveParamValue)
            p->setValue(old.Value(), old.DataType());
    }
}

void TReopenQuery::Reopen(const QString &keyField)
{
    ReopenCore(keyField, QVariant(), true, false);
}

void TReopenQuery::ReopenKeepControls(const QString &keyField)
{
    ReopenCore(keyField, QVariant(), true, true);
}

// A connection already set wins over DatabaseName; one found by name is stored, so later calls
// skip the lookup.
data::Connection &TReopenQuery::EnsureDatabase()
{
    data::Connection *c = connection();
    if (!c)
        c = data::Connection::find(DatabaseName());
    if (!c)
        throw rtl::Error(QStringLiteral("Не найдено имя базы \"%1\"").arg(DatabaseName()));
    if (!connection())
        setConnection(c);
    return *c;
}

void TReopenQuery::ReopenCore(const QString &keyField, const QVariant &keyValue, bool rebuild, bool keepControls)
{
    data::Connection &db = EnsureDatabase();
    if (!keepControls)
        DisableControls();
    // From here ApplyCachedUpdates has nothing to send until another post or delete sets the mark
    // again.
    m_modified = false;
    // A transaction already running belongs to the caller, so only one started here is committed
    // or rolled back here.
    const bool own = !db.InTransaction();
    try {
        if (own)
            db.StartTransaction();
        // The key must be read before Close, while the current row is still at hand. A keyValue
        // passed in takes precedence over it.
        QVariant target = keyValue;
        if (!target.isValid() && !keyField.isEmpty() && Active() && !IsEmpty()) {
            if (const data::Field *f = FindField(keyField))
                target = f->AsString();
        }
        Close();
        if (rebuild)
            RebuildSQL(true);
        Open();
        if (own)
            db.Commit();
        if (target.isValid() && !keyField.isEmpty() && !IsEmpty() && FindField(keyField)) {
            // Compare as texts, the way the key was remembered.
            const QString wanted = target.toString();
            bool found = false;
            First();
            while (!Eof()) {
                if (FieldByName(keyField)->AsString() == wanted) {
                    found = true;
                    break;
                }
                Next();
            }
            // The scan has run to the end without a match, for instance because the row was
            // deleted, so the cursor goes back to the top.
            if (!found)
                First();
        }
    } catch (...) {
        if (own && db.InTransaction())
            db.Rollback();
        // Each DisableControls needs its EnableControls, on the way out by exception too, or the
        // attached controls would stay frozen.
        if (!keepControls)
            EnableControls();
        throw;
    }
    if (!keepControls)
        EnableControls();
}

int TReopenQuery::CountRecords()
{
    const QStringList lines = SQL().split(QLatin1Char('\n'));
    const qsizetype from = sqlColums.size();
    qsizetype to = lines.size();
    if (!sqlOrderBy.isEmpty()) {
        const qsizetype order = lines.lastIndexOf(QStringLiteral("Order By "));
        if (order >= 0)
            to = order;
    }
    QStringList counted{QStringLiteral("Select Count (*)")};
    counted << lines.mid(from, to - from);
    data::Query q;
    q.setConnection(&EnsureDatabase());
    q.setSQL(counted.join(QLatin1Char('\n')));
    // Values are copied by position, so the column lines that were cut off must not hold
    // parameters of their own.
    for (int i = 0; i < q.ParamCount() && i < ParamCount(); ++i)
        q.params()[i].setValue(params()[i].Value(), params()[i].DataType());
    q.Open();
    return q.Fields(0)->AsInteger();
}

void TReopenQuery::Search()
{
    // Kept so that a cancel after a failed or too large search can bring back the earlier
    // conditions.
    const QStringList oldWhere = sqlWhere;
    const QStringList oldTables = sqlTables;
    const bool wasOpen = Active();
    bool searched = false;
    if (!m_dialog) {
        m_dialog = makeReopenSearchDialog();
        if (!m_dialog)
            throw rtl::Error(QStringLiteral("Окно поиска недоступно"));
    }
    if (!fltIdentCode.isEmpty())
        m_dialog->setIdentCode(fltIdentCode);
    for (;;) {
        if (!m_dialog->execute(*this)) {
            // A cancel before the first search restores and reopens nothing.
            if (searched) {
                sqlWhere = oldWhere;
                sqlTables = oldTables;
                RebuildSQL(true);
                if (wasOpen)
                    Reopen();
            }
            return;
        }
        searched = true;
        // Zero means no limit. Otherwise the rows are counted before the query is opened, so that
        // too large a result is not loaded: with a limit of 500, a count of 501 asks again and 500
        // goes ahead.
        if (MaxRecordCount != 0) {
            int count = 0;
            try {
                // CountRecords reads the SQL text, not the lists, so the new condition has to be
                // built in first.
                RebuildSQL(true);
                count = CountRecords();
            } catch (const std::exception &) {
                ErrorBox(QStringLiteral("Ошибчное условие поиска."));
                continue;
            }
            if (count > MaxRecordCount) {
                ErrorBox(QStringLiteral("Найдено записей %1. Максимально допустимое количество %2. Необходимо "
                                        "уточнить запрос.")
                             .arg(count)
                             .arg(MaxRecordCount));
                continue;
            }
            Hourglass hourglass;
            Reopen();
            if (ShowCountMsg)
                InfoBox(QStringLiteral("Найдено: %1 записей.").arg(count));
            return;
        }
        // Without a limit the reopen itself tests the condition. If it fails the query is not
        // active, and the loop shows the dialog again.
        try {
            Reopen();
        } catch (const std::exception &) {
            ErrorBox(QStringLiteral("Ошибчное условие поиска."));
        }
        if (Active())
            return;
    }
}

void TReopenQuery::ApplyCachedUpdates()
{
    // Post leads to doAfterPost, which sets m_modified and, with AutoAppUpd, applies the changes
    // itself; the check below then finds nothing left to do.
    if (isEditing())
        Post();
    if (!m_modified)
        return;
    data::Connection &db = EnsureDatabase();
    const bool own = !db.InTransaction();
    if (own)
        db.StartTransaction();
    try {
        ApplyUpdates();
        if (own)
            db.Commit();
    } catch (...) {
        if (own && db.InTransaction())
            db.Rollback();
        throw; // still modified: the next post tries again
    }
    // The cached changes are let go only after ApplyUpdates and the commit went through. The mark
    // is cleared last, so it stays set if OnAfterApply throws.
    CommitUpdates();
    DoAfterApply();
    m_modified = false;
}

void TReopenQuery::DoAfterApply()
{
    if (OnAfterApply)
        OnAfterApply(*this);
}

// Without the uoInsert bit the insert is aborted before the base class's hook runs; edit and
// delete are guarded the same way by their own bits.
void TReopenQuery::doBeforeInsert()
{
    if (!(updateOptions & uoInsert))
        data::abortSilently();
    data::Query::doBeforeInsert();
}

void TReopenQuery::doBeforeEdit()
{
    if (!(updateOptions & uoEdit))
        data::abortSilently();
    data::Query::doBeforeEdit();
}

void TReopenQuery::doBeforeDelete()
{
    if (!(updateOptions & uoDelete))
        data::abortSilently();
    data::Query::doBeforeDelete();
}

void TReopenQuery::doAfterPost()
{
    data::Query::doAfterPost();
    m_modified = true;
    // Applying must come before the reopen, which clears m_modified and reads the rows from the
    // database again.
    if (AutoAppUpd)
        ApplyCachedUpdates();
    // The SQL text is left as it is, and the cursor returns to the posted row if ReopenKey names a
    // field.
    if (AutoReopen)
        ReopenCore(ReopenKey, QVariant(), false, false);
}

// A delete is applied like a post, but AutoReopen has no effect on it.
void TReopenQuery::doAfterDelete()
{
    data::Query::doAfterDelete();
    m_modified = true;
    if (AutoAppUpd)
        ApplyCachedUpdates();
}

} // namespace shell
