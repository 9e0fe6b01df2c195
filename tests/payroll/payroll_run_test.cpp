// The whole-firm payroll run: its statements, its one transaction with
// cancel and roll-back, the window's questions and the fixing of the rows.
#include "payroll/calc_pay_roll.h"
#include "payroll/gauge_form.h"
#include "payroll/payroll_run.h"
#include "payroll/simple_memo_form.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "tests/payroll/pay_calc_fixture.h"
#include "tests/support/demo_session.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using payrolltest::PayCalcTest;

// Runs the real payroll calculation against a demo database that holds one prepared employee, and
// checks what is left in the tables afterwards. SetUp hires him, gives him a salary line and lets
// the run's own connection log in. The tests then either call run(), which drives TPayrollRun on a
// separate connection, or open the window and answer its questions through a queue filled
// beforehand. Tests about arguments, failure and cancelling first swap the stored procedures for
// recording ones. Most checks compare row counts taken before and after a run.
class PayrollRunTest : public PayCalcTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because hire() and line() below write into what it has
        // prepared; TearDown accordingly calls the base last.
        PayCalcTest::SetUp();
        // The number 99021 is repeated as a literal in the recording CALC_PAY and in the check of
        // the not-calculated list, so it has to be changed in all of these places together.
        employee = hire(99021, QStringLiteral("Расчетов Роман Романович"), QStringLiteral("2029-03-01"));
        line(1000, employee, 1, 30000, march);
        // The run's own attachment proves the same user as the main one.
        views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShareSessionUser"), [this](
                                                                                             const QVariantList &args) {
            // The connection to be opened arrives as the second argument. It gets the same role
            // and login that run() uses by default, so a run started from the window and one
            // started by run() have the same rights.
            auto *other = qobject_cast<data::Connection *>(args.value(1).value<QObject *>());
            support::openAsUser(*other, databasePath(), QStringLiteral("ZIR_ADMIN"), QStringLiteral("администратор"));
            return QVariant();
        });
    }

    void TearDown() override
    {
        // The watcher is kept behind a static function, so it would outlive the test that set it
        // and fire in a later one.
        payroll::TCalcPayRollForm::SetGaugeWatcher(nullptr);
        // The handler captures this fixture, so it must not stay registered once the fixture is
        // gone.
        views::TEntryPoints::instance().Unregister(QStringLiteral("ShareSessionUser"));
        // The view, and with it the form, is released while its registration and the demo database
        // still exist.
        m_view.reset();
        payroll::UnregisterCalcPayRoll();
        PayCalcTest::TearDown();
    }

    // A Calc_Pay that records its arguments and writes one row of its own;
    // its call number fails fails, its call number slow runs for long.
    void recordingCalcPay(int fails = 0, int slow = 0)
    {
        // The table and the sequence can be created just once in a test's database, but a test may
        // call this helper again to move the failing or slow call. The flag lets a second call go
        // straight to the restart and the replaced procedures.
        if (!m_recording) {
            asOwner(QStringLiteral("create table PAYRUN_CALLS (N integer, WHAT varchar(10), cdDocum integer, "
                                   "S0 integer, S1 integer, S2 integer, S3 integer, Flags integer, cdWhen integer)"));
            asOwner(QStringLiteral("create sequence PAYRUN_SEQ"));
        }
        m_recording = true;
        // A sequence is not rolled back with a transaction, so a failed run leaves it advanced.
        // Restarting it makes the call numbers in fails and slow count afresh for the next run.
        asOwner(QStringLiteral("alter sequence PAYRUN_SEQ restart with 0"));
        // The call record and the pay row are both inserted before the exception or the long loop,
        // so a roll-back has something to undo. The unreachable suspend keeps the procedure
        // selectable while it returns no rows. The first placeholder is the failing call number,
        // the second the slow one.
        asOwner(
            QStringLiteral(
                "create or alter procedure CALC_PAY (ACDDOCUM integer, ACDEMPLOYEE integer, S0 integer, S1 integer, "
                "S2 integer, S3 integer, R integer, AFLAGS integer, ACDWHEN integer) returns (RES integer, TABNOM "
                "varchar(20), CLIENT varchar(150), CLIENTSELF varchar(150), MSG varchar(255)) as declare N integer; "
                "declare I integer = 0; begin N = gen_id(PAYRUN_SEQ, 1); "
                "insert into PAYRUN_CALLS values (:N, 'CALC', :ACDDOCUM, :S0, :S1, :S2, :S3, :AFLAGS, :ACDWHEN); "
                "insert into PAYROLL (cdPayRoll, cdDocum, cdClientSelf, cdClient, cdKindOfPay, DateStart, SummaPay) "
                "values (gen_id(GEN_PAYROLL, 1), :ACDDOCUM, 1021, 99021, 1, '2029-03-01', 1); "
                "if (N = %1) then exception E_PAY_CALC; "
                "if (N = %2) then while (I < 2000000000) do I = I + 1; if (1 = 0) then suspend; end")
                .arg(fails)
                .arg(slow));
        // Stands in for the pass over the firm. It reuses the columns of the call table: cdDocum
        // receives the firm and Flags the period, with WHAT = 'FIRM' telling these rows from those
        // of CALC_PAY. It returns one named employee and one blank row, so the caller's filtering
        // can be seen.
        asOwner(QStringLiteral(
            "create or alter procedure CALC_PAY_CALC (ACDCLIENT integer, ACDCLIENTFIRM integer, ACDCLIENTSELF "
            "integer, ACDPERIOD integer, S0 integer, S1 integer, S2 integer, S3 integer, R integer, ACDWHEN integer) "
            "returns (RES integer, TABNOM varchar(20), CLIENT varchar(150), CLIENTSELF varchar(150), MSG "
            "varchar(255)) as begin insert into PAYRUN_CALLS values (0, 'FIRM', :ACDCLIENTFIRM, :S0, :S1, :S2, "
            ":S3, :ACDPERIOD, :ACDWHEN); RES = 0; TABNOM = '12'; CLIENT = 'Иванов А'; CLIENTSELF = 'цех'; "
            "suspend; TABNOM = ''; CLIENT = ''; CLIENTSELF = ''; suspend; end"));
        // The runs log in as ordinary users, so the replaced procedures need rights of their own
        // on what they write. The grants come last because a procedure must exist before it can be
        // granted anything.
        for (const char *grant :
             {"grant all on PAYRUN_CALLS to procedure CALC_PAY", "grant all on PAYRUN_CALLS to procedure CALC_PAY_CALC",
              "grant all on PAYRUN_CALLS to public", "grant all on PAYROLL to procedure CALC_PAY",
              "grant usage on sequence PAYRUN_SEQ to procedure CALC_PAY",
              "grant usage on sequence GEN_PAYROLL to procedure CALC_PAY",
              "grant usage on exception E_PAY_CALC to procedure CALC_PAY"})
            asOwner(QString::fromUtf8(grant));
    }

    // Makes one calculation of firm 1010 for March 2029 with a connection and a runner that live
    // no longer than the call. The tag chooses the kind of pay, and the group and login decide
    // whose rights apply.
    payroll::PayrollRunResult run(int tag, int flags = 2, const payroll::TPayrollRun::Progress &progress = {},
                                  payroll::TPayrollRun **running = nullptr,
                                  const QString &group = QStringLiteral("ZIR_ADMIN"),
                                  const QString &login = QStringLiteral("администратор"))
    {
        data::Connection own;
        support::openAsUser(own, databasePath(), group, login);
        payroll::TPayrollRun runner(own);
        // Handed out before Run starts because a progress callback may need it during the run. It
        // points at a local object, so it must not be used after run() has returned.
        if (running)
            *running = &runner;
        // The month is given twice: march is the key found in the cdPeriod columns, and the date
        // is the month's first day.
        payroll::PayrollRunRequest request{1010, march, QDate(2029, 3, 1), tag, flags};
        return runner.Run(request, progress);
    }

    // Counts the statements of all firms and months, so a test has to compare it with an earlier
    // value and not with a fixed number.
    int statements() { return count(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 124")); }
    int payRows() { return count(QStringLiteral("select cdPayRoll from PayRoll")); }

    // The returned reference belongs to the view kept in m_view: it stays good until TearDown or
    // until another openWindow() replaces that view.
    payroll::TCalcPayRollForm &openWindow(int firm = 1010)
    {
        payroll::RegisterCalcPayRoll();
        m_view = views::TEntryPoints::instance().MakeView(QStringLiteral("TCalcPayRoll"), {firm, QDate(2029, 3, 1)});
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<payroll::TCalcPayRollForm *>(m_view->Form());
    }

    // The key of the employee hired in SetUp. His move record is reached as this number plus 100.
    int employee = 0;
    views::ViewPtr<views::TView> m_view;
    // True once PAYRUN_CALLS and its sequence exist in this test's database.
    bool m_recording = false;
};

TEST_F(PayrollRunTest, TheRunMakesTheMissingStatementsAndCalculatesThem)
{
    // Taken before the run, because the demo data may already hold statements of other months or
    // firms. The run must add exactly one for each direct child of 1010 with cdSignClient 4.
    const int before = statements();
    const int subdivisions = count(QStringLiteral("select cdClient from ClientRef where cdClientParent = 1010 and "
                                                  "cdSignClient = 4"));
    // Collects the progress texts: one for each statement and a closing one for the firm pass, so
    // two documents give three texts.
    QStringList shown;
    const payroll::PayrollRunResult result = run(0, 2, [&shown](const QString &text, int, int) { shown << text; });
    // Stops here on failure, since the checks that follow read rows which exist only after a
    // commit.
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    // Both subdivisions of the firm get theirs; its employees are no subdivisions.
    EXPECT_EQ(statements(), before + subdivisions);
    // The statement's number is the year and the month without a leading zero, and its date is the
    // tenth, not the first of the month that the request carries.
    EXPECT_EQ(
        count(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 124 and cdPeriod = %1 and DocNumber "
                             "= '2029/3' and DocDate = '2029-03-10'")
                  .arg(march)),
        subdivisions);
    EXPECT_EQ(shown.last(), QStringLiteral("Расчет"));
    EXPECT_EQ(shown.size(), result.documents + 1);
    // Looks for his rows through the department's statement, so rows that were calculated but
    // attached to another document would not satisfy it.
    EXPECT_GT(count(QStringLiteral("select cdPayRoll from PayRoll where cdClient = %1 and cdPeriod = %2 and cdDocum in "
                                   "(select cdDocum from DocumRef where cdSignDocum = 124 and cdClientSelf = %3)")
                        .arg(employee)
                        .arg(march)
                        .arg(kDept)),
              0);
    // The statement lists him with his totals.
    const QVariant docum = selectOne(
        QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 124 and cdClientSelf = %1 and cdPeriod = %2")
            .arg(kDept)
            .arg(march));
    EXPECT_NEAR(selectOne(QStringLiteral("select BasePaySumm from SELECT_PAYROLL_ONE(%1) where cdEmployee = %2")
                              .arg(docum.toInt())
                              .arg(employee))
                    .toDouble(),
                30000, 0.001);
    // The journal "Расчеты ЗП" shows what the statement accrues: his salary
    // alone, the department's others having none in March 2029.
    EXPECT_NEAR(
        selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(docum.toInt())).toDouble(),
        30000, 0.001);
    // The social tax from the demo's bands: 20 + 2.9 + 2 + 1.1 per cent.
    EXPECT_NEAR(selectOne(QStringLiteral("select EsnItog from SELECT_PAYROLL_ONE(%1) where cdEmployee = %2")
                              .arg(docum.toInt())
                              .arg(employee))
                    .toDouble(),
                4666.67 + (30000 - 23333.33) * 0.079 + 30000 * 0.06, 0.03);

    // "Расчетная ведомость" from the calculation window, which has no
    // document: the firm's whole period, each employee with his post; from
    // a statement: that statement alone.
    const QString post = selectOne(QStringLiteral("select first 1 Name from StaffPostRef where cdStaffPost <> 0 "
                                                  "order by cdStaffPost"))
                             .toString();
    // With an empty post the comparison below would hold even if the print procedure returned
    // none.
    ASSERT_FALSE(post.isEmpty());
    // The post is given to him after the run and no new calculation follows, so the printed form
    // has to read it from his move at printing time.
    asOwner(QStringLiteral("update EmployeeMove set cdStaffPost = (select first 1 cdStaffPost from StaffPostRef "
                           "where cdStaffPost <> 0 order by cdStaffPost) where cdEmployeeMove = %1")
                .arg(employee + 100));
    // The first placeholder is the document, where 0 stands for the firm's whole period; the
    // second is the employee.
    const QString printed = QStringLiteral("select BasePaySumm, StaffPost from PAY_STATEMENT_PRINT(%1, 1010, "
                                           "'2029-03-01') where cdEmployee = %2");
    EXPECT_NEAR(selectOne(printed.arg(0).arg(employee)).toDouble(), 30000, 0.001);
    EXPECT_EQ(selectOne(QStringLiteral("select StaffPost from PAY_STATEMENT_PRINT(0, 1010, '2029-03-01') where "
                                       "cdEmployee = %1")
                            .arg(employee))
                  .toString(),
              post);
    // The print for the firm must have as many lines as the month's statements of the firm and its
    // subdivisions together, so nobody is dropped or printed twice on the way.
    EXPECT_EQ(count(QStringLiteral("select * from PAY_STATEMENT_PRINT(0, 1010, '2029-03-01')")),
              count(QStringLiteral("select S.cdEmployee from DocumRef D, SELECT_PAYROLL_ONE(D.cdDocum) S where "
                                   "D.cdSignDocum = 124 and D.cdPeriod = %1 and D.cdClientSelf in (select cdClient "
                                   "from ClientRef where cdClientParent = 1010 or cdClient = 1010)")
                        .arg(march)));
    // "К выдаче" is what the second-half row pays out: accrued less every
    // deduction, the tax among them.
    const double accrued = selectOne(QStringLiteral("select Summa from PAY_STATEMENT_PRINT(0, 1010, '2029-03-01') "
                                                    "where cdEmployee = %1")
                                         .arg(employee))
                               .toDouble();
    // Kind 215 is the tax and kind 943 the second half of the pay. Both are read from the stored
    // rows, to be set against the printed columns.
    const double tax = selectOne(QStringLiteral("select sum(SummaPay) from PayRoll where cdClient = %1 and cdPeriod = "
                                                "%2 and cdKindOfPay = 215")
                                     .arg(employee)
                                     .arg(march))
                           .toDouble();
    const double half = selectOne(QStringLiteral("select sum(SummaPay) from PayRoll where cdClient = %1 and cdPeriod "
                                                 "= %2 and cdKindOfPay = 943")
                                      .arg(employee)
                                      .arg(march))
                            .toDouble();
    // A sum over no rows would come back as zero, and the comparisons with the tax would then
    // prove nothing about withholding.
    ASSERT_GT(tax, 0);
    EXPECT_NEAR(selectOne(QStringLiteral("select OutSummItog from PAY_STATEMENT_PRINT(0, 1010, '2029-03-01') where "
                                         "cdEmployee = %1")
                              .arg(employee))
                    .toDouble(),
                tax, 0.001)
        << "the demo employee has no deduction but the tax";
    EXPECT_NEAR(selectOne(QStringLiteral("select ToPay from PAY_STATEMENT_PRINT(0, 1010, '2029-03-01') where "
                                         "cdEmployee = %1")
                              .arg(employee))
                    .toDouble(),
                accrued - tax, 0.001);
    // Ties the printed figure to the stored one: what is accrued less the tax must equal the
    // second-half row itself, not merely agree with the print's own arithmetic.
    EXPECT_NEAR(accrued - tax, half, 0.001);
    // With a document given, the firm and the date may be left as 0 and null; the document alone
    // selects the lines.
    EXPECT_EQ(count(QStringLiteral("select * from PAY_STATEMENT_PRINT(%1, 0, null)").arg(docum.toInt())),
              count(QStringLiteral("select * from SELECT_PAYROLL_ONE(%1)").arg(docum.toInt())));
}

// The tax accumulation load of the month gives the firm his tax (a row of
// the firm itself, in no statement): the second half withholds it instead of
// the calculated one, and "Расчетная ведомость" shows that same tax.
TEST_F(PayrollRunTest, TheStatementShowsTheTaxLoadedForTheMonthThatThePayWithholds)
{
    // The loading comes before the run because the run works out the second half from the tax it
    // finds. The arguments are the employee, the sum 2000, the kind 215, the firm and the period.
    asOwner(QStringLiteral("execute procedure LOAD_PAYROLL(%1, 2000, 215, 1010, %2)").arg(employee).arg(march));
    const payroll::PayrollRunResult result = run(0);
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    // By hand: salary 30 000, the loaded tax 2 000, no advance: 28 000 to pay.
    EXPECT_NEAR(selectOne(QStringLiteral("select sum(SummaPay) from PayRoll where cdClient = %1 and cdPeriod = %2 and "
                                         "cdKindOfPay = 943")
                              .arg(employee)
                              .arg(march))
                    .toDouble(),
                28000, 0.001);
    // The first placeholder takes a column name and the second the employee, so the same query
    // serves the four figures and the row count below.
    const QString printed = QStringLiteral("select %1 from PAY_STATEMENT_PRINT(0, 1010, '2029-03-01') where "
                                           "cdEmployee = %2");
    // The tax column and the total of deductions are both 2000. If the calculated tax were added
    // to the loaded one instead of giving way to it, both would exceed 2000 and ToPay would fall
    // below 28000.
    const struct
    {
        const char *column;
        double value;
    } figures[] = {{"Summa", 30000}, {"IncomTaxSumm", 2000}, {"OutSummItog", 2000}, {"ToPay", 28000}};
    for (const auto &f : figures)
        EXPECT_NEAR(selectOne(printed.arg(QLatin1String(f.column)).arg(employee)).toDouble(), f.value, 0.001)
            << f.column;
    // The loaded row belongs to no statement, so joining it in carelessly could give him a second
    // line; he must have exactly one.
    EXPECT_EQ(count(printed.arg(QStringLiteral("cdEmployee")).arg(employee)), 1);
    // The statement card reads the same rows.
    const int docum = selectOne(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 124 and cdClientSelf "
                                               "= %1 and cdPeriod = %2")
                                    .arg(kDept)
                                    .arg(march))
                          .toInt();
    // The loaded row has no document, yet the statement's own card has to show the same 2000 as
    // the print for the firm.
    EXPECT_NEAR(selectOne(QStringLiteral("select IncomTaxSumm from SELECT_PAYROLL_ONE(%1) where cdEmployee = %2")
                              .arg(docum)
                              .arg(employee))
                    .toDouble(),
                2000, 0.001);
    // The employee's card lists the loaded row under the firm, not twice.
    EXPECT_NEAR(
        selectOne(QStringLiteral("select sum(IncomTaxSumm) from ZP_SELECT_PAYROLL_ALL_EMPLLIST(1010, %1, %2, 0)")
                      .arg(employee)
                      .arg(march))
            .toDouble(),
        2000, 0.001);
}

TEST_F(PayrollRunTest, ThePayrollClerkRunsTheWholeFirmAndEveryoneNotCalculatedIsNamed)
{
    // A move in force in the department and no salary: the statement cannot
    // calculate him, so he has no rows for the firm pass to find.
    hire(99022, QStringLiteral("Безокладов Борис Борисович"), QStringLiteral("2029-03-01"));
    // Runs under the clerk's role and login instead of the administrator's, with no progress
    // callback and no pointer to the runner.
    const payroll::PayrollRunResult result =
        run(0, 2, {}, nullptr, QStringLiteral("ZIR_BUH"), QStringLiteral("бухгалтер"));
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    // An entry is made of the employee's number, name and department, separated by spaces.
    EXPECT_TRUE(result.notCalculated.contains(QStringLiteral("99022 Безокладов Борис Борисович Бухгалтерия")))
        << result.notCalculated.join(QLatin1Char('\n')).toStdString();
    // The space after the number keeps a longer number that begins with the same digits from
    // matching.
    for (const QString &line : result.notCalculated)
        EXPECT_FALSE(line.startsWith(QStringLiteral("99021 "))) << line.toStdString();
    // Removing duplicates from a copy and comparing the sizes shows that no line of the list is
    // repeated.
    QStringList once = result.notCalculated;
    once.removeDuplicates();
    EXPECT_EQ(once.size(), result.notCalculated.size());
    EXPECT_GT(count(QStringLiteral("select cdPayRoll from PayRoll where cdClient = %1 and cdPeriod = %2")
                        .arg(employee)
                        .arg(march)),
              0);
    // The journal "Расчеты ЗП" shows of every statement of the firm what its
    // lines accrue, however many employees and moves it has.
    const QString statements = QStringLiteral("from DocumRef D join ClientRef C on C.cdClient = D.cdClientSelf where "
                                              "D.cdSignDocum = 124 and D.cdPeriod = %1 and (C.cdClient = 1010 or "
                                              "C.cdClientParent = 1010)")
                                   .arg(march);
    // Makes sure that at least one statement carries a sum; otherwise the count of mismatches
    // below could be zero simply because there was nothing to compare.
    EXPECT_GT(count(QStringLiteral("select D.cdDocum ") + statements + QStringLiteral(" and D.SummaDocum > 0")), 0);
    // Counts the statements whose stored sum differs from their lines by more than a tenth of a
    // kopeck, or whose visible sum differs from the stored one. A statement without lines is
    // compared with zero.
    EXPECT_EQ(count(QStringLiteral("select D.cdDocum ") + statements
                    + QStringLiteral(" and (abs(D.SummaDocum - (select coalesce(sum(S.Summa), 0) from "
                                     "SELECT_PAYROLL_ONE(D.cdDocum) S)) > 0.001 or D.SummaDocumVisible <> "
                                     "D.SummaDocum)")),
              0);
}

TEST_F(PayrollRunTest, ARefusalReachesTheUserInTheDatabasesWordsAndLeavesNothing)
{
    // The count before the refused run; the same count afterwards shows that no statement was left
    // behind.
    const int docs = statements();
    // The storekeeper has a right to one warehouse of the firm, not to it.
    const payroll::PayrollRunResult refused =
        run(0, 2, {}, nullptr, QStringLiteral("ZIR_SKLAD"), QStringLiteral("кладовщик"));
    EXPECT_FALSE(refused.committed);
    // The message joins the run's own words about the roll-back to the text raised by the
    // database. Only the beginning is compared, so more may follow the firm's name.
    EXPECT_TRUE(refused.error.startsWith(
        QStringLiteral("Расчет не выполнен, изменения отменены: Нет прав на фирму «ООО «Ромашка»»")))
        << refused.error.toStdString();
    // Neither the driver's codes nor the word it puts before a raised exception may reach the
    // user.
    EXPECT_FALSE(refused.error.contains(QStringLiteral("SQL"))) << refused.error.toStdString();
    EXPECT_FALSE(refused.error.contains(QStringLiteral("exception"))) << refused.error.toStdString();
    EXPECT_EQ(statements(), docs);
}

// A second calculation of a firm while one runs is told so at once, in the
// user's words, and writes nothing; the firm's other calculations wait for
// nobody once the first has ended.
TEST_F(PayrollRunTest, ASecondCalculationOfTheSameFirmIsToldTheFirmIsBusy)
{
    // A second user session, kept open in this test while run() opens its own connection.
    data::Connection first;
    support::openAsUser(first, databasePath(), QStringLiteral("ZIR_ADMIN"), QStringLiteral("администратор"));
    first.StartTransaction();
    data::Query holds(first);
    // A subdivision's calculation holds its firm.
    holds.setSQL(QStringLiteral("execute procedure PAY_CALC_BEGIN(1021)"));
    // The transaction is left open on purpose: the hold on the firm lasts until the Commit below.
    // It is taken for subdivision 1021 while the run asks for firm 1010, so the two must meet at
    // the firm.
    holds.ExecSQL();
    const int statementsBefore = statements();
    const int rowsBefore = payRows();
    // This same thread holds the firm and starts the run, so a run that waited for the hold to end
    // would never return. Coming back with an error shows that it does not wait.
    const payroll::PayrollRunResult busy = run(0);
    EXPECT_FALSE(busy.committed);
    EXPECT_TRUE(busy.error.contains(
        QStringLiteral("Зарплату этой фирмы сейчас рассчитывает другой пользователь, повторите расчёт")))
        << busy.error.toStdString();
    EXPECT_EQ(statements(), statementsBefore);
    EXPECT_EQ(payRows(), rowsBefore);
    // Ending the transaction frees the firm, and the same request now has to succeed.
    first.Commit();
    const payroll::PayrollRunResult after = run(0);
    EXPECT_TRUE(after.committed) << after.error.toStdString();
}

TEST_F(PayrollRunTest, EachTagCallsTheProceduresWithItsTypes)
{
    recordingCalcPay();
    // The tag decides S0 to S3 and cdWhen, while the flags pass through unchanged. Tag 1008, for
    // instance, widens to the four types 1008, 1005, 1006 and 1000 with cdWhen 1, whereas tag 0
    // sends four zeros with cdWhen 2.
    const struct
    {
        int tag, flags;
        QString calc; // S0..S3, Flags, cdWhen
    } cases[] = {
        {0, 2, QStringLiteral("0 0 0 0 2 2")},
        {1016, 3, QStringLiteral("1016 0 0 0 3 1")},
        {1008, 2, QStringLiteral("1008 1005 1006 1000 2 1")},
        {1004, 2, QStringLiteral("1004 0 0 0 2 2")},
    };
    for (const auto &c : cases) {
        // A committed run leaves its records in the table, and without this they would mix with
        // those of the next case.
        asOwner(QStringLiteral("delete from PAYRUN_CALLS"));
        const payroll::PayrollRunResult result = run(c.tag, c.flags);
        ASSERT_TRUE(result.committed) << result.error.toStdString();
        // The distinct list collapses to a single entry when the statements were all called alike.
        // One call with other arguments would add a second entry after a comma and fail the
        // comparison.
        EXPECT_EQ(selectOne(QStringLiteral("select list(distinct S0 || ' ' || S1 || ' ' || S2 || ' ' || S3 || ' ' || "
                                           "Flags || ' ' || cdWhen) from PAYRUN_CALLS where WHAT = 'CALC'"))
                      .toString(),
                  c.calc)
            << c.tag;
        // The sixth field of the expected text is cdWhen: "1016 0 0 0 3 1" gives "1". The firm
        // pass has to receive the same value as the statements.
        EXPECT_EQ(selectOne(QStringLiteral("select cdWhen from PAYRUN_CALLS where WHAT = 'FIRM'")).toString(),
                  c.calc.section(QLatin1Char(' '), 5));
        // The blank row of the firm pass is dropped.
        EXPECT_EQ(result.notCalculated, QStringList{QStringLiteral("12 Иванов А цех")});
    }
}

TEST_F(PayrollRunTest, AnErrorOrACancelInTheSecondStatementLeavesNothing)
{
    const int docs = statements();
    const int rows = payRows();
    // The second call fails, so the first statement has already been written in the same
    // transaction and must disappear with it.
    recordingCalcPay(2);
    const payroll::PayrollRunResult failed = run(0);
    EXPECT_FALSE(failed.committed);
    // An error and a cancel are reported apart: a failed run carries a message and leaves
    // cancelled false.
    EXPECT_FALSE(failed.cancelled);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(statements(), docs);
    EXPECT_EQ(payRows(), rows);
    // The recorder wrote in the run's own transaction, so an empty table shows that the calls
    // themselves were undone as well.
    EXPECT_EQ(count(QStringLiteral("select N from PAYRUN_CALLS")), 0);

    // Now no call fails and the second one runs long enough to be interrupted. The sequence starts
    // again, so "second" is counted from the coming run.
    recordingCalcPay(0, 2);
    payroll::TPayrollRun *running = nullptr;
    std::thread canceller;
    const payroll::PayrollRunResult cancelled = run(
        0, 2,
        [&](const QString &, int position, int) {
            // Position 2 is announced before the slow call begins. The cancel has to come from
            // another thread because this one is blocked inside run() until the database answers.
            if (position == 2)
                canceller = std::thread([&running] {
                    // Gives the procedure time to enter its loop, so that the cancel interrupts a
                    // statement being executed and not the gap between two calls.
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                    running->Cancel();
                });
        },
        &running);
    // The thread exists only if the second position was reached. Joining one that never started
    // would throw, and destroying one still joinable would end the program.
    if (canceller.joinable())
        canceller.join();
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.committed);
    EXPECT_EQ(statements(), docs);
    EXPECT_EQ(payRows(), rows);
    EXPECT_EQ(count(QStringLiteral("select N from PAYRUN_CALLS")), 0);
}

TEST_F(PayrollRunTest, TheWindowAsksRunsAndOffersTheFixing)
{
    payroll::TCalcPayRollForm &form = openWindow();
    EXPECT_EQ(form.PeriodL->text().left(2), QStringLiteral("с "));
    // The answers are queued in the order in which the questions will come, because the click
    // below returns only after the last of them. A changed order of questions needs the same
    // change here.
    answerer.answer(ui::Button::Yes); // the control question
    answerer.answer(ui::Button::No);  // not the full calculation
    answerer.answer(ui::Button::No);  // no fixing
    // The window's run uses the real procedures, so the expected growth is counted as in the test
    // of the run itself.
    const int before = statements();
    const int subdivisions = count(QStringLiteral("select cdClient from ClientRef where cdClientParent = 1010 and "
                                                  "cdSignClient = 4"));
    // The demo staff has no salary of March 2029: the error list names
    // them, and is closed as the clerk would: Escape in the text.
    QStringList listed;
    // Looks for the error list every 20 ms. The window opens it inside the click handler, so only
    // a timer can reach it while the test's own code is waiting. The function starts its timer
    // again until the list is visible, then handles it and returns.
    std::function<void()> closeList = [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("ErrorListForm") && w->isVisible()) {
                if (auto *memo = qobject_cast<payroll::TSimpleMemoForm *>(w)) {
                    // The text is taken before the key is sent, while the form certainly still
                    // exists.
                    listed = memo->Text().split(QLatin1Char('\n'));
                    QTest::keyClick(memo->Memo, Qt::Key_Escape);
                }
                // If Escape did not work the failure is noted and the list closed anyway;
                // otherwise the click would wait for it without end.
                if (w->isVisible()) {
                    ADD_FAILURE() << "Escape did not close the error list";
                    w->close();
                }
                return;
            }
        QTimer::singleShot(20, closeList);
    };
    // Started before the click, since nothing after that line runs until the error list has been
    // closed.
    QTimer::singleShot(20, closeList);
    ASSERT_TRUE(form.CalcWholeFirmMIClick(form.CalcWholeFirmMI));
    const QStringList asked = answerer.messageTexts();
    // Checked before the texts are indexed, and it also shows that no further question was put.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Рассчитать все по всей организации\r")));
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("  ?")));
    EXPECT_EQ(asked[1], QStringLiteral("Полный расчет?"));
    EXPECT_EQ(asked[2], QStringLiteral("Фиксировать ЗП?"));
    EXPECT_EQ(statements(), before + subdivisions);
    // The caption ends with the time the calculation took, which differs from run to run, so just
    // the beginning is compared.
    EXPECT_TRUE(form.LastErrorCaption.startsWith(
        QStringLiteral("Сотрудники, на которых не расчитана ЗП из-за ошибок Время расчета ")));
    EXPECT_TRUE(form.LastErrorShown);
    ASSERT_GT(listed.size(), 1);
    // Every employee of the firm's departments with a move in force but
    // him is named, once a department, and the list says how many.
    const int staff = count(
        QStringLiteral("select distinct M.cdClient, M.cdClientWhere from EmployeeMove M join ClientRef W on W.cdClient "
                       "= M.cdClientWhere where "
                       "W.cdClientParent = 1010 and W.cdSignClient = 4 and M.cdClient <> %1 and exists (select 1 from "
                       "PAY_MOVES_IN_FORCE(M.cdClientWhere, M.cdClient, '2029-03-01', '2029-03-31'))")
            .arg(employee));
    // The last line is the total and not a name, so five lines mean four employees.
    EXPECT_EQ(listed.last(), QStringLiteral("Не рассчитано сотрудников: %1").arg(listed.size() - 1));
    EXPECT_EQ(listed.size() - 1, staff);
    // The question about fixing was answered No, so no pay row may have become fixed.
    EXPECT_EQ(count(QStringLiteral("select cdPayRoll from PayRoll where Payed = 1")), 0);
}

TEST_F(PayrollRunTest, TheGaugesCancelRollsBackAndSaysSo)
{
    // The very first statement is the slow one, so the gauge is still on screen when its button is
    // pressed.
    recordingCalcPay(0, 1);
    payroll::TCalcPayRollForm &form = openWindow();
    const int docs = statements();
    // The watcher receives the gauge of the running calculation. The gauge is also the timer's
    // context object, so the click is dropped if the gauge is destroyed before the 400 ms are
    // over.
    payroll::TCalcPayRollForm::SetGaugeWatcher([](payroll::TGaugeForm &gauge, payroll::TPayrollRun &) {
        QTimer::singleShot(400, &gauge, [&gauge] { gauge.CancelBtn->click(); });
    });
    // Yes to the control question, Yes to the full calculation, and Ok to the notice of the
    // cancel. The fixing is not offered after a cancelled run, so it has no answer here.
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Ok);
    EXPECT_FALSE(form.CalcWholeFirmMIClick(form.CalcWholeFirmMI));
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Расчет прерван, изменения отменены"));
    EXPECT_EQ(statements(), docs);
    // A cancelled run must give the window back in a usable state.
    EXPECT_TRUE(form.menuBar()->isEnabled());
}

TEST_F(PayrollRunTest, WithoutTheSettingNothingIsAsked)
{
    // The demo lets both firms calculate; this one no longer does.
    asOwner(
        QStringLiteral("delete from Options_Consts where upper(KeyIdent) = 'CALC_PAYROLL' and cdClientSelf = 1011"));
    // Opened after the setting has been deleted, so the window cannot have read the old value.
    payroll::TCalcPayRollForm &form = openWindow(1011);
    answerer.answer(ui::Button::Ok);
    EXPECT_FALSE(form.CalcWholeFirmMIClick(form.CalcWholeFirmMI));
    // Comparing the whole list shows that the refusal came in place of the control question and
    // not after it.
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Нет права на расчет")});
}

TEST_F(PayrollRunTest, FixingChangesTheRowsOfItsTypesOnly)
{
    // One row of each source type, and one of another firm.
    const int types[] = {1016, 1000, 125, 1008};
    // The counter runs on through both loops, so the rows get the keys 9902100 to 9902106. Rows 0
    // to 3 come from the four types in their order; rows 4, 5 and 6 are the kinds 943, 215 and
    // 301.
    int n = 0;
    for (int type : types) {
        line(type, employee, 1, 100, march);
        // The line just added has the highest key, which is how the pay row below is tied to a
        // source of the wanted type.
        const int source = selectOne(QStringLiteral("select max(cdClientDoc) from ClientDocList")).toInt();
        asOwner(QStringLiteral("insert into PayRoll (cdPayRoll, cdDocum, cdClientSelf, cdClient, cdKindOfPay, "
                               "DateStart, SummaPay, cdPeriod, cdClientFirm, cdClientDoc) values (%1, 0, 1021, %2, 1, "
                               "'2029-03-01', 100, %3, %4, %5)")
                    .arg(9902100 + n++)
                    .arg(employee)
                    .arg(march)
                    .arg(1010)
                    .arg(source));
    }
    // Row 3, the one of type 1008, moves to the other firm but keeps its source line.
    asOwner(QStringLiteral("update PayRoll set cdClientFirm = 1011 where cdPayRoll = 9902103"));
    // The firm pass writes the second half (943) and the tax (215) with no
    // source line, and so does the leave pay (301).
    for (const int kind : {943, 215, 301})
        asOwner(QStringLiteral("insert into PayRoll (cdPayRoll, cdDocum, cdClientSelf, cdClient, cdKindOfPay, "
                               "DateStart, SummaPay, cdPeriod, cdClientFirm) values (%1, 0, 1021, %2, %3, "
                               "'2029-03-01', 100, %4, 1010)")
                    .arg(9902100 + n++)
                    .arg(employee)
                    .arg(kind)
                    .arg(march));
    payroll::TCalcPayRollForm &form = openWindow();
    // Writes the state as pairs of row number and Payed, such as "1:0" for key 9902101. The inner
    // query sorts the rows so that the text can be compared as a whole.
    const auto payed = [this] {
        return selectOne(
                   QStringLiteral(
                       "select list(cast(cdPayRoll - 9902100 as integer) || ':' || Payed) from (select * from PayRoll "
                       "where cdPayRoll between 9902100 and 9902199 order by cdPayRoll)"))
            .toString();
    };
    // A refusal at the question must give -1 and leave the seven rows as they were.
    answerer.answer(ui::Button::No);
    EXPECT_EQ(form.SetPayed(QStringLiteral("Фиксировать ЗП?"), 0, 1), -1);
    EXPECT_EQ(payed(), QStringLiteral("0:0,1:0,2:0,3:0,4:0,5:0,6:0"));
    // The cases build on one another. The first fixes rows 1, 4 and 5 and the second adds row 0;
    // the third then clears 1, 4 and 5 again, and row 0 stays fixed because it belongs to the
    // advance.
    const struct
    {
        int s, fix;
        QString after;
    } cases[] = {
        // the pay, its second half and tax: not the advance, leave, another firm
        {0, 1, QStringLiteral("0:0,1:1,2:0,3:0,4:1,5:1,6:0")},
        {1016, 1, QStringLiteral("0:1,1:1,2:0,3:0,4:1,5:1,6:0")}, // the advance
        {0, 0, QStringLiteral("0:1,1:0,2:0,3:0,4:0,5:0,6:0")},    // the pay's fixing cancelled
        {1008, 1, QStringLiteral("0:1,1:0,2:0,3:0,4:0,5:0,6:0")}, // the premium of another firm stays
    };
    for (const auto &c : cases) {
        // Unlike the refused call above, these have no answer queued for them.
        form.SetPayed(QString(), c.s, c.fix);
        EXPECT_EQ(payed(), c.after) << c.s << ' ' << c.fix;
    }
    // The correction list of the advance holds the firm's advance row only.
    EXPECT_EQ(count(QStringLiteral("select cdPayRoll from Select_Payroll_SignDocum(1010, 1016, %1)").arg(march)), 1);
    // The only row of type 1008 now belongs to firm 1011, so the list for 1010 must be empty.
    EXPECT_EQ(count(QStringLiteral("select cdPayRoll from Select_Payroll_SignDocum(1010, 1008, %1)").arg(march)), 0);
    // The list opened for the advance has to allow editing, since corrections are made in it.
    EXPECT_FALSE(form.CustomPayedL(1016, QStringLiteral("Выплата аванса"))->ReadOnly());
}

} // namespace
