#pragma once

#include <QString>

// The wait window during long operations, through the dialog service.
namespace shell {

// Replaces a shown wait window; a blank message keeps the default text.
void ShowWait(const QString &message = QString());
void HideWait();
// Set between ShowWait and HideWait.
[[nodiscard]] bool IsWaiting();

} // namespace shell
