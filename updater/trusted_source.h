#pragma once

#include <QString>
#include <QStringList>

namespace updater {

// Whether only its owner (or root) can change a file or folder an update is
// taken from: program files, server libraries and scripts run as the
// database's administrator come from there, so a path that its group or
// everyone may write is refused.
[[nodiscard]] bool writableByOthers(const QString &path);

// Checks the update folder, the given sub-folders of it that exist and every
// file directly in any of them. throws std::runtime_error naming the first
// path refused
void requireTrustedUpdate(const QString &updateFolder, const QStringList &subFolders);

} // namespace updater
