/*
 * Turns the data of one person's income statement into a list of cells, each with a row, a column
 * and either text or a number, plus the computed base and tax. FillNdfl2 writes the heading, then
 * the income rows, then the deductions, summing as it goes, and fills the totals last because they
 * depend on those sums. Ndfl2Month separately normalises a typed month.
 */
#include "payroll/ndfl2.h"

#include <cmath>

namespace payroll {

// Returns the month in two characters, or an empty string for unusable input: " 3 " gives "03",
// while "13" and "0" give nothing. The size test also turns away "003", which would convert to 3.
QString Ndfl2Month(const QString &typed)
{
    QString month = typed.trimmed();
    if (month.size() == 1)
        month.prepend(QLatin1Char('0'));
    bool ok = false;
    const int n = month.toInt(&ok);
    if (!ok || month.size() != 2 || n < 1 || n > 12)
        return {};
    return month;
}

Ndfl2Result FillNdfl2(const Ndfl2Data &data)
{
    Ndfl2Result result;
    const auto text = [&result](int row, int column, const QString &value) {
        result.cells.push_back({row, column, value, std::nullopt});
    };
    const auto number = [&result](int row, int column, double value) {
        result.cells.push_back({row, column, QString(), value});
    };
    text(3, 42, data.today.toString(QStringLiteral("dd.MM.yyyy")));
    text(5, 33, data.firmInn);
    text(5, 42, data.firmKpp);
    text(8, 2, data.firmName);
    text(9, 11, data.firmOkato);
    // The placeholder text for an unknown number is not printed; the cell is simply not written.
    // The city below is handled the same way.
    if (data.inn != QStringLiteral("Не определен"))
        text(11, 8, data.inn);
    text(11, 33, data.name);
    text(13, 18, QStringLiteral("1"));
    text(13, 31, data.dateBorn);
    text(13, 53, QStringLiteral("643"));
    if (data.cdPsp == 2)
        text(14, 27, QStringLiteral("21"));
    text(14, 45, data.pspSerial + QLatin1Char(' ') + data.pspSerialChar + QStringLiteral(", ") + data.pspNum);
    text(15, 40, data.wrtIndex);
    text(15, 54, data.wrtRegion);
    text(16, 8, data.wrtDistrict);
    if (data.wrtCity != QStringLiteral("нет"))
        text(16, 22, data.wrtCity);
    text(16, 42, data.wrtExurb);
    text(18, 8, data.wrtStreet);
    text(18, 38, data.wrtHouse);
    text(18, 45, data.wrtBuilding);
    text(18, 54, data.wrtFlat);
    text(21, 20, QStringLiteral("13"));

    // Eighteen income rows fill the left block, the others the right one.
    double incomes = 0;
    double incomeDeductions = 0;
    int i = 0;
    for (const Ndfl2Income &income : data.incomes) {
        ++i;
        // Both blocks start at row 23: income 1 goes to 22 + 1 and income 19 to 4 + 19, the latter
        // 30 columns further right. Income 18 ends the left block at row 40.
        const int row = i <= 18 ? 22 + i : 4 + i;
        const int base = i <= 18 ? 0 : 30;
        text(row, base + 2, QString::number(income.month));
        text(row, base + 5, QString::number(income.taxCode));
        number(row, base + 9, income.sum);
        text(row, base + 17, QString::number(income.deductCode));
        number(row, base + 23, income.deductSum);
        incomes += income.sum;
        incomeDeductions += income.deductSum;
    }

    static const int positions[] = {2, 18, 32, 48};
    double standard = 0;
    double property = 0;
    int used = 0;
    for (const Ndfl2Deduction &deduction : data.deductions) {
        // Zero deductions are dropped before the count, so they take up none of the four places on
        // row 43.
        if (deduction.sum == 0)
            continue;
        // A fifth non-zero deduction stops the filling: the result carries the error and the cells
        // written so far, but base, tax and the totals are not computed.
        if (used == 4) {
            result.error = kNdfl2DeductionsError;
            return result;
        }
        text(43, positions[used], QString::number(deduction.code));
        number(43, positions[used] + 5, deduction.sum);
        ++used;
        (deduction.code == 311 ? property : standard) += deduction.sum;
    }

    // A base of 50.00 shows the rounding that follows: 5000 kopecks * 13 + 5000 = 70000, and whole
    // division by 10000 gives 7, where 13 per cent is exactly 6.50.
    result.base = incomes - incomeDeductions - property - standard;
    // The tax is in whole roubles, 50 kopecks and more up, as the payroll
    // withholds it: 13 per cent of the base taken to the kopeck, in whole
    // numbers so that half a rouble is not lost to a binary fraction.
    result.tax = result.base <= 0 ? 0 : static_cast<double>((std::llround(result.base * 100) * 13 + 5000) / 10000);
    number(46, 36, standard);
    number(47, 37, property);
    number(49, 44, incomes);
    number(50, 44, result.base);
    number(51, 44, result.tax);
    number(52, 44, data.withheld);
    // Compared in whole roubles: against a tax of 130, a withheld 130.40 counts as equal and
    // 130.50 as different.
    result.taxDiffers = std::llround(result.tax) != std::llround(data.withheld);
    return result;
}

} // namespace payroll
