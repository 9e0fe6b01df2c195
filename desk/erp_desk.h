#pragma once

#include <QStringList>

namespace shell {

// The whole program on the real database connection (named DURVABASE): the
// data module, the exception window, start-up's parts and the main window
// joined for RunProgramBody.
int RunErpDesk(const QStringList &arguments);

} // namespace shell
