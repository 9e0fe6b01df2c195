#pragma once

#include "shell/containers/abstract_arr.h"

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

namespace shell {

// An array of fixed-size rows kept in a chain of pages of at most 31999
// bytes, growing Delta rows at a time (the reference grid's column
// descriptions, the filter dialog's condition rows). Failures raise
// ArrayError with the array's message; every row index is checked.
class TBigArr : public TAbstractArr
{
public:
    static constexpr int kMaxPageBytes = 31999;

    // Fails with code 0 for an element size of 0, with 3 for a Delta of 0 or
    // Delta x ElemSize over 32000.
    TBigArr(std::uint16_t delta, std::uint16_t elemSize);
    TBigArr(const TBigArr &other);
    TBigArr &operator=(const TBigArr &other);
    ~TBigArr() override;

    [[nodiscard]] std::uint16_t Delta() const { return m_delta; }
    [[nodiscard]] int Capacity() const { return m_capacity; }
    // The rows each page can hold, first page first.
    [[nodiscard]] std::vector<int> PageRows() const;

    void AppendFrom(const TAbstractArr &other) override;
    [[nodiscard]] void *ItemAddr(int i) override;
    [[nodiscard]] const void *ItemAddr(int i) const override;
    void DeleteAt(int i) override;
    void InsertAt(int i, const void *src) override;
    void StoreAt(int i, const void *src) override;
    void CopyFrom(const TAbstractArr &other) override;
    void Clear() override;
    void Append(const void *src) override;
    void TakeFrom(TAbstractArr &other) override;
    [[nodiscard]] bool CanGrow() const override;

    // Plain form: Count (32-bit), ElemSize (16-bit), 2 zero bytes, then
    // Count rows. Little-endian. throws ArrayError (code 5) when the device
    // does not take the bytes
    void WritePlain(QIODevice &stream) const;
    // Packed form for rows that each hold one short string (a length byte and
    // the characters): the same head, then per page the number of its rows,
    // the packed length and the rows, a row with four or more blanks around
    // its text stored without them and with their counts.
    void WritePacked(QIODevice &stream) const;
    // Replace the rows with those read from the stream; a head of another row
    // size fails with code 6, a short or inconsistent stream with code 5, and
    // the array is then left empty.
    void ReadPlain(QIODevice &stream);
    void ReadPacked(QIODevice &stream);

private:
    struct Page
    {
        int rows = 0;
        std::unique_ptr<std::uint8_t[]> block;
    };
    struct Place
    {
        std::size_t page;
        int row;
    };

    void grow();
    [[nodiscard]] Place find(int i) const;
    [[nodiscard]] std::uint8_t *rowAt(const Place &p) const;
    void copyPagesFrom(const TBigArr &other);
    void readHead(QIODevice &stream, int &count);

    std::uint16_t m_delta;
    int m_capacity = 0;
    std::vector<Page> m_pages;
};

} // namespace shell
