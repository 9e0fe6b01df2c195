/*
 * Gathers the start-up registrations of the payroll windows into one function, so that the caller
 * needs no knowledge of the single windows.
 */
#include "payroll/registration.h"

#include "payroll/calc_pay_roll.h"
#include "payroll/empl_list.h"
#include "payroll/empl_pay_card.h"
#include "payroll/input_hours_form.h"
#include "payroll/leave_card.h"
#include "payroll/load_registration.h"
#include "payroll/pay_calend.h"
#include "payroll/pay_empl_doc.h"
#include "payroll/pay_roll_all.h"
#include "payroll/pay_roll_doc.h"
#include "payroll/piece_loads.h"
#include "payroll/piece_order_card.h"
#include "payroll/schedule.h"
#include "payroll/sick_list_card.h"
#include "payroll/staff_list_card.h"
#include "payroll/tabel_list.h"

namespace payroll {

// The calls run in the order written, and an exception from one would leave those after it
// unregistered. RegisterSchedule does nothing if its document type is already registered.
void RegisterPayroll()
{
    // Each window of this library adds its registration here as it lands.
    RegisterEmplList();
    RegisterPayCalend();
    RegisterPayEmplDocs();
    RegisterEmplPayCard();
    RegisterPayRollAll();
    RegisterInputHours();
    RegisterPayrollLoads();
    RegisterTabelList();
    RegisterSchedule();
    RegisterPayRollDoc();
    RegisterCalcPayRoll();
    RegisterPieceOrders();
    RegisterPieceLoads();
    RegisterPayLeave();
    RegisterPaySickList();
    RegisterStaffList();
}

} // namespace payroll
