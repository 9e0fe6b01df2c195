#pragma once

#include <QString>

namespace sys {

// A shared library of another vendor, loaded only from the program's own
// folder: never from the loader's search path or the working folder, so a
// file dropped elsewhere cannot be run in its place. It stays loaded for the
// life of the process (the addresses taken from it are kept in globals).
class OutsideLibrary
{
public:
    OutsideLibrary() = default;
    OutsideLibrary(const OutsideLibrary &) = delete;
    OutsideLibrary &operator=(const OutsideLibrary &) = delete;

    // Loads `fileName` (a bare name, no folders) from `folder`. False when the
    // name holds a folder, the file is absent or it will not load.
    bool load(const QString &folder, const QString &fileName);
    [[nodiscard]] bool isLoaded() const { return m_handle != nullptr; }
    // The address of an exported symbol; null when not loaded or absent.
    [[nodiscard]] void *symbol(const char *name) const;
    [[nodiscard]] QString errorString() const { return m_error; }

private:
    void *m_handle = nullptr;
    QString m_error;
};

} // namespace sys
