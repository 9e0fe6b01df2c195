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
        // 13 per cent of 37 500 less 1 400.
        {fullRows, 215, 4693},
        {fullRows, 943, 20807},
        {lateRows, 1, 15714.29},
        // 13 per cent of 15 714.29 is 2 042.8577: 2 043 roubles.
        {lateRows, 215, 2043},
        {lateRows, 943, 13671.29},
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

// The 13 per cent tax is one rule in whole roubles, 50 kopecks and more up:
// the calculation's tax and the payslip's check of it over the year agree.
TEST_F(PayCalcTest, TheIncomeTaxIsOneRuleInWholeRoubles)
{
    const struct
    {
        const char *base;
        double tax;
    } cases[] = {{"-100", 0},           {"0", 0},           {"3.84", 0},     {"3.85", 1},          {"50", 7},
                 {"100.05", 13},        {"15714.29", 2043}, {"36100", 4693}, {"154182.92", 20044}, {"154175.38", 20043},
                 {"34999.999999", 4550}};
    for (const auto &c : cases)
        EXPECT_NEAR(selectOne(QStringLiteral("select PAY_INCOME_TAX13(%1) from RDB$DATABASE").arg(c.base)).toDouble(),
                    c.tax, 1e-9)
            << c.base;
    const int late = hire(99003, QStringLiteral("Копейкин Кирилл"), QStringLiteral("2029-03-16"));
    line(1000, late, 1, 30000, march);
    EXPECT_EQ(calc(late, march, 1), QStringLiteral("1"));
    EXPECT_NEAR(rows(late, march).at(215), 2043, 0.001);
    EXPECT_NEAR(rows(late, march).at(943), 15714.29 - 2043, 0.001);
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
    EXPECT_NEAR(r.at(215), 5200, 0.001);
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
        QStringLiteral("99102 1 99202 13 103 18571.43 13"), QStringLiteral("99102 215 99202 0 0 3018.00 -"),
        QStringLiteral("99102 943 99202 0 0 20196.29 -"),   QStringLiteral("99102 7731 99202 0 0 4642.86 -"),
        QStringLiteral("99103 1 99213 15 120 21428.57 15"), QStringLiteral("99103 215 99213 0 0 3482.00 -"),
        QStringLiteral("99103 943 99213 0 0 23303.71 -"),   QStringLiteral("99103 7731 99213 0 0 5357.14 -"),
        QStringLiteral("99104 1 99204 21 167 30000.00 21"), QStringLiteral("99104 215 99204 0 0 4875.00 -"),
        QStringLiteral("99104 943 99204 0 0 32625.00 -"),   QStringLiteral("99104 7731 99204 0 0 7500.00 -"),
        QStringLiteral("99105 1 99215 12 96 3428.57 12"),   QStringLiteral("99105 1 99215 21 167 30000.00 21"),
        QStringLiteral("99105 215 99215 0 0 5432.00 -"),    QStringLiteral("99105 943 99215 0 0 36353.71 -"),
        QStringLiteral("99105 7731 99215 0 0 8357.14 -"),
    };
    EXPECT_EQ(got, expected);
}

// A piece worker (form of pay "Сдельная") is paid from his piece-work,
// brigadier and premium lines without a salary line; a time worker without
// one is still refused. The loads write their lines on the firm: such a line
// is the employee's department's, as one without a department is. The tax
// of 27 750 is 3 607.50: 3 608 roubles.
TEST_F(PayCalcTest, PieceWorkersAndLinesOnTheFirmArePaid)
{
    constexpr int kFirm = 1010;
    const int piece = hire(99021, QStringLiteral("Сдельщик Семён"), QStringLiteral("2029-01-10"));
    const int time = hire(99022, QStringLiteral("Повременщик Пётр"), QStringLiteral("2029-01-10"));
    const int salaried = hire(99023, QStringLiteral("Окладник Олег"), QStringLiteral("2029-01-10"));
    asOwner(QStringLiteral("update EmployeeMove set cdPayForm = 2 where cdEmployeeMove = %1").arg(piece + 100));
    asOwner(QStringLiteral("update EmployeeMove set cdPayForm = 1 where cdEmployeeMove = %1").arg(time + 100));
    line(1013, piece, 8860, 22500, march, false, QString(), kFirm);
    line(1013, piece, 8862, 2250, march);
    line(1014, piece, 8863, 3000, march, false, QString(), kFirm);
    line(1007, time, 8864, 1000, march, false, QString(), kFirm);
    line(1000, salaried, 1, 30000, march);
    line(1007, salaried, 8864, 5000, march, false, QString(), kFirm);

    EXPECT_EQ(calc(piece, march, 1), QStringLiteral("1"));
    EXPECT_EQ(calc(time, march, 1), QStringLiteral("0 Нет оклада (тарифа) сотрудника в этом периоде"));
    EXPECT_TRUE(rows(time, march).empty());
    // A piece worker with nothing to pay is named too.
    const int idle = hire(99024, QStringLiteral("Простой Прохор"), QStringLiteral("2029-01-10"));
    asOwner(QStringLiteral("update EmployeeMove set cdPayForm = 2 where cdEmployeeMove = %1").arg(idle + 100));
    EXPECT_EQ(calc(idle, march, 1), QStringLiteral("0 Нет сдельных и других начислений сотрудника в этом периоде"));
    EXPECT_EQ(calc(salaried, march, 1, kFirm), QStringLiteral("1"));
    EXPECT_EQ(rows(piece, march),
              (std::map<int, double>{{8860, 22500}, {8862, 2250}, {8863, 3000}, {215, 3608}, {943, 24142}}));
    EXPECT_EQ(rows(salaried, march), (std::map<int, double>{{1, 30000}, {8864, 5000}, {215, 4550}, {943, 30450}}));
    // The line on the firm is paid in his department's statement.
    EXPECT_EQ(count(QStringLiteral("select R.cdPayRoll from PayRoll R join DocumRef D on D.cdDocum = R.cdDocum "
                                   "where R.cdClient = %1 and R.cdKindOfPay = 8860 and R.cdClientSelf = %2 "
                                   "and D.cdClientSelf = %2")
                        .arg(piece)
                        .arg(kDept)),
              1);
}

// The tax accumulations a load gives the months before count whole: the
// income (347), the child (469) and the employee (472) deductions and the
// tax withheld (215). 13 % × (35 000 + 35 000 − 400 − 1 400) − 4 550 =
// 4 316; 13 % × (20 000 + 20 000 − 400) − 2 548 = 2 600. The payslip's
// check finds nothing to mend.
TEST_F(PayCalcTest, LoadedTaxAccumulationsCountWhole)
{
    const int february = periodOf(QStringLiteral("2029-02-01"));
    const int children = hire(99031, QStringLiteral("Накопленная Нина"), QStringLiteral("2029-01-10"));
    const int own = hire(99032, QStringLiteral("Накопленный Олег"), QStringLiteral("2029-01-10"));
    const struct
    {
        int employee;
        double sum;
        int kind;
    } loads[] = {{children, 35000, 347}, {children, 4550, 215}, {children, 1400, 469},
                 {own, 20000, 347},      {own, 2548, 215},      {own, 400, 472}};
    for (const auto &l : loads)
        asOwner(QStringLiteral("execute procedure LOAD_PAYROLL(%1, %2, %3, 1010, %4)")
                    .arg(l.employee)
                    .arg(l.sum, 0, 'f', 2)
                    .arg(l.kind)
                    .arg(february));
    line(1000, children, 1, 35000, march);
    line(1020, children, 7732, 400, march);
    line(1000, own, 1, 20000, march);
    const struct
    {
        int employee;
        double tax;
    } cases[] = {{children, 4316}, {own, 2600}};
    for (const auto &c : cases) {
        ASSERT_EQ(calc(c.employee, march, 1), QStringLiteral("1")) << c.employee;
        EXPECT_NEAR(rows(c.employee, march).at(215), c.tax, 0.001) << c.employee;
        EXPECT_NEAR(
            selectOne(
                QStringLiteral("select DeltaTax13 from SELECT_PAY_CALC_LIST(1010, %1, %2)").arg(c.employee).arg(march))
                .toDouble(),
            0, 0.001)
            << c.employee;
    }
    // 2-НДФЛ reads the same year: 70 000 of income 2000, the deductions 104
    // 1 400 and 103 400, and 4 550 + 4 316 withheld, 13 % of 68 200.
    EXPECT_EQ(selectOne(QStringLiteral("select list(CdTaxCode || ':' || cast(Incoms_Summa as integer)) from "
                                       "SELECT_TAX_INCOMS(%1, 1010, 2029, 3)")
                            .arg(children))
                  .toString(),
              QStringLiteral("2000:35000,2000:35000"));
    EXPECT_EQ(selectOne(QStringLiteral("select list(Code_Deduct || ':' || cast(Deduct_Summa as integer)) from "
                                       "SELECT_TAX_DEDUCT(%1, 1010, 2029, 3)")
                            .arg(children))
                  .toString(),
              QStringLiteral("103:400,104:1400"));
    EXPECT_NEAR(
        selectOne(
            QStringLiteral("select sum(SummaPay) from PayRoll where cdClient = %1 and cdKindOfPay = 215").arg(children))
            .toDouble(),
        8866, 0.001);
}

// Up to 4 000 a year of material aid (income 2760) is free of the tax, as
// deduction 503: March's 5 000 with a salary of 30 000 is taxed on 31 000
// (4 030); April's 3 000 finds the limit used: 13 % × (31 000 + 33 000) −
// 4 030 = 4 290. The payslip counts the freed 4 000 as untaxed, 2-НДФЛ
// gives 2760 5 000 with 503 4 000.
TEST_F(PayCalcTest, MaterialAidIsFreeOfTheTaxUpToItsYearlyLimit)
{
    const int e = hire(99041, QStringLiteral("Помощь Мария"), QStringLiteral("2029-01-10"));
    line(1000, e, 1, 30000, march, false, QStringLiteral("2029-12-31"));
    line(122, e, 7736, 5000, march);
    line(122, e, 7736, 3000, april);
    ASSERT_EQ(calc(e, march, 1), QStringLiteral("1"));
    EXPECT_NEAR(rows(e, march).at(215), 4030, 0.001);
    EXPECT_NEAR(selectOne(QStringLiteral("select Tax_Free from SELECT_PAY_CALC_LIST(1010, %1, %2)").arg(e).arg(march))
                    .toDouble(),
                4000, 0.001);
    data::Query q(db());
    q.setSQL(QStringLiteral("select CdTaxCode, Incoms_Summa, Code_Deduct, Deduct_Summa from SELECT_TAX_INCOMS(%1, "
                            "1010, 2029, 3) where NMonth = 3 and CdTaxCode = 2760")
                 .arg(e));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_NEAR(q.Fields(1)->AsFloat(), 5000, 0.001);
    EXPECT_EQ(q.Fields(2)->AsInteger(), 503);
    EXPECT_NEAR(q.Fields(3)->AsFloat(), 4000, 0.001);
    q.Close();
    ASSERT_EQ(calc(e, april, 1), QStringLiteral("1"));
    EXPECT_NEAR(rows(e, april).at(215), 4290, 0.001);
}

// Alimony of 25 % is withheld from the month's earnings after the tax:
// 25 % × (30 000 + 7 500 − 4 875) = 8 156.25, and the second half pays
// 37 500 − 4 875 − 8 156.25 = 24 468.75.
TEST_F(PayCalcTest, AlimonyIsWithheldFromEarningsAfterTheTax)
{
    const int e = hire(99051, QStringLiteral("Алиментщик Антон"), QStringLiteral("2029-01-10"));
    line(1000, e, 1, 30000, march);
    line(1004, e, 7731, 25, march, true);
    line(1011, e, 7734, 25, march, true);
    ASSERT_EQ(calc(e, march, 1), QStringLiteral("1"));
    const std::map<int, double> r = rows(e, march);
    EXPECT_NEAR(r.at(215), 4875, 0.001);
    EXPECT_NEAR(r.at(7734), 8156.25, 0.001);
    EXPECT_NEAR(r.at(943), 24468.75, 0.001);
}

// A payroll statement deleted takes its pay rows with it; while any of them
// is fixed it is refused whole, rows and all.
TEST_F(PayCalcTest, AStatementGoesWithItsPayRowsOrNotAtAllWhileFixed)
{
    const int e = hire(99061, QStringLiteral("Удалённый Устин"), QStringLiteral("2029-01-10"));
    line(1000, e, 1, 30000, march);
    ASSERT_EQ(calc(e, march, 1), QStringLiteral("1"));
    const int statement =
        selectOne(QStringLiteral("select first 1 cdDocum from PayRoll where cdClient = %1 and cdKindOfPay = 1").arg(e))
            .toInt();
    ASSERT_NE(statement, 0);
    const QString ofStatement = QStringLiteral("select cdPayRoll from PayRoll where cdDocum = %1").arg(statement);
    ASSERT_EQ(count(ofStatement), 3);
    const auto remove = [&]() -> QString {
        data::Query q(db());
        q.setSQL(QStringLiteral("execute procedure DOCUMDELETE %1").arg(statement));
        try {
            payroll::detail::inOwnTransaction(&db(), [&] { q.ExecSQL(); });
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    asOwner(QStringLiteral("update PayRoll set Payed = 1 where cdDocum = %1 and cdKindOfPay = 1").arg(statement));
    EXPECT_TRUE(remove().contains(QStringLiteral(
        "Расчетная ведомость не удалена: в ней зафиксированных строк зарплаты 1 (сначала отмените фиксацию ЗП)")));
    EXPECT_EQ(count(ofStatement), 3);
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdDocum = %1").arg(statement)), 1);
    asOwner(QStringLiteral("update PayRoll set Payed = 0 where cdDocum = %1").arg(statement));
    EXPECT_EQ(remove(), QString());
    EXPECT_EQ(count(ofStatement), 0);
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdDocum = %1").arg(statement)), 0);
}

} // namespace
