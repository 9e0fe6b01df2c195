#pragma once

// The help commands of the main windows and of every view window (F1, the
// help button): the page opened in the desktop's browser, or a message saying
// why none opened (help not installed, or the page and its path when the
// desktop could not open it), so a key or a click never does nothing.
namespace views {

// CallHtmlHelp's command and data; true when a page opened.
bool ShowHelp(int command, int data);

} // namespace views
