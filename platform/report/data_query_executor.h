#pragma once

#include "platform/report/query_component.h"

namespace data {
class Connection;
}

namespace report {

// Runs a module's queries over a connection of the data layer: each open
// makes a query with the SQL and the parameters given, as a band source of
// its own. Errors of the database pass on as data::Error.
class DataQueryExecutor final : public QueryExecutor
{
public:
    explicit DataQueryExecutor(data::Connection &connection);

    [[nodiscard]] std::unique_ptr<BandSource> open(const QString &sql, const QList<QueryParam> &params) override;
    void execute(const QString &sql, const QList<QueryParam> &params) override;

private:
    data::Connection &m_connection;
};

} // namespace report
