#pragma once

namespace payroll {

// The entry points of the payroll text loads and the cost-price file, one
// table feeding both: the loads by their menu names and "PrimeCostToFile".
// "LoadWritFromFile" has no load and stays unregistered.
void RegisterPayrollLoads();
void UnregisterPayrollLoads();

} // namespace payroll
