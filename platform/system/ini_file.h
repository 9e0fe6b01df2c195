#pragma once

#include <QString>

#include <memory>

class QSettings;

// The program's own INI file (the original's INI files beside the program):
// the program's name with ".ini" in its folder when that folder is writable,
// else in the user's configuration folder. UTF-8 text.
namespace sys {

class IniFile
{
public:
    // The default file of this program (see above).
    IniFile();
    explicit IniFile(const QString &path);
    ~IniFile();

    [[nodiscard]] static QString defaultPath();
    [[nodiscard]] QString path() const;

    [[nodiscard]] QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Written at once; false when the file cannot be written.
    bool WriteString(const QString &section, const QString &key, const QString &value);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace sys
