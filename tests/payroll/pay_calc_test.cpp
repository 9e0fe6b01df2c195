// One employee's pay calculated in the database.
#include "tests/payroll/pay_calc_fixture.h"

#include <gtest/gtest.h>

namespace {

using payrolltest::PayCalcTest;

// The month's salary and premium, the advance, the tax over the year less
// the deductions and the second half, for a full month and for a hire on
// the 16th (11 of March's 21 working days).
TEST_F(PayCalcTest, OneEmployeesPayAsATable)
{
    const int full = hire(99001, QStringLiteral("Полный Месяц"), QStringLiteral("2029-03-01"));
    const int late = hire(99002, QStringLiteral("Поздний Приём"), QStringLiteral("2029-03-16"));
    for (int e : {full, late})
        line(1000, e, 1, 30000, march);
    line(1004, full, 7731, 25, march, true);
    line(1016, full, 2, 12000, march);
    line(1016, late, 2, 5000, march);
    line(1020, full, 7733, 1400, march);

    EXPECT_EQ(calc(full, march, 2), QStringLiteral("1"));
    EXPECT_EQ(rows(full, march), (std::map<int, double>{{208, 12000}}));
    EXPECT_EQ(calc(full, march, 1), QStringLiteral("1"));
    EXPECT_EQ(calc(late, march, 1), QStringLiteral("1"));

    const std::map<int, double> fullRows = rows(full, march);
    const std::map<int, double> lateRows = rows(late, march);
    const struct
    {
        const std::map<int, double> &rows;
        int kind;
        double sum;
    } cases[] = {
        {fullRows, 1, 30000},
        {fullRows, 7731, 7500},
        {fullRows, 208, 12000},
        {fullRows, 7733, 1400},
        // 13 per cent of 37 500 less 1 400, in kopecks.
        {fullRows, 215, 4693},
        {fullRows, 943, 20807},
        {lateRows, 1, 15714.29},
        // 13 per cent of 15 714.29 is 2 042.8577.
        {lateRows, 215, 2042.86},
        {lateRows, 943, 13671.43},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(c.rows.count(c.kind)) << "kind " << c.kind;
        EXPECT_NEAR(c.rows.at(c.kind), c.sum, 0.001) << "kind " << c.kind;
    }
    // The advance comes only from the advance's calculation.
    EXPECT_FALSE(lateRows.count(208));
    EXPECT_EQ(fullRows.size(), 6u);
    // The days of the month the salary paid.
    EXPECT_EQ(selectOne(QStringLiteral("select H.Days from PayRoll_Hours H join PayRoll R on R.cdPayRoll = H.cdPayRoll "
                                       "where R.cdClient = %1 and R.cdKindOfPay = 1")
                            .arg(late))
                  .toInt(),
              11);
    // Every row is in the department's statement of the month.
    EXPECT_EQ(count(QStringLiteral("select distinct R.cdDocum from PayRoll R join DocumRef D on D.cdDocum = R.cdDocum "
                                   "where R.cdClient in (%1, %2) and D.cdSignDocum = 124 and D.cdClientSelf = %3 "
                                   "and D.cdPeriod = %4")
                        .arg(full)
                        .arg(late)
                        .arg(kDept)
                        .arg(march)),
              1);

    // The next month: the salary line runs on, the tax takes what the year
    // asks less March's.
    asOwner(QStringLiteral("update ClientDocList set ToDate = '2029-12-31', FromDate = '2029-03-01' "
                           "where cdClient = %1 and cdSignDocum = 1000")
                .arg(full));
    EXPECT_EQ(calc(full, april, 1), QStringLiteral("1"));
    const std::map<int, double> aprilRows = rows(full, april);
    EXPECT_NEAR(aprilRows.at(1), 30000, 0.001);
    EXPECT_NEAR(aprilRows.at(215), 8593 - 4693, 0.001);
}

// A time worker's tariff (a kind calculated by the hour) pays the hours he
// worked: March's working days at 8 hours, the 7th, before the holiday, at
// 7: 167 hours in the month, 88 from the 16th on (11 days).
TEST_F(PayCalcTest, ATimeWorkersTariffPaysItsHours)
{
    asOwner(QStringLiteral("update CalendarList set Hours = iif(CalendarDate = '2029-03-07', 7, 8) "
                           "where cdCalendar = 9029 and CalendarDate between '2029-03-01' and '2029-03-31' "
                           "and cdDayKind in (1, 2)"));
    asOwner(QStringLiteral("update KindOfPayRef set cdPayCalcMethod = 4 where cdKindOfPay = 7730"));
    const int full = hire(99011, QStringLiteral("Почасов Пётр"), QStringLiteral("2029-03-01"));
    const int late = hire(99012, QStringLiteral("Поздняков Павел"), QStringLiteral("2029-03-16"));
    for (int e : {full, late})
        line(1000, e, 7730, 210, march);
    line(1004, full, 7731, 25, march, true);
    EXPECT_EQ(calc(full, march, 1), QStringLiteral("1"));
    EXPECT_EQ(calc(late, march, 1), QStringLiteral("1"));
    const std::map<int, double> fullRows = rows(full, march);
    const std::map<int, double> lateRows = rows(late, march);
    ASSERT_TRUE(fullRows.count(7730) && fullRows.count(7731) && lateRows.count(7730));
    EXPECT_NEAR(fullRows.at(7730), 210 * 167, 0.001);
    EXPECT_NEAR(fullRows.at(7731), 210 * 167 * 0.25, 0.001);
    EXPECT_NEAR(lateRows.at(7730), 210 * 88, 0.001);
    EXPECT_NEAR(selectOne(QStringLiteral("select H.Hours from PayRoll_Hours H join PayRoll R on R.cdPayRoll = "
                                         "H.cdPayRoll where R.cdClient = %1 and R.cdKindOfPay = 7730")
                              .arg(full))
                    .toDouble(),
                167, 0.001);
}

// The 13 per cent tax is one rule in kopecks: the calculation's tax and the
// payslip's check of it over the year agree to the kopeck.
TEST_F(PayCalcTest, TheIncomeTaxIsOneRuleInKopecks)
{
    const struct
    {
        const char *base;
        double tax;
    } cases[] = {{"-100", 0}, {"0", 0}, {"100.05", 13.01}, {"15714.29", 2042.86}, {"36100", 4693}};
    for (const auto &c : cases)
        EXPECT_NEAR(selectOne(QStringLiteral("select PAY_INCOME_TAX13(%1) from RDB$DATABASE").arg(c.base)).toDouble(),
                    c.tax, 1e-9)
            << c.base;
    const int late = hire(99003, QStringLiteral("Копейкин Кирилл"), QStringLiteral("2029-03-16"));
    line(1000, late, 1, 30000, march);
    EXPECT_EQ(calc(late, march, 1), QStringLiteral("1"));
    EXPECT_NEAR(rows(late, march).at(215), 2042.86, 0.001);
    EXPECT_NEAR(
        selectOne(QStringLiteral("select DeltaTax13 from SELECT_PAY_CALC_LIST(1010, %1, %2)").arg(late).arg(march))
            .toDouble(),
        0, 0.001);
}

TEST_F(PayCalcTest, PaidAndManualRowsStayThroughARecalculation)
{
    const int e = hire(99003, QStringLiteral("Ручной Ряд"), QStringLiteral("2029-03-01"));
    line(1000, e, 1, 30000, march);
    line(1004, e, 7731, 10, march, true);
    ASSERT_EQ(calc(e, march, 1), QStringLiteral("1"));
    const int salaryRow =
        selectOne(QStringLiteral("select cdPayRoll from PayRoll where cdClient = %1 and cdKindOfPay = 1").arg(e))
            .toInt();
    asOwner(QStringLiteral("update PayRoll set Payed = 1 where cdPayRoll = %1").arg(salaryRow));
    asOwner(QStringLiteral("update PayRoll set Handle = 1, SummaPay = 9999 where cdClient = %1 and cdKindOfPay = 7731")
                .arg(e));
    ASSERT_EQ(calc(e, march, 1), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select cdPayRoll from PayRoll where cdClient = %1 and cdKindOfPay = 1").arg(e)), 1);
    EXPECT_EQ(selectOne(QStringLiteral("select cdPayRoll from PayRoll where cdClient = %1 and cdKindOfPay = 1").arg(e))
                  .toInt(),
              salaryRow);
    const std::map<int, double> r = rows(e, march);
    EXPECT_NEAR(r.at(7731), 9999, 0.001);
    // The tax follows what the rows are now: 13 per cent of 39 999.
    EXPECT_NEAR(r.at(215), 5199.87, 0.001);
}

TEST_F(PayCalcTest, WithoutBasePayNothingIsWrittenAndTheReasonIsGiven)
{
    const int e = hire(99004, QStringLiteral("Без Оклада"), QStringLiteral("2029-03-01"));
    line(1004, e, 7731, 10, march, true);
    EXPECT_EQ(calc(e, march, 1), QStringLiteral("0 Нет оклада (тарифа) сотрудника в этом периоде"));
    EXPECT_TRUE(rows(e, march).empty());
    // Hired after the month: not at work there.
    const int later = hire(99005, QStringLiteral("Будущий Сотрудник"), QStringLiteral("2029-05-01"));
    line(1000, later, 1, 30000, march);
    EXPECT_EQ(calc(later, march, 1), QStringLiteral("0 Сотрудник не работал в подразделении в этом периоде"));
    EXPECT_TRUE(rows(later, march).empty());
    // Given the firm, each department he worked in is calculated.
    const int e2 = hire(99006, QStringLiteral("Через Фирму"), QStringLiteral("2029-03-01"));
    line(1000, e2, 1, 21000, march);
    EXPECT_EQ(calc(e2, march, 1, 1010), QStringLiteral("1"));
    EXPECT_NEAR(rows(e2, march).at(1), 21000, 0.001);
}

// The days a salary line without a move pays are those of the employee's
// moves in force in the department, each holding its own part of March
// (21 working days, the 8th a holiday): the whole month; a dismissal on
// the 21st; a transfer in on the 11th; an internal combination, which
// ends nothing; a transfer within the department on the 15th, where a
// second line of the new move pays that move's days alone. Every row of
// the calculation, kind, move, days, hours and sum, as a table.
TEST_F(PayCalcTest, TheDaysInForceOfEachKindOfMoveAsATable)
{
    const QString move = QStringLiteral("insert into EmployeeMove (cdEmployeeMove, cdClient, cdClientSelf, "
                                        "cdEmployeeMoveType, DateStart, cdClientWhere, Tarif, TabNom) values (%1, %2, "
                                        "1010, %3, '%4', %5, 30000, '%2')");
    const struct
    {
        int key;
        int type;
        const char *day;
        int where;
    } moves[] = {
        {99201, 1, "2029-03-01", kDept}, {99202, 1, "2029-01-10", kDept}, {99212, 3, "2029-03-21", kDept},
        {99203, 1, "2029-01-10", 1020},  {99213, 2, "2029-03-11", kDept}, {99204, 1, "2029-03-01", kDept},
        {99214, 4, "2029-03-10", kDept}, {99205, 1, "2029-01-01", kDept}, {99215, 2, "2029-03-15", kDept},
    };
    for (int e = 99101; e <= 99105; ++e)
        asOwner(QStringLiteral("insert into ClientRef (cdClient, Client, cdSignClient, cdClientParent) values (%1, "
                               "'Сотрудник %1', 1, 1010)")
                    .arg(e));
    for (const auto &m : moves)
        asOwner(move.arg(m.key).arg(99101 + m.key % 10 - 1).arg(m.type).arg(QLatin1String(m.day)).arg(m.where));
    for (const int doc : {1000, 1004})
        asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                               "cdClientSelf, cdPeriod, Options) values (99%1, %1, 0, 'Т', '2029-03-01', 1010, %2, 0)")
                    .arg(doc)
                    .arg(march));
    const QString line =
        QStringLiteral("insert into ClientDocList (cdDocum, cdSignDocum, cdClient, cdValType, ValueDP, "
                       "cdKindOfPay, cdPeriod, cdClientSelf, cdEmployeeMove) values (99%1, %1, %2, "
                       "%3, %4, %5, %6, %7, %8)");
    for (int e = 99101; e <= 99105; ++e) {
        asOwner(line.arg(1000).arg(e).arg(1).arg(30000).arg(1).arg(march).arg(kDept).arg(0));
        asOwner(line.arg(1004).arg(e).arg(0).arg(25).arg(7731).arg(march).arg(kDept).arg(0));
    }
    asOwner(line.arg(1000).arg(99105).arg(1).arg(6000).arg(1).arg(march).arg(kDept).arg(99215));
    for (int e = 99101; e <= 99105; ++e)
        ASSERT_EQ(calc(e, march, 1), QStringLiteral("1")) << e;

    QStringList got;
    data::Query q(db());
    q.setSQL(QStringLiteral("select R.cdClient, R.cdKindOfPay, R.cdEmployeeMove, R.Days, R.Hours, R.SummaPay, "
                            "(select sum(H.Days) from PayRoll_Hours H where H.cdPayRoll = R.cdPayRoll) from PayRoll R "
                            "where R.cdClient between 99101 and 99105 order by 1, 2, 3, 6"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        QStringList row;
        for (int i = 0; i < 3; ++i)
            row << q.Fields(i)->AsString();
        row << QString::number(q.Fields(3)->AsFloat()) << QString::number(q.Fields(4)->AsFloat())
            << QString::number(q.Fields(5)->AsFloat(), 'f', 2)
            << (q.Fields(6)->IsNull() ? QStringLiteral("-") : QString::number(q.Fields(6)->AsFloat()));
        got << row.join(QLatin1Char(' '));
    }
    q.Close();
    const QStringList expected = {
        QStringLiteral("99101 1 99201 21 167 30000.00 21"), QStringLiteral("99101 215 99201 0 0 4875.00 -"),
        QStringLiteral("99101 943 99201 0 0 32625.00 -"),   QStringLiteral("99101 7731 99201 0 0 7500.00 -"),
        QStringLiteral("99102 1 99202 13 103 18571.43 13"), QStringLiteral("99102 215 99202 0 0 3017.86 -"),
        QStringLiteral("99102 943 99202 0 0 20196.43 -"),   QStringLiteral("99102 7731 99202 0 0 4642.86 -"),
        QStringLiteral("99103 1 99213 15 120 21428.57 15"), QStringLiteral("99103 215 99213 0 0 3482.14 -"),
        QStringLiteral("99103 943 99213 0 0 23303.57 -"),   QStringLiteral("99103 7731 99213 0 0 5357.14 -"),
        QStringLiteral("99104 1 99204 21 167 30000.00 21"), QStringLiteral("99104 215 99204 0 0 4875.00 -"),
        QStringLiteral("99104 943 99204 0 0 32625.00 -"),   QStringLiteral("99104 7731 99204 0 0 7500.00 -"),
        QStringLiteral("99105 1 99215 12 96 3428.57 12"),   QStringLiteral("99105 1 99215 21 167 30000.00 21"),
        QStringLiteral("99105 215 99215 0 0 5432.14 -"),    QStringLiteral("99105 943 99215 0 0 36353.57 -"),
        QStringLiteral("99105 7731 99215 0 0 8357.14 -"),
    };
    EXPECT_EQ(got, expected);
}

} // namespace
