#pragma once

#include <QString>

namespace accounting {

// Where the bank-client exchange files live on this system: the user's
// exchange folder (setting "General"/"BankFolder", default ~/bank), made
// owner-only when missing, since statements and payment orders are the
// firm's bank details. Empty when it cannot be made.
[[nodiscard]] QString BankExchangeFolder(QString *error = nullptr);

// A description file's path: a relative one beside the program
// (erpdesk-bank/), an absolute one as it is.
[[nodiscard]] QString BankDescriptionPath(const QString &path);

// An output path of a description: a relative one in the exchange folder.
[[nodiscard]] QString BankOutputPath(const QString &path, const QString &folder);

} // namespace accounting
