#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The program's help: HTML pages in a folder beside the program, named after
// the program file without its last extension followed by "-help"
// (erpdesk → erpdesk-help/). The contents page is index.html, the topic of a
// context number N is topic-N.html. Without that folder every help command
// does nothing and returns 0, as a missing help library did.
namespace sys {

inline constexpr int kHelpContents = 1;
inline constexpr int kHelpContext = 15;
inline constexpr int kHelpPopup = 14;

// The folder the pages are looked for in.
[[nodiscard]] QString helpFolder();
// Another folder (tests, or an installation that keeps its pages elsewhere);
// an empty text goes back to the one beside the program.
void setHelpFolder(const QString &folder);
// What opens a page; by default the desktop's browser. Tests replace it.
void setHelpOpener(std::function<bool(const QUrl &)> opener);

// Command 1 opens the contents, 15 the topic of context number Data (the
// contents when that topic has no page), 14 the topic as a pop-up (here the
// same page). 1 when a page was opened, else 0.
int CallHtmlHelp(int command, int data);
// The page CallHtmlHelp would open for the command, or an empty text when
// it opens none (help not installed, an unknown command).
[[nodiscard]] QString helpPage(int command, int data);

} // namespace sys
