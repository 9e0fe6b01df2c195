#pragma once

#include <QStringList>

class QIODevice;

// The fixed-asset client's program body: the login (assetdesk.ini), the
// settings, the firm settled as erpdesk settles it, the splash while the
// session is built, then the main window's message loop.
namespace assetdesk {

// 0 after a normal end; 1 when the login failed or was cancelled or no firm
// was chosen. Arguments counted without the program path.
int AssetDeskMain(const QStringList &arguments);

// "-" as the password (the third argument) is replaced by the first line of
// the input, as erpdesk takes it, so that the password need not show in the
// process list; other arguments come back as they were.
QStringList PasswordFromInput(QStringList arguments, QIODevice &input);

} // namespace assetdesk
