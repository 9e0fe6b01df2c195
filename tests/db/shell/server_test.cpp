// Two users on the project's server: each connection logs in through
// ConnectingToBase over TCP, takes its user with Set_User_F and then sees
// only its own settings, although both run under one group login.
#include "tests/db/shell/shell_db.h"
#include "tests/support/database_test.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using shelltest::scalar;

// Two database users are set up under one login of the server, so the login name cannot tell their
// sessions apart. SetUp works locally as SYSDBA; the test then opens two server connections and
// takes each through the same steps: ConnectingToBase checks the password and gives a ticket,
// set_user_f takes the ticket and ties the user to the connection, and later reads and writes are
// answered for that user. The steps must run in this order on each connection.
class ShellServerTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // A group whose database login is the server's test user, with two users in it.
        dbtest::RawConnection local(databasePath().toStdString(), "SYSDBA", "");
        local.execute("insert into usergroupref (cdusergroup, usergroup, grouplogin) values (500, 'Тест', ?)",
                      {support::serverUser().toStdString()});
        for (const auto &[key, login, name] :
             {std::tuple{"2001", "первый", "Первов Иван Ильич"}, std::tuple{"2002", "второй", "Вторая Анна Юрьевна"}}) {
            // The client row goes in first, as the login row, password and setting below refer to
            // its key.
            local.execute(
                "insert into clientref (cdclient, client, cdsignclient, cdclientparent, log) values (?, ?, 1, 1004, ?)",
                {key, name, login});
            local.execute("insert into userlogin (cdclient, cdusergroup) values (?, 500)", {key});
            local.execute("execute procedure user_set_password(?, ?)", {key, std::string("pw") + key});
            // User 2001 gets 1010 and user 2002 gets 1011 for the same key. The std::string makes
            // this a comparison of text; two char pointers would be compared by address.
            local.execute(
                "execute procedure set_opt_keyval('ZOBRAN', 1004, ?, ?, '', '', 0, '', 0, 'General', 'cdClient', ?)",
                {key, name, key == std::string("2001") ? "1010" : "1011"});
        }
        // The local connection closes when SetUp returns, and encode() is called after that.
        m_coder = std::make_unique<shelltest::PasswordCoder>(local);
    }

    std::unique_ptr<dbtest::RawConnection> remote()
    {
        return std::make_unique<dbtest::RawConnection>(support::serverDatabase(databasePath()).toStdString(),
                                                       support::serverUser().toStdString(),
                                                       support::serverPassword().toStdString());
    }

    std::unique_ptr<shelltest::PasswordCoder> m_coder;
};

TEST_F(ShellServerTest, TwoUsersUnderOneGroupLoginEachGetTheirOwnIdentityAndSettings)
{
    auto first = remote();
    auto second = remote();
    const auto firstLogin =
        first->select("select cdClientUserLog, UserNameGroupLog, Ticket from ConnectingToBase('первый', ?)",
                      {m_coder->encode("pw2001")});
    // The row is indexed below, so an empty answer has to stop the test here.
    ASSERT_EQ(firstLogin.size(), 1u);
    EXPECT_EQ(firstLogin[0][0].value_or(""), "2001");
    EXPECT_EQ(firstLogin[0][1].value_or(""), support::serverUser().toStdString());
    // The first user's password under the second login gives no row, and this one failure does not
    // close the login for the next call.
    EXPECT_TRUE(second->select("select * from ConnectingToBase('второй', ?)", {m_coder->encode("pw2001")}).empty());
    const auto secondLogin =
        second->select("select Ticket from ConnectingToBase('второй', ?)", {m_coder->encode("pw2002")});
    ASSERT_EQ(secondLogin.size(), 1u);

    // The ticket is the third column here and the only one in secondLogin.
    EXPECT_EQ(scalar(*first, "select set_user_f('первый', ?) from jobs_empty", {firstLogin[0][2].value_or("")}),
              "2001");
    EXPECT_EQ(scalar(*second, "select set_user_f('второй', ?) from jobs_empty", {secondLogin[0][0].value_or("")}),
              "2002");
    // Both connections send the same text, so different answers come from the identity. The
    // fallback 1 matches neither user's value.
    const std::string read = "select valstr from get_opt_valstr(0, 'ZOBRAN', 1004, '', 0, 'General', 'cdClient', '1')";
    EXPECT_EQ(scalar(*first, read), "1010");
    EXPECT_EQ(scalar(*second, read), "1011");
    EXPECT_EQ(scalar(*first, "select session_user_key() from jobs_empty"), "2001");

    // Each writes its own settings and blobs, never the other's.
    second->execute(
        "execute procedure set_opt_keyval('ZOBRAN', 1004, 2002, '', '', '', 0, '', 0, 'General', 'cdClient', '1020')");
    // Differs from the accepted call above in the user's key alone: 2001 instead of 2002.
    EXPECT_THROW(second->execute("execute procedure set_opt_keyval('ZOBRAN', 1004, 2001, '', '', '', 0, '', 0, "
                                 "'General', 'cdClient', '1020')"),
                 std::runtime_error);
    EXPECT_EQ(scalar(*first, read), "1010");
    EXPECT_EQ(scalar(*second, read), "1020");
    EXPECT_THROW(first->execute("insert into obj$repository (name, cdclientuser, body) values ('Окно', 2002, '')"),
                 std::runtime_error);
    first->execute("insert into obj$repository (name, cdclientuser, body) values ('Окно', 2001, '<A/>')");

    // The server's user never reads the hashes themselves.
    EXPECT_THROW(first->select("select pswhash from userlogin"), std::runtime_error);
}

} // namespace
