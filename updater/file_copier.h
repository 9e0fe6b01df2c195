#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace updater {

// The failure texts of one copy section.
struct CopyTexts
{
    QString backupFailure; // "Не удалось создать резервную копию ... "
    QString copyFailure;   // "Не удалось скопировать ... "
};

// The points a replacement passes, for tests that stop a process there.
enum class CopyStep { ChunkWritten, TemporaryComplete, BackupMade, Replaced };
using CopyObserver = std::function<void(CopyStep)>;

// Puts a newer file of an update into a target folder so that, whatever
// happens, the target is always either the old file or the new one: the new
// file is written under a temporary name in the target folder (with the
// source's permissions and modification time), the old one is kept in the
// backup folder (a hard link, or a copy where links are impossible), and the
// temporary file is then renamed over the target. A running program or a
// loaded library keeps its old file open undisturbed.
//
// Returns false and does nothing when the target exists and is not older than
// the source (whole seconds, as file systems keep them). throws
// std::runtime_error with the section's texts followed by the quoted name.
bool updateFile(const QString &sourcePath, const QString &targetFolder, const QDateTime &now, const CopyTexts &texts,
                const CopyObserver &observer = {});

// The backup folder of a target folder at a moment: the folder followed by
// "backup_" and the date and time as dd.mm.yyyy_hhnn.
[[nodiscard]] QString backupFolderFor(const QString &targetFolder, const QDateTime &now);

} // namespace updater
