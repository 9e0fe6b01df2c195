#pragma once

#include "platform/data/update_object.h"

#include <QObject>
#include <QString>

#include <memory>

namespace data {

class Query;

// The update object with one statement per kind of change (the original
// platform's update SQL): the statement's parameters are filled from the
// record being written, OLD_NAME from the field's old value, NAME from its
// new value; a parameter that matches no field takes the same-named
// parameter of the data set when that is a query, else keeps what it held.
// The statements run on the data set's connection, in its explicit
// transaction when one is active.
class UpdateSql : public QObject, public UpdateObject
{
    Q_OBJECT

public:
    explicit UpdateSql(QObject *parent = nullptr);
    ~UpdateSql() override;

    [[nodiscard]] QString SQL(UpdateKind kind) const;
    void setSQL(UpdateKind kind, const QString &sql);
    [[nodiscard]] QString ModifySQL() const { return SQL(UpdateKind::Modify); }
    [[nodiscard]] QString InsertSQL() const { return SQL(UpdateKind::Insert); }
    [[nodiscard]] QString DeleteSQL() const { return SQL(UpdateKind::Delete); }
    void setModifySQL(const QString &sql) { setSQL(UpdateKind::Modify, sql); }
    void setInsertSQL(const QString &sql) { setSQL(UpdateKind::Insert, sql); }
    void setDeleteSQL(const QString &sql) { setSQL(UpdateKind::Delete, sql); }
    // After Apply, the statement must have touched exactly one row, or the
    // apply fails with "Обновление не выполнено". Off by default.
    [[nodiscard]] bool checkRowsAffected() const { return m_checkRowsAffected; }
    void setCheckRowsAffected(bool check) { m_checkRowsAffected = check; }

    // The kind's statement (created on first use, on the data set's connection).
    [[nodiscard]] Query &query(UpdateKind kind);
    void SetParams(UpdateKind kind);
    void ExecSQL(UpdateKind kind);
    void Apply(UpdateKind kind) override;

private:
    QString m_sql[3];
    std::unique_ptr<Query> m_queries[3];
    bool m_checkRowsAffected = false;
};

} // namespace data
