#pragma once

#include <QByteArray>
#include <QString>

namespace reports {

// The catalogue's checksum of a report file: the reflected CRC-32 of IEEE
// 802.3 from all ones, without the final inversion, as a signed integer (the
// catalogue stores it in this form; an empty file gives -1).
[[nodiscard]] qint32 reportCrc32(const QByteArray &bytes);
// throws rtl::Error (in Russian) when the file cannot be read
[[nodiscard]] qint32 ReportFileCRC32(const QString &fileName);

} // namespace reports
