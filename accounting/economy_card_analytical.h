#pragma once

#include <QString>

namespace accounting {

// The stored combination of an account and its analytic account on a
// template line (DEBETANALYTICAL, CREDITANALYTICAL): each padded on the left
// with blanks to 10 characters, never cut; empty when the analytic account
// is blank. The database compares postings' accounts with this text.
[[nodiscard]] QString AnalyticalText(const QString &account, const QString &analytic);

} // namespace accounting
