// The project's Firebird server: real authentication over TCP on 127.0.0.1.
#include "tests/db/raw_client.h"
#include "tests/support/database_test.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

namespace {

class ServerTest : public support::FreshDatabaseTest
{
protected:
    // Names the fixture's own database file in the form that goes through the server;
    // databasePath() itself opens it with the embedded engine.
    std::string remotePath() const { return support::serverDatabase(databasePath()).toStdString(); }
};

} // namespace

TEST_F(ServerTest, TestUserConnectsOverTcpWithItsPassword)
{
    dbtest::RawConnection db(remotePath(), support::serverUser().toStdString(),
                             support::serverPassword().toStdString());
    // The row is narrowed to the current connection, so the protocol and user are those the server
    // recorded for this very login.
    const auto rows = db.select("select trim(mon$remote_protocol), current_user from mon$attachments "
                                "where mon$attachment_id = current_connection");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), "TCPv4");
    EXPECT_EQ(rows[0][1].value_or(""), support::serverUser().toStdString());
}

TEST_F(ServerTest, WrongPasswordIsRefused)
{
    try {
        dbtest::RawConnection db(remotePath(), support::serverUser().toStdString(), "not-the-password");
        FAIL() << "a wrong password was accepted";
    } catch (const std::runtime_error &e) {
        // The text is checked too, so that a failure of another kind, such as an unreachable
        // server, does not pass for a refused password.
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
    }
}

TEST_F(ServerTest, UnknownUserIsRefused)
{
    EXPECT_THROW(dbtest::RawConnection(remotePath(), "NOSUCHUSER", "whatever"), std::runtime_error);
}

TEST_F(ServerTest, ServerAndEmbeddedEngineShareOneDatabaseFile)
{
    dbtest::RawConnection remote(remotePath(), support::serverUser().toStdString(),
                                 support::serverPassword().toStdString());
    dbtest::RawConnection local(databasePath().toStdString(), "SYSDBA", "");
    local.execute("create table share_probe (n integer)");
    // SYSDBA owns the new table, so the server's test user needs a grant before it can insert.
    local.execute("grant all on share_probe to public");
    remote.execute("insert into share_probe (n) values (5)");
    // Each call commits before it returns, and this select starts a new transaction, so it sees
    // the row written through the server.
    EXPECT_EQ(local.select("select n from share_probe")[0][0].value_or(""), "5");
}

TEST_F(ServerTest, GroupLoginOtherThanTheOwnerGetsKeysFromNextKey)
{
    // Only group logins get keys; the test user becomes one.
    dbtest::RawConnection(databasePath().toStdString(), "SYSDBA", "")
        .execute("insert into usergroupref (cdusergroup, usergroup, grouplogin) values (500, 'Тест', ?)",
                 {support::serverUser().toStdString()});
    dbtest::RawConnection db(remotePath(), support::serverUser().toStdString(),
                             support::serverPassword().toStdString());
    // The two calls differ in letter case and in form, yet must draw on one counter: if the first
    // gives N, the second gives N + 1. The starting value is left open.
    const auto first = db.select("select res from next_key('ClientRef')");
    const auto second = db.select("execute procedure next_key 'CLIENTREF'");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(std::stoll(second[0][0].value_or("0")), std::stoll(first[0][0].value_or("0")) + 1);
}
