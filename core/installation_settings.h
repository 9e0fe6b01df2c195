#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Settings of an installation that every program of it shares (the clients
// and the updater) and that must not be compiled in: the password coding's
// key and alphabets, the connect user of the login. One INI-style UTF-8 file,
// "installation.conf"; a missing file or key means the built-in default.
//
//   [Scrambler]
//   Key = 0x6B2D
//   Symbols = KLMNPRSTVXZBDFGH
//   Filler = aeiou...
namespace core {

class InstallationSettings
{
public:
    static constexpr std::string_view kFileName = "installation.conf";

    // Where the file is looked for, first match wins: $ERP_INSTALLATION_FILE,
    // the program's folder, $XDG_CONFIG_HOME/zir (or ~/.config/zir), /etc/zir.
    [[nodiscard]] static std::vector<std::string> searchPaths(const std::string &programDir);
    // The first existing file of searchPaths, or empty settings.
    [[nodiscard]] static InstallationSettings locate(const std::string &programDir);
    // Reads one file; a missing or unreadable file gives empty settings.
    [[nodiscard]] static InstallationSettings load(const std::string &path);
    [[nodiscard]] static InstallationSettings parse(std::string_view text);

    // Section and key compare without regard to ASCII case; the value is the
    // text after "=", blanks around it removed.
    [[nodiscard]] std::optional<std::string> value(std::string_view section, std::string_view key) const;
    [[nodiscard]] std::string value(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const;
    // The file read, empty when none was.
    [[nodiscard]] const std::string &path() const { return m_path; }

    // Whether someone besides its owner may change the file read: its group
    // or everyone may write it, or it belongs to another ordinary user. The
    // connect user's password and the password coding are not taken from
    // such a file.
    [[nodiscard]] bool othersMayWrite() const { return m_othersMayWrite; }
    // These settings without the secrets: [Login] ConnectPassword and the
    // whole [Scrambler] section.
    [[nodiscard]] InstallationSettings withoutSecrets() const;

private:
    std::map<std::string, std::string> m_values; // "section\nkey", lower-cased
    std::string m_path;
    bool m_othersMayWrite = false;
};

} // namespace core
