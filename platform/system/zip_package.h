#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace sys {

// A zip package (the container of .xlsx, .docx and .odt files) held in
// memory: its entries read whole, changed or added by name, and written as
// a new package. Entries keep the order they were read in; new ones follow.
// A package is outside bytes: what it may hold is bounded, and its entry
// names are never taken for paths.
class ZipPackage
{
public:
    static constexpr int MaxEntries = 10000;
    static constexpr qint64 MaxUnpackedSize = 64ll * 1024 * 1024;

    // None, with the reason in Russian in error, when the bytes are no
    // readable zip, an entry cannot be read (a broken or encrypted one), the
    // package holds more than MaxEntries entries or more than MaxUnpackedSize
    // bytes unpacked (so a hostile file cannot exhaust memory), or an entry's
    // name is absolute, climbs with "..", or holds a backslash or a zero byte.
    [[nodiscard]] static std::optional<ZipPackage> read(const QByteArray &bytes, QString *error = nullptr);
    // True for a name a package may carry (see read).
    [[nodiscard]] static bool isSafeName(const QString &name);

    [[nodiscard]] const QStringList &names() const { return m_order; }
    [[nodiscard]] bool has(const QString &name) const { return m_entries.count(name) != 0; }
    // Empty for an entry the package does not have.
    [[nodiscard]] QByteArray entry(const QString &name) const;
    void setEntry(const QString &name, const QByteArray &bytes);

    // The package as zip bytes; empty with the reason in error on failure.
    // An entry "mimetype" goes first and uncompressed, as ODF readers
    // require of their packages.
    [[nodiscard]] QByteArray write(QString *error = nullptr) const;

private:
    QStringList m_order;
    std::map<QString, QByteArray> m_entries;
};

} // namespace sys
