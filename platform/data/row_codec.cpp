/*
 * Packs field values into one byte array a row and reads them back. Values have no index in front,
 * so a slot is found by walking over all the values before it, and the same type list must be used
 * for writing and reading. Numbers are copied in the machine's own byte order, which suits rows
 * held in memory. Every value starts with its tag byte, and both buffer kinds go through the same
 * template, so their bytes are equal.
 */
#include "platform/data/row_codec_p.h"

namespace data::rowcodec {
namespace {

// Values lie unaligned behind their tag bytes, so they are copied out, not read through a cast
// pointer.
template <class T>
T readPod(const char *p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Decodes the value at p and returns the position behind it.
const char *decodeAt(const char *p, FieldType type, QVariant *out)
{
    // A null is its tag alone, with no payload to skip. With out null the value is only stepped
    // over, which saves building a QVariant.
    if (*p == 0) {
        if (out)
            *out = QVariant();
        return p + 1;
    }
    ++p;
    switch (storageOf(type)) {
    case Storage::Int32:
        if (out)
            *out = QVariant(readPod<std::int32_t>(p));
        return p + 4;
    case Storage::Int64:
        if (out)
            *out = QVariant(static_cast<qlonglong>(readPod<std::int64_t>(p)));
        return p + 8;
    case Storage::Double:
        if (out)
            *out = QVariant(readPod<double>(p));
        return p + 8;
    case Storage::Bool:
        if (out)
            *out = QVariant(*p != 0);
        return p + 1;
    case Storage::Text:
    case Storage::Bytes: {
        const auto length = readPod<std::uint32_t>(p);
        p += 4;
        if (out) {
            if (storageOf(type) == Storage::Text)
                *out = QVariant(QString::fromUtf8(p, static_cast<qsizetype>(length)));
            else
                *out = QVariant(QByteArray(p, static_cast<qsizetype>(length)));
        }
        return p + length;
    }
    }
    return p;
}

template <class Buffer>
void appendValueTo(Buffer &row, const QVariant &value, FieldType type)
{
    // An empty text is not null: it gets tag 1 and length 0.
    if (!value.isValid() || value.isNull()) {
        appendNull(row);
        return;
    }
    switch (storageOf(type)) {
    case Storage::Int32:
        appendPod<std::int32_t>(row, value.toInt());
        break;
    case Storage::Int64:
        appendPod<std::int64_t>(row, value.toLongLong());
        break;
    case Storage::Double:
        appendPod<double>(row, value.toDouble());
        break;
    case Storage::Bool:
        row.push_back('\1');
        row.push_back(value.toBool() ? '\1' : '\0');
        break;
    case Storage::Text: {
        const QByteArray utf8 = value.toString().toUtf8();
        appendText(row, utf8.constData(), static_cast<std::uint32_t>(utf8.size()));
        break;
    }
    case Storage::Bytes: {
        const QByteArray bytes = value.toByteArray();
        appendText(row, bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
        break;
    }
    }
}

} // namespace

void appendValue(QByteArray &row, const QVariant &value, FieldType type)
{
    appendValueTo(row, value, type);
}
void appendValue(std::vector<char> &row, const QVariant &value, FieldType type)
{
    appendValueTo(row, value, type);
}

const char *slotAt(const QByteArray &row, int slot, const std::vector<FieldType> &types)
{
    // With Integer 7, String "ab" and a null, the slots start at 0, 5 and 12: 1+4 bytes, then
    // 1+4+2. The slot must not exceed the number of types.
    const char *p = row.constData();
    for (int i = 0; i < slot; ++i)
        p = decodeAt(p, types[static_cast<size_t>(i)], nullptr);
    return p;
}

QVariant decode(const QByteArray &row, int slot, const std::vector<FieldType> &types)
{
    QVariant value;
    decodeAt(slotAt(row, slot, types), types[static_cast<size_t>(slot)], &value);
    return value;
}

QByteArray encode(const std::vector<QVariant> &values, const std::vector<FieldType> &types)
{
    QByteArray row;
    // The types set the number of slots: missing values become null, surplus ones are ignored.
    for (size_t i = 0; i < types.size(); ++i)
        appendValue(row, i < values.size() ? values[i] : QVariant(), types[i]);
    return row;
}

std::vector<QVariant> decodeAll(const QByteArray &row, const std::vector<FieldType> &types)
{
    std::vector<QVariant> values(types.size());
    const char *p = row.constData();
    for (size_t i = 0; i < types.size(); ++i)
        p = decodeAt(p, types[i], &values[i]);
    return values;
}

} // namespace data::rowcodec
