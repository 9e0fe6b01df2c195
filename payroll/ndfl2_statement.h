#pragma once

#include <QString>

namespace payroll {

// The employee the statement is for: the current row of the staff list.
struct Ndfl2Employee
{
    int cdClient = 0;
    int cdClientFirm = 0;
    QString tabNom;
    QString client;
    QString clientFirm;
};

// Asks the year and the last month, confirms, fills form 6 (an .xlsx
// template of OutFormRef) for the employee and opens the filled copy, saved
// under a new name in the user's own folder (0700; the file 0600: it holds
// passport and INN data). The path written, empty when the user cancelled
// or the statement stopped with a message. throws data::Error
QString ShowNdfl2(const Ndfl2Employee &employee);

// The folder the statements go to.
[[nodiscard]] QString Ndfl2Folder();

} // namespace payroll
