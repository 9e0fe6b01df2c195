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
class ZipPackage
{
public:
    // None, with the reason in error, when the bytes are no readable zip or
    // an entry cannot be read (a broken or encrypted one). Entries above
    // 64 MiB unpacked are refused, so a hostile file cannot exhaust memory.
    [[nodiscard]] static std::optional<ZipPackage> read(const QByteArray &bytes, QString *error = nullptr);

    [[nodiscard]] const QStringList &names() const { return m_order; }
    [[nodiscard]] bool has(const QString &name) const { return m_entries.count(name) != 0; }
    // Empty for an entry the package does not have.
    [[nodiscard]] QByteArray entry(const QString &name) const;
    void setEntry(const QString &name, const QByteArray &bytes);

    // The package as zip bytes; empty with the reason in error on failure.
    [[nodiscard]] QByteArray write(QString *error = nullptr) const;

private:
    QStringList m_order;
    std::map<QString, QByteArray> m_entries;
};

} // namespace sys
