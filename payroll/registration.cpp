#include "payroll/registration.h"

#include "payroll/empl_list.h"
#include "payroll/pay_calend.h"

namespace payroll {

void RegisterPayroll()
{
    // Each window of this library adds its registration here as it lands.
    RegisterEmplList();
    RegisterPayCalend();
}

} // namespace payroll
