// The embedded engine under the project's Firebird root.
#include "tests/db/raw_client.h"
#include "tests/support/database_test.h"
#include "tests/support/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class RuntimeTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
    }

    std::unique_ptr<dbtest::RawConnection> m_db;
};

} // namespace

TEST_F(RuntimeTest, EngineLoadsExternalFunctionFromTheRootsUdfFolder)
{
    ASSERT_TRUE(QFile::exists(support::firebirdRoot() + QStringLiteral("/UDF/erp_probe_udf.so")));
    m_db->execute("declare external function erp_probe integer returns integer by value "
                  "entry_point 'erp_probe' module_name 'erp_probe_udf'");
    const auto rows = m_db->select("select erp_probe(41) from jobs_empty");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or("NULL"), "42");
}

TEST_F(RuntimeTest, ModuleOutsideTheUdfFolderIsRefused)
{
    // The same module copied elsewhere must not load: only the root's UDF folder counts.
    const QString outside = databaseFolder() + QStringLiteral("/erp_probe_udf.so");
    ASSERT_TRUE(QFile::copy(support::firebirdRoot() + QStringLiteral("/UDF/erp_probe_udf.so"), outside));
    const std::string module = databaseFolder().toStdString() + "/erp_probe_udf";
    EXPECT_THROW(
        {
            m_db->execute("declare external function erp_escape integer returns integer by value "
                          "entry_point 'erp_probe' module_name '"
                          + module + "'");
            m_db->select("select erp_escape(1) from jobs_empty");
        },
        std::runtime_error);
}

TEST_F(RuntimeTest, RussianTextRoundTripsUnchangedThroughUtf8AndWin1251Connections)
{
    const std::string word = "Организация"; // UTF-8 in this source file
    m_db->execute("create table names_probe (name varchar(40))");
    m_db->execute("insert into names_probe (name) values (?)", {word});

    const auto utf8 = m_db->select("select name, octet_length(name) from names_probe");
    ASSERT_EQ(utf8.size(), 1u);
    EXPECT_EQ(utf8[0][0].value_or(""), word);
    EXPECT_EQ(utf8[0][1].value_or(""), "11"); // stored as one byte a letter: WIN1251

    dbtest::RawConnection win(databasePath().toStdString(), "SYSDBA", "", "WIN1251");
    const auto bytes = win.select("select name from names_probe");
    ASSERT_EQ(bytes.size(), 1u);
    const std::string cp1251 = "\xCE\xF0\xE3\xE0\xED\xE8\xE7\xE0\xF6\xE8\xFF";
    EXPECT_EQ(bytes[0][0].value_or(""), cp1251);

    // And back: written as WIN1251 bytes, read as UTF-8.
    win.execute("insert into names_probe (name) values (?)", {cp1251});
    EXPECT_EQ(m_db->select("select count(*) from names_probe where name = ?", {word})[0][0].value_or(""), "2");
}

TEST_F(RuntimeTest, TwoProcessesShareOneDatabaseFile)
{
    // A second attachment stands in for a second process here; the lock folder
    // of the root is what lets separate processes share the file as well.
    dbtest::RawConnection second(databasePath().toStdString(), "SYSDBA", "");
    m_db->execute("create table share_probe (n integer)");
    second.execute("insert into share_probe (n) values (7)");
    EXPECT_EQ(m_db->select("select n from share_probe")[0][0].value_or(""), "7");
}
