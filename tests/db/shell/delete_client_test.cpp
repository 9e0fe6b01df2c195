// The deletion of a client with what refers to it, and the clients it refuses.
#include "tests/db/shell/shell_db.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using shelltest::scalar;

class DeleteClientTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
        // A firm with a department inside a department, a person filed under
        // it, an account, a document of its own with a child document, a
        // document another firm made out to it, a right on it and a setting.
        const char *clients[] = {"5000, 'Удаляемая фирма', 3, 1004", "5001, 'Отдел', 4, 5000",
                                 "5002, 'Подотдел', 4, 5001", "5003, 'Сотрудник', 1, 5000",
                                 "5004, 'Оставшаяся фирма', 3, 1004"};
        for (const char *values : clients)
            m_db->execute(std::string("insert into clientref (cdclient, client, cdsignclient, cdclientparent) values (")
                          + values + ")");
        m_db->execute("insert into account (cdaccount, cdclient, account) values (9000, 5000, '40702810')");
        const std::string sign = scalar(*m_db, "select first 1 cdsigndocum from signdocumref order by cdsigndocum");
        const char *docs[] = {"9100, 0, 5000, 5004", "9101, 9100, 5000, 5004", "9102, 0, 5004, 5000",
                              "9103, 0, 5004, 5004", "9104, 0, 5001, 5004"};
        for (const char *values : docs)
            m_db->execute(std::string("insert into documref (cddocum, cddocumparent, cdclientself, cdclient, "
                                      "cdsigndocum) values (")
                              + values + ", ?)",
                          {sign});
        m_db->execute("insert into clientdolist (cdclient, cddo, cdon) values (1103, 1, 5000)");
        m_db->execute("insert into options_consts (cdoptions, application, section, keyident, valstr, cdclientself, "
                      "cdclientuser) values (gen_id(gen_options_consts, 1), 'ZIR', 'GENERAL', 'X', '1', 5000, 0)");
    }

    std::string count(const std::string &sql) { return scalar(*m_db, "select count(*) from " + sql); }

    std::unique_ptr<dbtest::RawConnection> m_db;
};

TEST_F(DeleteClientTest, DeletesTheClientItsDepartmentsDocumentsRightsAndSettings)
{
    m_db->execute("execute procedure delete_client(5000)");
    EXPECT_EQ(count("clientref where cdclient in (5000, 5001, 5002)"), "0");
    EXPECT_EQ(count("account where cdclient = 5000"), "0");
    EXPECT_EQ(count("documref where cddocum in (9100, 9101, 9102, 9104)"), "0");
    EXPECT_EQ(count("clientdolist where cdon = 5000"), "0");
    EXPECT_EQ(count("options_consts where cdclientself = 5000"), "0");
    // What does not belong to it stays; the person moves up to the firm's parent.
    EXPECT_EQ(count("documref where cddocum = 9103"), "1");
    EXPECT_EQ(count("clientref where cdclient = 5004"), "1");
    EXPECT_EQ(scalar(*m_db, "select cdclientparent from clientref where cdclient = 5003"), "1004");
    EXPECT_EQ(count("clientdolist where cdclient = 1102 and cddo = 90"), "1");
}

TEST_F(DeleteClientTest, RefusesTheFixedClientsAndAnUnknownOne)
{
    for (const char *key : {"0", "1002", "1004", "1005", "1006", "7777"}) {
        EXPECT_THROW(m_db->execute("execute procedure delete_client(?)", {key}), std::runtime_error) << key;
        if (std::string(key) != "7777") {
            EXPECT_EQ(count(std::string("clientref where cdclient = ") + key), "1") << key;
        }
    }
}

} // namespace
