#pragma once

#include "tests/db/raw_client.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace udftest {

// The SQL statements of a declaration script: comments dropped, split at ";".
std::vector<std::string> scriptStatements(const std::string &path);
// A declaration script of the repository, by its path from the root.
std::string sourcePath(const std::string &relative);

// A database of its own for one server module: created empty (dialect 1,
// WIN1251) and given nothing but the module's declaration script, so each
// module is tested alone under its SQL names.
class ModuleDatabase
{
public:
    ModuleDatabase(const std::string &module, const std::string &scriptPath);

    [[nodiscard]] std::string path() const { return m_path; }
    [[nodiscard]] const std::string &module() const { return m_module; }
    dbtest::RawConnection &utf8() { return *m_utf8; }
    // A second attachment reading and writing raw Windows-1251 bytes.
    dbtest::RawConnection &win1251() { return *m_win1251; }

    // "select <expression> from rdb$database" over the UTF8 attachment.
    std::optional<std::string> value(const std::string &expression, const std::vector<std::string> &params = {});
    std::optional<std::string> rawValue(const std::string &expression, const std::vector<std::string> &params = {});

private:
    QTemporaryDir m_dir;
    std::string m_module;
    std::string m_path;
    std::unique_ptr<dbtest::RawConnection> m_utf8;
    std::unique_ptr<dbtest::RawConnection> m_win1251;
};

} // namespace udftest
