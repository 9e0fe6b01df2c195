/*
 * Prepares the input of the database's pay calculation, runs it and reads back what it wrote. A
 * test calls hire() for the person and his move, line() for the accruals, calc() to run
 * Calc_Pay_Empl and rows() to get the sums by kind of pay. The helpers are tied together by keys:
 * line() expects the move under the number that hire() gave it, and both march and april must be
 * set by SetUp first.
 */
#pragma once

#include "payroll/payroll_common.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "tests/payroll/payroll_fixture.h"
#include "views/catalogue/ref_module.h"

#include <map>
#include <memory>

namespace payrolltest {

// Employees of ООО «Ромашка»'s accounting department (1021) in March 2029,
// a year of its own: a base calendar (21 working days in March, the 8th a
// holiday) and the accrual documents the calculation reads.
class PayCalcTest : public PayrollTest
{
protected:
    // The shared default of hire(), line() and calc(), so that a person, his lines and the
    // calculation meet in one department unless a test says otherwise.
    static constexpr int kDept = 1021;

    void SetUp() override
    {
        // The base goes first, because the period lookups and the insert below already use the
        // database.
        PayrollTest::SetUp();
        m_catalogue = std::make_unique<views::TRefModule>();
        march = periodOf(QStringLiteral("2029-03-01"));
        april = periodOf(QStringLiteral("2029-04-01"));
        // Tests that change working hours find this calendar's days by the key 9029.
        asOwner(QStringLiteral("insert into CalendarRef (cdCalendar, Name, cdClientSelf, CalendarYear, BaseCalendar) "
                               "values (9029, 'Календарь 2029', 1010, 2029, 1)"));
    }

    void TearDown() override
    {
        // Released before the base fixture is torn down, the reverse of SetUp.
        m_catalogue.reset();
        PayrollTest::TearDown();
    }

    int periodOf(const QString &day)
    {
        // The day is matched with FromDate exactly, so it has to be the first day of a period.
        return selectOne(QStringLiteral("select cdPeriod from PeriodRef where FromDate = '%1'").arg(day)).toInt();
    }

    // An employee of the department hired on the day; his move's key is
    // key + 100.
    int hire(int key, const QString &name, const QString &day, int department = kDept)
    {
        // Values are pasted into the SQL text, so a name must not contain an apostrophe.
        asOwner(QStringLiteral("insert into ClientRef (cdClient, Client, cdSignClient, cdClientParent) "
                               "values (%1, '%2', 1, 1010)")
                    .arg(key)
                    .arg(name));
        // This is an update, so it has an effect only if an EmployeeRef row exists once the client
        // above is inserted.
        asOwner(QStringLiteral("update EmployeeRef set TabNom = '%1' where cdClient = %1").arg(key));
        // For key 99001 the move is 99101. The key is also the personnel number, and the move's
        // tariff is 30 000 for everyone.
        asOwner(QStringLiteral("insert into EmployeeMove (cdEmployeeMove, cdClient, cdClientSelf, cdEmployeeMoveType, "
                               "DateStart, cdClientWhere, Tarif, TabNom, Cause) values (%1, %2, 1010, 1, '%3', %4, "
                               "30000, '%2', 'Приказ')")
                    .arg(key + 100)
                    .arg(key)
                    .arg(day)
                    .arg(department));
        return key;
    }

    // A line of a document of the type (one document per type and period),
    // on the department, or where given (the firm, as the loads write).
    void line(int type, int employee, int kind, double value, int period, bool percent = false,
              const QString &until = QString(), int where = kDept)
    {
        // Type 1000 gives 1000001 in March and 1000002 otherwise. Only March and April may be
        // used: another period would share April's number.
        const int docum = 990000 + type * 10 + (period == march ? 1 : 2);
        // The first line of a type and period creates the document; later ones join it, since its
        // key can be inserted only once.
        if (selectOne(QStringLiteral("select count(*) from DocumRef where cdDocum = %1").arg(docum)).toInt() == 0)
            asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                                   "cdClientSelf, cdPeriod, Options) values (%1, %2, 0, 'Т', "
                                   "(select FromDate from PeriodRef where cdPeriod = %3), 1010, %3, 0)")
                        .arg(docum)
                        .arg(type)
                        .arg(period));
        // Each arg fills the lowest marker still left, so the chain must follow %1 to %11. A
        // percent line has value type 0 and an amount 1. Both dates stay null unless an end is
        // given; then the line runs from the start of its period to that day.
        asOwner(QStringLiteral("insert into ClientDocList (cdDocum, cdSignDocum, cdClient, cdValType, ValueDP, "
                               "cdKindOfPay, cdPeriod, cdClientSelf, cdEmployeeMove, FromDate, ToDate) values (%1, %2, "
                               "%3, %4, %5, %6, %7, %8, %9, %10, %11)")
                    .arg(docum)
                    .arg(type)
                    .arg(employee)
                    .arg(percent ? 0 : 1)
                    .arg(value, 0, 'f', 2)
                    .arg(kind)
                    .arg(period)
                    .arg(where)
                    .arg(employee + 100)
                    .arg(until.isEmpty()
                             ? QStringLiteral("null")
                             : QStringLiteral("(select FromDate from PeriodRef where cdPeriod = %1)").arg(period))
                    .arg(until.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + until + QLatin1Char('\'')));
    }

    // Calc_Pay_Empl's answer, committed: "1" or "0 " and the reason.
    QString calc(int employee, int period, int mode, int where = kDept)
    {
        data::Query q(db());
        // In pay_calc_test mode 2 writes the advance alone, while mode 1 writes the month's other
        // rows and leaves the advance in place.
        q.setSQL(QStringLiteral("select Res, Msg from Calc_Pay_Empl(%1, %2, %3, %4)")
                     .arg(where)
                     .arg(employee)
                     .arg(period)
                     .arg(mode));
        QString answer;
        // Reading from the procedure is what performs the calculation, so the query is opened,
        // read and closed inside one transaction, and the rows are there for later queries.
        payroll::detail::inOwnTransaction(&db(), [&] {
            q.Open();
            // Trimmed so that padding around Res cannot spoil the comparison with "1".
            answer = q.Fields(0)->AsString().trimmed();
            if (answer != QLatin1String("1"))
                answer += QLatin1Char(' ') + q.Fields(1)->AsString();
            q.Close();
        });
        return answer;
    }

    // The employee's rows of the period: kind to sum (several of one kind
    // added up).
    std::map<int, double> rows(int employee, int period)
    {
        // A kind seen for the first time starts from 0, so rows of 30 000 and 3 428.57 of one kind
        // come back as 33 428.57. A kind without rows has no entry, which lets tests check that
        // nothing was written.
        std::map<int, double> result;
        data::Query q(db());
        q.setSQL(QStringLiteral("select cdKindOfPay, SummaPay from PayRoll where cdClient = %1 and cdPeriod = %2")
                     .arg(employee)
                     .arg(period));
        q.Open();
        for (; !q.Eof(); q.Next())
            result[q.Fields(0)->AsInteger()] += q.Fields(1)->AsFloat();
        q.Close();
        return result;
    }

    // Period keys, not month numbers; line() also compares with march to choose the document.
    int march = 0;
    int april = 0;
    std::unique_ptr<views::TRefModule> m_catalogue;
};

} // namespace payrolltest
