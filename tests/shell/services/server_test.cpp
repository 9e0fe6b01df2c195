// Two users on the project's server under one group login: each sees only
// its own rights and settings, although the server library's process-wide
// user value names the one who logged in last.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture creates two users in one group, each with a right and a setting for a different
// firm. login() then opens a separate server connection for a user under the login they share.
class ServicesServerTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        data::Connection owner;
        data::ConnectionParams local;
        local.database = databasePath();
        owner.setParams(local);
        owner.Open();
        data::Query q(owner);
        // Values are bound by position, not by name: the first value goes to the first parameter
        // in the text, and so on.
        auto run = [&](const QString &sql, const QVariantList &values) {
            q.setSQL(sql);
            for (int i = 0; i < values.size(); ++i)
                q.params()[i].setValue(values[i]);
            q.ExecSQL();
        };
        // The group's login is the very server user both connections use, so the server login
        // alone can't tell the two users apart.
        run(QStringLiteral("insert into usergroupref (cdusergroup, usergroup, grouplogin) values (500, 'Тест', :L)"),
            {support::serverUser()});
        const struct
        {
            int key;
            const char *login;
            int firm;
        } users[] = {{2001, "первый", 1010}, {2002, "второй", 1011}};
        for (const auto &u : users) {
            run(QStringLiteral("insert into clientref (cdclient, client, cdsignclient, cdclientparent, log) "
                               "values (:K, :N, 1, 1004, :L)"),
                {u.key, QString::fromUtf8(u.login), QString::fromUtf8(u.login)});
            run(QStringLiteral("insert into userlogin (cdclient, cdusergroup) values (:K, 500)"), {u.key});
            // Each user gets a row for its own firm only; the rights checks at the end depend on
            // that.
            run(QStringLiteral("insert into clientdolist (cdclient, cddo, cdon) values (:K, 1, :F)"), {u.key, u.firm});
            // The same key in the same section is stored once per user: 1010 for user 2001 and
            // 1011 for 2002.
            run(QStringLiteral("execute procedure set_opt_keyval('ZOBRAN', 1004, :K, '', '', '', 0, '', 0, "
                               "'General', 'cdClient', :V)"),
                {u.key, QString::number(u.firm)});
        }
        owner.Close();
    }

    // Returns an open connection that already carries the user's identity. The caller owns it and
    // must keep it alive while it is looked up by its name.
    std::unique_ptr<data::Connection> login(const QString &name, int key, const char *loginName)
    {
        auto c = std::make_unique<data::Connection>(name);
        data::ConnectionParams p;
        p.database = support::serverDatabase(databasePath());
        p.user = support::serverUser();
        p.password = support::serverPassword();
        c->setParams(p);
        c->Open();
        // The owner hands out the ticket the first login stage would.
        QString ticket;
        {
            // The ticket is drawn on a second connection, opened on the plain database path, and
            // is committed before the user's own transaction starts, so whatever the procedure
            // stored is visible there.
            data::Connection owner;
            data::ConnectionParams o;
            o.database = databasePath();
            owner.setParams(o);
            owner.Open();
            owner.StartTransaction();
            data::Query t(owner);
            t.setSQL(QStringLiteral("select ticket from session_ticket(cast(:L as varchar(255)))"));
            t.params()[0].setValue(QString::fromUtf8(loginName));
            t.Open();
            ticket = t.Fields(0)->AsString();
            t.Close();
            owner.Commit();
        }
        c->StartTransaction();
        data::Query q(*c);
        // The login hands the identity to the library and to the session.
        q.setSQL(QStringLiteral("select SetcdClientUser(:K), Set_User_F(cast(:L as varchar(255)), "
                                "cast(:T as varchar(64))) from jobs_empty"));
        // The order follows the text: the key for :K, the login name for :L and the ticket for :T.
        q.params()[0].setValue(key);
        q.params()[1].setValue(QString::fromUtf8(loginName));
        q.params()[2].setValue(ticket);
        // The row is not read; the select is opened only so that its two functions run on this
        // connection.
        q.Open();
        q.Close();
        c->Commit();
        return c;
    }
};

TEST_F(ServicesServerTest, EachUserSeesOnlyItsOwnRightsAndSettings)
{
    auto first = login(QStringLiteral("FIRST"), 2001, "первый");
    // The order matters. If settings or rights followed the library's process-wide value, the
    // first session would now be answered as user 2002 and show firm 1011.
    auto second = login(QStringLiteral("SECOND"), 2002, "второй"); // the library now holds 2002

    shell::tDBIniFile firstIni;
    firstIni.Open(QStringLiteral("ZOBRAN"), QStringLiteral("FIRST"));
    shell::tDBIniFile secondIni;
    secondIni.Open(QStringLiteral("ZOBRAN"), QStringLiteral("SECOND"));
    // Both files are asked with the same arguments, and the empty default can't pass for a firm,
    // so a difference can only come from the connection behind each file.
    auto firm = [](shell::tDBIniFile &ini) {
        return ini.GetOptString(1004, 0, QStringLiteral("01.01.2026"), QStringLiteral("General"),
                                QStringLiteral("cdClient"), QString());
    };
    EXPECT_EQ(firm(firstIni), QStringLiteral("1010"));
    EXPECT_EQ(firm(secondIni), QStringLiteral("1011"));

    // The firms are crossed: what one user may use is what the other must be refused.
    const struct
    {
        data::Connection *connection;
        int key;
        int ownFirm;
        int otherFirm;
    } sessions[] = {{first.get(), 2001, 1010, 1011}, {second.get(), 2002, 1011, 1010}};
    for (const auto &s : sessions) {
        // The rights functions take no connection, so each session in turn gets the main
        // database's name. The name is taken away at the end of the pass to leave it free for the
        // next session.
        s.connection->setName(shell::kMainDatabase);
        // The user and group are process-wide values and have to match the connection before any
        // right is asked.
        shell::cdClientUserGlb = s.key;
        shell::cdClientUserGroupGlb = 500;
        EXPECT_TRUE(shell::FirmAllowed(s.ownFirm)) << s.key;
        EXPECT_FALSE(shell::FirmAllowed(s.otherFirm)) << s.key;
        EXPECT_TRUE(shell::HasFirmRight(1, s.ownFirm)) << s.key;
        EXPECT_FALSE(shell::HasFirmRight(1, s.otherFirm)) << s.key;
        s.connection->setName(QString());
    }
    // Reset so that later tests in the same process don't inherit this user.
    shell::cdClientUserGlb = 0;
    shell::cdClientUserGroupGlb = 0;
}

} // namespace
