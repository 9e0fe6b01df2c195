#pragma once

namespace reports {

// Puts the program's report dialog controls ("frRefEdit", "frContext",
// "DateTimeControl") into the engine's control registry, so that bodies
// holding them load; once at start-up (a second call replaces them).
void RegisterReportDialogControls();

} // namespace reports
