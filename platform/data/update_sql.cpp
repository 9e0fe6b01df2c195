#include "platform/data/update_sql.h"

#include "platform/data/data_set.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <algorithm>
#include <vector>

namespace data {
namespace {

size_t slot(UpdateKind kind)
{
    return static_cast<size_t>(kind);
}

// Which field fills each parameter of a kind's statement, found by name once
// and kept while the statement, its data set and the data set's fields stay
// the same: a save applies many rows with one statement, and matching some
// 25 names against some 50 fields for every row cost more than the values.
struct UpdateParamBindings
{
    const DataSet *dataSet = nullptr;
    QString sql;
    std::vector<const Field *> fields;
    // Names too: a reopened data set may get new fields at the old addresses.
    std::vector<QString> names;
    std::vector<int> fieldOf; // the field's index, -1 for none
    std::vector<bool> old;

    [[nodiscard]] bool current(const DataSet &ds, const Query &q) const
    {
        if (dataSet != &ds || static_cast<int>(fieldOf.size()) != q.ParamCount()
            || static_cast<int>(fields.size()) != ds.FieldCount() || sql != q.SQL())
            return false;
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (ds.Fields(i) != fields[static_cast<size_t>(i)]
                || ds.Fields(i)->FieldName() != names[static_cast<size_t>(i)])
                return false;
        return true;
    }

    void bind(const DataSet &ds, const Query &q)
    {
        dataSet = &ds;
        sql = q.SQL();
        fields.clear();
        names.clear();
        for (int i = 0; i < ds.FieldCount(); ++i) {
            fields.push_back(ds.Fields(i));
            names.push_back(ds.Fields(i)->FieldName());
        }
        fieldOf.clear();
        old.clear();
        for (const Param &p : q.params()) {
            QString name = p.Name();
            const bool isOld = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
            if (isOld)
                name = name.mid(4);
            const Field *f = ds.FindField(name);
            const auto at = std::find(fields.begin(), fields.end(), f);
            fieldOf.push_back(f && at != fields.end() ? static_cast<int>(at - fields.begin()) : -1);
            old.push_back(isOld);
        }
    }
};

// The bindings of the three kinds, a child of the update object so that
// they go with it.
class UpdateParamBindingSet : public QObject
{
public:
    using QObject::QObject;
    UpdateParamBindings kinds[3];
};

UpdateParamBindings &bindingsOf(UpdateSql &update, UpdateKind kind)
{
    UpdateParamBindingSet *set = nullptr;
    for (QObject *child : update.children())
        if ((set = dynamic_cast<UpdateParamBindingSet *>(child)))
            break;
    if (!set)
        set = new UpdateParamBindingSet(&update);
    return set->kinds[slot(kind)];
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
    UpdateParamBindings &b = bindingsOf(*this, kind);
    if (!b.current(*ds, q))
        b.bind(*ds, q);
    auto *sourceQuery = qobject_cast<Query *>(ds);
    for (int i = 0; i < q.ParamCount(); ++i) {
        Param &p = q.params()[i];
        if (const int index = b.fieldOf[static_cast<size_t>(i)]; index >= 0) {
            const Field *f = ds->Fields(index);
            p.setValue(b.old[static_cast<size_t>(i)] ? f->OldValue() : f->Value(), f->DataType());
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
    // Kept prepared for the rows after this one: a save of thousands of
    // lines prepared the same statement again for every line, which cost
    // more than running it. The connection frees it when it closes.
    q.Prepare();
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
