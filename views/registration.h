#pragma once

namespace views {

// Start-up: the view layer's own forms and entries by name — the three date
// dialogs in the form registry, the change-history windows among the entry
// points. Running it again adds nothing twice.
void RegisterViews();

} // namespace views
