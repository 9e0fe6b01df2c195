#pragma once

#include "tests/db/raw_client.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jobstest {

// Calls of the jobsudf exports through SQL on one connection: each helper
// runs "select <expression> from jobs_empty" with the arguments bound as
// parameters and reads the one value back.
class JobsSql
{
public:
    explicit JobsSql(dbtest::RawConnection &db)
        : m_db(db)
    {}

    [[nodiscard]] int32_t integer(const std::string &expression, const std::vector<std::string> &args = {}) const;
    [[nodiscard]] double real(const std::string &expression, const std::vector<std::string> &args = {}) const;
    // "name(?, ?, ...)" called with args.
    [[nodiscard]] int32_t call(const std::string &name, const std::vector<std::string> &args = {}) const;
    [[nodiscard]] double callReal(const std::string &name, const std::vector<std::string> &args = {}) const;

    struct NodeArgs
    {
        int32_t cdMain = 0;
        int32_t subKey = 0;
        int32_t cdClient = 0;
        double howMany = 1;
        int32_t cdOperTech = 0;
        int32_t cdMainEquip = 0;
        int32_t cdTarif = 0;
        double normTime = 0;
    };
    [[nodiscard]] int32_t insert(int32_t list, int32_t parent, const NodeArgs &node) const;

private:
    dbtest::RawConnection &m_db;
};

std::string arg(int32_t v);
std::string arg(double v);

} // namespace jobstest
