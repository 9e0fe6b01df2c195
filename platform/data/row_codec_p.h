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

// The appenders write into a QByteArray or, in the fetch loop, into a
// scratch std::vector<char> that is copied into the row once at its exact size.
inline void put(QByteArray &row, const char *data, std::size_t length)
{
    row.append(data, static_cast<qsizetype>(length));
}
inline void put(std::vector<char> &row, const char *data, std::size_t length)
{
    row.insert(row.end(), data, data + length);
}

template <class Buffer>
inline void appendNull(Buffer &row)
{
    row.push_back('\0');
}

template <class T, class Buffer>
inline void appendPod(Buffer &row, T value)
{
    row.push_back('\1');
    put(row, reinterpret_cast<const char *>(&value), sizeof value);
}

template <class Buffer>
inline void appendText(Buffer &row, const char *data, std::uint32_t length)
{
    row.push_back('\1');
    put(row, reinterpret_cast<const char *>(&length), sizeof length);
    put(row, data, length);
}

void appendValue(QByteArray &row, const QVariant &value, FieldType type);
void appendValue(std::vector<char> &row, const QVariant &value, FieldType type);
[[nodiscard]] QVariant decode(const QByteArray &row, int slot, const std::vector<FieldType> &types);
// Where slot's value starts in row: its tag byte, the payload behind it.
[[nodiscard]] const char *slotAt(const QByteArray &row, int slot, const std::vector<FieldType> &types);
[[nodiscard]] QByteArray encode(const std::vector<QVariant> &values, const std::vector<FieldType> &types);
[[nodiscard]] std::vector<QVariant> decodeAll(const QByteArray &row, const std::vector<FieldType> &types);

} // namespace data::rowcodec
