// The objects behind the data module's shared routines: deleting documents,
// pay periods by date and currency rates by date.
#include "tests/db/shell/shell_db.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using shelltest::scalar;

class DataModuleObjectsTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
    }

    // A connection under a group login acting for one of its users.
    std::unique_ptr<dbtest::RawConnection> session(const std::string &groupLogin, const std::string &user)
    {
        // The path is local, so the embedded engine takes the login name without a password.
        auto db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), groupLogin, "");
        shelltest::takeUser(*db, databasePath().toStdString(), user);
        return db;
    }

    std::string count(const std::string &where)
    {
        // The condition is pasted into the SQL as it stands, so callers pass literal text.
        return scalar(*m_db, "select count(*) from documref where " + where);
    }

    std::unique_ptr<dbtest::RawConnection> m_db;
};

TEST_F(DataModuleObjectsTest, DocumDeleteRemovesTheDocumentAndDetachesItsChildren)
{
    // Document 1 is the one to delete, 2 is its child and 3 is unrelated, so the checks can tell
    // detaching from deleting and from leaving alone.
    auto buh = session("ZIR_BUH", "бухгалтер");
    buh->execute("insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself) values (1, 1, '1', "
                 "'2026-01-15', 1010)");
    buh->execute("insert into documref (cddocum, cddocumparent, cdsigndocum, docnumber) values (2, 1, 28, 'с-ф 1')");
    buh->execute("insert into documref (cddocum, cdsigndocum, docnumber) values (3, 2, '2')");
    // The insert named no cdclientuser; the value comes from the user the session acts for.
    EXPECT_EQ(scalar(*m_db, "select cdclientuser from documref where cddocum = 1"), "1102"); // the author

    buh->execute("execute procedure DocumDelete(1)");
    EXPECT_EQ(count("cddocum = 1"), "0");
    // A detached child has 0 as its parent, not NULL.
    EXPECT_EQ(scalar(*m_db, "select cddocumparent from documref where cddocum = 2"), "0");
    EXPECT_EQ(count("cddocum = 3"), "1");
    try {
        buh->execute("execute procedure DocumDelete(1)");
        ADD_FAILURE() << "deleting a missing document succeeded";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("E_DOCUM_DELETE"), std::string::npos) << e.what();
    }
}

TEST_F(DataModuleObjectsTest, ADeletedContractLeavesNoDocumentPointingAtIt)
{
    // The demo's outgoing contract 81110 with its customer orders 81111 and
    // 81112 (children and of the contract), and the loan 81120 whose cash
    // orders 81121 and 81122 are of the contract only.
    auto buh = session("ZIR_BUH", "бухгалтер");
    for (const char *contract : {"81110", "81120"})
        buh->execute(std::string("execute procedure DocumDelete(") + contract + ")");
    EXPECT_EQ(count("cddocum in (81110, 81120)"), "0");
    EXPECT_EQ(count("cddocum in (81111, 81112, 81121, 81122)"), "4") << "the documents stay";
    // Both links are checked because the orders hang on differently: 81111 by parent and contract,
    // 81121 by contract alone.
    EXPECT_EQ(count("cddocumdog in (81110, 81120) or cddocumparent in (81110, 81120)"), "0");
}

TEST_F(DataModuleObjectsTest, WhileTheSwitchIsOnOnlyTheAuthorOrAnAdministratorDeletesADocument)
{
    auto buh = session("ZIR_BUH", "бухгалтер");
    auto sklad = session("ZIR_SKLAD", "кладовщик");
    // Both documents are written by the accountant, so the storekeeper is a stranger to each.
    for (const char *key : {"10", "11"})
        buh->execute("insert into documref (cddocum, cdsigndocum) values (?, 1)", {key});

    sklad->execute("execute procedure DocumDelete(10)"); // switch 0: anybody may
    EXPECT_EQ(count("cddocum = 10"), "0");

    // The switch is a generator, whose value lies outside transactions, so the sessions already
    // open see the change.
    m_db->execute("set generator opt_chg_alien_docum to 1");
    buh->execute("insert into documref (cddocum, cdsigndocum) values (12, 1)");
    EXPECT_THROW(sklad->execute("execute procedure DocumDelete(11)"), std::runtime_error);
    // The refused call must leave the row in place, ready for its author to delete next.
    EXPECT_EQ(count("cddocum = 11"), "1");
    buh->execute("execute procedure DocumDelete(11)");
    session("ZIR_ADMIN", "администратор")->execute("execute procedure DocumDelete(12)");
    EXPECT_EQ(count("cddocum in (11, 12)"), "0");
}

TEST_F(DataModuleObjectsTest, GetPayPeriodFindsThePeriodHoldingTheDate)
{
    // Periods are compared as year * 100 + month, so a start of 2026-12-01 reads 202612. The cases
    // cover the first and last day of a month, a leap day and two ways of writing a date.
    const std::pair<const char *, const char *> cases[] = {
        {"15.12.2026", "202612"},          {"01.12.2026", "202612"},
        {"31.12.2026 23:59:59", "202612"}, // the time of a date-time text is ignored
        {"29.02.2024", "202402"},          {"2025-03-31", "202503"},
    };
    for (const auto &[date, period] : cases)
        EXPECT_EQ(scalar(*m_db,
                         "select extract(year from p.fromdate) * 100 + extract(month from p.fromdate) "
                         "from GetPayPeriod(?) g join periodref p on p.cdperiod = g.cdperiod",
                         {date}),
                  period)
            << date;
    // Dates outside the stored periods and an empty text give no row, not an error.
    for (const char *date : {"31.12.2019", "01.01.2031", ""})
        EXPECT_TRUE(m_db->select("select cdperiod from GetPayPeriod(?)", {date}).empty()) << date;
    EXPECT_EQ(scalar(*m_db, "select name from periodref where fromdate = '2026-02-01' and todate = '2026-02-28'"),
              "Февраль 2026");
}

TEST_F(DataModuleObjectsTest, GetMoneyRateGivesTheLatestRateOnOrBeforeTheDate)
{
    // A rate holds until the next one: currency 2 gives 89.69 on 31.12.2024 and 101.68 a day
    // later. Before its first rate there is no row, as for the unknown currency 99, while currency
    // 1 gives 1 even without a date.
    struct Case
    {
        const char *money;
        const char *date;
        const char *rate; // nullptr: no row
    } const cases[] = {
        {"1", "15.06.1950", "1"},      {"1", "", "1"},
        {"2", "31.12.2024", "89.69"},  {"2", "01.01.2025", "101.68"},
        {"3", "15.06.2026", "106.1"},  {"2", "31.12.2023", nullptr},
        {"99", "01.01.2025", nullptr},
    };
    for (const auto &c : cases) {
        const auto rows =
            m_db->select("select cast(rate as numeric(9, 2)) from Get_MoneyRate(?, ?)", {c.money, c.date});
        if (!c.rate) {
            EXPECT_TRUE(rows.empty()) << c.money << " " << c.date;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << c.money << " " << c.date;
        // Compared as numbers, since numeric(9, 2) text may read 106.10 where the case says 106.1.
        EXPECT_EQ(std::stod(rows[0][0].value_or("0")), std::stod(c.rate)) << c.money << " " << c.date;
    }
}

TEST_F(DataModuleObjectsTest, TheAlienDocumentsSwitchIsReadableAndNewDocumentKeysComeFromNextKey)
{
    auto buh = session("ZIR_BUH", "бухгалтер");
    EXPECT_EQ(scalar(*buh, "select opt_chg_alien_docum_on() from jobs_empty"), "0");
    // Taking a key here uses it up, so the insert without a key must get the following one: after
    // 500, the new document is 501.
    const int key = std::stoi(scalar(*m_db, "select res from next_key('DocumRef')"));
    buh->execute("insert into documref (cdsigndocum) values (1)");
    EXPECT_EQ(scalar(*m_db, "select max(cddocum) from documref"), std::to_string(key + 1));
    // The next period key must lie above the loaded periods, or the first new period would collide
    // with one of them.
    EXPECT_GT(std::stoi(scalar(*m_db, "select res from next_key('PeriodRef')")),
              std::stoi(scalar(*m_db, "select max(cdperiod) from periodref")));
}

} // namespace
