/*
 * Finds the installation file and turns its INI-style text into a flat map of values. locate tries
 * the paths of searchPaths in order and passes the first that opens to load, which lets parse
 * build the map and then records the path and whether others may write the file. Storing and
 * looking up both build the key with keyOf, which is why ASCII case and outer blanks make no
 * difference. A missing file or key is an empty result, not an error.
 */
#include "core/installation_settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The line break cannot occur inside a name read from a line, so section and key stay apart:
// "Login" and "ConnectPassword" give "login\nconnectpassword".
std::string keyOf(std::string_view section, std::string_view key)
{
    return lower(trim(section)) + '\n' + lower(trim(key));
}

std::string joinPath(const std::string &dir, std::string_view name)
{
    if (dir.empty())
        return std::string(name);
    return dir.back() == '/' ? dir + std::string(name) : dir + '/' + std::string(name);
}

} // namespace

std::vector<std::string> InstallationSettings::searchPaths(const std::string &programDir)
{
    std::vector<std::string> paths;
    // A variable that is set but empty counts as not set, here and for the two below.
    if (const char *explicitFile = std::getenv("ERP_INSTALLATION_FILE"); explicitFile && *explicitFile)
        paths.emplace_back(explicitFile);
    if (!programDir.empty())
        paths.push_back(joinPath(programDir, kFileName));
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        paths.push_back(joinPath(joinPath(config, "zir"), kFileName));
    else if (const char *home = std::getenv("HOME"); home && *home)
        paths.push_back(joinPath(joinPath(home, ".config/zir"), kFileName));
    paths.push_back(joinPath("/etc/zir", kFileName));
    return paths;
}

InstallationSettings InstallationSettings::locate(const std::string &programDir)
{
    for (const std::string &path : searchPaths(programDir)) {
        // Opening is the test, so a file that exists but cannot be read is passed over and the
        // search goes on.
        std::ifstream probe(path);
        if (probe)
            return load(path);
    }
    return {};
}

InstallationSettings InstallationSettings::load(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    InstallationSettings settings = parse(text.str());
    settings.m_path = path;
    struct stat st
    {};
    // Also true when stat fails. Mode 0644 owned by root or by the effective user gives false,
    // 0664 gives true. The values stay loaded either way; withoutSecrets is a separate step.
    settings.m_othersMayWrite = ::stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0
                                || (st.st_uid != 0 && st.st_uid != ::geteuid());
    return settings;
}

InstallationSettings InstallationSettings::withoutSecrets() const
{
    InstallationSettings settings = *this;
    // Ends in the separator, "scrambler\n", so the prefix test takes that whole section but not
    // one called "Scrambler2".
    const std::string scrambler = keyOf("Scrambler", "");
    for (auto it = settings.m_values.begin(); it != settings.m_values.end();) {
        if (it->first == keyOf("Login", "ConnectPassword") || it->first.compare(0, scrambler.size(), scrambler) == 0)
            it = settings.m_values.erase(it);
        else
            ++it;
    }
    return settings;
}

InstallationSettings InstallationSettings::parse(std::string_view text)
{
    InstallationSettings settings;
    // Left in place, the mark would hide a "[" at the start of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3); // a byte-order mark some editors write
    std::string section;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // Without a "]" the rest of the line is the name.
            section = std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // The first "=" splits the line, so a value may contain more of them. A repeated key keeps
        // the last value, and sections of the same name merge.
        settings.m_values[keyOf(section, line.substr(0, eq))] = std::string(trim(line.substr(eq + 1)));
    }
    return settings;
}

std::optional<std::string> InstallationSettings::value(std::string_view section, std::string_view key) const
{
    const auto it = m_values.find(keyOf(section, key));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::string InstallationSettings::value(std::string_view section, std::string_view key,
                                        std::string_view defaultValue) const
{
    // A key present with no text gives an empty string, not the default.
    return value(section, key).value_or(std::string(defaultValue));
}

} // namespace core
