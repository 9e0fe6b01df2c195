#pragma once

#include <QString>
#include <QStringList>

// The process-wide list of script-export lines: report scripts append to it
// (AddScriptExpLine), grid printing writes the printed table into it, and
// the manual CSV export saves it line by line. Nothing empties it but
// ClearScriptExp and the start of a grid print. User-interface thread only.
namespace report {

[[nodiscard]] QStringList &ScriptExpList();
void AddScriptExpLine(const QString &line);
void ClearScriptExp();

} // namespace report
