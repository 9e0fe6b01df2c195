#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace reports {

// The local folder of report files shared by both clients. Cached bodies run
// SQL as the user, so the folder is the user's own: created 0700, refused
// when it belongs to someone else or others may write it. Files are named by
// the catalogue's FILENAME, which must be a plain name.
class ReportCache
{
public:
    // The user's cache folder + "zir/Reports".
    [[nodiscard]] static QString defaultFolder();
    // Creates the folder when missing. throws rtl::Error (in Russian) when it
    // cannot be made or is not safe to run reports from
    explicit ReportCache(const QString &folder = defaultFolder());

    [[nodiscard]] const QString &folder() const { return m_folder; }

    // No separator, no "..", not empty, no control characters.
    [[nodiscard]] static bool isPlainFileName(const QString &name);
    // throws rtl::Error for a name that is not plain
    [[nodiscard]] QString pathOf(const QString &fileName) const;
    // The file is there and its checksum is crc.
    [[nodiscard]] bool isCurrent(const QString &fileName, qint32 crc) const;
    // Writes under a temporary name, renames it over the old file (a read-only
    // one too), then gives it the time. No sync: a torn file fails its
    // checksum and is fetched again. throws rtl::Error
    void store(const QString &fileName, const QByteArray &body, const QDateTime &fileDate) const;

private:
    QString m_folder;
};

} // namespace reports
