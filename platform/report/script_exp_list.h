#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The process-wide list of script-export lines: report scripts append to it
// (AddScriptExpLine), grid printing writes the printed table into it, and
// the manual CSV export saves it line by line. Nothing empties it but
// ClearScriptExp and the start of a grid print. User-interface thread only.
//
// Every change counts in ScriptExpStamp, so that a report's preparation can
// tell whether it filled the list itself: a prepared report keeps the lines
// it made (PreparedReport::scriptLines), not what a later report leaves.
namespace report {

[[nodiscard]] const QStringList &ScriptExpList();
void AddScriptExpLine(const QString &line);
void ClearScriptExp();
// Drops the lines after the first `count`.
void TruncateScriptExp(qsizetype count);
// Grows with every change of the list.
[[nodiscard]] std::uint64_t ScriptExpStamp();

} // namespace report
