#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace payroll {

// One row of a payslip: the month the pay relates to, the kind's code and
// payslip name, its type (10 accruals first) and the sum; Days empty when
// the rows have no hours.
struct PayslipRow
{
    QString codePay;
    QString kindOfPay;
    int cdTypeOfPay = 0;
    std::optional<double> days;
    double summaPay = 0;
};

// The payslip's year-to-date figures (Select_Pay_Calc_List).
struct PayslipTotals
{
    double Nachisl = 0, Mater_Help = 0, Tax_Lgot = 0, Add_Tax_Base = 0, Total_Tax_Base = 0, Tax_Free = 0, Tax_13 = 0,
           Mater_Profit = 0, Dividend = 0, Tax_35 = 0, Prof_Union = 0, Total_Income = 0, DeltaTax13 = 0, DeltaTax35 = 0;
};

// Everything one payslip shows, read from the database by
// TPrintOneCalcListDM or made by a test.
struct PayslipData
{
    QString firm;
    QString tabNom;
    QString client;
    bool contract = false;
    QDate monthDate;
    QString clientWhere;
    QString uchastok;
    QString categ;
    // (valuedp, count) of the dependants' lines: 1 ordinary, 2 privileged.
    std::vector<std::pair<int, int>> dependants;
    std::vector<PayslipRow> rows;
    PayslipTotals totals;
};

// The lines of one payslip, 70 characters each; a single blank line when
// there are no rows. Money is written with a point whatever the session's
// separator.
[[nodiscard]] QStringList BuildPayslip(const PayslipData &data);

// The file form of a payslip: each line twice, side by side.
[[nodiscard]] QStringList DoublePayslip(const QStringList &lines);

// The month of the payslip's title: "Январь 2025 г.".
[[nodiscard]] QString PayslipMonth(const QDate &date);

// A line as the 866 files can print it: quotation marks 866 lacks become
// the plain double quote.
[[nodiscard]] QString Dos866Printable(const QString &line);

// Writes the lines of a payroll file in code page 866, CR LF after each,
// each cut to 255 characters, into a temporary file renamed over the old
// one, so that a failed write keeps what was there. False with the reason
// ("Не удалось записать файл …") in error.
bool WritePayrollFile(const QString &path, const QStringList &lines, QString *error);

// The same in the code page given; Windows-1251 files (the cost-price,
// comparison and advance-analysis files) keep their lines whole.
enum class PayrollFileCodePage { Dos866, Win1251 };
bool WritePayrollFile(const QString &path, const QStringList &lines, PayrollFileCodePage codePage, QString *error);

// Appends the payslip of one employee, period and department to Lines
// (TPrintOneCalcListDM reads it) and reports year-to-date tax differences
// above 1 in message boxes. throws data::Error
void FillPayslip(QStringList &Lines, int cdPeriod, int cdEmployee, int cdClientSelf, int cdClientFirm,
                 const QDate &MonthDate);

// The save dialog of the payroll text files, starting in the setting
// Payroll/OutputFolder; none when cancelled.
[[nodiscard]] std::optional<QString> AskPayrollOutputFile(const QString &caption);

// Asks for the file (starting in the setting Payroll/OutputFolder), writes
// the doubled payslip and shows it: through the program of the setting
// Payroll/TextViewer, else in the text window. Cancel does nothing; the
// path written, else empty.
QString SavePayslipToFile(int cdPeriod, int cdEmployee, int cdClientSelf, int cdClientFirm, const QDate &MonthDate);

// Shows a written payroll file: the text program of Payroll/TextViewer
// started on it, or the text window. Registered so that the statement
// document's payslips show the same way.
void ShowPayrollFile(const QString &path, const QString &caption);

} // namespace payroll
