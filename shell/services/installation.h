#pragma once

#include <QString>

namespace core {
class InstallationSettings;
}

// The installation's shared settings (core/installation_settings.h) for the
// clients: read once at start-up from beside the program, the user's or the
// system's configuration folder, and the password coding over program text.
namespace shell {

// Reads the settings and sets the password coding's key from them. False,
// with a Russian message in *error, when the file's values are unusable; the
// built-in defaults stay in force then.
bool ApplyInstallationSettings(QString *error = nullptr);
// What the last ApplyInstallationSettings read (empty before it ran).
[[nodiscard]] const core::InstallationSettings &installationSettings();

// The password coding of program text: the text goes through Windows-1251.
// throws core::ScramblerError with the coding's messages
[[nodiscard]] QString EncodeString(const QString &text, int minLength = 0);
[[nodiscard]] QString DecodeString(const QString &coded);

} // namespace shell
