/*
 * Runs the stored procedures of the chart of accounts on the demo database and checks the rows
 * they leave or the errors they raise. Accounts are made and renamed through CREATE_BLNACC, then
 * read back by account number and firm or through the list procedures. The tests lean on the
 * demo's fixed keys: firms 1010 and 1011, subdivision 1020 that shares the chart of 1010, and firm
 * 0 for the standard chart. Refusals are expected as data::Error, and where the reason matters its
 * message is checked as well.
 */
#include "platform/data/error.h"
#include "tests/accounting/accounting_fixture.h"

#include <gtest/gtest.h>

namespace {

using accountingtest::AccountingTest;

class ChartProceduresTest : public AccountingTest
{
protected:
    // CREATE_BLNACC for a new account of a firm; its key.
    int createAccount(const QString &acc, const QString &main, int firm, const QVariant &from = QVariant(),
                      const QVariant &to = QVariant())
    {
        // The arguments go in blocks: nine new values, the same nine as they were before, then the
        // account's key. For a new account the old values are blank and the key is 0.
        exec(QStringLiteral("execute procedure CREATE_BLNACC (:A, :M, :N, :F, :FD, :TD, 2, 1, 1, "
                            "'', '', '', 0, null, null, 0, 0, 0, 0, 0, 0, 0, null, null, null)"),
             {{QStringLiteral("A"), acc},
              {QStringLiteral("M"), main},
              {QStringLiteral("N"), QStringLiteral("Новый счёт")},
              {QStringLiteral("F"), firm},
              {QStringLiteral("FD"), from},
              {QStringLiteral("TD"), to}});
        // The row is looked up under the firm that was passed in. For a subdivision this gives 0,
        // because the account is stored under its parent firm.
        return key(acc, firm);
    }

    // Gives 0 when there is no such account, as an empty result converts to 0. The tests use that
    // to prove nothing was written.
    int key(const QString &acc, int firm)
    {
        return selectOne(QStringLiteral("select cdBlnAcc from BlnAccRef where BlnAcc = :A and cdClientSelf = :F"),
                         {{QStringLiteral("A"), acc}, {QStringLiteral("F"), firm}})
            .toInt();
    }

    // Renames an account through CREATE_BLNACC with the stored old values.
    void rename(int cdBlnAcc, const QString &acc, const QString &main)
    {
        data::Query old(db());
        old.setSQL(QStringLiteral("select BlnAcc, BlnAcc_Main, BlnAccNamed, cdClientSelf, BlnAccType, cdInfo, Options "
                                  "from BlnAccRef where cdBlnAcc = :K"));
        old.ParamByName(QStringLiteral("K")).setAsInteger(cdBlnAcc);
        old.Open();
        // A and M carry the new number and main account, K the key. The stored columns are added
        // below under their own names.
        Bindings b{{QStringLiteral("A"), acc}, {QStringLiteral("M"), main}, {QStringLiteral("K"), cdBlnAcc}};
        // Each stored column is bound once but stands in both the new and the old block of the
        // call, so only the number and the main account differ. The dates are passed as null in
        // both blocks, so the helper suits accounts with an open period.
        for (const char *name :
             {"BLNACC", "BLNACC_MAIN", "BLNACCNAMED", "CDCLIENTSELF", "BLNACCTYPE", "CDINFO", "OPTIONS"})
            b.emplace_back(QLatin1String(name), old.FieldByName(QLatin1String(name))->Value());
        // The reading query is closed before the procedure changes the same row.
        old.Close();
        exec(QStringLiteral("execute procedure CREATE_BLNACC (:A, :M, :BLNACCNAMED, :CDCLIENTSELF, null, null, "
                            ":BLNACCTYPE, :CDINFO, :OPTIONS, :BLNACC, :BLNACC_MAIN, :BLNACCNAMED, :CDCLIENTSELF, null, "
                            "null, :BLNACCTYPE, :CDINFO, :OPTIONS, :K, 0, 0, 0, null, null, null)"),
             b);
    }

    // Counts the rows the list gives for one account, so an account listed twice would show as 2.
    // A null date leaves that end of the period open.
    int listed(int firm, const QVariant &from, const QVariant &to, const QString &acc)
    {
        return count(QStringLiteral("select 1 as X from SELECT_BLNACC_LIST(:F, :FD, :TD) where BlnAcc = :A"),
                     {{QStringLiteral("F"), firm},
                      {QStringLiteral("FD"), from},
                      {QStringLiteral("TD"), to},
                      {QStringLiteral("A"), acc}});
    }
};

TEST_F(ChartProceduresTest, EachFirmReadsItsOwnChart)
{
    struct Case
    {
        int firm;
        const char *account;
        int rows;
    };
    const Case cases[] = {
        {1010, "01.01", 1}, {1011, "01.01", 0}, {1011, "60.01", 1},
        {0, "90.09", 1},    {1004, "90.09", 1}, // the organisation as a whole: the standard chart
        {1020, "10.01", 1},                     // a subdivision: its firm's chart
        {1010, "", 0},                          // row 0 is nobody's account
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(c.firm, QVariant(), QVariant(), QString::fromUtf8(c.account)), c.rows)
            << c.firm << " " << c.account;
    // The list is asked for subdivision 1020, yet its rows carry the firm's key 1010.
    EXPECT_EQ(selectOne(QStringLiteral("select first 1 cdClientSelf from SELECT_BLNACC_LIST(1020, null, null)")), 1010);
}

TEST_F(ChartProceduresTest, AnAccountIsListedWhereItsPeriodMeetsTheBounds)
{
    // The account lives in March 2024 only, which puts both edges of its period within reach of
    // the cases below.
    createAccount(QStringLiteral("76"), QStringLiteral("76"), 1010, date(2024, 3, 1), date(2024, 3, 31));
    struct Case
    {
        QVariant from;
        QVariant to;
        int rows;
    };
    // Both ends count as part of the period. Bounds of 1 February to 1 March share just one day
    // with the account and still list it, while an end on 29 February or a start on 1 April misses
    // it by a day.
    const Case cases[] = {
        {date(2024, 3, 5), date(2024, 3, 5), 1}, {QVariant(), QVariant(), 1},
        {QVariant(), date(2024, 2, 29), 0},      {date(2024, 4, 1), QVariant(), 0},
        {date(2024, 2, 1), date(2024, 3, 1), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(1020, c.from, c.to, QStringLiteral("76")), c.rows)
            << c.from.toString().toStdString() << c.to.toString().toStdString();
}

TEST_F(ChartProceduresTest, ADuplicateInTheFirmAndPeriodIsRefused)
{
    // The demo already has 10.01 in this firm, and the new one has no dates, so their periods are
    // bound to meet.
    EXPECT_THROW(createAccount(QStringLiteral("10.01"), QStringLiteral("10"), 1010), data::Error);
    // Account 01 is made first, because 01.01 names it as its main account and would be refused
    // without it.
    EXPECT_GT(createAccount(QStringLiteral("01"), QStringLiteral("01"), 1011), 0);
    EXPECT_GT(createAccount(QStringLiteral("01.01"), QStringLiteral("01"), 1011), 0)
        << "another firm's chart may hold it";
    // The first 77 ends on 31 December 2023 and the second starts on 1 January 2024. They are
    // neighbours with no day in common, so both may stand.
    createAccount(QStringLiteral("77"), QStringLiteral("77"), 1010, QVariant(), date(2023, 12, 31));
    EXPECT_GT(createAccount(QStringLiteral("77"), QStringLiteral("77"), 1010, date(2024, 1, 1)), 0)
        << "periods that do not meet";
}

TEST_F(ChartProceduresTest, ASubAccountNeedsItsMainAccountInTheChartOnItsDates)
{
    // Ромашка (1010) has no 76: whoever calls, 76.05 is refused and nothing is written.
    try {
        // Caught by hand rather than with EXPECT_THROW, since the message has to name the missing
        // account. ADD_FAILURE lets the test run on to the checks below.
        createAccount(QStringLiteral("76.05"), QStringLiteral("76"), 1010);
        ADD_FAILURE() << "76.05 made without 76";
    } catch (const data::Error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Нет основного счёта 76"))) << e.what();
    }
    EXPECT_EQ(key(QStringLiteral("76.05"), 1010), 0);
    // a main account of March only does not carry a sub-account of April
    createAccount(QStringLiteral("76"), QStringLiteral("76"), 1010, date(2024, 3, 1), date(2024, 3, 31));
    // The sub-account would start on 1 April, the day after its main account ends.
    EXPECT_THROW(createAccount(QStringLiteral("76.05"), QStringLiteral("76"), 1010, date(2024, 4, 1)), data::Error);
    // Exactly the same dates are enough: the main account has to cover the sub-account's period,
    // not exceed it.
    EXPECT_GT(createAccount(QStringLiteral("76.05"), QStringLiteral("76"), 1010, date(2024, 3, 1), date(2024, 3, 31)),
              0);
    // a subdivision's call lands in its firm's chart, where 10 stands
    createAccount(QStringLiteral("10.77"), QStringLiteral("10"), 1020);
    // Looked up under 1010, because the call for 1020 stores the row in the chart of the firm.
    EXPECT_GT(key(QStringLiteral("10.77"), 1010), 0);
}

TEST_F(ChartProceduresTest, AChangeOverAnotherUsersChangeIsRefused)
{
    const int k = key(QStringLiteral("10.06"), 1010);
    // Plays the other user: the name changes in the table after this test's caller is supposed to
    // have read it.
    exec(QStringLiteral("update BlnAccRef set BlnAccNamed = 'Чужое' where cdBlnAcc = :K"), {{QStringLiteral("K"), k}});
    try {
        // The old block still says "Прочие материалы" while the row now says "Чужое". The
        // procedure compares the two and must refuse, or the other user's name would be
        // overwritten by "Моё".
        exec(QStringLiteral("execute procedure CREATE_BLNACC ('10.06', '10', 'Моё', 1010, null, null, 0, 0, 1, "
                            "'10.06', '10', 'Прочие материалы', 1010, null, null, 0, 0, 1, :K, 0, 0, 0, 0, 0, 0)"),
             {{QStringLiteral("K"), k}});
        FAIL() << "the stale change went through";
    } catch (const data::Error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Счёт изменён другим пользователем")));
    }
}

TEST_F(ChartProceduresTest, ARenameIsCarriedToSubAccountsAndAnalyticAccounts)
{
    // Lies two levels below 10, so the rename has to go further than the direct sub-accounts.
    const int sub2 = createAccount(QStringLiteral("10.01.02"), QStringLiteral("10.01"), 1010);
    // A top account is its own main account, so both values change from 10 to 11.
    rename(key(QStringLiteral("10"), 1010), QStringLiteral("11"), QStringLiteral("11"));
    // Key 1007 was 10.01 before. The row keeps its key and only its number changes, so links by
    // key stay valid.
    EXPECT_EQ(key(QStringLiteral("11.01"), 1010), 1007);
    EXPECT_EQ(selectOne(QStringLiteral("select BlnAcc_Main from BlnAccRef where cdBlnAcc = 1007")),
              QStringLiteral("11"));
    // The leading 10 is replaced in both columns: 10.01.02 under 10.01 becomes 11.01.02 under
    // 11.01.
    EXPECT_EQ(selectOne(QStringLiteral("select BlnAcc || '|' || BlnAcc_Main from BlnAccRef where cdBlnAcc = :K"),
                        {{QStringLiteral("K"), sub2}}),
              QStringLiteral("11.01.02|11.01"));
    EXPECT_EQ(count(QStringLiteral("select 1 as X from AnlAccRef where cdClientSelf = 1010 and Acc = '11.01'")), 3);
    EXPECT_EQ(key(QStringLiteral("10.01"), 0), 7) << "another firm's chart stays";
}

TEST_F(ChartProceduresTest, CopyingAnAccountBringsItsMainAccountAndAnalyticAccounts)
{
    // Василёк has no 01: copying 01.09 of Ромашка brings 01 first.
    data::Query q(db());
    q.setSQL(QStringLiteral("select CdBlnAccOld, CdBlnAccNew from COPY_BLNACC(:K, 1010, null, null, 1011)"));
    q.ParamByName(QStringLiteral("K")).setValue(key(QStringLiteral("01.09"), 1010));
    // The select below also writes, since COPY_BLNACC makes the accounts while its rows are
    // fetched. It therefore runs in a transaction of its own, committed after the last row.
    db().StartTransaction();
    q.Open();
    std::vector<int> old;
    // Reads to the end on purpose: a selectable procedure in Firebird runs on only as rows are
    // asked for, so stopping early could leave the copy half done.
    for (; !q.Eof(); q.Next())
        old.push_back(q.Fields(0)->AsInteger());
    q.Close();
    db().Commit();
    // The main account comes out before its sub-account, the order in which they must be created.
    EXPECT_EQ(old, (std::vector<int>{key(QStringLiteral("01"), 1010), key(QStringLiteral("01.09"), 1010)}));
    EXPECT_GT(key(QStringLiteral("01"), 1011), 0);
    EXPECT_GT(key(QStringLiteral("01.09"), 1011), 0);

    // Clears the second firm's analytic accounts and its whole 10 branch, so that whatever is
    // found afterwards was brought by the copy.
    exec(QStringLiteral("delete from AnlAccRef where cdClientSelf = 1011"));
    exec(QStringLiteral("delete from BlnAccRef where cdClientSelf = 1011 and BlnAcc starting with '10'"));
    // The count makes the procedure run through all its rows within one call.
    selectOne(QStringLiteral("select count(*) from COPY_BLNACC(1007, 1010, null, null, 1011)"));
    EXPECT_EQ(count(QStringLiteral("select 1 as X from AnlAccRef where cdClientSelf = 1011 and Acc = '10.01'")), 3);
}

TEST_F(ChartProceduresTest, ACycleInTheMainAccountsEndsTheCopy)
{
    // Account 10.01 hangs on 10, and now 10 hangs on 10.01. Climbing to the top would never
    // finish, so the copy has to end with an error.
    exec(QStringLiteral("update BlnAccRef set BlnAcc_Main = '10.01' where cdBlnAcc = 1006"));
    EXPECT_THROW(selectOne(QStringLiteral("select count(*) from COPY_BLNACC(1007, 1010, null, null, 1011)")),
                 data::Error);
}

TEST_F(ChartProceduresTest, DeletingATypeDeletesItsValuesAndClearsTheAccounts)
{
    exec(QStringLiteral("execute procedure BLNANLTYPE_DELETE 1"));
    EXPECT_EQ(count(QStringLiteral("select 1 as X from BlnAnlTypeRef where cdBlnAnlType = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from BlnAnlRef where cdBlnAnlType = 1")), 0);
    // The account itself stays; its link to the deleted type is set back to 0.
    EXPECT_EQ(selectOne(QStringLiteral("select cdBlnAnlType1 from BlnAccRef where cdBlnAcc = 1023")), 0);
}

TEST_F(ChartProceduresTest, AnalyticAccountsAreChangedAndDeletedByTheirOldValues)
{
    // The first six values are the new ones, the last five find the row: account, analytic
    // account, firm and both dates. The old name is not among them.
    exec(QStringLiteral("execute procedure ANLACC_UPDATE ('10.01', '10.01.01', 'Мука ржаная', 1010, null, null, "
                        "'10.01', '10.01.01', 1010, null, null)"));
    EXPECT_EQ(selectOne(QStringLiteral("select AnlAccNamed from SELECT_ANLACC_LIST(1020, null, null) "
                                       "where Anl = '10.01.01'")),
              QStringLiteral("Мука ржаная"));
    // Old values that match no row must raise an error and not pass as a change of nothing.
    EXPECT_THROW(exec(QStringLiteral("execute procedure ANLACC_UPDATE ('10.01', 'x', 'x', 1010, null, null, "
                                     "'10.01', 'нет такого', 1010, null, null)")),
                 data::Error);
    exec(QStringLiteral("execute procedure ANLACC_DELETE ('10.01', '10.01.01', 1010, null, null)"));
    EXPECT_EQ(count(QStringLiteral("select 1 as X from AnlAccRef where cdClientSelf = 1010 and Anl = '10.01.01'")), 0);
}

} // namespace
