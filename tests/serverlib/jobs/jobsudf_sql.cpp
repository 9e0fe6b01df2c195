/*
 * Runs library functions as SQL expressions and hands back the single value of the result. The
 * call helpers build a name with one placeholder per argument and pass it to integer or real,
 * which select it from jobs_empty. That table must therefore give exactly one row. A missing or
 * NULL value throws, so it cannot pass for a returned 0.
 */
#include "tests/serverlib/jobs/jobsudf_sql.h"

#include <cstdio>
#include <stdexcept>

namespace jobstest {

std::string arg(int32_t v)
{
    return std::to_string(v);
}

std::string arg(double v)
{
    char buf[64];
    // Seventeen significant digits bring any finite double back unchanged, where std::to_string
    // would cut it to six decimals.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

namespace {

std::string placeholders(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += i ? ", ?" : "?";
    return s;
}

} // namespace

int32_t JobsSql::integer(const std::string &expression, const std::vector<std::string> &args) const
{
    const auto rows = m_db.select("select " + expression + " from jobs_empty", args);
    if (rows.size() != 1 || rows[0].empty() || !rows[0][0])
        throw std::runtime_error("no value from " + expression);
    return static_cast<int32_t>(std::stol(*rows[0][0]));
}

double JobsSql::real(const std::string &expression, const std::vector<std::string> &args) const
{
    const auto rows = m_db.select("select " + expression + " from jobs_empty", args);
    if (rows.size() != 1 || rows[0].empty() || !rows[0][0])
        throw std::runtime_error("no value from " + expression);
    return std::stod(*rows[0][0]);
}

int32_t JobsSql::call(const std::string &name, const std::vector<std::string> &args) const
{
    return integer(name + "(" + placeholders(args.size()) + ")", args);
}

double JobsSql::callReal(const std::string &name, const std::vector<std::string> &args) const
{
    return real(name + "(" + placeholders(args.size()) + ")", args);
}

int32_t JobsSql::insert(int32_t list, int32_t parent, const NodeArgs &n) const
{
    // The order is that of the export's parameters, not of the struct.
    return call("ASRCINS", {arg(list), arg(parent), arg(n.cdMain), arg(n.subKey), arg(n.cdClient), arg(n.howMany),
                            arg(n.cdOperTech), arg(n.cdMainEquip), arg(n.cdTarif), arg(n.normTime)});
}

} // namespace jobstest
