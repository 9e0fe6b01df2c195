#pragma once

#include "platform/report/band_source.h"
#include "platform/report/component.h"

#include <QList>

#include <memory>

namespace report {

struct QueryParam
{
    QString name;
    QString type; // "integer", "float", "text", "date" or empty (as given)
    QVariant value;
};

// Runs a module's SQL; the program gives the module one that works over the
// data layer's connection. open() answers the result rows.
class QueryExecutor
{
public:
    virtual ~QueryExecutor();
    // Throws whatever the data layer throws for a failing statement.
    [[nodiscard]] virtual std::unique_ptr<BandSource> open(const QString &sql, const QList<QueryParam> &params) = 0;
    virtual void execute(const QString &sql, const QList<QueryParam> &params) = 0;
};

// A query of a report module: SQL text and parameters whose values are texts
// with bracketed expressions ("[Master.CDDOCUM]"), evaluated each time a band
// opens the query, so a detail query follows its master record.
class QueryComponent final : public Component, public BandSource
{
public:
    explicit QueryComponent(Module *module);
    ~QueryComponent() override;

    [[nodiscard]] const QString &sql() const { return m_sql; }
    void setSql(const QString &sql) { m_sql = sql; }
    [[nodiscard]] QList<QueryParam> &params() { return m_params; }
    [[nodiscard]] const QList<QueryParam> &params() const { return m_params; }
    // A parameter's value as text (replacing its expression); false when the query has no such parameter.
    bool setParam(const QString &name, const QString &value);

    void open(const Evaluator &context) override;
    // Opens with the parameters as literal texts.
    void openPlain();
    void close();
    void execSql(const Evaluator &context);
    [[nodiscard]] bool isOpen() const { return bool(m_cursor); }

    void first() override;
    void next() override;
    [[nodiscard]] bool eof() const override;
    [[nodiscard]] QStringList fieldNames() const override;
    bool fieldValue(const QString &name, QVariant &value) const override;

private:
    QList<QueryParam> evaluatedParams(const Evaluator *context) const;
    QueryExecutor &executor() const;

    QString m_sql;
    QList<QueryParam> m_params;
    std::unique_ptr<BandSource> m_cursor;
};

} // namespace report
