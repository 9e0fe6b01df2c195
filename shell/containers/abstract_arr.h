#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

// The base of arrays of fixed-size rows: the operations every such array
// offers, and row access by field descriptors.
namespace shell {

// An array's failure, with its code and message; the array stays usable.
class ArrayError : public std::runtime_error
{
public:
    ArrayError(int code, const QString &message);
    [[nodiscard]] int code() const { return m_code; }

private:
    int m_code;
};

// One field of a row: its size in bytes and its offset in the row.
struct ArrayField
{
    std::uint16_t size = 0;
    std::uint16_t offset = 0;
};
using ArrayFieldDescriptor = std::vector<ArrayField>;

// A field's bytes to look for with SearchRow; found is the row, -1 when none.
struct ArraySearch
{
    std::uint16_t size = 0;
    std::uint16_t offset = 0;
    const void *key = nullptr;
    int found = -1;
};

class TAbstractArr
{
public:
    // The messages of the error codes.
    enum Code {
        BadElemSize = 0,
        OutOfMemory = 1,
        IndexOutOfRange = 2,
        BadDelta = 3,
        PageTooSmall = 4,
        DiskError = 5,
        BadArraySize = 6
    };
    [[nodiscard]] static QString messageOf(int code);

    virtual ~TAbstractArr() = default;

    [[nodiscard]] int Count() const { return m_count; }
    [[nodiscard]] std::uint16_t ElemSize() const { return m_elemSize; }

    // Row operations check their index (0..Count-1, 0..Count to insert)
    // and fail with code 2 outside it.
    virtual void AppendFrom(const TAbstractArr &other) = 0;
    [[nodiscard]] virtual void *ItemAddr(int i) = 0;
    [[nodiscard]] virtual const void *ItemAddr(int i) const = 0;
    virtual void DeleteAt(int i) = 0;
    virtual void InsertAt(int i, const void *src) = 0;
    virtual void StoreAt(int i, const void *src) = 0;
    virtual void CopyFrom(const TAbstractArr &other) = 0;
    // throws ArrayError with the code's message
    [[noreturn]] virtual void Fail(int code) const;
    // The first row the test accepts, or -1.
    [[nodiscard]] virtual int FindFirst(const std::function<bool(const void *row)> &test) const;
    virtual void ForEachItem(const std::function<void(void *row)> &action);
    virtual void Clear() = 0;
    virtual void Append(const void *src) = 0;
    virtual void TakeFrom(TAbstractArr &other) = 0;
    [[nodiscard]] virtual bool CanGrow() const { return true; }

    // Copies the field's bytes of the row to dst.
    void GetField(int field, int row, const ArrayFieldDescriptor &descriptor, void *dst) const;
    // Appends zero-filled rows until row exists, then copies the field's bytes from src.
    void SetField(int field, int row, const ArrayFieldDescriptor &descriptor, const void *src);
    // The n-th value (when not null) into the n-th field of the row.
    void FillRow(int row, const std::vector<const void *> &values, const ArrayFieldDescriptor &descriptor);
    // A zero-filled row built as FillRow does, appended.
    void AppendRow(const std::vector<const void *> &values, const ArrayFieldDescriptor &descriptor);
    // The first row whose field bytes equal the key; context.found is set.
    bool SearchRow(ArraySearch &context) const;

protected:
    void checkIndex(int i, int limit) const;
    [[nodiscard]] const ArrayField &fieldOf(int field, const ArrayFieldDescriptor &descriptor) const;
    void writeFields(void *row, const std::vector<const void *> &values, const ArrayFieldDescriptor &descriptor) const;

    int m_count = 0;
    std::uint16_t m_elemSize = 0;
};

} // namespace shell
