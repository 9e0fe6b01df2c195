/*
 * Runs a stored procedure by name on top of Query, building the SQL text from parameter names read
 * out of the system tables. Loading happens once per name and leaves the execute form in place;
 * ExecProc and openCursor then each pick the form they need before running it. Setting a new name
 * discards the lists and the text, so the next use loads again.
 */
#include "platform/data/stored_proc.h"

#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/quoting.h"

namespace data {

class StoredProc::Private
{
public:
    QString name;
    QStringList inputs;
    QStringList outputs;
    bool loaded = false;
    // -1 equals neither form, so the next useStatement builds the text anew.
    int mode = -1; // 0 execute, 1 select
};

StoredProc::StoredProc(Connection &connection, QObject *parent)
    : Query(connection, parent)
    , d(std::make_unique<Private>())
{}

StoredProc::StoredProc(QObject *parent)
    : Query(parent)
    , d(std::make_unique<Private>())
{}

StoredProc::~StoredProc() = default;

QString StoredProc::StoredProcName() const
{
    return d->name;
}

void StoredProc::setStoredProcName(const QString &name)
{
    // Checked before anything changes: a rejected name leaves the previous procedure intact.
    const QString checked = checkedIdentifier(name.trimmed());
    Close();
    // The engine stores unquoted names in upper case, and loadParams compares them exactly.
    d->name = checked.toUpper();
    d->loaded = false;
    d->mode = -1;
    d->inputs.clear();
    d->outputs.clear();
    setSQL(QString());
    if (connection() && connection()->Connected())
        loadParams();
}

void StoredProc::Prepare()
{
    loadParams();
    Query::Prepare();
}

void StoredProc::loadParams()
{
    if (d->loaded)
        return;
    if (d->name.isEmpty())
        throw Error(QStringLiteral("Не задано имя хранимой процедуры"));
    Connection *db = connection();
    if (!db)
        throw Error(QStringLiteral("Не найдено имя базы \"%1\"").arg(DatabaseName()));
    Query meta(*db);
    meta.setSQL(QStringLiteral("select trim(rdb$parameter_name), rdb$parameter_type from rdb$procedure_parameters "
                               "where rdb$procedure_name = :NAME order by rdb$parameter_type, rdb$parameter_number"));
    meta.ParamByName(QStringLiteral("NAME")).setAsString(d->name);
    meta.Open();
    // No rows can also mean a procedure without parameters, so a second query tells that from a
    // missing one.
    if (meta.IsEmpty()) {
        Query exists(*db);
        exists.setSQL(QStringLiteral("select 1 from rdb$procedures where rdb$procedure_name = :NAME"));
        exists.ParamByName(QStringLiteral("NAME")).setAsString(d->name);
        exists.Open();
        if (exists.IsEmpty())
            throw Error(QStringLiteral("Хранимая процедура \"%1\" не найдена").arg(d->name));
    }
    // Type 0 is an input. The query's order by keeps each list in declaration order, which
    // ExecProc relies on.
    for (; !meta.Eof(); meta.Next())
        (meta.Fields(1)->AsInteger() == 0 ? d->inputs : d->outputs) << meta.Fields(0)->AsString();
    d->loaded = true;
    useStatement(false);
}

void StoredProc::useStatement(bool selectable)
{
    const int mode = selectable ? 1 : 0;
    if (d->mode == mode)
        return;
    // Names come from the system tables; checkedIdentifier keeps them plain.
    QStringList marks;
    for (const QString &input : std::as_const(d->inputs))
        marks << QLatin1Char(':') + checkedIdentifier(input);
    // For a procedure P with inputs A and B this gives "select * from P(:A, :B)" or "execute
    // procedure P :A, :B"; without inputs the list is left out.
    QString sql;
    if (selectable)
        sql = QStringLiteral("select * from %1").arg(d->name)
              + (marks.isEmpty() ? QString() : QStringLiteral("(%1)").arg(marks.join(QStringLiteral(", "))));
    else
        sql = QStringLiteral("execute procedure %1").arg(d->name)
              + (marks.isEmpty() ? QString() : QStringLiteral(" %1").arg(marks.join(QStringLiteral(", "))));
    // Values are set aside before the text changes and assigned back by the end, so switching
    // forms keeps the caller's inputs.
    Params old = params();
    setSQL(sql);
    for (const QString &output : std::as_const(d->outputs))
        if (!params().FindParam(output))
            params().add(Param(output, ParamType::Output));
    params().assignValues(old);
    d->mode = mode;
}

void StoredProc::ExecProc()
{
    loadParams();
    useStatement(false);
    ExecSQL();
    const std::vector<QVariant> &values = lastOutputs();
    // Outputs pair with the returned row by position; the shorter of the two ends the loop.
    for (int i = 0; i < d->outputs.size() && i < static_cast<int>(values.size()); ++i)
        params().ParamByName(d->outputs[i]).setValue(values[static_cast<size_t>(i)]);
}

void StoredProc::openCursor()
{
    loadParams();
    useStatement(true);
    Query::openCursor();
}

} // namespace data
