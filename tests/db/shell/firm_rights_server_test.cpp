// What the database itself enforces, tried over the project's server as the
// demo logins after a real two-stage login: a session's user is proven by a
// one-time ticket, writes to a firm the user has no right to are refused
// whatever table they touch, another author's documents follow the protected
// switch, shared data is the administrators' and the stock figures are the
// fill procedures'. Right passwords from many machines at once never close a
// login.
#include "tests/db/shell/shell_db.h"
#include "tests/support/database_test.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using shelltest::refusal;
using shelltest::scalar;

// Tests here work through two kinds of connection. The owner's, opened on the database path,
// plants rows and reads back the real state. The others come from remote(), attach through the
// server under a group login and send the statements being judged. session() joins the two login
// stages: firstStage() gets a ticket as the connect user, then set_user_f() redeems it on the
// group login's own attachment. The usual course is to plant rows, note the state as the owner,
// send statements that must be refused, compare the state, then send similar ones that must pass.
struct DemoUser
{
    // The person's own name, sent to ConnectingToBase and set_user_f. It is not a server login;
    // the attachment is made under groupLogin.
    const char *login;
    const char *password;
    // The server login the second stage attaches as. Several people can share one, so it does not
    // tell which person is working.
    const char *groupLogin;
    // The client key set_user_f answers with once the ticket is accepted. It is kept as text
    // because scalar() returns text and the tests compare the two directly.
    const char *key;
};

// The tests refer to these constants by address, as pointers in the probe tables and as keys of
// the sessions map. Use the constants themselves there and not copies, or the lookup would not
// find the session that was opened.
const DemoUser kAdmin{"администратор", "admin", "ZIR_ADMIN", "1101"};
const DemoUser kBuh{"бухгалтер", "buh", "ZIR_BUH", "1102"};       // firms 1010, 1011
const DemoUser kSklad{"кладовщик", "sklad", "ZIR_SKLAD", "1103"}; // warehouses 1020, 1023
// This user has the same group login as the storekeeper but other rights, which makes the pair
// useful: a check that looked only at the database login could not tell them apart.
const DemoUser kKassa{"кассир", "kassa", "ZIR_SKLAD", "1104"};    // firm 1010

class FirmRightsServerTest : public support::FreshDatabaseTest
{
protected:
    // Runs before each test, on that test's own database. The planted documents have keys above
    // 90000, the range snapshot() filters on, so a new row with a lower document key would escape
    // the comparison.
    void SetUp() override
    {
        // The owner's connection comes first because the password coder on the next line is built
        // from it, and the rows below are written through it.
        m_owner = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
        m_coder = std::make_unique<shelltest::PasswordCoder>(*m_owner);
        // A firm none of the three non-administrator users is given a right to. With its
        // department 90011 below, it shows that a refusal for a department names the firm above
        // it.
        m_owner->execute("insert into clientref (cdclient, client, cdsignclient, cdclientparent) "
                         "values (90010, 'ООО «Третья»', 3, 1004)");
        m_owner->execute("insert into clientref (cdclient, client, cdsignclient, cdclientparent) "
                         "values (90011, 'Цех «Третьей»', 4, 90010)");
        // Rows of two firms: a posted incoming invoice of Ромашка (1010) by
        // the accountant and one of the central warehouse (1020) by the
        // storekeeper, each with a line and a delivery row, and an operation.
        for (const auto &[doc, firm, author] : {std::tuple{"90001", "1010", "1102"}, {"90002", "1020", "1103"}}) {
            // The author's key matters as much as the firm's: 90001 belongs to the accountant
            // (1102), 90002 to the storekeeper (1103). The test of the protected switch depends on
            // 90001 having an author other than the cashier, who has a right to the same firm.
            m_owner->execute("insert into documref (cddocum, cdsigndocum, cdsignstate, docnumber, docdate, "
                             "cdclientself, cdclient, cdclientuser) values (?, 1, 60, ?, '2026-03-01', ?, 1030, ?)",
                             {doc, doc, firm, author});
            m_owner->execute("insert into movelist (cddocum, cdmain, howmany, howmanyvisible, dochowmanyvisible, "
                             "price, pricevisible, summa, summavisible) values (?, 1, 10, 10, 10, 5, 5, 50, 50)",
                             {doc});
            m_owner->execute("insert into moveorderref (cddocum, humanname) values (?, 'Водитель')", {doc});
            // The operation takes the document's key as its own, so a probe can address the
            // operation, the document, its line and its delivery row by the same number, 90001 or
            // 90002.
            m_owner->execute("insert into economydocum (cdeconomydocum, cddocum, cdclientself, summa, docdate) "
                             "values (?, ?, ?, 50, '2026-03-01')",
                             {doc, doc, firm});
        }
    }

    // Opens a new attachment to the test's database through the server and hands it to the caller.
    // Every login uses the one server password of the test environment. The attachment has proved
    // no user until set_user_f accepts a ticket on it, which is why some tests call this directly
    // instead of session().
    std::unique_ptr<dbtest::RawConnection> remote(const std::string &login)
    {
        return std::make_unique<dbtest::RawConnection>(support::serverDatabase(databasePath()).toStdString(), login,
                                                       support::serverPassword().toStdString());
    }

    // The first login stage as the connect user: the ticket, or empty for no row.
    std::string firstStage(const std::string &login, const std::string &password)
    {
        // The connect user's attachment closes when the function returns, so the ticket has to
        // outlive the connection that fetched it. It is redeemed later on another one.
        auto connect = remote("CONNECTUSER");
        const auto rows =
            connect->select("select ticket from ConnectingToBase(?, ?)", {login, m_coder->encode(password)});
        // A null ticket and any row count other than one also come back as an empty string.
        // Callers that need a real ticket therefore check its length of 64.
        return rows.size() == 1 ? rows[0][0].value_or("") : std::string();
    }

    // Both stages, as the clients log in.
    std::unique_ptr<dbtest::RawConnection> session(const DemoUser &user)
    {
        const std::string ticket = firstStage(user.login, user.password);
        // This is EXPECT and not ASSERT because GoogleTest's ASSERT macros return without a value
        // and cannot be used in a function that returns one. After a failure the function goes on
        // and still returns a connection, perhaps one with no proven user.
        EXPECT_EQ(ticket.size(), 64u) << user.login;
        auto db = remote(user.groupLogin);
        // The ticket is redeemed on the very attachment that is returned, since the proof holds
        // for that attachment and not for the login in general. The answer must be the user's key.
        EXPECT_EQ(scalar(*db, "select set_user_f(?, ?) from jobs_empty", {user.login, ticket}), user.key);
        return db;
    }

    // Everything a probe may have changed, to compare before and after.
    std::string snapshot()
    {
        // The owner does the reading, so the result does not depend on what a probing login may
        // see. The query on the generator passes a step of 0, which returns its value without
        // moving it. When a probe is added for another table, add a query for it here too, or a
        // change there would go unnoticed.
        std::string all;
        for (const char *sql :
             {"select list(client || '/' || coalesce(clientshort, ''), '|') from clientref where cdclient in (1010, "
              "1011, 1020, 1023, 90010)",
              "select list(coalesce(inn, '') || '/' || coalesce(kpp, ''), '|') from clientdetailref where cdclient in "
              "(1010, 1011, 1020)",
              "select list(account || bank, '|') from account where cdclient in (1010, 1011)",
              "select list(cddocum || docnumber || cdclientself || cdclientuser, '|') from documref where cddocum > "
              "90000",
              "select count(*) || '/' || sum(howmany) from movelist where cddocum > 90000",
              "select list(cddocum || coalesce(humanname, ''), '|') from moveorderref where cddocum > 90000",
              "select list(cdeconomydocum || '/' || summa, '|') from economydocum where cdeconomydocum > 90000",
              "select count(*) from documlink", "select count(*) || '/' || sum(howmanyrest) from movelisthowmany",
              "select list(blnacc || blnaccnamed, '|') from blnaccref where cdclientself = 0",
              "select list(economy, '|') from economyref",
              "select count(*) || list(valstr, '|') from options_consts where cdclientuser = 0",
              "select count(*) from add_field_values", "select gen_id(opt_chg_alien_docum, 0) from jobs_empty"})
            all += scalar(*m_owner, sql) + "\n";
        return all;
    }

    // Declared before the coder so that it is destroyed after it, members being destroyed in
    // reverse order. The coder was built from this connection.
    std::unique_ptr<dbtest::RawConnection> m_owner;
    std::unique_ptr<shelltest::PasswordCoder> m_coder;
};

// Ends at the opening quotation mark, so it matches whichever firm is named after it. A probe that
// must also prove which firm is named writes out the longer text instead.
constexpr const char *kNoFirmRight = "Нет прав на фирму «";
constexpr const char *kAdminOnly = "может изменить только администратор";
// The engine's own English wording for a missing grant, unlike the Russian messages of the
// database's rules above. Expecting this one shows that the statement was stopped by the grants
// and not by a rule.
constexpr const char *kNoGrant = "no permission";

TEST_F(FirmRightsServerTest, EveryWriteToAFirmWithoutARightIsRefusedAndChangesNothing)
{
    // One statement that must fail, who sends it, and a part of the message it must fail with.
    // Checking the text and not just the failure keeps a typing error in the SQL from passing as a
    // refusal.
    struct Probe
    {
        const DemoUser *user;
        const char *sql;
        const char *refusal; // the text the refusal carries
    } const probes[] = {
        // The storekeeper works in the warehouses only.
        {&kSklad, "update clientref set client = 'Взлом' where cdclient = 1010", "Нет прав на фирму «ООО «Ромашка»»"},
        {&kSklad, "delete from clientref where cdclient = 90010", "Нет прав на фирму «ООО «Третья»»"},
        {&kSklad, "update clientref set cdsignclient = 2 where cdclient = 1011", kNoFirmRight},
        {&kSklad, "update clientdetailref set inn = '0000000000' where cdclient = 1011", kNoFirmRight},
        {&kSklad, "update account set account = '40702810999999999999' where cdclient = 1010", kNoFirmRight},
        {&kSklad, "insert into account (cdaccount, cdclient, account) values (77001, 1011, '1')", kNoFirmRight},
        {&kSklad, "update documref set docnumber = 'чужой' where cddocum = 90001", kNoFirmRight},
        {&kSklad, "update documref set cdclientself = 1020 where cddocum = 90001", kNoFirmRight},
        {&kSklad, "update documref set cdclientself = 1010 where cddocum = 90002", kNoFirmRight},
        {&kSklad, "delete from documref where cddocum = 90001", kNoFirmRight},
        {&kSklad, "insert into documref (cddocum, cdsigndocum, cdclientself) values (90009, 1, 1011)", kNoFirmRight},
        {&kSklad, "insert into movelist (cddocum, cdmain, howmany) values (90001, 2, 1)", kNoFirmRight},
        {&kSklad, "update movelist set howmany = 99 where cddocum = 90001", kNoFirmRight},
        {&kSklad, "update movelist set cddocum = 90001 where cddocum = 90002", kNoFirmRight},
        {&kSklad, "delete from movelist where cddocum = 90001", kNoFirmRight},
        {&kSklad, "update moveorderref set humanname = 'x' where cddocum = 90001", kNoFirmRight},
        {&kSklad, "update economydocum set summa = 1 where cdclientself = 1010", kNoFirmRight},
        {&kSklad, "delete from economydocum where cdeconomydocum = 90001", kNoFirmRight},
        {&kSklad, "insert into documlink (cddocumlink, cddocumfrom, cddocumto) values (90001, 90002, 90001)",
         kNoFirmRight},
        {&kSklad, "execute procedure set_add_fields('CLIENTREF', 'Поле', '', 'x', 1011, '01.03.2026')", kNoFirmRight},
        // A right to a warehouse does not reach the firm's other departments;
        // a refusal there names the firm whose right is missing.
        {&kSklad, "update clientref set clientshort = 'x' where cdclient = 1021",
         "Нет прав на фирму «ООО «Ромашка»»: запись в подразделение «Бухгалтерия» не разрешена"},
        // The accountant works in both firms and their subdivisions, not in
        // a third firm's.
        {&kBuh, "update clientref set clientshort = 'x' where cdclient = 90011",
         "Нет прав на фирму «ООО «Третья»»: запись в подразделение «Цех «Третьей»» не разрешена"},
        {&kBuh, "insert into documref (cddocum, cdsigndocum, cdclientself) values (90008, 1, 90011)", kNoFirmRight},
        // The cashier has a right to Ромашка only.
        {&kKassa, "update account set bank = 'x' where cdclient = 1011", kNoFirmRight},
        {&kKassa, "insert into economydocum (cdeconomydocum, cdclientself, summa) values (90005, 1011, 1)",
         kNoFirmRight},
        // Shared data is the administrators'.
        {&kBuh, "update blnaccref set blnaccnamed = 'Взлом' where cdclientself = 0", kAdminOnly},
        {&kBuh, "insert into blnaccref (cdblnacc, blnacc, cdclientself) values (90001, '99', 0)", kAdminOnly},
        {&kBuh, "update economyref set economy = 'Взлом' where cdeconomy <> 0", kAdminOnly},
        {&kSklad, "delete from economysinglelist", kAdminOnly},
        {&kBuh, "execute procedure set_opt_keyval('ZOBRAN', 0, 0, '', '', '', 0, '', 0, 'Probe', 'K', 'x')",
         kAdminOnly},
        {&kBuh,
         "execute procedure set_opt_keyval('ZOBRAN', 1004, 0, '', '', '', 0, '', 0, 'Rights', "
         "'OPT_CHG_ALIEN_DOCUM', '1')",
         kAdminOnly},
        {&kBuh,
         "execute procedure set_opt_keyval('ZOBRAN', 1010, 0, '', '', '', 0, '', 0, 'ADDFIELDS', 'CLIENTREF', "
         "'Поле')",
         kAdminOnly},
        {&kBuh, "execute procedure set_add_fields('CLIENTREF', 'Поле', '', 'x', 1004, '01.03.2026')", kAdminOnly},
        // The stock figures and the old switch take no direct writes at all.
        {&kSklad, "update movelisthowmany set howmanyrest = 999999", kNoGrant},
        {&kAdmin, "insert into movelisthowmany (cdmain, cdclientself) values (2, 1023)", kNoGrant},
        {&kBuh, "delete from movelisthowmany", kNoGrant},
        {&kBuh, "select gen_id(opt_chg_alien_docum, 1) from jobs_empty", kNoGrant},
    };
    // One session per user serves both tables of this test. A refused statement must therefore
    // leave its session usable for the next one.
    std::map<const DemoUser *, std::unique_ptr<dbtest::RawConnection>> sessions;
    for (const DemoUser *user : {&kAdmin, &kBuh, &kSklad, &kKassa})
        sessions[user] = session(*user);
    // Taken after the logins and before the first probe, so nothing but the probes lies between
    // the two snapshots.
    const std::string before = snapshot();
    for (const Probe &p : probes) {
        // refusal() gives the error's text, or "<accepted>" when the statement went through. An
        // accepted probe therefore fails the search below, and the message shows what happened.
        const std::string text = refusal([&] { sessions[p.user]->execute(p.sql); });
        EXPECT_NE(text.find(p.refusal), std::string::npos) << p.user->login << ": " << p.sql << "\n" << text;
    }
    // One comparison covers the whole table. It catches a statement that reported a refusal but
    // still left something behind, which the message check cannot see.
    EXPECT_EQ(snapshot(), before);

    // The same kinds of writes to a firm of one's own go through.
    const std::pair<const DemoUser *, const char *> permitted[] = {
        {&kSklad, "update documref set docnumber = 'свой' where cddocum = 90002"},
        {&kSklad, "insert into movelist (cddocum, cdmain, howmany) values (90002, 2, 1)"},
        {&kSklad, "update moveorderref set humanname = 'Свой' where cddocum = 90002"},
        {&kSklad, "update economydocum set comment = 'свой' where cdeconomydocum = 90002"},
        {&kSklad, "update clientref set clientshort = 'Центральный' where cdclient = 1020"},
        {&kSklad, "insert into documref (cddocum, cdsigndocum, cdclientself) values (90003, 1, 1023)"},
        {&kSklad, "insert into documlink (cddocumlink, cddocumfrom, cddocumto) values (90001, 90002, 90003)"},
        {&kBuh, "update account set bank = 'ПАО «Свой банк»' where cdclient = 1011"},
        // A firm's right reaches its warehouses and departments, and a
        // warehouse's its sections.
        {&kBuh, "update documref set docnumber = 'бух' where cddocum = 90002"},
        {&kBuh, "insert into movelist (cddocum, cdmain, howmany) values (90002, 2, 1)"},
        {&kBuh, "update clientref set clientshort = 'Бухгалтерия' where cdclient = 1021"},
        {&kSklad, "update clientref set clientshort = 'Приёмка' where cdclient = 4038"},
        {&kBuh, "update clientdetailref set kpp = '770101002' where cdclient = 1010"},
        {&kBuh, "update movelist set howmany = 12 where cddocum = 90001"},
        {&kBuh, "insert into blnaccref (cdblnacc, blnacc, cdclientself) values (90002, '99', 1011)"},
        {&kBuh, "execute procedure set_opt_keyval('ZOBRAN', 1011, 0, '', '', '', 0, '', 0, 'Probe', 'K', 'x')"},
        {&kBuh, "execute procedure set_add_fields('CLIENTREF', 'Поле', '', 'x', 1011, '01.03.2026')"},
        {&kKassa, "update economydocum set comment = 'своя' where cdeconomydocum = 90001"},
        // Clients that are no firm stay everybody's, a new firm its maker's.
        {&kSklad, "update clientref set clientshort = 'Поставка' where cdclient = 1030"},
        {&kSklad, "update account set bank = 'ПАО «Первый банк»' where cdclient = 1030"},
        {&kKassa, "insert into clientref (cdclient, client, cdsignclient, cdclientparent) values (90001, 'ООО "
                  "«Новая»', 3, 1004)"},
        {&kAdmin, "update economyref set economy = economy where cdeconomy <> 0"},
        {&kAdmin, "update documref set docnumber = 'админ' where cddocum in (90001, 90002)"},
        {&kAdmin, "execute procedure set_opt_keyval('ZOBRAN', 0, 0, '', '', '', 0, '', 0, 'Probe', 'K', 'x')"},
    };
    // The order of the rows counts. Document 90003 has to be inserted before the link that points
    // to it, and the administrator's update of the document numbers has to come after the
    // storekeeper's and the accountant's, because the check below expects the last value.
    for (const auto &[user, sql] : permitted) {
        // A lambda takes copies, not the structured bindings themselves (clang 14).
        const DemoUser *as = user;
        const char *statement = sql;
        EXPECT_EQ(refusal([&] { sessions[as]->execute(statement); }), "<accepted>") << user->login << ": " << sql;
    }
    // The number of 90002 is set three times on the way: 'свой' by the storekeeper, 'бух' by the
    // accountant, 'админ' by the administrator. Reading the last one as the owner proves that the
    // accepted updates really reached the row.
    EXPECT_EQ(scalar(*m_owner, "select docnumber from documref where cddocum = 90002"), "админ");
    // No statement here writes details for client 90001, the firm the cashier has just made, so
    // the one row found was added by the database itself when the firm was inserted. The client
    // key 90001 has nothing to do with the document of the same number.
    EXPECT_EQ(scalar(*m_owner, "select count(*) from clientdetailref where cdclient = 90001"), "1");
}

TEST_F(FirmRightsServerTest, AnotherAuthorsDocumentIsDeletedOnlyWhileTheProtectedSwitchAllowsIt)
{
    // Because the cashier has the right to the document's firm, a refusal below can only concern
    // the author. With the storekeeper, the missing firm right would hide the rule under test.
    auto kassa = session(kKassa); // a right to Ромашка, like the accountant who wrote 90001
    auto admin = session(kAdmin);
    // Goes through the administrator's session, since the same call by the accountant is refused
    // in the first test. The value is the only bound parameter.
    auto setSwitch = [&](const char *value) {
        admin->execute("execute procedure set_opt_keyval('ZOBRAN', 1004, 0, '', '', '', 0, '', 0, 'Rights', "
                       "'OPT_CHG_ALIEN_DOCUM', ?)",
                       {value});
    };
    EXPECT_EQ(scalar(*kassa, "select opt_chg_alien_docum_on() from jobs_empty"), "0");
    // The switch works the other way round from what its name suggests: with "1" another author's
    // document cannot be deleted, and with "0" it can.
    setSwitch("1");
    // The cashier's session was open before the switch changed and reads the new value without
    // logging in again, so the setting is not fixed at login.
    EXPECT_EQ(scalar(*kassa, "select opt_chg_alien_docum_on() from jobs_empty"), "1");
    // Both ways of deleting are tried, the procedure and a plain delete, so the rule cannot sit in
    // the procedure alone.
    for (const char *sql : {"execute procedure documdelete(90001)", "delete from documref where cddocum = 90001"}) {
        const std::string text = refusal([&] { kassa->execute(sql); });
        EXPECT_NE(text.find("это документ другого пользователя"), std::string::npos) << sql << "\n" << text;
    }
    EXPECT_EQ(scalar(*m_owner, "select count(*) from documref where cddocum = 90001"), "1");
    // The author and the administrators still may.
    kassa->execute("insert into documref (cddocum, cdsigndocum, cdclientself) values (90004, 1, 1010)");
    // The insert names no author, yet the deletion passes while the switch is "1", so the new
    // document counts as the cashier's own. Neither call is wrapped: a refusal would throw and
    // fail the test.
    kassa->execute("delete from documref where cddocum = 90004");
    setSwitch("0");
    // The same call on the same document that was refused above. Only the switch has changed in
    // between, so the switch alone decides.
    kassa->execute("execute procedure documdelete(90001)");
    EXPECT_EQ(scalar(*m_owner, "select count(*) from documref where cddocum = 90001"), "0");
}

TEST_F(FirmRightsServerTest, TheStockFiguresTakeNoDirectWritesWhileASavedInvoiceStillUpdatesThem)
{
    auto sklad = session(kSklad);
    // Picks the figure of a single item, warehouse and manufacturer. The item is 2, while the
    // fixture's own lines use item 1, so the change measured below comes from the line this test
    // inserts.
    const std::string rest = "select howmanyrest from movelisthowmany where cdmain = 2 and cdclientself = 1020 "
                             "and cdmanufacturer = 0";
    EXPECT_NE(refusal([&] {
                  sklad->execute("update movelisthowmany set howmanyrest = 999999 where cdclientself = 1020");
              }).find(kNoGrant),
              std::string::npos);
    // Read after the refused update, so that update cannot account for the difference measured
    // below.
    const std::string before = scalar(*m_owner, rest);
    // An ordinary invoice line by the same user who was just refused a direct write. The stock
    // table has to follow through the database's own procedures, although this login has no grant
    // to update it.
    sklad->execute("insert into movelist (cddocum, cdmain, howmany, howmanyvisible, dochowmanyvisible, price, "
                   "pricevisible) values (90002, 2, 7, 7, 7, 3, 3)");
    // A text beginning with '<' is a marker and not a number, so it counts as no stock yet and
    // std::stod is not called on it. With such a marker the expected rest is 7; with "10" it would
    // be 17.
    const double was = before.front() == '<' ? 0 : std::stod(before);
    EXPECT_DOUBLE_EQ(std::stod(scalar(*m_owner, rest)), was + 7);
    // Every group still reads them.
    EXPECT_NE(scalar(*session(kBuh), "select count(*) from movelisthowmany"), "0");
}

TEST_F(FirmRightsServerTest, AGroupMemberCannotTakeAnotherMembersIdentity)
{
    // The storekeeper and the cashier share the login ZIR_SKLAD.
    auto sklad = session(kSklad);
    // Asks the database whom it takes the attachment for. The attempts are judged by this answer
    // and not by their error texts.
    const std::string key = "select session_user_key() from jobs_empty";
    const std::string kassaTicket = firstStage(kKassa.login, kKassa.password);
    const std::string skladTicket = firstStage(kSklad.login, kSklad.password);
    // Stays open to the end of the test, where its identity is checked once more. Redeeming the
    // cashier's ticket here is what turns it into the spent ticket of the attempts below.
    auto spent = remote("ZIR_SKLAD");
    // ASSERT, because the attempt with a spent ticket means nothing unless the ticket really was
    // redeemed once.
    ASSERT_EQ(scalar(*spent, "select set_user_f(?, ?) from jobs_empty", {kKassa.login, kassaTicket}), "1104");
    const std::string expired = firstStage(kKassa.login, kKassa.password);
    // Date arithmetic counts in days and a day has 1440 minutes, so this sets the end of validity
    // two minutes back. The ticket is otherwise a genuine, unused one, which leaves its age as the
    // only reason to refuse it.
    m_owner->execute("update login_tickets set valid_until = cast('NOW' as date) - 2.0 / 1440 where ticket = ?",
                     {expired});

    const struct
    {
        const char *what;
        // Takes the connection as an argument so that the same attempt can run both on a session
        // with a proven user and on one without.
        std::function<void(dbtest::RawConnection &)> attempt;
    } attempts[] = {
        {"no ticket", [](auto &db) { db.select("select set_user_f('кассир') from jobs_empty"); }},
        {"an invented ticket",
         [](auto &db) { db.select("select set_user_f('кассир', ?) from jobs_empty", {std::string(64, 'a')}); }},
        {"a spent ticket",
         [&](auto &db) { db.select("select set_user_f('кассир', ?) from jobs_empty", {kassaTicket}); }},
        {"an expired ticket",
         [&](auto &db) { db.select("select set_user_f('кассир', ?) from jobs_empty", {expired}); }},
        {"another user's ticket",
         [&](auto &db) { db.select("select set_user_f('кассир', ?) from jobs_empty", {skladTicket}); }},
        {"the context by hand",
         [](auto &db) {
             // Firebird lets an attachment write its own USER_SESSION variables, so this call may
             // well succeed. The point is that the identity must not follow from it: the key read
             // afterwards has to stay as it was.
             db.select("select rdb$set_context('USER_SESSION', 'CDCLIENTUSER', '1104'), "
                       "rdb$set_context('USER_SESSION', 'LOGINNAME', 'кассир') from jobs_empty");
         }},
        {"the binding table", [](auto &db) { db.execute("update session_bindings set cdclient = 1104"); }},
        {"the ticket table", [](auto &db) { db.select("select ticket from login_tickets"); }},
    };
    // A group login that has proved nobody. Its key is "0", and it has to keep that through all
    // the attempts.
    auto fresh = remote("ZIR_SKLAD");
    for (const auto &a : attempts) {
        // The returned text is dropped on purpose. Some attempts may run without an error, and
        // only the identity afterwards decides; refusal() is there to keep an exception from
        // ending the loop.
        refusal([&] { a.attempt(*sklad); });
        refusal([&] { a.attempt(*fresh); });
        // Checked after each attempt and not once at the end, so a failure names the attempt that
        // changed the identity.
        EXPECT_EQ(scalar(*sklad, key), "1103") << a.what;
        EXPECT_EQ(scalar(*fresh, key), "0") << a.what;
    }
    // The storekeeper's own unused ticket still works, once.
    auto other = remote("ZIR_SKLAD");
    // This ticket was already offered twice above under the cashier's name. That it still works
    // shows that a try under the wrong name does not use a ticket up.
    EXPECT_EQ(scalar(*other, "select set_user_f(?, ?) from jobs_empty", {kSklad.login, skladTicket}), "1103");
    // The same ticket under the right name, now redeemed, is refused on another connection. It
    // works once in the database as a whole and not once per attachment.
    EXPECT_NE(refusal([&] {
                  fresh->select("select set_user_f(?, ?) from jobs_empty", {kSklad.login, skladTicket});
              }).find("Пропуск входа недействителен"),
              std::string::npos);
    EXPECT_EQ(scalar(*fresh, key), "0");
    // The cashier's session was open on the same group login throughout, so this shows that the
    // attempts to rewrite bindings and the later logins left its identity alone.
    EXPECT_EQ(scalar(*spent, key), "1104");
    // The connect user reads neither the tickets nor the bindings.
    auto connect = remote("CONNECTUSER");
    for (const char *sql : {"select count(*) from login_tickets", "select count(*) from session_bindings"})
        EXPECT_NE(refusal([&] { connect->select(sql); }).find(kNoGrant), std::string::npos) << sql;
}

TEST_F(FirmRightsServerTest, ASecondConnectionTakesATicketOfItsOwnForTheSameUserOnly)
{
    auto buh = session(kBuh);
    // A session with a proven user can ask for a further ticket without sending the password
    // again. The refusals below show the limit: the name asked for must be the session's own user.
    const std::string ticket = scalar(*buh, "select ticket from session_ticket(?)", {kBuh.login});
    // ASSERT, since the second connection has nothing to redeem without a ticket.
    ASSERT_EQ(ticket.size(), 64u);
    auto second = remote("ZIR_BUH");
    EXPECT_EQ(scalar(*second, "select set_user_f(?, ?) from jobs_empty", {kBuh.login, ticket}), "1102");
    EXPECT_EQ(scalar(*second, "select session_user_key() from jobs_empty"), "1102");
    // Not for somebody else, and not from a connection that proved nobody.
    auto sklad = session(kSklad);
    EXPECT_NE(refusal([&] {
                  sklad->select("select ticket from session_ticket(?)", {kKassa.login});
              }).find("только для пользователя этого сеанса"),
              std::string::npos);
    // The name is a real user of this group login, but the connection never redeemed a ticket, so
    // there is no proven user for the name to match.
    EXPECT_NE(refusal([&] {
                  remote("ZIR_SKLAD")->select("select ticket from session_ticket(?)", {kSklad.login});
              }).find("только для пользователя этого сеанса"),
              std::string::npos);
    // A binding of an attachment that is gone is cleared when its login binds again.
    const std::string gone = scalar(*m_owner, "select count(*) from session_bindings where dblogin = 'ZIR_BUH'");
    // Both attachments have to be closed before the next login, otherwise their bindings would
    // still be in use and could not be swept.
    second.reset();
    buh.reset();
    // The returned session is not kept, so it closes at the end of this statement.
    session(kBuh);
    // The bindings of buh and second have been swept, and the one left belongs to the login just
    // made. That attachment has closed too, so a count of 1 also shows that a binding stays after
    // its attachment ends, until the next login clears it.
    EXPECT_EQ(scalar(*m_owner, "select count(*) from session_bindings where dblogin = 'ZIR_BUH'"), "1") << gone;
}

TEST_F(FirmRightsServerTest, RightPasswordsFromManyMachinesAtOnceNeverCloseTheLoginWhileWrongOnesAllCount)
{
    // Atomic because eight threads add to it.
    std::atomic<int> refused{0};
    std::vector<std::thread> machines;
    for (int m = 0; m < 8; ++m)
        machines.emplace_back([&] {
            // Every thread makes its own connection, so the server sees separate machines and the
            // calls can really overlap.
            auto connect = remote("CONNECTUSER");
            for (int i = 0; i < 6; ++i) {
                // An exception that leaves a thread's function ends the whole program, so errors
                // are caught here and counted as refusals. An answer without exactly one row
                // counts the same way.
                try {
                    if (connect
                            ->select("select ticket from ConnectingToBase(?, ?)", {kBuh.login, m_coder->encode("buh")})
                            .size()
                        != 1)
                        ++refused;
                } catch (const std::runtime_error &) {
                    ++refused;
                }
            }
        });
    // The threads must be joined before the counter is read and before the vector is destroyed, as
    // destroying a thread that can still be joined ends the program.
    for (auto &m : machines)
        m.join();
    // Eight machines with six logins each make 48 attempts, and not one of them may be turned
    // away.
    EXPECT_EQ(refused.load(), 0);
    // The coalesce makes an empty table read as "0", so this passes whether there are no rows or
    // rows without failures.
    EXPECT_EQ(scalar(*m_owner, "select coalesce(max(failures), 0) from login_failures"), "0");

    std::vector<std::thread> guessers;
    // The number is captured by value because the loop changes its own copy while the threads
    // start. It makes the guesses differ, from "guess0" to "guess3".
    for (int m = 0; m < 4; ++m)
        guessers.emplace_back([&, m] {
            auto connect = remote("CONNECTUSER");
            connect->select("select ticket from ConnectingToBase(?, ?)",
                            {kKassa.login, m_coder->encode("guess" + std::to_string(m))});
        });
    for (auto &g : guessers)
        g.join();
    // Four overlapping failures must give exactly 4; a smaller number would mean that one thread
    // overwrote another's count. The login is sent in lower case, but the table holds its key in
    // capitals.
    EXPECT_EQ(scalar(*m_owner, "select failures from login_failures where loginkey = 'КАССИР'"), "4");
}

// The engine checks a generator's USAGE when it compiles a before-insert
// trigger that names it, also where the statement gives the key: every
// table of the key registry must take a row from every group login, the
// references first of all. Rows other rules refuse (a firm, a foreign
// key) are fine here; a missing grant is not.
TEST_F(FirmRightsServerTest, EveryTableOfTheKeyRegistryTakesARowFromEveryGroupLogin)
{
    struct Column
    {
        // Goes into the statement as text, so it must be a name read from the system tables.
        std::string name;
        int type; // RDB$FIELD_TYPE
    };
    // Filled from the database and not from a list in the test, so a table added to the registry
    // is covered without a change here.
    std::map<std::string, std::vector<Column>> tables; // the key column first
    for (const auto &row : m_owner->select("select trim(table_name) from key_generators")) {
        const std::string table = row[0].value_or("");
        const auto key = m_owner->select(
            "select first 1 trim(s.rdb$field_name) from rdb$relation_constraints c join rdb$index_segments s on "
            "s.rdb$index_name = c.rdb$index_name where c.rdb$relation_name = ? and c.rdb$constraint_type = "
            "'PRIMARY KEY' order by s.rdb$field_position",
            {table});
        // Without a primary key there is no column to give a new key to, so the table is left out.
        if (key.empty())
            continue;
        const std::string keyName = key[0][0].value_or("");
        // The 8 only fills the field. The loop below recognises the first column by its place and
        // gives it a key before looking at any type.
        std::vector<Column> columns{{keyName, 8}};
        // Picks the columns an insert has to supply: not null, not computed and without a default.
        // Both flags and defaults can sit on the column or on its domain, so both places are read.
        // The key column is left out here because it already stands first.
        for (const auto &c : m_owner->select(
                 "select trim(r.rdb$field_name), f.rdb$field_type from rdb$relation_fields r join rdb$fields f on "
                 "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = ? and f.rdb$computed_blr is "
                 "null and coalesce(r.rdb$null_flag, f.rdb$null_flag, 0) = 1 and r.rdb$default_source is null and "
                 "f.rdb$default_source is null",
                 {table}))
            if (c[0].value_or("") != keyName)
                columns.push_back({c[0].value_or(""), std::stoi(c[1].value_or("8"))});
        tables[table] = columns;
    }
    // Guards against a test that passes because it tried nothing: with an empty registry the loops
    // below would run zero times.
    ASSERT_GT(tables.size(), 30u);
    for (const char *reference : {"COUNTRYREF", "CITYREF", "BANKREF", "STAFFPOSTREF", "KINDOFPAYREF", "CONTACTYPEREF",
                                  "PAYCALCMETHODREF", "CALENDARREF", "CALENDARLIST"})
        EXPECT_TRUE(tables.count(reference)) << reference;

    // For each table, the group logins whose insert went through, in the order they were tried.
    // After the administrator and the accountant, for example, an entry can read "ZIR_ADMIN
    // ZIR_BUH ".
    std::map<std::string, std::string> accepted;
    // The cashier is left out because that login has the same group as the storekeeper, and grants
    // go by group.
    for (const DemoUser *user : {&kAdmin, &kBuh, &kSklad}) {
        auto db = session(*user);
        for (const auto &[table, columns] : tables) {
            std::string names;
            std::string marks;
            std::vector<std::string> values;
            for (const Column &c : columns) {
                names += (names.empty() ? "" : ", ") + c.name;
                marks += marks.empty() ? "?" : ", ?";
                // Comparing addresses picks out the first column, whose key comes from next_key,
                // asked by the login under test itself. Other columns get a value by type: a date
                // for date and time types, "x" for text and blobs, "0" for the rest. The values
                // need only let the statement reach the trigger; a rule may still refuse the row.
                if (&c == &columns.front())
                    values.push_back(scalar(*db, "select res from next_key(?)", {table}));
                else if (c.type == 35 || c.type == 12 || c.type == 13)
                    values.push_back("2026-03-01");
                else if (c.type == 14 || c.type == 37 || c.type == 261)
                    values.push_back("x");
                else
                    values.push_back("0");
            }
            // The names and question marks are built side by side, so columns A and B give "(A, B)
            // values (?, ?)", with the values bound in the same order.
            const std::string sql = "insert into " + table + " (" + names + ") values (" + marks + ")";
            const std::string text = refusal([&] { db->execute(sql, values); });
            // Searches only for the message of a missing generator grant. Another refusal is no
            // failure at this point; whether the insert was accepted is noted separately below.
            EXPECT_EQ(text.find("USAGE access to GENERATOR"), std::string::npos) << user->login << ": " << sql << "\n"
                                                                                 << text;
            if (text == "<accepted>")
                accepted[table] += user->groupLogin + std::string(" ");
        }
    }
    // The references no group could extend, and a calendar of a firm of the
    // accountant's, now take their rows from each group.
    for (const char *reference :
         {"COUNTRYREF", "CITYREF", "BANKREF", "STAFFPOSTREF", "KINDOFPAYREF", "CONTACTYPEREF", "PAYCALCMETHODREF"})
        EXPECT_EQ(accepted[reference], "ZIR_ADMIN ZIR_BUH ZIR_SKLAD ") << reference;
    auto buh = session(kBuh);
    // Gives no key for the calendar, so the row takes it from the database, in a firm the
    // accountant has a right to.
    EXPECT_EQ(refusal([&] {
                  buh->execute("insert into calendarref (name, cdclientself, calendaryear) values ('Новый', 1011, "
                               "2026)");
              }),
              "<accepted>");
    // The days were not inserted by the test; the database adds them along with the calendar. 2026
    // is not a leap year, hence 365; a leap year in the insert would need 366 here.
    EXPECT_EQ(scalar(*m_owner, "select count(*) from calendarlist l join calendarref c on c.cdcalendar = "
                               "l.cdcalendar where c.name = 'Новый'"),
              "365");
    EXPECT_EQ(refusal([&] { buh->execute("update calendarlist set hours = 7 where cdcalendar = 1"); }), "<accepted>");
}

// Appointments, payroll hours and a calendar's days take the right to
// their firm (the payroll row's, the calendar's), and a firm's settings for
// everyone its right too; a group login that proved no user writes none.
TEST_F(FirmRightsServerTest, PayrollTablesAndAFirmsSettingsTakeTheFirmsRight)
{
    // Takes an existing key from the database, so the foreign key holds whatever the kinds of pay
    // are numbered.
    const std::string kind = scalar(*m_owner, "select min(cdkindofpay) from kindofpayref where cdkindofpay > 0");
    // The appointment and the payroll row belong to firm 1011, to which the accountant has a right
    // and the storekeeper has none.
    m_owner->execute("insert into employeemove (cdemployeemove, cdclient, cdclientself, datestart, tarif) "
                     "values (90501, 7702, 1011, '2026-01-01', 100)");
    m_owner->execute("insert into payroll (cdpayroll, cdclientself, cdclient, cdkindofpay, datestart) "
                     "values (90501, 1011, 7702, ?, '2026-03-01')",
                     {kind});
    auto sklad = session(kSklad);
    auto buh = session(kBuh);
    // The two bare connections attach as the groups but never redeem a ticket. They show that a
    // group login's grants alone are not enough to write these tables.
    auto bareSklad = remote("ZIR_SKLAD");
    auto bareBuh = remote("ZIR_BUH");
    const std::string payrollState = "select (select list(cdemployeemove || '/' || tarif, '|') from employeemove), "
                                     "(select count(*) from payroll_hours), (select sum(hours) || '/' || count(*) "
                                     "from calendarlist), (select list(name, '|') from calendarref), (select "
                                     "list(valstr, '|') from options_consts where cdclientuser = 0 and "
                                     "cdclientself in (1010, 1011, 1020)) from jobs_empty";
    const std::string before = scalar(*m_owner, payrollState);
    const struct
    {
        // Only borrowed: the connections belong to the unique_ptrs above and must outlive the
        // table.
        dbtest::RawConnection *db;
        // Used in the failure message only, since a connection cannot say which user it stands
        // for.
        const char *who;
        const char *sql;
        const char *refusal;
    } probes[] = {
        {sklad.get(), "кладовщик", "update employeemove set tarif = 777777 where cdemployeemove = 90501",
         "Нет прав на фирму «ООО «Василёк»»"},
        {sklad.get(), "кладовщик", "update employeemove set cdclientself = 1020 where cdemployeemove = 90501",
         kNoFirmRight},
        {sklad.get(), "кладовщик",
         "insert into employeemove (cdclient, cdclientself, datestart) values (7702, 1011, '2026-02-01')",
         kNoFirmRight},
        {sklad.get(), "кладовщик", "delete from employeemove where cdemployeemove = 90501", kNoFirmRight},
        {sklad.get(), "кладовщик", "insert into payroll_hours (cdpayroll, days, hours) values (90501, 1, 8)",
         kNoFirmRight},
        {sklad.get(), "кладовщик", "update calendarlist set hours = 23 where cdcalendar = 1",
         "Нет прав на фирму «ООО «Ромашка»»"},
        {sklad.get(), "кладовщик", "update calendarref set name = 'Чужой' where cdcalendar = 1", kNoFirmRight},
        {sklad.get(), "кладовщик", "delete from calendarref where cdcalendar = 2", kNoFirmRight},
        {sklad.get(), "кладовщик",
         "execute procedure set_opt_keyval('ZOBRAN', 1011, 0, '', '', '', 0, '', 0, 'GENERAL', 'cdClientStore', "
         "'4030')",
         kNoFirmRight},
        {bareSklad.get(), "ZIR_SKLAD без пользователя", "delete from employeemove where cdclientself = 1011",
         kNoFirmRight},
        // Nor may anyone hold another firm's payroll calculation.
        {sklad.get(), "кладовщик", "execute procedure pay_calc_begin(1021)", kNoFirmRight},
        {bareSklad.get(), "ZIR_SKLAD без пользователя",
         "execute procedure set_opt_keyval('ZOBRAN', 1020, 0, '', '', '', 0, '', 0, 'GENERAL', 'cdClientStore', "
         "'4030')",
         "пользователь сеанса не подтверждён"},
        {bareBuh.get(), "ZIR_BUH без пользователя",
         "execute procedure set_opt_keyval('ZOBRAN', 1011, 0, '', '', '', 0, '', 0, 'Probe', 'K', 'x')",
         "пользователь сеанса не подтверждён"},
    };
    for (const auto &p : probes) {
        const std::string text = refusal([&] { p.db->execute(p.sql); });
        EXPECT_NE(text.find(p.refusal), std::string::npos) << p.who << ": " << p.sql << "\n" << text;
    }
    EXPECT_EQ(scalar(*m_owner, payrollState), before);

    // The firm's own users, and the administrators, still write them.
    auto admin = session(kAdmin);
    // The order counts for the appointment's rate: the accountant sets 120, then the administrator
    // 130, and the check below reads the final value. The calendar update picks one day by the
    // smallest date.
    const std::pair<dbtest::RawConnection *, const char *> permitted[] = {
        {buh.get(), "update employeemove set tarif = 120 where cdemployeemove = 90501"},
        {buh.get(), "insert into payroll_hours (cdpayroll, days, hours) values (90501, 1, 8)"},
        {buh.get(), "update calendarlist set hours = 7 where cdcalendar = 1 and calendardate = (select "
                    "min(calendardate) from calendarlist where cdcalendar = 1)"},
        {buh.get(), "update calendarref set name = 'Пятидневка' where cdcalendar = 1"},
        {buh.get(), "execute procedure set_opt_keyval('ZOBRAN', 1011, 0, '', '', '', 0, '', 0, 'GENERAL', "
                    "'cdClientStore', '4030')"},
        {sklad.get(), "execute procedure set_opt_keyval('ZOBRAN', 1020, 0, '', '', '', 0, '', 0, 'GENERAL', "
                      "'cdClientStore', '1023')"},
        {sklad.get(), "execute procedure set_opt_keyval('ZOBRAN', 1011, 1103, '', '', '', 0, '', 0, 'Probe', 'K', "
                      "'свой')"},
        {buh.get(), "execute procedure pay_calc_begin(1011)"},
        {admin.get(), "update employeemove set tarif = 130 where cdemployeemove = 90501"},
        {admin.get(), "update calendarlist set hours = 8 where cdcalendar = 1 and calendardate = (select "
                      "min(calendardate) from calendarlist where cdcalendar = 1)"},
    };
    for (const auto &write : permitted)
        EXPECT_EQ(refusal([&] { write.first->execute(write.second); }), "<accepted>") << write.second;
    // The cast drops any decimals from the text, so the comparison with "130" does not depend on
    // the column's scale.
    EXPECT_EQ(scalar(*m_owner, "select cast(tarif as integer) from employeemove where cdemployeemove = 90501"), "130");
    // Exactly one row: the storekeeper's refused insert left nothing and the accountant's left its
    // own.
    EXPECT_EQ(scalar(*m_owner, "select count(*) from payroll_hours where cdpayroll = 90501"), "1");
}

// Pay is confidential and written only with the payroll right (1003): the
// cashier (a right to Ромашка), the storekeeper (a right to the warehouse
// itself) and a group login that proved no user change none of it, on any
// payroll table and through any program; the accountant, who holds the
// right for Ромашка, writes the same rows of its warehouse.
TEST_F(FirmRightsServerTest, EveryPayrollWriteTakesThePayrollRightOfItsFirm)
{
    const std::string kind = scalar(*m_owner, "select min(cdkindofpay) from kindofpayref where cdkindofpay > 0");
    const std::string period = scalar(*m_owner, "select min(cdperiod) from periodref where cdperiod > 0");
    const std::string post = scalar(*m_owner, "select min(cdstaffpost) from staffpostref");
    // Rows of Склад «Центральный» (1020, of ООО «Ромашка»): a payroll
    // statement, an accrual document with a line, a piece-work order with an
    // operation and a member, a calculated row with its hours, a time sheet
    // with a line, and the staff, appointment, leave, sick-leave, pay-base and
    // cost-price rows.
    for (const auto &[doc, sign] : {std::pair{"90601", "124"}, {"90602", "1000"}, {"90603", "170"}})
        m_owner->execute("insert into documref (cddocum, cdsigndocum, cdsignstate, docnumber, docdate, cdclientself, "
                         "cdperiod, cdclientuser) values (?, ?, 10, ?, '2026-03-01', 1020, ?, 1102)",
                         {doc, sign, doc, period});
    // The list needs one element type, so plain literals are wrapped in std::string to match the
    // ones joined with a key. The order follows the references: a payroll row comes before its
    // hours, a time sheet before its lines.
    for (
        const std::string &sql : {
            "insert into clientdoclist (cdclientdoc, cddocum, cdsigndocum, cdclient, cdkindofpay, valuedp, cdperiod) "
            "values (90601, 90602, 1000, 7702, "
                + kind + ", 1000, " + period + ")",
            std::string("insert into narlist (cdnarlist, cddocum) values (90601, 90603)"),
            std::string("insert into briglist (cdbriglist, cddocum) values (90601, 90603)"),
            "insert into payroll (cdpayroll, cddocum, cdclientself, cdclient, cdkindofpay, datestart, summapay) "
            "values (90601, 90601, 1020, 7702, "
                + kind + ", '2026-03-01', 45000)",
            std::string("insert into payroll_hours (cdpayroll_hours, cdpayroll, days, hours) values (90601, 90601, 20, "
                        "160)"),
            "insert into paytabelref (cdpaytabel, cdclientself, cdperiod, docnumber) values (90601, 1020, " + period
                + ", '1')",
            std::string("insert into paytabellist (cdtabel, cdpaytabel, cdemployee, busy) values (90601, 90601, 7702, "
                        "20)"),
            "insert into paybase (cdpaybase, cdemployee, cdclientself, cdperiod, addpayfzp) values (90601, 7702, 1020, "
                + period + ", 500)",
            std::string("insert into employeemove (cdemployeemove, cdclient, cdclientself, datestart, tarif) values "
                        "(90601, 7702, 1020, '2026-01-01', 45000)"),
            std::string("insert into employeerelax (cdemployeerelax, cdclient, cdclientself) values (90601, 7702, "
                        "1020)"),
            std::string("insert into employee_sick_list (cdemployee_sick_list, cdclient, cdclientself) values (90601, "
                        "7702, 1020)"),
            "insert into stafflist (cdstaff, cdclientself, cdclient, cdstaffpost, tarifsumm) values (90601, 1020, "
            "7702, "
                + post + ", 45000)",
            "insert into primecost_data (cdprimecost_data, cdclientself, cdperiod, summa) values (90601, 1020, "
                + period + ", 45000)",
        })
        m_owner->execute(sql);
    // The key range takes in the planted rows and also 90609, the key the inserting statements
    // use. A row that slipped in would therefore change a count just as a deleted one would.
    const std::vector<std::string> state = {
        "select list(cddocum || '/' || cdsigndocum || '/' || docnumber || '/' || cdclientself, '|') from documref "
        "where cddocum between 90600 and 90699",
        "select count(*) || '/' || coalesce(sum(valuedp), 0) from clientdoclist where cddocum between 90600 and 90699",
        "select count(*) || '/' || coalesce(sum(summapay), 0) || '/' || coalesce(sum(payed), 0) from payroll where "
        "cdpayroll between 90600 and 90699",
        "select count(*) || '/' || coalesce(sum(hours), 0) from payroll_hours where cdpayroll between 90600 and 90699",
        "select count(*) || '/' || list(coalesce(name, '') || docnumber) from paytabelref where cdpaytabel between "
        "90600 and 90699",
        "select count(*) || '/' || coalesce(sum(busy), 0) from paytabellist where cdpaytabel between 90600 and 90699",
        "select count(*) || '/' || coalesce(sum(addpayfzp), 0) from paybase where cdpaybase between 90600 and 90699",
        "select count(*) || '/' || coalesce(sum(tarif), 0) from employeemove where cdemployeemove between 90600 and "
        "90699",
        "select count(*) from employeerelax where cdemployeerelax between 90600 and 90699",
        "select count(*) from employee_sick_list where cdemployee_sick_list between 90600 and 90699",
        "select count(*) || '/' || coalesce(sum(tarifsumm), 0) from stafflist where cdstaff between 90600 and 90699",
        "select (select count(*) from narlist where cddocum = 90603) || '/' || (select count(*) from briglist where "
        "cddocum = 90603) from jobs_empty",
        "select count(*) || '/' || coalesce(sum(summa), 0) from primecost_data where cdprimecost_data between 90600 "
        "and 90699",
        "select count(*) from pay_calc_runs",
    };
    // Hides the fixture's method of the same name inside this test, because that one does not read
    // the payroll tables.
    const auto snapshot = [&] {
        std::string all;
        for (const std::string &sql : state)
            all += scalar(*m_owner, sql) + "\n";
        return all;
    };
    const std::string before = snapshot();

    // The list runs twice over: for four logins that must be refused, then for the accountant, who
    // must be accepted. In that last run the statements really take effect one after another, so a
    // new one has to work on what those before it leave behind.
    const std::vector<std::string> writes = {
        // the statement: its number, a new one, its deletion
        "update documref set docnumber = 'Взлом' where cddocum = 90601",
        "insert into documref (cddocum, cdsigndocum, cdclientself, docnumber, cdperiod) values (90609, 124, 1020, "
        "'Новая', "
            + period + ")",
        "delete from documref where cddocum = 90601",
        // another payroll document turned into something else, and back
        "update documref set cdsigndocum = 1 where cddocum = 90602",
        "update documref set cdsigndocum = 1000 where cddocum = 90001",
        // the accrual lines
        "update clientdoclist set valuedp = 999999 where cdclientdoc = 90601",
        "insert into clientdoclist (cdclientdoc, cddocum, cdclient, cdkindofpay, valuedp) values (90609, 90602, "
        "7702, "
            + kind + ", 1)",
        "delete from clientdoclist where cdclientdoc = 90601",
        // the calculation, its fixing, its hours and its start
        "update payroll set summapay = 999999 where cdpayroll = 90601",
        "update payroll set payed = 1 where cdpayroll = 90601",
        "insert into payroll (cdpayroll, cdclientself, cdclient, cdkindofpay, datestart, summapay) values (90609, "
        "1020, 7702, "
            + kind + ", '2026-03-01', 1)",
        "delete from payroll where cdpayroll = 90601",
        "update payroll_hours set hours = 999 where cdpayroll = 90601",
        "execute procedure pay_calc_begin(1020)",
        // the time sheet
        "update paytabelref set name = 'Взлом' where cdpaytabel = 90601",
        "update paytabellist set busy = 31 where cdtabel = 90601",
        "delete from paytabelref where cdpaytabel = 90601",
        // the rest that carries pay
        "update paybase set addpayfzp = 999999 where cdpaybase = 90601",
        "update employeemove set tarif = 999999 where cdemployeemove = 90601",
        "delete from employeerelax where cdemployeerelax = 90601",
        "delete from employee_sick_list where cdemployee_sick_list = 90601",
        "update stafflist set tarifsumm = 999999 where cdstaff = 90601",
        "delete from narlist where cddocum = 90603",
        "delete from briglist where cddocum = 90603",
        "update primecost_data set summa = 999999 where cdprimecost_data = 90601",
    };
    auto kassa = session(kKassa);
    auto sklad = session(kSklad);
    auto bareSklad = remote("ZIR_SKLAD");
    auto bareBuh = remote("ZIR_BUH");
    // Ends at the opening quotation mark, so it fits whatever place the message names; the full
    // name is checked once, further down.
    const std::string noPayrollRight = "Зарплата не записана: нет права «Изменение расчёта зарплаты» на «";
    const struct
    {
        dbtest::RawConnection *db;
        const char *who;
        std::string refusal;
    } logins[] = {
        {kassa.get(), "кассир", noPayrollRight},
        {sklad.get(), "кладовщик", noPayrollRight},
        {bareSklad.get(), "ZIR_SKLAD без пользователя", kNoFirmRight},
        {bareBuh.get(), "ZIR_BUH без пользователя", kNoFirmRight},
    };
    // The cashier and the storekeeper are proven users without the payroll right, so the message
    // names that right. The bare logins have no user at all and fail earlier, on the right to the
    // firm.
    for (const auto &login : logins) {
        for (const std::string &sql : writes) {
            // The invoice 90001 of Ромашка is the accountant's; the
            // storekeeper has no right to Ромашка at all.
            const std::string expected =
                sql.find("90001") != std::string::npos && login.db == sklad.get() ? kNoFirmRight : login.refusal;
            const std::string text = refusal([&] { login.db->execute(sql); });
            EXPECT_NE(text.find(expected), std::string::npos) << login.who << ": " << sql << "\n" << text;
        }
    }
    // Spells out the name once: the message gives the warehouse the row belongs to, although the
    // cashier's right is to the firm above it.
    EXPECT_NE(refusal([&] {
                  kassa->execute("update payroll set summapay = 1 where cdpayroll = 90601");
              }).find("нет права «Изменение расчёта зарплаты» на «Склад «Центральный»»"),
              std::string::npos);
    // Compared after all four logins and before the accountant's run, which does change these
    // rows.
    EXPECT_EQ(snapshot(), before);

    // The holder of the right writes every one of them.
    auto buh = session(kBuh);
    for (const std::string &sql : writes)
        EXPECT_EQ(refusal([&] { buh->execute(sql); }), "<accepted>") << sql;
    // The statement the accountant inserted. The refused inserts with the same key left no row, or
    // this one would have hit a duplicate.
    EXPECT_EQ(scalar(*m_owner, "select count(*) from documref where cddocum = 90609"), "1");
    // One row of the two keys remains: 90609 was inserted and 90601 deleted.
    EXPECT_EQ(scalar(*m_owner, "select count(*) from payroll where cdpayroll in (90601, 90609)"), "1");
}

// Logins racing: each login sweeps only its user's expired tickets, and a
// sweep that meets another one never fails the login.
TEST_F(FirmRightsServerTest, ManyMachinesLoggingInAtOnceWhileTicketsExpireAllGetIn)
{
    // Expired tickets of every demo user, as a morning finds them.
    for (const char *user : {"1101", "1102", "1103", "1104"})
        for (int i = 0; i < 20; ++i)
            m_owner->execute("insert into login_tickets (ticket, cdclient, valid_until) values (?, ?, "
                             "cast('NOW' as date) - 1)",
                             {std::string(user) + "-" + std::to_string(i), user});
    std::atomic<int> failed{0};
    std::atomic<int> done{0};
    // One slot per thread, sized in advance. Each thread writes only its own element and the
    // vector does not grow meanwhile, so no lock is needed.
    std::vector<std::string> errors(12);
    std::vector<std::thread> machines;
    const DemoUser *users[] = {&kAdmin, &kBuh, &kSklad, &kKassa};
    // Twelve machines over four users put three on each user, so logins of the same user meet over
    // the same expired tickets.
    for (int m = 0; m < 12; ++m)
        machines.emplace_back([&, m] {
            const DemoUser &user = *users[m % 4];
            for (int i = 0; i < 8; ++i) {
                try {
                    // Connects anew in every round, as separate logins would, and so adds
                    // attaching and detaching to the race.
                    auto connect = remote("CONNECTUSER");
                    const auto rows = connect->select("select ticket from ConnectingToBase(?, ?)",
                                                      {user.login, m_coder->encode(user.password)});
                    if (rows.size() != 1) {
                        ++failed;
                        // Leaves the round at once, as there is no ticket to redeem.
                        continue;
                    }
                    auto db = remote(user.groupLogin);
                    if (scalar(*db, "select set_user_f(?, ?) from jobs_empty", {user.login, rows[0][0].value_or("")})
                        != user.key)
                        ++failed;
                    else
                        ++done;
                    // Expired again for the next one to sweep.
                    m_owner->execute("insert into login_tickets (ticket, cdclient, valid_until) values (?, ?, "
                                     "cast('NOW' as date) - 1)",
                                     {std::to_string(m) + "/" + std::to_string(i), user.key});
                } catch (const std::runtime_error &e) {
                    // The last error of each machine is kept for the failure message. Catching it
                    // here also keeps it from leaving the thread, which would end the program. The
                    // try covers the insert above too, so a round whose login succeeded can still
                    // be counted as failed.
                    ++failed;
                    errors[size_t(m)] = e.what();
                }
            }
        });
    // After the joins no thread writes any more, so the error texts can be read without a lock.
    for (auto &m : machines)
        m.join();
    std::string all;
    for (const std::string &e : errors)
        all += e.empty() ? "" : e + "\n";
    EXPECT_EQ(failed.load(), 0) << all;
    // Twelve machines with eight rounds each make 96. Checking this beside the failures shows that
    // every round really reached a proven login.
    EXPECT_EQ(done.load(), 96);
}

} // namespace
