#pragma once

namespace shell {

// Registers the shell's own service windows under the names the main
// window's commands use: "TAboutBox" and, with their windows, the settings
// editor "TOptConst" and the firm deletion "ShowDeleteClient".
void RegisterSettingsWindows();

} // namespace shell
