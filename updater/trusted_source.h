#pragma once

#include <QString>
#include <QStringList>

namespace updater {

// Whether only its owner (or root) can change a file or folder an update is
// taken from: program files, server libraries and scripts run as the
// database's administrator come from there, so a path that its group or
// everyone may write is refused.
[[nodiscard]] bool writableByOthers(const QString &path);

// Why an item of an update folder is not to be taken, one Russian sentence
// naming it; empty when it may be. An item is trusted when it is a regular
// file or a folder, owned by root or by the user running the updater, and
// writable only by its owner; a symbolic link is judged by its target, which
// must lie inside the update folder.
[[nodiscard]] QString distrustReason(const QString &path, const QString &updateFolder);

// Every item refused in the update folder, the given sub-folders of it that
// exist and everything directly in any of them, in that order. First the
// folders above it up to "/", along the path as given and the path its links
// lead to: each must be owned by root or the running user and writable by no
// one else unless sticky (as /tmp is), or the update folder could be swapped
// between the check and the copy; when any is refused, only they are listed.
[[nodiscard]] QStringList untrustedItems(const QString &updateFolder, const QStringList &subFolders);

// untrustedItems, thrown as one std::runtime_error listing each refused item
// on a line of its own
void requireTrustedUpdate(const QString &updateFolder, const QStringList &subFolders);

} // namespace updater
