/*
 * Computes the checksum of a report body, either from memory or from a file read in blocks. Both
 * ways start from all ones and run through update, so the same bytes give the same number.
 */
#include "reports/report_crc.h"

#include <QFile>

#include "platform/rtl/errors.h"
#include <array>

namespace reports {

namespace {

// Entry n is byte n after eight shift steps: 128 reaches 1 after seven, and the eighth gives
// 0xEDB88320.
constexpr std::array<quint32, 256> makeTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> kTable = makeTable();

quint32 update(quint32 value, const char *data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i)
        value = kTable[(value ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (value >> 8);
    return value;
}

} // namespace

qint32 reportCrc32(const QByteArray &bytes)
{
    return static_cast<qint32>(update(0xFFFFFFFFu, bytes.constData(), bytes.size()));
}

qint32 ReportFileCRC32(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::Error(QStringLiteral("Файл отчёта %1 не прочитан: %2").arg(fileName, file.errorString()));
    constexpr qint64 kBlock = 16384;
    QByteArray block(kBlock, Qt::Uninitialized);
    quint32 value = 0xFFFFFFFFu;
    for (;;) {
        const qint64 got = file.read(block.data(), kBlock);
        if (got < 0)
            throw rtl::Error(QStringLiteral("Файл отчёта %1 не прочитан: %2").arg(fileName, file.errorString()));
        value = update(value, block.constData(), got);
        // A file of exactly 16384 bytes takes a second read of 0 bytes, which leaves value
        // unchanged.
        if (got < kBlock)
            break;
    }
    return static_cast<qint32>(value);
}

} // namespace reports
