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
        // 13 per cent of 37 500 less 1 400, in whole roubles.
        {fullRows, 215, 4693},
        {fullRows, 943, 20807},
        {lateRows, 1, 15714.29},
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
    // The tax follows what the rows are now.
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

} // namespace
