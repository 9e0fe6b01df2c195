#pragma once

#include "payroll/payslip.h"

#include <QObject>

namespace controls {
class TKivQuery;
}

namespace payroll {

// The queries of one payslip: its rows, header, year-to-date figures,
// dependants and the days of the time sheets. Made for one payslip and
// freed after it.
class TPrintOneCalcListDM : public QObject
{
public:
    explicit TPrintOneCalcListDM(QObject *parent = nullptr);

    // The payslip of an employee, period and department; the firm's name
    // and the year-to-date figures are the firm's. throws data::Error
    [[nodiscard]] PayslipData Load(int cdPeriod, int cdEmployee, int cdClientSelf, int cdClientFirm,
                                   const QDate &MonthDate);

    controls::TKivQuery *GetPayCalcListHdrQ = nullptr;
    controls::TKivQuery *GetPayCalcListQ = nullptr;
    controls::TKivQuery *GetPayCalcListTotalQ = nullptr;
    controls::TKivQuery *GetIzhdevenecQ = nullptr;
    controls::TKivQuery *GetAddDayQ = nullptr;
    controls::TKivQuery *GetSignDayQ = nullptr;
};

} // namespace payroll
