#pragma once

// A buffered row: each value as one tag byte (0 null, 1 present) and its
// payload, texts as UTF-8 with a length. A fetched row costs little more than
// the bytes the engine delivered. Private to platform/data.

#include "platform/data/field_type.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <vector>

namespace data::rowcodec {

enum class Storage : unsigned char { Int32, Int64, Double, Bool, Text, Bytes };

[[nodiscard]] inline Storage storageOf(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return Storage::Int32;
    case FieldType::BigInt:
        return Storage::Int64;
    case FieldType::Float:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return Storage::Double;
    case FieldType::Boolean:
        return Storage::Bool;
    case FieldType::Blob:
        return Storage::Bytes;
    default:
        return Storage::Text;
    }
}

inline void appendNull(QByteArray &row)
{
    row.append('\0');
}

template <class T>
inline void appendPod(QByteArray &row, T value)
{
    row.append('\1');
    row.append(reinterpret_cast<const char *>(&value), sizeof value);
}

inline void appendText(QByteArray &row, const char *data, std::uint32_t length)
{
    row.append('\1');
    row.append(reinterpret_cast<const char *>(&length), sizeof length);
    row.append(data, static_cast<qsizetype>(length));
}

void appendValue(QByteArray &row, const QVariant &value, FieldType type);
[[nodiscard]] QVariant decode(const QByteArray &row, int slot, const std::vector<FieldType> &types);
[[nodiscard]] QByteArray encode(const std::vector<QVariant> &values, const std::vector<FieldType> &types);
[[nodiscard]] std::vector<QVariant> decodeAll(const QByteArray &row, const std::vector<FieldType> &types);

} // namespace data::rowcodec
