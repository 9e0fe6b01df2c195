/*
 * Builds a new query for each call, so calls share only the connection, which is held by reference
 * and must outlive this object. Both paths bind their parameters through prepared(); open() then
 * gives the query to the returned source, while execute() destroys it after the run.
 */
#include "platform/report/data_query_executor.h"

#include "platform/data/query.h"
#include "platform/report/data_set_source.h"
#include "platform/report/value.h"
#include "platform/rtl/date_time.h"

namespace report {

namespace {

std::unique_ptr<data::Query> prepared(data::Connection &connection, const QString &sql, const QList<QueryParam> &params)
{
    auto query = std::make_unique<data::Query>(connection);
    query->setSQL(sql);
    for (const QueryParam &p : params) {
        data::Param &param = query->ParamByName(p.name);
        // Tested first, so that null and empty values skip the date conversion and bind as an
        // invalid QVariant.
        if (isNull(p.value) || isEmpty(p.value))
            param.setValue(QVariant());
        else if (isDateTime(p.value))
            param.setAsDateTime(rtl::toDateTime(p.value.toDateTime()));
        else
            param.setValue(p.value);
    }
    return query;
}

} // namespace

DataQueryExecutor::DataQueryExecutor(data::Connection &connection)
    : m_connection(connection)
{}

std::unique_ptr<BandSource> DataQueryExecutor::open(const QString &sql, const QList<QueryParam> &params)
{
    auto query = prepared(m_connection, sql, params);
    query->Open();
    return std::make_unique<DataSetSource>(std::move(query));
}

void DataQueryExecutor::execute(const QString &sql, const QList<QueryParam> &params)
{
    prepared(m_connection, sql, params)->ExecSQL();
}

} // namespace report
