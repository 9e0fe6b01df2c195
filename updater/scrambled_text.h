#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

namespace updater {

// Windows-1251, the code page of the scripts, the log and the database connection.
[[nodiscard]] std::string toWin1251(const QString &text);
[[nodiscard]] QString fromWin1251(const std::string &bytes);

// A scrambled script file read into its plain text: each line unscrambled and
// followed by a line break, a blank line giving an empty one (so that line
// numbers in errors are the file's). nullopt when the file
// is missing or unreadable. throws std::runtime_error when a line is no
// scrambled text
[[nodiscard]] std::optional<std::string> readScrambledTextFile(const QString &fileName);

// Scrambles a plain script into an update script as readScrambledTextFile
// reads it: each line on its own line, a blank line left empty. The plain
// file is UTF-8 text (taken as Windows-1251 bytes when it is not valid
// UTF-8). The output replaces an old file only once it is complete. false on
// failure (a character Windows-1251 lacks, a line over the scrambler's 10000
// bytes, a file that cannot be read or written), with the reason in Russian.
bool scrambleTextFile(const QString &plainFile, const QString &scrambledFile, QString *error = nullptr);

// Writes the run log anew, one scrambled line per entry (padded to at least
// 1000 characters) and a last line with "\r\n" and the time as
// "dd.mm.yyyy hh:nn:ss". An entry beyond the scrambler's 10000 bytes is
// written as several lines of at most that many bytes each. The file replaces
// the old one only once it is complete. false on failure, with the reason.
bool writeScrambledLog(const QString &fileName, const QStringList &entries, const QDateTime &now,
                       QString *error = nullptr);

// The run log read back (updater --read-log): its entries in plain text, the
// last one the run's time. An entry the writer split comes back as its parts.
// nullopt when the file cannot be read. throws std::runtime_error when a line
// is no scrambled text (another file, or another installation's key)
[[nodiscard]] std::optional<QStringList> readScrambledLog(const QString &fileName);

} // namespace updater
