#pragma once

namespace payroll {

// Registers the windows and references of payroll and personnel with the
// view layer's registries; called once at start-up.
void RegisterPayroll();

} // namespace payroll
