#pragma once

#include <QString>

namespace updater {

// The updater's settings file updater.ini: section Main holds the four paths
// (BasePath, FireBirdPath, UpdatePath, InstDir) and the installation's
// customer identifier (CustomerId, for the exclusive scripts); section Admin
// the database administrator's login (User, by default SYSDBA) and Password,
// needed only for a database reached through a server. The password is taken
// only from a file that no one but its owner can read.
struct UpdateSettings
{
    QString basePath;
    QString fireBirdPath;
    QString updatePath;
    QString instDir;
    QString customerId;
    QString adminUser = QStringLiteral("SYSDBA");
    QString adminPassword;
    bool passwordIgnored = false; // a password stood in a file others can read
};

// updater.ini beside the program when it is there or the program's folder is
// writable, else in the user's configuration folder. Read and written at the
// same place.
[[nodiscard]] QString settingsFilePath(const QString &programFolder);

[[nodiscard]] UpdateSettings loadSettings(const QString &fileName);
// Writes the four paths (the rest of the file is kept); the file is left
// readable by its owner alone. false when it could not be written.
bool storePaths(const QString &fileName, const UpdateSettings &settings);

} // namespace updater
