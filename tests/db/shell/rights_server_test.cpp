// Who may do what, tried over the project's server as the demo logins: the
// connect user reaches only the first login stage, the group logins take
// keys of every registered table but cannot change users, the
// administrators' group or the settings shared by all firms; settings have
// one row per scope however many sessions write them; failed logins close
// a login for a while.
#include "tests/db/shell/shell_db.h"
#include "tests/support/database_test.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using shelltest::refusal;
using shelltest::scalar;

// Statements run over the server under one demo login after another, and the outcome is checked by
// the text of the refusal or by reading the tables through m_owner. m_owner is opened first
// because the password coder is built from it. remote() gives a bare login; session() adds the
// user's identity, needed before a write that depends on who is acting. The tests change rows and
// counters without putting them back, so they count on a database that no other test has touched.
class RightsServerTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_owner = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
        m_coder = std::make_unique<shelltest::PasswordCoder>(*m_owner);
    }

    // The server has the demo group logins and the connect user under the test password.
    std::unique_ptr<dbtest::RawConnection> remote(const std::string &login)
    {
        // serverDatabase() turns the local path into the server's name for the same database, so
        // m_owner sees what these logins write.
        return std::make_unique<dbtest::RawConnection>(support::serverDatabase(databasePath()).toStdString(), login,
                                                       support::serverPassword().toStdString());
    }

    // A group login with its user's identity taken, as the login's second stage leaves it.
    std::unique_ptr<dbtest::RawConnection> session(const std::string &groupLogin, const std::string &user)
    {
        // The identity belongs to this connection, not to the login, so the caller has to send its
        // statements through the one returned.
        auto db = remote(groupLogin);
        shelltest::takeUser(*db, databasePath().toStdString(), user);
        return db;
    }

    std::vector<dbtest::RawConnection::Row> connecting(dbtest::RawConnection &db, const std::string &user,
                                                       const std::string &password)
    {
        // A wrong password gives no rows, while a closed login raises an error, so callers check
        // empty() for the one and refusal() for the other.
        return db.select("select cdClientUserLog from ConnectingToBase(?, ?)", {user, m_coder->encode(password)});
    }

    std::unique_ptr<dbtest::RawConnection> m_owner;
    std::unique_ptr<shelltest::PasswordCoder> m_coder;
};

TEST_F(RightsServerTest, EveryGroupLoginTakesKeysOfEveryRegisteredTable)
{
    std::vector<std::string> tables;
    // The list is read from the database, so a newly registered table is tested without a change
    // here.
    for (const auto &row : m_owner->select("select trim(table_name) from key_generators order by 1"))
        tables.push_back(row[0].value_or(""));
    // An empty list would let the loops below pass with nothing tried.
    ASSERT_GE(tables.size(), 10u);
    for (const char *login : {"ZIR_ADMIN", "ZIR_BUH", "ZIR_SKLAD"}) {
        auto db = remote(login);
        for (const auto &table : tables) {
            // Both call forms, selecting from the procedure and executing it, must be open to the
            // login.
            const auto first = db->select("select res from next_key(?)", {table});
            const auto second = db->select("execute procedure next_key ?", {table});
            ASSERT_EQ(first.size(), 1u) << login << " " << table;
            ASSERT_EQ(second.size(), 1u) << login << " " << table;
            // Compared as numbers, since as text "10" comes before "9"; a gap between the two keys
            // is allowed.
            EXPECT_GT(std::stoll(second[0][0].value_or("0")), std::stoll(first[0][0].value_or("0")))
                << login << " " << table;
        }
    }
}

TEST_F(RightsServerTest, TheConnectUserReachesOnlyTheFirstLoginStage)
{
    auto db = remote("CONNECTUSER");
    EXPECT_EQ(connecting(*db, "бухгалтер", "buh").size(), 1u);
    EXPECT_EQ(scalar(*db, "select id from jobs_empty"), "1");
    const char *refused[] = {
        "select count(*) from clientref",
        "update clientref set client = 'Взломщик' where cdclient = 1101",
        "delete from clientref where cdclient = 1101",
        "update account set account = '40702810999999999999' where cdaccount = 2",
        "delete from documref",
        "insert into clientdetailref (cdclient) values (1010)",
        "insert into clientgroupref (cdclientgroup, clientgroup) values (77, 'x')",
        "select count(*) from options_consts",
        "execute procedure set_opt_keyval('ZOBRAN', 1004, 0, '', '', '', 0, '', 0, 'General', 'DateFormat', 'x')",
        "select res from next_key('CLIENTREF')",
        "select set_user_f('администратор') from jobs_empty",
    };
    // "no permission" is the engine's own wording for a missing privilege, so a statement stopped
    // by a constraint would not pass.
    for (const char *sql : refused)
        EXPECT_NE(refusal([&] { db->execute(sql); }).find("no permission"), std::string::npos) << sql;
    // Both the update and the delete above aim at this row, so one read covers them.
    EXPECT_EQ(scalar(*m_owner, "select client from clientref where cdclient = 1101"),
              "Администраторов Алексей Петрович");
}

TEST_F(RightsServerTest, OnlyTheAdministratorsChangeUsersTheirGroupAndTheSharedSettings)
{
    // Rows 1101 and 1103 are users. The fifth statement would turn client 1030, whose name these
    // logins may change below, into a user by giving it sign 1 and a login. The last two write to
    // the shared scope, firm 1004 with user 0: one to an existing key, the other to a new one.
    const char *protectedWrites[] = {
        "update clientref set client = 'Взломщик' where cdclient = 1101",
        "update clientref set log = 'второй' where cdclient = 1103", // even one's own row
        "delete from clientref where cdclient = 1101",
        "insert into clientref (cdclient, client, cdsignclient, log) values (5001, 'Новый', 1, 'новый')",
        "update clientref set cdsignclient = 1, log = 'поставщик' where cdclient = 1030",
        "execute procedure set_opt_keyval('ZOBRAN', 1004, 0, '', '', '', 0, '', 0, 'General', 'DateFormat', 'x')",
        "execute procedure set_opt_keyval('ZOBRAN', 1004, 0, '', '', '', 0, '', 0, 'New', 'Key', 'x')",
    };
    for (const auto &[login, user] : {std::pair{"ZIR_BUH", "бухгалтер"}, std::pair{"ZIR_SKLAD", "кладовщик"}}) {
        auto db = session(login, user);
        for (const char *sql : protectedWrites) {
            const std::string text = refusal([&] { db->execute(sql); });
            // These logins may update clientref, as the allowed write below shows, so the refusal
            // must come from the database's own check of row and user, with its own text.
            EXPECT_NE(text.find("администратор"), std::string::npos) << login << ": " << sql << "\n" << text;
        }
        // The group table is closed by privilege instead, hence the engine's wording.
        EXPECT_NE(refusal([&] {
                      db->execute("update usergroupref set grouplogin = 'ZIR_BUH' where cdusergroup = 73958");
                  }).find("no permission"),
                  std::string::npos);
        // What their windows do stays open: other clients, their accounts, own settings.
        db->execute("update clientref set client = 'ООО «Поставка плюс»' where cdclient = 1030");
        // These calls carry no expectation: a refusal throws and fails the test.
        db->execute("update account set bank = 'ПАО «Первый банк»' where cdaccount = 4");
        db->execute("execute procedure set_ini_val('ZOBRAN', 'Grid', 'Width', '10')");
    }
    EXPECT_EQ(scalar(*m_owner, "select client from clientref where cdclient = 1101"),
              "Администраторов Алексей Петрович");
    EXPECT_EQ(scalar(*m_owner, "select count(*) from clientref where cdclient = 5001"), "0");

    // A session of the administrators' login without an administrator is nobody.
    auto bare = remote("ZIR_ADMIN");
    // The login is the same as the admin session's below; the missing identity makes the
    // difference.
    EXPECT_NE(refusal([&] {
                  bare->execute("update clientref set client = 'x' where cdclient = 1101");
              }).find("администратор"),
              std::string::npos);

    auto admin = session("ZIR_ADMIN", "администратор");
    admin->execute("update clientref set clientshort = 'Кладовщиков П.' where cdclient = 1103");
    admin->execute("execute procedure set_opt_keyval('ZOBRAN', 1004, 0, '', '', '', 0, '', 0, 'General', 'DateFormat', "
                   "'dd.mm.yy')");
    admin->execute("update usergroupref set usergroup = 'Администраторы' where cdusergroup = 73958");
    EXPECT_EQ(scalar(*m_owner, "select clientshort from clientref where cdclient = 1103"), "Кладовщиков П.");
}

TEST_F(RightsServerTest, SessionsWritingOneNewSettingLeaveOneRowWithTheLastValue)
{
    // The scope is unique whatever writes it, the owner's own inserts included.
    m_owner->execute("insert into options_consts (application, section, keyident, valstr) "
                     "values ('ZOBRAN', 'Race', 'Probe', 'a')");
    // Differs from the first row in letter case alone, so the index must compare application,
    // section and key without regard to case.
    EXPECT_NE(refusal([&] {
                  m_owner->execute("insert into options_consts (application, section, keyident, valstr) "
                                   "values ('zobran', 'RACE', 'probe', 'b')");
              }).find("UX_OPTIONS_CONSTS_SCOPE"),
              std::string::npos);

    std::atomic<int> written{0};
    std::vector<std::thread> writers;
    // Six writers go over the same fifteen keys, Key0 to Key14, so each key is contested and there
    // are 90 attempts in all.
    for (int t = 0; t < 6; ++t)
        writers.emplace_back([&, t] {
            // Each thread has its own connection, so the writes compete as separate sessions.
            auto db = session("ZIR_ADMIN", "администратор");
            for (int i = 0; i < 15; ++i) {
                try {
                    db->execute(
                        "execute procedure set_opt_keyval('ZOBRAN', 1010, 0, '', '', '', 0, '', 0, 'Race', ?, ?)",
                        {"Key" + std::to_string(i), std::to_string(t)});
                    ++written;
                } catch (const std::runtime_error &) {
                    // a writer that meets another's uncommitted row is told so and retries never
                }
            }
        });
    // Joined before the count is read and before the variables captured by reference go away.
    for (auto &w : writers)
        w.join();
    // One writer can make 15 writes at most, so 16 proves that at least two got through.
    EXPECT_GT(written.load(), 15);
    EXPECT_EQ(scalar(*m_owner, "select count(*) from (select upper(keyident) k from options_consts "
                               "where section = 'Race' and cdclientself = 1010 group by 1 having count(*) > 1)"),
              "0");
    // The last write wins.
    auto db = session("ZIR_ADMIN", "администратор");
    db->execute("execute procedure set_opt_keyval('ZOBRAN', 1010, 0, '', '', '', 0, '', 0, 'Race', 'Key0', 'last')");
    EXPECT_EQ(scalar(*db, "select valstr from get_opt_valstr(0, 'ZOBRAN', 1010, '', 0, 'RACE', 'KEY0', '')"), "last");
}

TEST_F(RightsServerTest, FiveFailedLoginsCloseTheLoginForAGrowingIntervalAndTheRefusalsAreLogged)
{
    auto db = remote("CONNECTUSER");
    // The fifth failure still answers with no rows; the closing shows from the next attempt on.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(connecting(*db, "бухгалтер", "guess" + std::to_string(i)).empty());
    // Closed now, for the right password too; another login is not.
    const std::string text = refusal([&] { connecting(*db, "  БУХГАЛТЕР", "buh"); });
    // The name was sent with leading spaces and in capitals, so failures are counted under a
    // trimmed, upper-case key.
    EXPECT_NE(text.find("Слишком много неудачных попыток входа"), std::string::npos) << text;
    // Sent over the same connection, which shows that the closing goes by login name.
    EXPECT_EQ(connecting(*db, "кладовщик", "sklad").size(), 1u);
    // Six attempts for this login so far: the five wrong ones raise the counter, and the one made
    // while closed is logged but not counted.
    EXPECT_EQ(scalar(*m_owner, "select count(*) from login_refusals where loginname = 'БУХГАЛТЕР'"), "1");
    EXPECT_EQ(scalar(*m_owner, "select failures from login_failures where loginkey = 'БУХГАЛТЕР'"), "5");

    // The administrators read the refusals; nobody else does.
    EXPECT_EQ(scalar(*session("ZIR_ADMIN", "администратор"), "select count(*) from login_refusal_list('')"), "1");
    auto buh = session("ZIR_BUH", "бухгалтер");
    EXPECT_NE(refusal([&] { buh->select("select * from login_refusal_list('')"); }).find("администратор"),
              std::string::npos);

    // After the interval a wrong password closes it again for longer.
    m_owner->execute("update login_failures set locked_until = cast('NOW' as date) - 1");
    EXPECT_TRUE(connecting(*db, "бухгалтер", "guess5").empty());
    // The difference of two times is in days, so 86400 turns it into seconds: the sixth failure
    // closes the login for 2.
    EXPECT_EQ(scalar(*m_owner, "select cast((locked_until - last_try) * 86400 as integer) from login_failures"), "2");
    // A right password after the interval resets the count.
    m_owner->execute("update login_failures set locked_until = cast('NOW' as date) - 1");
    EXPECT_EQ(connecting(*db, "бухгалтер", "buh").size(), 1u);
    // The row is deleted, not set to zero.
    EXPECT_EQ(scalar(*m_owner, "select count(*) from login_failures"), "0");
    // With the old count this failure would close the login again, and the right password after it
    // would be refused.
    EXPECT_TRUE(connecting(*db, "бухгалтер", "guess6").empty());
    EXPECT_EQ(connecting(*db, "бухгалтер", "buh").size(), 1u);
}

} // namespace
