/*
 * Gives arrays of fixed-size rows the operations that need only row addresses: searching, walking,
 * and copying single fields in and out by a descriptor of sizes and offsets. Storage is left to
 * the derived class, which is reached through the virtual ItemAddr and Append. Failed checks end
 * in Fail, which throws ArrayError, so the code after a check can rely on it.
 */
#include "shell/containers/abstract_arr.h"

#include <cstring>

namespace shell {

ArrayError::ArrayError(int code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
{}

QString TAbstractArr::messageOf(int code)
{
    switch (code) {
    case BadElemSize:
        return QStringLiteral("не верный размер элемента массива");
    case OutOfMemory:
        return QStringLiteral("мало памяти для массива ");
    case IndexOutOfRange:
        return QStringLiteral("выход индекса за границу массива");
    case BadDelta:
        return QStringLiteral("не верное значение для Delta");
    case PageTooSmall:
        return QStringLiteral("меньше 2 размер страницы не допускается");
    case DiskError:
        return QStringLiteral("ошибка диска");
    case BadArraySize:
        return QStringLiteral("не верный размер массива");
    default:
        return QStringLiteral("не определенный код ошибки массива");
    }
}

void TAbstractArr::Fail(int code) const
{
    throw ArrayError(code, messageOf(code));
}

// The limit itself is outside: row access passes Count, while an insertion passes Count + 1 to
// allow the place after the last row.
void TAbstractArr::checkIndex(int i, int limit) const
{
    if (i < 0 || i >= limit)
        Fail(IndexOutOfRange);
}

int TAbstractArr::FindFirst(const std::function<bool(const void *)> &test) const
{
    for (int i = 0; i < m_count; ++i)
        if (test(ItemAddr(i)))
            return i;
    return -1;
}

void TAbstractArr::ForEachItem(const std::function<void(void *)> &action)
{
    for (int i = 0; i < m_count; ++i)
        action(ItemAddr(i));
}

// Both checks come before the field's bytes are copied. In an 8-byte row a field of size 4 fits at
// offset 4, but at offset 6 it would end at 10 and fails.
const ArrayField &TAbstractArr::fieldOf(int field, const ArrayFieldDescriptor &descriptor) const
{
    if (field < 0 || static_cast<std::size_t>(field) >= descriptor.size())
        Fail(IndexOutOfRange);
    const ArrayField &f = descriptor[static_cast<std::size_t>(field)];
    if (static_cast<int>(f.offset) + f.size > m_elemSize)
        Fail(BadElemSize); // a field reaching past the row
    return f;
}

void TAbstractArr::GetField(int field, int row, const ArrayFieldDescriptor &descriptor, void *dst) const
{
    const ArrayField &f = fieldOf(field, descriptor);
    checkIndex(row, m_count);
    std::memcpy(dst, static_cast<const char *>(ItemAddr(row)) + f.offset, f.size);
}

// The field is checked before the array grows, so a bad descriptor adds no rows. With Count 2 and
// row 5 the loop appends rows 2 to 5, which leaves Count at 6.
void TAbstractArr::SetField(int field, int row, const ArrayFieldDescriptor &descriptor, const void *src)
{
    const ArrayField &f = fieldOf(field, descriptor);
    if (row < 0)
        Fail(IndexOutOfRange);
    const std::vector<char> zero(m_elemSize, 0);
    while (row >= m_count)
        Append(zero.data());
    std::memcpy(static_cast<char *>(ItemAddr(row)) + f.offset, src, f.size);
}

void TAbstractArr::writeFields(void *row, const std::vector<const void *> &values,
                               const ArrayFieldDescriptor &descriptor) const
{
    for (std::size_t n = 0; n < values.size(); ++n) {
        // A null leaves the field's bytes alone. It is skipped before the descriptor is consulted,
        // so nulls past the last field pass.
        if (!values[n])
            continue;
        const ArrayField &f = fieldOf(static_cast<int>(n), descriptor);
        std::memcpy(static_cast<char *>(row) + f.offset, values[n], f.size);
    }
}

void TAbstractArr::FillRow(int row, const std::vector<const void *> &values, const ArrayFieldDescriptor &descriptor)
{
    checkIndex(row, m_count);
    writeFields(ItemAddr(row), values, descriptor);
}

// The row is built aside, so a field that fails its check adds nothing to the array.
void TAbstractArr::AppendRow(const std::vector<const void *> &values, const ArrayFieldDescriptor &descriptor)
{
    std::vector<char> row(m_elemSize, 0);
    writeFields(row.data(), values, descriptor);
    Append(row.data());
}

// The field's range is checked once up front, as it is the same for each row. The comparison is
// bytewise, so texts that differ only in padding do not match.
bool TAbstractArr::SearchRow(ArraySearch &context) const
{
    if (static_cast<int>(context.offset) + context.size > m_elemSize || (!context.key && context.size > 0))
        Fail(BadElemSize);
    context.found = FindFirst([&context](const void *row) {
        return std::memcmp(static_cast<const char *>(row) + context.offset, context.key, context.size) == 0;
    });
    return context.found >= 0;
}

} // namespace shell
