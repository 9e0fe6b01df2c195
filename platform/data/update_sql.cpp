#include "platform/data/update_sql.h"

#include "platform/data/error.h"
#include "platform/data/query.h"

namespace data {
namespace {

size_t slot(UpdateKind kind)
{
    return static_cast<size_t>(kind);
}

} // namespace

UpdateSql::UpdateSql(QObject *parent)
    : QObject(parent)
{}

UpdateSql::~UpdateSql() = default;

QString UpdateSql::SQL(UpdateKind kind) const
{
    return m_sql[slot(kind)];
}

void UpdateSql::setSQL(UpdateKind kind, const QString &sql)
{
    m_sql[slot(kind)] = sql;
    if (m_queries[slot(kind)])
        m_queries[slot(kind)]->setSQL(sql);
}

Query &UpdateSql::query(UpdateKind kind)
{
    auto &q = m_queries[slot(kind)];
    if (!q) {
        q = std::make_unique<Query>();
        q->setSQL(m_sql[slot(kind)]);
    }
    if (dataSet() && q->connection() != dataSet()->connection())
        q->setConnection(dataSet()->connection());
    if (q->SQL() != m_sql[slot(kind)])
        q->setSQL(m_sql[slot(kind)]);
    return *q;
}

void UpdateSql::SetParams(UpdateKind kind)
{
    DataSet *ds = dataSet();
    if (!ds)
        return;
    Query &q = query(kind);
    auto *sourceQuery = qobject_cast<Query *>(ds);
    for (Param &p : q.params()) {
        QString name = p.Name();
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        if (old)
            name = name.mid(4);
        if (Field *f = ds->FindField(name)) {
            p.setValue(old ? f->OldValue() : f->Value(), f->DataType());
            continue;
        }
        if (sourceQuery)
            if (const Param *own = sourceQuery->params().FindParam(p.Name()))
                p = *own;
    }
}

void UpdateSql::ExecSQL(UpdateKind kind)
{
    Query &q = query(kind);
    if (q.SQL().trimmed().isEmpty())
        throw Error(QStringLiteral("Выражение SQL не доступно"));
    if (!q.connection())
        throw Error(QStringLiteral("Нельзя выполнить эту операцию на закрытой базе данных"));
    q.ExecSQL();
    if (m_checkRowsAffected && q.RowsAffected() != 1)
        throw Error(QStringLiteral("Обновление не выполнено"));
}

void UpdateSql::Apply(UpdateKind kind)
{
    SetParams(kind);
    ExecSQL(kind);
}

} // namespace data
