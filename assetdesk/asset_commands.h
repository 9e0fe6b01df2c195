#pragma once

#include "desk/menu_commands.h"

namespace assetdesk {

// The select the asset document journals list through; the journal fills
// its parameters.
[[nodiscard]] QString assetDocumentSelect();

// The fixed-asset client's main window commands: every item of its menus,
// its document and report pop-ups and every button of its strip is a row.
[[nodiscard]] const shell::MenuCommandSet &assetDeskCommands();

} // namespace assetdesk
