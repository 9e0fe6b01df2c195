#pragma once

#include <QString>

#include <stdexcept>

// The program's plain-text log: one dated entry per event, appended in
// Windows-1251, each entry opening and closing the file so that several copies
// of the program can share it.
namespace shell {

// A log file that cannot be created, opened or written.
class LogError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Appends "dd.mm.yyyy hh:nn:ss", a blank, the text and CR LF; text with line
// breaks is written as it is. Does nothing while no application object
// exists. throws LogError
void WriteLog(const QString &text);

// The log's path: the program's path with the extension ".log" when the
// program's folder is writable, else the same name in the user's state folder
// ($XDG_STATE_HOME or ~/.local/state, under the application's name).
[[nodiscard]] QString logFilePath();
// The user's state folder ($XDG_STATE_HOME or ~/.local/state, under the
// application's name); not made here.
[[nodiscard]] QString userStateFolder();
// Sends the log elsewhere (a command-line option, tests); empty restores the default.
void setLogFilePath(const QString &path);

} // namespace shell
