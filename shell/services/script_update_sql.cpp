/*
 * Writes a record's change by running the script kept for that kind of change. Apply first fills
 * the script's parameters from the record, then gives the script the data set's connection and
 * runs it. That order matters, since ExecSQL binds nothing itself.
 */
#include "shell/services/script_update_sql.h"

#include "platform/data/error.h"
#include "platform/data/query.h"

namespace shell {

void fillParamsFromRecord(data::Params &params, const data::DataSet &dataSet)
{
    for (data::Param &p : params) {
        QString name = p.Name();
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        if (old)
            name = name.mid(4);
        const data::Field *field = dataSet.FindField(name);
        if (!field)
            continue;
        p.setValue(old ? field->OldValue() : field->Value(), field->DataType());
        p.setBound(true);
    }
}

TScriptUpdateSQL::TScriptUpdateSQL(QObject *parent)
    : QObject(parent)
{
    for (auto &s : m_scripts) {
        s = std::make_unique<TSQLScript>();
        // The script opens a transaction only when the connection has none, so inside the caller's
        // transaction the update stays part of it.
        s->Transaction = true;
    }
}

TScriptUpdateSQL::~TScriptUpdateSQL()
{
    if (dataSet() && dataSet()->updateObject() == this)
        dataSet()->setUpdateObject(nullptr);
}

void TScriptUpdateSQL::setSQL(data::UpdateKind kind, const QStringList &lines)
{
    m_sql[index(kind)] = lines;
    TSQLScript &s = script(kind);
    // Parsing a new text carries over the values of equally named parameters; clearing first makes
    // them start fresh.
    s.Params().clear();
    s.setSQL(lines);
}

void TScriptUpdateSQL::SetParams(data::UpdateKind kind)
{
    if (!dataSet())
        return;
    TSQLScript &s = script(kind);
    // GetSQL hands out a reference, so the lines may have changed without setSQL; the script
    // catches up here.
    if (s.SQL() != m_sql[index(kind)])
        s.setSQL(m_sql[index(kind)]);
    fillParamsFromRecord(s.Params(), *dataSet());
}

void TScriptUpdateSQL::ExecSQL(data::UpdateKind kind)
{
    TSQLScript &s = script(kind);
    if (dataSet()) {
        s.setConnection(dataSet()->connection());
        if (auto *q = qobject_cast<data::Query *>(dataSet()))
            s.setDatabaseName(q->DatabaseName());
    }
    s.ExecScript();
    if (CheckRowsAffected && s.RowsAffected() != 1)
        throw data::Error(QStringLiteral("Обновление не выполнено"));
}

void TScriptUpdateSQL::Apply(data::UpdateKind kind)
{
    SetParams(kind);
    ExecSQL(kind);
}

} // namespace shell
