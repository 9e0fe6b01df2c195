#include "platform/data/query.h"

#include "platform/data/connection.h"
#include "platform/data/connection_p.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/quoting.h"
#include "platform/data/row_codec_p.h"
#include "platform/data/sql_lexing.h"
#include "platform/data/sql_parser.h"
#include "platform/data/statement_p.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>

#include <ibase.h>

namespace data {
namespace {

using namespace Firebird;

constexpr long CodeReadOnlyTransaction = 335544361L; // isc_read_only_trans

QStringList engineFieldNames(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names) {
        QString unique = name;
        for (int n = 1; result.contains(unique, Qt::CaseInsensitive); ++n)
            unique = name + QLatin1Char('_') + QString::number(n);
        result << unique;
    }
    return result;
}

} // namespace

QStringList analyserFieldNames(const QStringList &names)
{
    // Every name given in the list is taken; a made-up name skips the taken
    // ones, so an alias NAME_1 or COLUMN1 never meets a renamed repeat.
    QSet<QString> taken;
    for (const QString &name : names)
        if (!name.trimmed().isEmpty())
            taken.insert(name.trimmed().toUpper());
    const auto fresh = [&taken](const QString &stem, int &counter) {
        QString candidate;
        do
            candidate = stem + QString::number(++counter);
        while (taken.contains(candidate));
        taken.insert(candidate);
        return candidate;
    };
    int unnamed = 0;
    QHash<QString, int> repeats;
    QSet<QString> used;
    QStringList result;
    result.reserve(names.size());
    for (const QString &name : names) {
        QString upper = name.trimmed().isEmpty() ? fresh(QStringLiteral("COLUMN"), unnamed) : name.trimmed().toUpper();
        // each later entry with the same name gets NAME_1, NAME_2 ... in list order
        if (used.contains(upper))
            upper = fresh(upper + QLatin1Char('_'), repeats[upper]);
        used.insert(upper);
        result << upper;
    }
    return result;
}

// The detail side of master and detail.
class MasterLink final : public DataLink
{
public:
    explicit MasterLink(Query &detail)
        : m_detail(detail)
    {}
    std::vector<QVariant> lastValues;

    void refresh()
    {
        DataSet *master = dataSet();
        if (!master || !master->Active()) {
            m_detail.Close();
            return;
        }
        if (!m_detail.Active())
            return;
        const std::vector<QVariant> values = currentValues();
        if (values == lastValues)
            return;
        m_detail.DisableControls();
        try {
            m_detail.Close();
            m_detail.Open();
        } catch (...) {
            m_detail.EnableControls();
            throw;
        }
        m_detail.EnableControls();
    }

    std::vector<QVariant> currentValues() const
    {
        std::vector<QVariant> values;
        DataSet *master = dataSet();
        for (const Param &p : m_detail.params())
            if (Field *f = master ? master->FindField(p.Name()) : nullptr)
                values.push_back(master->Active() ? f->Value() : QVariant());
        return values;
    }

protected:
    void activeChanged() override { refresh(); }
    void dataSetChanged() override { refresh(); }
    void dataSetScrolled(int) override { refresh(); }
    void recordChanged(Field *field) override
    {
        if (field && m_detail.params().FindParam(field->FieldName()))
            refresh();
    }

private:
    Query &m_detail;
};

class Query::Private final : public TransactionUser
{
public:
    explicit Private(Query &q)
        : q(q)
    {}
    ~Private() override { releaseCursor(); }

    Query &q;
    QPointer<Connection> connection;
    QString databaseName;
    QString sql;
    bool paramCheck = true;
    ParsedSql parsed;
    Params params;
    std::unique_ptr<Statement> statement;
    bool explicitlyPrepared = false;
    int rowsAffected = 0;
    bool requestLive = false;
    FieldNaming naming = FieldNaming::Engine;
    QStringList presetNames;
    std::unique_ptr<MasterLink> master;
    std::vector<QVariant> outputs;
    std::vector<ResultColumn> columns;

    // the open cursor
    ITransaction *ownTransaction = nullptr;
    bool inExplicit = false;
    bool commitsApart = false;
    std::vector<QByteArray> pending; // rows read ahead (first row, or all of a write-mode read)
    size_t pendingAt = 0;

    // live results
    QString liveTable;
    QStringList keyFields;
    bool liveResolved = false;

    Connection &db()
    {
        if (!connection && !databaseName.isEmpty())
            connection = Connection::find(databaseName);
        if (!connection)
            throw Error(QStringLiteral("Не найдено имя базы \"%1\"").arg(databaseName));
        return *connection;
    }
    Connection::Private &engine() { return db().engine(); }

    void reparse()
    {
        if (paramCheck) {
            parsed = parseSqlParameters(sql);
        } else {
            parsed = ParsedSql{sql, {}, {}};
        }
        Params fresh;
        for (const QString &name : std::as_const(parsed.names))
            fresh.add(Param(name));
        fresh.assignValues(params);
        params = std::move(fresh);
    }

    std::vector<BoundValue> boundValues()
    {
        DataSet *masterSet = master ? master->dataSet() : nullptr;
        std::vector<BoundValue> values;
        values.reserve(static_cast<size_t>(parsed.positions.size()));
        for (const QString &name : std::as_const(parsed.positions)) {
            const Param &p = params.ParamByName(name);
            if (masterSet) {
                if (Field *f = masterSet->FindField(name)) {
                    values.push_back(BoundValue{masterSet->Active() ? f->Value() : QVariant(), f->DataType(), name});
                    continue;
                }
            }
            if (!p.Bound())
                throw Error(QStringLiteral("Не задано значение параметра \"%1\"").arg(p.Name()));
            values.push_back(BoundValue{p.Value(), p.DataType(), p.Name()});
        }
        return values;
    }

    void prepareIn(ITransaction *transaction)
    {
        if (statement && statement->prepared())
            return;
        statement = std::make_unique<Statement>(engine());
        statement->prepare(parsed.sql, transaction);
        describeColumns();
    }

    void describeColumns()
    {
        columns.clear();
        QStringList raw;
        for (const ColumnDesc &c : statement->outputs()) {
            ResultColumn r;
            r.alias = c.alias;
            r.field = c.field;
            r.relation = c.relation;
            r.type = c.type;
            r.size = c.size;
            r.scale = c.scale;
            r.nullable = c.nullable;
            columns.push_back(r);
            if (naming == FieldNaming::Analyser) {
                // an expression without alias: no relation, and the engine's
                // own name for it stands in both places
                const bool unnamed = c.relation.isEmpty() && c.alias == c.field && !c.field.isEmpty()
                                     && c.field == c.field.toUpper() && !c.alias.isEmpty()
                                     && isEngineExpressionName(c.alias);
                raw << (unnamed ? QString() : (c.alias.isEmpty() ? c.field : c.alias));
            } else {
                raw << (c.alias.isEmpty() ? c.field : c.alias);
            }
        }
        const QStringList names =
            presetNames.size() == raw.size()
                ? presetNames
                : (naming == FieldNaming::Analyser ? analyserFieldNames(raw) : engineFieldNames(raw));
        for (size_t i = 0; i < columns.size(); ++i)
            columns[i].name = names[static_cast<qsizetype>(i)];
    }

    static bool isEngineExpressionName(const QString &name)
    {
        // the names the engine gives to expressions without an alias
        static const QStringList names = {QStringLiteral("ADD"),           QStringLiteral("SUBTRACT"),
                                          QStringLiteral("MULTIPLY"),      QStringLiteral("DIVIDE"),
                                          QStringLiteral("CONCATENATION"), QStringLiteral("CONSTANT"),
                                          QStringLiteral("CAST"),          QStringLiteral("CASE"),
                                          QStringLiteral("COALESCE"),      QStringLiteral("COUNT"),
                                          QStringLiteral("SUM"),           QStringLiteral("AVG"),
                                          QStringLiteral("MAX"),           QStringLiteral("MIN"),
                                          QStringLiteral("GEN_ID"),        QStringLiteral("NULLIF"),
                                          QStringLiteral("IIF"),           QStringLiteral("SUBSTRING"),
                                          QStringLiteral("UPPER"),         QStringLiteral("LOWER"),
                                          QStringLiteral("TRIM"),          QStringLiteral("EXTRACT"),
                                          QStringLiteral("NEGATE"),        QStringLiteral("SUBQUERY"),
                                          QStringLiteral("LIST"),          QStringLiteral("CURRENT_TIMESTAMP"),
                                          QStringLiteral("CURRENT_USER"),  QStringLiteral("CURRENT_ROLE"),
                                          QStringLiteral("CURRENT_TIME"),  QStringLiteral("CURRENT_DATE"),
                                          QStringLiteral("USER"),          QStringLiteral("DECODE")};
        return names.contains(name);
    }

    // Ends the reading transaction; keepPending keeps rows already read ahead.
    void releaseCursor(bool keepPending = false) noexcept
    {
        if (statement)
            statement->closeCursor();
        if (connection)
            std::erase(connection->engine().cursors, static_cast<TransactionUser *>(this));
        if (connection && (ownTransaction || inExplicit)) {
            Connection::Private &e = connection->engine();
            e.removeUser(this);
            if (ownTransaction) {
                try {
                    e.commit(ownTransaction); // read only: commit and rollback are the same
                } catch (...) {
                    e.rollbackQuietly(ownTransaction);
                }
            }
        }
        ownTransaction = nullptr;
        inExplicit = false;
        if (!keepPending) {
            pending.clear();
            pendingAt = 0;
        }
    }

    void transactionEnding() override
    {
        // the explicit transaction ends: read the rest while its cursor still works
        if (q.Active())
            q.FetchAll();
        releaseCursor();
    }

    void connectionClosing() noexcept override
    {
        releaseCursor(true);
        statement.reset();
    }

    void resolveLive()
    {
        if (liveResolved)
            return;
        liveResolved = true;
        liveTable.clear();
        keyFields.clear();
        QString table;
        for (const ResultColumn &c : columns) {
            if (c.relation.isEmpty())
                continue;
            if (!table.isEmpty() && table != c.relation)
                return; // a join: not live
            table = c.relation;
        }
        if (table.isEmpty() || !statement)
            return;
        // a table joined to itself shows one relation name: the plan tells
        const QStringList plans = statement->plan().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString main = plans.isEmpty() ? QString() : plans.last().toUpper();
        if (main.contains(QLatin1String("JOIN")) || main.contains(QLatin1String("MERGE"))
            || main.contains(QLatin1String("HASH")) || main.contains(QLatin1Char(',')))
            return;
        liveTable = table;
        const QStringList pk = db().primaryKey(table);
        for (const QString &column : pk) {
            QString fieldName;
            for (const ResultColumn &c : columns)
                if (c.relation == table && c.field == column)
                    fieldName = c.name;
            if (fieldName.isEmpty()) {
                keyFields.clear();
                return;
            }
            keyFields << fieldName;
        }
    }

    QString identifier(const QString &name)
    {
        if (isPlainIdentifier(name))
            return name;
        if (db().dialect() >= 3)
            return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                   + QLatin1Char('"');
        throw Error(QStringLiteral("Недопустимое имя объекта базы данных: \"%1\"").arg(name));
    }
};

Query::Query(Connection &connection, QObject *parent)
    : DataSet(parent)
    , d(std::make_unique<Private>(*this))
{
    d->connection = &connection;
}

Query::Query(QObject *parent)
    : DataSet(parent)
    , d(std::make_unique<Private>(*this))
{}

Query::~Query()
{
    d->master.reset();
    d->releaseCursor();
}

Connection *Query::connection() const
{
    if (!d->connection && !d->databaseName.isEmpty())
        d->connection = Connection::find(d->databaseName);
    return d->connection;
}

void Query::setConnection(Connection *connection)
{
    Close();
    UnPrepare();
    d->connection = connection;
}

QString Query::DatabaseName() const
{
    return d->databaseName;
}

void Query::setDatabaseName(const QString &name)
{
    Close();
    UnPrepare();
    d->databaseName = name;
    d->connection = Connection::find(name);
}

QString Query::SQL() const
{
    return d->sql;
}

void Query::setSQL(const QString &sql)
{
    Close();
    UnPrepare();
    d->sql = sql;
    d->reparse();
}

bool Query::ParamCheck() const
{
    return d->paramCheck;
}

void Query::setParamCheck(bool check)
{
    if (d->paramCheck == check)
        return;
    Close();
    UnPrepare();
    d->paramCheck = check;
    d->reparse();
}

Params &Query::params()
{
    return d->params;
}
const Params &Query::params() const
{
    return d->params;
}
int Query::ParamCount() const
{
    return d->params.Count();
}
Param &Query::ParamByName(const QString &name)
{
    return d->params.ParamByName(name);
}

void Query::Prepare()
{
    if (Prepared()) {
        d->explicitlyPrepared = true;
        return;
    }
    Connection::Private &e = d->engine();
    e.checkConnected();
    if (e.explicitTransaction) {
        d->prepareIn(e.explicitTransaction);
    } else {
        ITransaction *t = e.startTransaction(Connection::Private::Kind::ReadOnly);
        try {
            d->prepareIn(t);
        } catch (...) {
            e.rollbackQuietly(t);
            throw;
        }
        e.commit(t);
    }
    d->explicitlyPrepared = true;
}

void Query::UnPrepare()
{
    Close();
    d->statement.reset();
    d->explicitlyPrepared = false;
    d->liveResolved = false;
    d->columns.clear();
}

bool Query::Prepared() const
{
    return d->statement && d->statement->prepared();
}

std::vector<ResultColumn> Query::resultColumns()
{
    if (!Prepared()) {
        Prepare();
        d->explicitlyPrepared = false; // prepared for the question only
    }
    return d->columns;
}

bool Query::IsPlainSelect()
{
    if (!Prepared()) {
        Prepare();
        d->explicitlyPrepared = false;
    }
    // The engine calls a selectable EXECUTE BLOCK a select too, though its
    // body may write: the text itself must begin as a select.
    const QString text = SQL();
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (text[pos].isSpace()) {
            ++pos;
            continue;
        }
        const SqlRegion region = sqlRegionAt(text, pos);
        if (!isSqlComment(region.kind))
            break;
        pos = region.end;
    }
    const QStringView head = QStringView(text).mid(pos);
    const auto word = [&](QLatin1StringView w) {
        return head.startsWith(w, Qt::CaseInsensitive)
               && (head.size() == w.size() || !head[w.size()].isLetterOrNumber());
    };
    if (!word(QLatin1StringView("select")) && !word(QLatin1StringView("with")))
        return false;
    return d->statement && d->statement->type() == isc_info_sql_stmt_select && d->statement->hasCursor();
}

void Query::ExecSQL()
{
    if (Active())
        Close();
    Connection::Private &e = d->engine();
    const std::vector<BoundValue> values = d->boundValues();
    const auto run = [&](ITransaction *t) {
        d->prepareIn(t);
        d->statement->execute(t, values, &d->outputs);
        d->rowsAffected = static_cast<int>(d->statement->rowsAffected());
    };
    if (d->commitsApart)
        e.inOwnTransaction(run);
    else
        e.inTransaction(run);
    if (!d->explicitlyPrepared)
        d->statement.reset();
}

int Query::RowsAffected() const
{
    return d->rowsAffected;
}

const std::vector<QVariant> &Query::lastOutputs() const
{
    return d->outputs;
}

bool Query::RequestLive() const
{
    return d->requestLive;
}
void Query::setRequestLive(bool live)
{
    d->requestLive = live;
}
bool Query::CommitsApart() const
{
    return d->commitsApart;
}

void Query::setCommitsApart(bool apart)
{
    d->commitsApart = apart;
}

FieldNaming Query::fieldNaming() const
{
    return d->naming;
}

void Query::setFieldNaming(FieldNaming naming)
{
    if (d->naming == naming)
        return;
    Close();
    d->naming = naming;
    if (d->statement)
        d->describeColumns();
}

QStringList Query::resultNames() const
{
    return d->presetNames;
}

void Query::setResultNames(const QStringList &names)
{
    if (d->presetNames == names)
        return;
    Close();
    d->presetNames = names;
    if (d->statement)
        d->describeColumns();
}

DataSource *Query::dataSource() const
{
    return d->master ? d->master->dataSource() : nullptr;
}

void Query::setDataSource(DataSource *master)
{
    if (!master) {
        d->master.reset();
        return;
    }
    if (master->dataSet() == this)
        throw Error(QStringLiteral("Набор данных не может быть главным для самого себя"));
    if (!d->master)
        d->master = std::make_unique<MasterLink>(*this);
    d->master->setDataSource(master);
}

bool Query::CanModify() const
{
    if (!DataSet::CanModify())
        return false;
    if (updateObject() || OnUpdateRecord)
        return true;
    if (!d->requestLive)
        return false;
    d->resolveLive();
    return !d->liveTable.isEmpty();
}

void Query::openCursor()
{
    Connection::Private &e = d->engine();
    e.checkConnected();
    const std::vector<BoundValue> values = d->boundValues();
    if (d->master)
        d->master->lastValues = d->master->currentValues();
    const auto open = [&](ITransaction *t, bool readAll) {
        d->prepareIn(t);
        d->pending.clear();
        d->pendingAt = 0;
        if (!d->statement->hasCursor()) {
            if (d->statement->outputs().empty())
                throw Error(QStringLiteral("Запрос не возвращает набор данных"));
            // EXECUTE PROCEDURE: its output row is the one record
            std::vector<QVariant> row;
            d->statement->execute(t, values, &row);
            std::vector<FieldType> types;
            for (const ColumnDesc &c : d->statement->outputs())
                types.push_back(c.type);
            d->pending.push_back(QByteArray());
            for (size_t i = 0; i < row.size(); ++i)
                rowcodec::appendValue(d->pending.back(), row[i], types[i]);
            return;
        }
        d->statement->openCursor(t, values);
        QByteArray first;
        do {
            first.clear();
            if (!d->statement->fetch(first))
                break;
            d->pending.push_back(first);
        } while (readAll);
    };
    e.cursors.push_back(d.get());
    if (d->commitsApart) {
        try {
            e.inOwnTransaction([&](ITransaction *t) { open(t, true); });
        } catch (...) {
            d->releaseCursor();
            throw;
        }
        d->releaseCursor(true);
    } else if (e.explicitTransaction) {
        try {
            open(e.explicitTransaction, false);
        } catch (...) {
            d->releaseCursor();
            throw;
        }
        d->inExplicit = true;
        e.addUser(d.get());
    } else {
        d->ownTransaction = e.startTransaction(Connection::Private::Kind::ReadOnly);
        try {
            open(d->ownTransaction, false);
        } catch (const Error &error) {
            d->releaseCursor();
            if (!error.hasEngineCode(CodeReadOnlyTransaction))
                throw;
            // a selectable procedure that writes: read it whole in a short
            // writing transaction and commit what it did
            e.inTransaction([&](ITransaction *t) { open(t, true); });
        } catch (...) {
            d->releaseCursor();
            throw;
        }
        if (!d->statement->cursorOpen())
            d->releaseCursor(true);
    }
    std::vector<FieldDef> defs;
    for (size_t i = 0; i < d->columns.size(); ++i) {
        const ResultColumn &c = d->columns[i];
        defs.push_back(FieldDef{c.name, c.type, c.size, c.scale, c.relation, c.field, c.nullable});
    }
    setFieldDefs(defs);
    d->liveResolved = false;
}

bool Query::fetchRow(QByteArray &row)
{
    if (d->pendingAt < d->pending.size()) {
        row = std::move(d->pending[d->pendingAt++]);
        return true;
    }
    if (d->statement && d->statement->cursorOpen() && d->statement->fetch(row))
        return true;
    d->releaseCursor(); // the last row is read: the reading transaction ends here
    return false;
}

void Query::closeCursor()
{
    d->releaseCursor();
    if (!d->explicitlyPrepared)
        d->statement.reset();
}

void Query::writeRecord(UpdateKind kind)
{
    d->resolveLive();
    if (!d->requestLive || d->liveTable.isEmpty())
        throw Error(QStringLiteral("Нельзя изменить набор данных только для чтения"));
    const QString table = d->identifier(d->liveTable);
    QStringList assignments;
    std::vector<BoundValue> bound;
    std::vector<Field *> writable;
    for (int i = 0; i < FieldCount(); ++i) {
        Field *f = Fields(i);
        if (f->kind() == FieldKind::Data && f->originTable() == d->liveTable && !f->originField().isEmpty())
            writable.push_back(f);
    }
    QString sql;
    if (kind == UpdateKind::Insert) {
        QStringList columns, marks;
        for (Field *f : writable)
            if (!f->IsNull()) {
                columns << d->identifier(f->originField());
                marks << QStringLiteral("?");
                bound.push_back(BoundValue{f->Value(), f->DataType(), f->FieldName()});
            }
        if (columns.isEmpty()) // a record left empty still becomes a row, of the columns' defaults
            sql = QStringLiteral("insert into %1 default values").arg(table);
        else
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        if (kind == UpdateKind::Modify) {
            for (Field *f : writable)
                if (f->Value() != f->OldValue()) {
                    assignments << d->identifier(f->originField()) + QStringLiteral(" = ?");
                    bound.push_back(BoundValue{f->Value(), f->DataType(), f->FieldName()});
                }
            if (assignments.isEmpty())
                return;
        }
        QStringList where;
        std::vector<Field *> keys;
        if (!d->keyFields.isEmpty()) {
            for (const QString &k : std::as_const(d->keyFields))
                keys.push_back(FieldByName(k));
            // the changed fields must still hold what this user read: a change
            // someone else committed in between is never overwritten unseen
            if (kind == UpdateKind::Modify)
                for (Field *f : writable)
                    if (f->Value() != f->OldValue() && std::find(keys.begin(), keys.end(), f) == keys.end()
                        && f->DataType() != FieldType::Blob && f->DataType() != FieldType::Memo)
                        keys.push_back(f);
        } else {
            for (Field *f : writable)
                if (f->DataType() != FieldType::Blob && f->DataType() != FieldType::Memo)
                    keys.push_back(f);
        }
        for (Field *f : keys) {
            where << d->identifier(f->originField()) + QStringLiteral(" is not distinct from ?");
            bound.push_back(BoundValue{f->OldValue(), f->DataType(), f->FieldName()});
        }
        sql = kind == UpdateKind::Modify
                  ? QStringLiteral("update %1 set %2 where %3")
                        .arg(table, assignments.join(QStringLiteral(", ")), where.join(QStringLiteral(" and ")))
                  : QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and ")));
    }
    Connection::Private &e = d->engine();
    qint64 affected = 0;
    e.inTransaction([&](ITransaction *t) {
        Statement statement(e);
        statement.prepare(sql, t);
        statement.execute(t, bound, nullptr);
        affected = statement.rowsAffected();
    });
    if (kind != UpdateKind::Insert && affected != 1)
        throw Error(QStringLiteral("Запись изменена или удалена другим пользователем"));
}

} // namespace data
