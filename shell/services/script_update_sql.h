#pragma once

#include "platform/data/param.h"
#include "platform/data/update_object.h"
#include "platform/data/update_sql.h"
#include "shell/services/sql_script.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace shell {

// The update object whose modify, insert and delete statements are scripts,
// filled from the record being written (OLD_<field> takes the field's old
// value). By default the last statement must touch exactly one row.
class TScriptUpdateSQL : public QObject, public data::UpdateObject
{
    Q_OBJECT

public:
    explicit TScriptUpdateSQL(QObject *parent = nullptr);
    ~TScriptUpdateSQL() override;

    [[nodiscard]] QStringList &GetSQL(data::UpdateKind kind) { return m_sql[index(kind)]; }
    void setSQL(data::UpdateKind kind, const QStringList &lines);
    void setModifySQL(const QStringList &lines) { setSQL(data::UpdateKind::Modify, lines); }
    void setInsertSQL(const QStringList &lines) { setSQL(data::UpdateKind::Insert, lines); }
    void setDeleteSQL(const QStringList &lines) { setSQL(data::UpdateKind::Delete, lines); }
    [[nodiscard]] TSQLScript &script(data::UpdateKind kind) { return *m_scripts[index(kind)]; }

    bool CheckRowsAffected = true;

    void SetParams(data::UpdateKind kind);
    void ExecSQL(data::UpdateKind kind);
    void Apply(data::UpdateKind kind) override;

private:
    static int index(data::UpdateKind kind) { return static_cast<int>(kind); }

    QStringList m_sql[3];
    std::unique_ptr<TSQLScript> m_scripts[3];
};

// One statement per kind of change, filled from the record and, for names
// that match no field, from the query's own parameters. Rows affected are
// not checked.
using TUpdateSQLPar = data::UpdateSql;

// Fills parameters from a record: OLD_<name> takes the field's old value,
// any other name the field's value; names without a field are left alone.
void fillParamsFromRecord(data::Params &params, const data::DataSet &dataSet);

} // namespace shell
