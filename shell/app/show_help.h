#pragma once

// The main windows' help commands: the page opened in the desktop's browser,
// or a message saying why none opened (help not installed, or the page and
// its path when the desktop could not open it), so a click never does
// nothing.
namespace shell {

// CallHtmlHelp's command and data; true when a page opened.
bool ShowHelp(int command, int data);

} // namespace shell
