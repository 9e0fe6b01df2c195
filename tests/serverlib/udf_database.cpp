/*
 * Builds a throwaway Firebird database for one server module and evaluates SQL expressions in it.
 * The constructor creates the file in a temporary directory, opens a UTF8 attachment, runs the
 * module's declaration script through it statement by statement and then opens a WIN1251
 * attachment. value() and rawValue() wrap an expression in a one-row select and differ only in
 * which attachment, and so which character set, carries the text.
 */
#include "tests/serverlib/udf_database.h"

#include "tests/support/test_environment.h"

#include <QDir>

#include <firebird/Interface.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace udftest {
namespace {

void createEmptyDatabase(const std::string &path)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    IStatus *status = master->getStatus();
    ThrowStatusWrapper st(status);
    try {
        IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        // In dialect 1 the type DATE also holds a time of day.
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1251");
        // With forced writes off, pages need not reach the disk at once; the file lives only as
        // long as its temporary directory.
        dpb->insertInt(&st, isc_dpb_force_write, 0);
        IProvider *provider = master->getDispatcher();
        IAttachment *attachment =
            provider->createDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        attachment->detach(&st);
        provider->release();
        dpb->dispose();
    } catch (const FbException &e) {
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        status->dispose();
        throw std::runtime_error(text);
    }
    status->dispose();
}

} // namespace

std::string sourcePath(const std::string &relative)
{
    return support::sourceDir().toStdString() + "/" + relative;
}

std::vector<std::string> scriptStatements(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    for (std::size_t start; (start = text.find("/*")) != std::string::npos;) {
        const std::size_t end = text.find("*/", start);
        text.erase(start, end == std::string::npos ? std::string::npos : end + 2 - start);
    }
    std::vector<std::string> statements;
    std::stringstream parts(text);
    for (std::string part; std::getline(parts, part, ';');) {
        const std::size_t first = part.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            continue;
        // The +1 counts both ends: with the first character at 2 and the last at 4, three are
        // kept.
        statements.push_back(part.substr(first, part.find_last_not_of(" \t\r\n") - first + 1));
    }
    return statements;
}

// m_dir is declared before the attachments and so destroyed after them: both are closed before the
// directory is removed.
ModuleDatabase::ModuleDatabase(const std::string &module, const std::string &scriptPath)
    : m_dir(QDir::tempPath() + QStringLiteral("/erp-udf-XXXXXX"))
    , m_module(module)
{
    m_path = m_dir.filePath(QStringLiteral("udf.fdb")).toStdString();
    createEmptyDatabase(m_path);
    m_utf8 = std::make_unique<dbtest::RawConnection>(m_path, "SYSDBA", "");
    for (const std::string &statement : scriptStatements(scriptPath))
        m_utf8->execute(statement);
    m_win1251 = std::make_unique<dbtest::RawConnection>(m_path, "SYSDBA", "", "WIN1251");
}

// The expression becomes part of the SQL text, while params are bound to its "?" marks. Any result
// other than one row with one column throws.
std::optional<std::string> ModuleDatabase::value(const std::string &expression, const std::vector<std::string> &params)
{
    const auto rows = m_utf8->select("select " + expression + " from rdb$database", params);
    if (rows.size() != 1 || rows[0].size() != 1)
        throw std::runtime_error("not one value: " + expression);
    return rows[0][0];
}

std::optional<std::string> ModuleDatabase::rawValue(const std::string &expression,
                                                    const std::vector<std::string> &params)
{
    const auto rows = m_win1251->select("select " + expression + " from rdb$database", params);
    if (rows.size() != 1 || rows[0].size() != 1)
        throw std::runtime_error("not one value: " + expression);
    return rows[0][0];
}

} // namespace udftest
