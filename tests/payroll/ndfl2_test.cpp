/*
 * Checks the filling of the 2-НДФЛ form as plain computation, with no database or spreadsheet: an
 * Ndfl2Data goes into FillNdfl2, and the result holds the cells to write, the base, the tax, an
 * error text and whether the withholding differs. Cells are looked up by row and column through
 * cellAt, so the tests pin the form's layout as well as its sums. Several tests change one
 * Ndfl2Data step by step and fill again, so each step builds on the values left by the one before.
 */
#include "payroll/ndfl2.h"

#include <gtest/gtest.h>

namespace {

using payroll::FillNdfl2;
using payroll::Ndfl2Cell;
using payroll::Ndfl2Data;
using payroll::Ndfl2Result;

// Returns the first cell at the place, or null when the form leaves it unwritten, which some tests
// expect. The pointer leads into result.cells, so it must not be kept after the result is assigned
// again.
const Ndfl2Cell *cellAt(const Ndfl2Result &result, int row, int column)
{
    for (const Ndfl2Cell &cell : result.cells)
        if (cell.row == row && cell.column == column)
            return &cell;
    return nullptr;
}

TEST(Ndfl2Test, TheMonthIsTwoDigitsFromOneToTwelve)
{
    const struct
    {
        // Spaces around the number are dropped and one digit gets a leading zero; whatever is not
        // a month gives an empty string, which is how a wrong month is reported.
        const char *typed;
        const char *month;
    } cases[] = {{"3", "03"}, {" 3 ", "03"}, {"12", "12"}, {"01", "01"}, {"13", ""},
                 {"0", ""},   {"00", ""},    {"", ""},     {"1a", ""},   {"-1", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(payroll::Ndfl2Month(QLatin1String(c.typed)), QLatin1String(c.month)) << c.typed;
}

TEST(Ndfl2Test, IncomesFillTheLeftBlockThenTheRightOne)
{
    Ndfl2Data data;
    // Nineteen incomes are one more than the left block's 18 rows. Each has its own code and sum,
    // so a misplaced one shows; months stop at 12, and only the last carries a deduction.
    for (int i = 1; i <= 19; ++i)
        data.incomes.push_back({i <= 12 ? i : 12, 2000 + i, 1000.0 * i, i == 19 ? 503 : 0, i == 19 ? 4000.0 : 0.0});
    const Ndfl2Result result = FillNdfl2(data);
    ASSERT_TRUE(result.error.isEmpty());
    // The first in row 23 from column 2, the 18th in row 40.
    ASSERT_NE(cellAt(result, 23, 5), nullptr);
    EXPECT_EQ(cellAt(result, 23, 5)->text, QStringLiteral("2001"));
    ASSERT_NE(cellAt(result, 40, 9), nullptr);
    EXPECT_EQ(*cellAt(result, 40, 9)->number, 18000);
    // The 19th in row 23 of the right block: columns 32, 35, 39, 47, 53.
    const struct
    {
        int column;
        // Null marks a place that is checked as a number; for the others the number column of this
        // table is not looked at.
        const char *text;
        double number;
    } right[] = {{32, "12", 0}, {35, "2019", 0}, {39, nullptr, 19000}, {47, "503", 0}, {53, nullptr, 4000}};
    for (const auto &c : right) {
        const Ndfl2Cell *cell = cellAt(result, 23, c.column);
        ASSERT_NE(cell, nullptr) << c.column;
        if (c.text) {
            EXPECT_EQ(cell->text, QLatin1String(c.text)) << c.column;
        } else {
            ASSERT_TRUE(cell->number.has_value()) << c.column;
            EXPECT_EQ(*cell->number, c.number) << c.column;
        }
    }
    // 1000 × (1 + 2 + … + 19) = 190 000. The total is before deductions; the 4 000 comes off only
    // in the base.
    EXPECT_EQ(*cellAt(result, 49, 44)->number, 190000);
    EXPECT_DOUBLE_EQ(result.base, 190000 - 4000);
}

TEST(Ndfl2Test, StandardDeductionsTakeFourPlacesOfRow43)
{
    Ndfl2Data data;
    data.incomes.push_back({1, 2000, 100000, 0, 0});
    // The 104 with a zero sum takes no place, so these five entries fill just four: the next 104
    // lands in column 18, not 32.
    data.deductions = {{103, 400}, {104, 0}, {104, 1000}, {311, 5000}, {105, 500}};
    Ndfl2Result result = FillNdfl2(data);
    ASSERT_TRUE(result.error.isEmpty());
    const struct
    {
        int column;
        const char *code;
        double sum;
    } places[] = {{2, "103", 400}, {18, "104", 1000}, {32, "311", 5000}, {48, "105", 500}};
    for (const auto &p : places) {
        ASSERT_NE(cellAt(result, 43, p.column), nullptr) << p.column;
        EXPECT_EQ(cellAt(result, 43, p.column)->text, QLatin1String(p.code));
        // A sum stands five columns right of its code: 2 and 7, 18 and 23, 32 and 37, 48 and 53.
        EXPECT_EQ(*cellAt(result, 43, p.column + 5)->number, p.sum);
    }
    // 400 + 1 000 + 500; the 5 000 of code 311 is kept out of this total and goes to the property
    // one.
    EXPECT_EQ(*cellAt(result, 46, 36)->number, 1900) << "the standard total";
    EXPECT_EQ(*cellAt(result, 47, 37)->number, 5000) << "the property total";
    EXPECT_DOUBLE_EQ(result.base, 100000 - 1900 - 5000);
    // 13 % of 93 100.
    EXPECT_DOUBLE_EQ(result.tax, 12103);

    data.deductions.push_back({108, 1});
    result = FillNdfl2(data);
    EXPECT_EQ(result.error, payroll::kNdfl2DeductionsError) << "a fifth deduction stops the statement";
}

TEST(Ndfl2Test, ANegativeBaseOwesNoTaxAndADifferentWithholdingIsNoticed)
{
    Ndfl2Data data;
    // 300 less the deduction of 400 leaves a base of -100. The base keeps its sign, but the tax
    // written is 0, which agrees with nothing withheld.
    data.incomes.push_back({1, 2000, 300, 0, 0});
    data.deductions = {{103, 400}};
    data.withheld = 0;
    Ndfl2Result result = FillNdfl2(data);
    EXPECT_DOUBLE_EQ(result.base, -100);
    EXPECT_EQ(*cellAt(result, 51, 44)->number, 0);
    EXPECT_FALSE(result.taxDiffers);

    // The deduction of 400 is still in data, hence a base of 9 600.
    data.incomes = {{1, 2000, 10000, 0, 0}};
    data.withheld = 1248; // 9600 × 13 % = 1248
    result = FillNdfl2(data);
    EXPECT_FALSE(result.taxDiffers);
    data.withheld = 1300;
    result = FillNdfl2(data);
    EXPECT_TRUE(result.taxDiffers);

    // The tax is in whole roubles, 50 kopecks and more up.
    data.deductions.clear();
    const struct
    {
        // 13 % of 50 is 6.50 and becomes 7; 13 % of 3.84 is 0.4992 and becomes 0.
        double income, tax;
    } whole[] = {{15714.29, 2043}, {50, 7}, {3.84, 0}, {154182.92, 20044}};
    for (const auto &w : whole) {
        data.incomes = {{1, 2000, w.income, 0, 0}};
        EXPECT_DOUBLE_EQ(FillNdfl2(data).tax, w.tax) << w.income;
    }
}

TEST(Ndfl2Test, PersonalFieldsFollowTheirRules)
{
    Ndfl2Data data;
    // These two texts stand for "no value" and count as such: the cell is not written at all,
    // rather than filled with the words.
    data.inn = QStringLiteral("Не определен");
    data.wrtCity = QStringLiteral("нет");
    data.cdPsp = 1;
    Ndfl2Result result = FillNdfl2(data);
    EXPECT_EQ(cellAt(result, 11, 8), nullptr);
    EXPECT_EQ(cellAt(result, 16, 22), nullptr);
    EXPECT_EQ(cellAt(result, 14, 27), nullptr);
    data.inn = QStringLiteral("770100000001");
    data.wrtCity = QStringLiteral("Москва");
    data.cdPsp = 2;
    data.pspSerial = QStringLiteral("45");
    data.pspSerialChar = QStringLiteral("01");
    data.pspNum = QStringLiteral("123456");
    result = FillNdfl2(data);
    EXPECT_EQ(cellAt(result, 11, 8)->text, QStringLiteral("770100000001"));
    EXPECT_EQ(cellAt(result, 16, 22)->text, QStringLiteral("Москва"));
    // The kind of document is translated, not copied: 2 is written as 21, while 1 above left the
    // cell out.
    EXPECT_EQ(cellAt(result, 14, 27)->text, QStringLiteral("21"));
    EXPECT_EQ(cellAt(result, 14, 45)->text, QStringLiteral("45 01, 123456"));
}

} // namespace
