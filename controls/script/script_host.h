#pragma once
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace script {

// What the engine needs of the program around it: where WRITE output, error
// boxes and information boxes go, what Readln reads, and the one folder from
// which "@file" sources, USES modules and DefIdent may load scripts. The host
// of a window (the grid, the analytic charts) routes these to its dialogs;
// tests install a recording host. The engine reaches the installed host
// through script::host(); there is one per process, like the global scope.
class ScriptHost
{
public:
    virtual ~ScriptHost();
    // Text of WRITE and WRITELN; WRITELN ends its output with "\n".
    virtual void write(const QString &text);
    // An error box (compile failures of TranslateSource, run-time stops).
    virtual void showError(const QString &text);
    // An information box (MsgInfo).
    virtual void showInfo(const QString &text);
    // One line for Readln; the default reads nothing and gives an empty line,
    // so a windowed program never blocks on its standard input.
    virtual QString readLine();
    // The scripts folder; empty means no file may be loaded.
    [[nodiscard]] virtual QString scriptsFolder() const;
};

// The installed host (a default one that writes to standard output and
// standard error when none is installed). Returns the previous host.
ScriptHost &host();
ScriptHost *setHost(ScriptHost *host);

// Reads a script file named by a source text (Windows-1251 bytes, "\" or "/"
// between folders) from the host's scripts folder. Absolute names, drive
// letters, ".." and names that lead outside the folder through links are
// refused like a missing file: nothing.
std::optional<std::string> readScriptFile(std::string_view name);

} // namespace script
