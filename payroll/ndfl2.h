#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace payroll {

// The annual income-tax statement of one employee (form "2 НДФЛ"): which
// cell of the form's sheet gets which value.

struct Ndfl2Income
{
    int month = 0;
    int taxCode = 0;
    double sum = 0;
    int deductCode = 0;
    double deductSum = 0;
};

struct Ndfl2Deduction
{
    int code = 0;
    double sum = 0;
};

struct Ndfl2Data
{
    QDate today;
    QString firmInn, firmKpp, firmName, firmOkato;
    QString inn, name, dateBorn;
    int cdPsp = 0;
    QString pspSerial, pspSerialChar, pspNum;
    QString wrtIndex, wrtRegion, wrtDistrict, wrtCity, wrtExurb, wrtStreet, wrtHouse, wrtBuilding, wrtFlat;
    std::vector<Ndfl2Income> incomes;
    std::vector<Ndfl2Deduction> deductions;
    double withheld = 0;
};

struct Ndfl2Cell
{
    int row = 0;
    int column = 0;
    QString text;
    std::optional<double> number; // set: the cell is a number
};

struct Ndfl2Result
{
    std::vector<Ndfl2Cell> cells;
    // Set: the statement stops, nothing is shown.
    QString error;
    // The computed and the withheld tax differ in whole units.
    bool taxDiffers = false;
    double base = 0;
    double tax = 0;
};

// The month typed, trimmed and padded to two digits ("3" gives "03"); empty
// unless it is "01" ... "12".
[[nodiscard]] QString Ndfl2Month(const QString &typed);

[[nodiscard]] Ndfl2Result FillNdfl2(const Ndfl2Data &data);

inline const QString kNdfl2MonthError = QStringLiteral("Ошибка! Неправильно задан месяц !!!");
inline const QString kNdfl2DeductionsError = QStringLiteral("Ошибка! Количество стандартных вычетов > 4");
inline const QString kNdfl2TaxWarning =
    QStringLiteral("Внимание возможна ошибка расчетов! Сумма налога исчисленная не равна Сумме удержанной!");

} // namespace payroll
