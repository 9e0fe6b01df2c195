#pragma once

#include "payroll/load_layouts.h"
#include "payroll/load_log_form.h"

#include <QDate>

namespace payroll {

// The window of the accumulation loads (unit LoadPayRoll): amounts of a kind
// of pay per employee, firm and pay period handed to Load_PayRoll, which
// replaces what an earlier load of the same file recorded.
class TLoadPayRollForm : public TLoadLogForm
{
    Q_OBJECT

public:
    explicit TLoadPayRollForm(QWidget *parent = nullptr);
    ~TLoadPayRollForm() override;

    struct Period
    {
        int cdPeriod = 0;
        QDate fromDate;
        QDate toDate;
    };

    // A period-per-row load (ESN, taxes, accumulations) of the file; false
    // when the table was refused or the database failed (failure() says).
    bool LoadByRows(AccumulationLoad load, int cdClientSelf, const QString &path);
    // The ITR premium load with the month chosen: recorded in the month
    // before it.
    bool LoadPrem40(int cdClientSelf, const QString &path, const QDate &month);

    // GetPeriodQ: the period lying in the year and month.
    [[nodiscard]] std::optional<Period> findPeriod(int year, int month);

protected:
    // GetEmployeeQ: the employee of the trimmed name and the number.
    [[nodiscard]] std::optional<int> findEmployee(const QString &number, const QString &name);

private:
    void loadPayRoll(int cdEmployee, double summa, int cdKindOfPay, int cdPeriod);

    int m_firm = 0;
};

// The entries of the main window's payroll menu. With an empty file name
// the file is asked for and the log shown at the end; with a name that file
// is read and no window shows (a refusal or failure is thrown).
void LoadESNFromFile(int cdClientSelf, const QString &FileName);
void LoadPayRollNalogFromFile(int cdClientSelf, const QString &FileName);
void LoadPayRollFromFile(int cdClientSelf, const QString &FileName);
void LoadPayRollPrem40FromFile(int cdClientSelf);

} // namespace payroll
