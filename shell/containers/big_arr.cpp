/*
 * Keeps fixed-size rows in a list of pages that fill in order without gaps, so no single block has
 * to hold the whole array. A page's rows is its capacity; m_count rows are in use, and spare
 * places lie at the end. find turns an index into page and row, grow makes new places, and
 * InsertAt and DeleteAt carry rows across page borders. The stream methods write a common head and
 * then the rows, either plain or with the outer blanks of length-prefixed texts packed, and read
 * them back into an array of the same row size.
 */
#include "shell/containers/big_arr.h"

#include "shell/containers/memory_utils.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <new>

namespace shell {

namespace {

constexpr int kPageRecordBytes = 12; // what a page record costs besides its rows

// Low byte first whatever the machine: 0x1234 goes out as 34 12, and getLE rebuilds it from the
// last byte down.
void putU16(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

std::uint32_t getLE(const std::uint8_t *p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

// One step of growth may take at most 32000 bytes: rows of 100 bytes allow a delta of up to 320.
// The row size is tested by itself, as 0 would let any nonzero delta pass.
TBigArr::TBigArr(std::uint16_t delta, std::uint16_t elemSize)
    : m_delta(delta)
{
    m_elemSize = elemSize;
    if (elemSize == 0)
        Fail(BadElemSize);
    if (delta == 0 || static_cast<int>(delta) * elemSize > 32000)
        Fail(BadDelta);
    // One page without a block is kept even in an empty array, since grow takes m_pages.back().
    m_pages.emplace_back();
}

TBigArr::TBigArr(const TBigArr &other)
    : TAbstractArr(other)
    , m_delta(other.m_delta)
{
    copyPagesFrom(other);
}

TBigArr &TBigArr::operator=(const TBigArr &other)
{
    CopyFrom(other);
    return *this;
}

TBigArr::~TBigArr() = default;

std::vector<int> TBigArr::PageRows() const
{
    std::vector<int> rows;
    for (const Page &p : m_pages)
        rows.push_back(p.rows);
    return rows;
}

// The copy is completed in a local list first, so running out of memory leaves this array
// unchanged. Spare places are copied too, and the other array's row size and delta are taken over.
void TBigArr::copyPagesFrom(const TBigArr &other)
{
    std::vector<Page> pages;
    try {
        for (const Page &p : other.m_pages) {
            Page copy;
            copy.rows = p.rows;
            if (p.block) {
                const std::size_t bytes = static_cast<std::size_t>(p.rows) * other.m_elemSize;
                copy.block.reset(new std::uint8_t[bytes]);
                std::memcpy(copy.block.get(), p.block.get(), bytes);
            }
            pages.push_back(std::move(copy));
        }
    } catch (const std::bad_alloc &) {
        Fail(OutOfMemory);
    }
    m_pages = std::move(pages);
    m_elemSize = other.m_elemSize;
    m_delta = other.m_delta;
    m_count = other.m_count;
    m_capacity = other.m_capacity;
}

// Walks the page capacities. With two pages of 10 rows, index 13 passes the first, before becomes
// 10, and the result is page 1, row 3. A page of 0 rows is stepped over.
TBigArr::Place TBigArr::find(int i) const
{
    int before = 0;
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        if (before + m_pages[p].rows > i)
            return {p, i - before};
        before += m_pages[p].rows;
    }
    TAbstractArr::Fail(IndexOutOfRange); // not reached: every caller checked the index
}

std::uint8_t *TBigArr::rowAt(const Place &p) const
{
    return m_pages[p.page].block.get() + static_cast<std::size_t>(p.row) * m_elemSize;
}

// Counts one more row and makes room when the capacity is used up. The last page is replaced by
// one m_delta rows larger, or, if that exceeds kMaxPageBytes or the available memory, a new page
// of m_delta rows is added. With delta 10 and a last page of 20 rows of 100 bytes, the larger
// block takes 3000 bytes. Replacing moves rows, so addresses from ItemAddr do not outlast it, and
// new places hold no defined bytes until written.
void TBigArr::grow()
{
    ++m_count;
    if (m_capacity >= m_count)
        return;
    Page &last = m_pages.back();
    const std::int64_t newSize = static_cast<std::int64_t>(last.rows + m_delta) * m_elemSize;
    try {
        if (newSize > kMaxPageBytes || AvailVirtualMemory() < newSize) {
            if (AvailVirtualMemory() < static_cast<std::int64_t>(m_delta) * m_elemSize + kPageRecordBytes)
                throw std::bad_alloc();
            Page page;
            page.rows = m_delta;
            page.block.reset(new std::uint8_t[static_cast<std::size_t>(m_delta) * m_elemSize]);
            m_pages.push_back(std::move(page));
        } else {
            std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[static_cast<std::size_t>(newSize)]);
            if (last.block)
                std::memcpy(block.get(), last.block.get(), static_cast<std::size_t>(last.rows) * m_elemSize);
            last.block = std::move(block);
            last.rows += m_delta;
        }
    } catch (const std::bad_alloc &) {
        // Takes back the count raised at the top, so a failed grow leaves the array as it was.
        --m_count;
        Fail(OutOfMemory);
    }
    m_capacity += m_delta;
}

void *TBigArr::ItemAddr(int i)
{
    checkIndex(i, m_count);
    return rowAt(find(i));
}

const void *TBigArr::ItemAddr(int i) const
{
    checkIndex(i, m_count);
    return rowAt(find(i));
}

void TBigArr::StoreAt(int i, const void *src)
{
    std::memmove(ItemAddr(i), src, m_elemSize);
}

void TBigArr::Append(const void *src)
{
    // src may be a row of this array, which growing can move.
    const std::vector<std::uint8_t> row(static_cast<const std::uint8_t *>(src),
                                        static_cast<const std::uint8_t *>(src) + m_elemSize);
    grow();
    StoreAt(m_count - 1, row.data());
}

// Carries one row on from page to page. With pages of 3 holding ABC and DE, inserting X at 1 makes
// the first AXB, carries C on and makes the second CDE. An index equal to Count appends.
void TBigArr::InsertAt(int i, const void *src)
{
    checkIndex(i, m_count + 1);
    // Copied before grow, which can free the block that src points into.
    std::vector<std::uint8_t> carry(static_cast<const std::uint8_t *>(src),
                                    static_cast<const std::uint8_t *>(src) + m_elemSize);
    std::vector<std::uint8_t> spare(m_elemSize);
    grow();
    const Place start = find(i);
    int pageStart = i - start.row;
    for (std::size_t pg = start.page;; ++pg) {
        const Page &page = m_pages[pg];
        const int first = pg == start.page ? start.row : 0;
        const bool more = pageStart + page.rows <= m_count - 1;
        const int last = more ? page.rows - 1 : m_count - 1 - pageStart;
        std::uint8_t *base = page.block.get();
        if (more) // the page's last row moves on to the next page
            std::memcpy(spare.data(), base + static_cast<std::size_t>(last) * m_elemSize, m_elemSize);
        std::memmove(base + static_cast<std::size_t>(first + 1) * m_elemSize,
                     base + static_cast<std::size_t>(first) * m_elemSize,
                     static_cast<std::size_t>(last - first) * m_elemSize);
        std::memcpy(base + static_cast<std::size_t>(first) * m_elemSize, carry.data(), m_elemSize);
        if (!more)
            break;
        carry.swap(spare);
        pageStart += page.rows;
    }
}

// The reverse of InsertAt: AXB and CDE without row 1 become ABC and DE. The pages keep their
// capacity for later rows.
void TBigArr::DeleteAt(int i)
{
    checkIndex(i, m_count);
    const Place start = find(i);
    int pageStart = i - start.row;
    std::uint8_t *previousLast = nullptr;
    for (std::size_t pg = start.page;; ++pg) {
        const Page &page = m_pages[pg];
        const int first = pg == start.page ? start.row : 0;
        const int last = std::min(page.rows - 1, m_count - 1 - pageStart);
        std::uint8_t *base = page.block.get();
        // The page's first row fills the gap at the end of the page before, and has to be copied
        // before the memmove overwrites it.
        if (previousLast)
            std::memcpy(previousLast, base, m_elemSize);
        std::memmove(base + static_cast<std::size_t>(first) * m_elemSize,
                     base + static_cast<std::size_t>(first + 1) * m_elemSize,
                     static_cast<std::size_t>(last - first) * m_elemSize);
        if (pageStart + page.rows > m_count - 1)
            break;
        previousLast = base + static_cast<std::size_t>(page.rows - 1) * m_elemSize;
        pageStart += page.rows;
    }
    --m_count;
}

void TBigArr::AppendFrom(const TAbstractArr &other)
{
    if (other.ElemSize() != m_elemSize)
        Fail(BadElemSize);
    const int n = other.Count(); // fixed first: other may be this array
    std::vector<std::uint8_t> row(m_elemSize);
    for (int k = 0; k < n; ++k) {
        std::memcpy(row.data(), other.ItemAddr(k), m_elemSize);
        Append(row.data());
    }
}

// Pages of another TBigArr are copied whole together with its delta; other arrays are appended row
// by row under this array's own delta. The row size is taken over before AppendFrom, which would
// refuse a different one.
void TBigArr::CopyFrom(const TAbstractArr &other)
{
    if (&other == this)
        return;
    if (const auto *big = dynamic_cast<const TBigArr *>(&other)) {
        copyPagesFrom(*big);
        return;
    }
    if (other.ElemSize() == 0)
        Fail(BadElemSize);
    Clear();
    m_elemSize = other.ElemSize();
    AppendFrom(other);
}

void TBigArr::TakeFrom(TAbstractArr &other)
{
    if (&other == this)
        return;
    if (auto *big = dynamic_cast<TBigArr *>(&other)) {
        m_pages = std::move(big->m_pages);
        m_elemSize = big->m_elemSize;
        m_delta = big->m_delta;
        m_count = big->m_count;
        m_capacity = big->m_capacity;
    } else {
        CopyFrom(other);
    }
    // The move took the other array's pages but not its counts; Clear gives it back one empty page
    // and zero counts, so it can be filled again.
    other.Clear();
}

void TBigArr::Clear()
{
    m_pages.clear();
    m_pages.emplace_back();
    m_count = 0;
    m_capacity = 0;
}

// Needs either a spare place or the memory that grow demands before it starts a new page.
bool TBigArr::CanGrow() const
{
    return m_count < m_capacity
           || AvailVirtualMemory() >= static_cast<std::int64_t>(m_delta) * m_elemSize + kPageRecordBytes;
}

namespace {

void writeAll(const TAbstractArr &array, QIODevice &stream, const void *data, std::size_t size)
{
    if (size > 0
        && stream.write(static_cast<const char *>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        array.Fail(TAbstractArr::DiskError);
}

void readAll(const TAbstractArr &array, QIODevice &stream, void *data, std::size_t size)
{
    if (size > 0 && stream.read(static_cast<char *>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        array.Fail(TAbstractArr::DiskError);
}

// Eight bytes: the row count in four, the row size in two, then two zeros. 3 rows of 16 bytes give
// 03 00 00 00 10 00 00 00.
std::vector<std::uint8_t> head(int count, std::uint16_t elemSize)
{
    std::vector<std::uint8_t> out;
    putU16(out, static_cast<std::uint32_t>(count) & 0xFFFF);
    putU16(out, static_cast<std::uint32_t>(count) >> 16);
    putU16(out, elemSize);
    putU16(out, 0);
    return out;
}

} // namespace

void TBigArr::WritePlain(QIODevice &stream) const
{
    const std::vector<std::uint8_t> h = head(m_count, m_elemSize);
    writeAll(*this, stream, h.data(), h.size());
    int remaining = m_count;
    for (const Page &page : m_pages) {
        // Spare places are not written: 13 rows in two pages of 10 go out as 10 and 3.
        const int rows = std::min(page.rows, remaining);
        writeAll(*this, stream, page.block.get(), static_cast<std::size_t>(rows) * m_elemSize);
        remaining -= rows;
    }
}

// Takes each row as a text with its length in the first byte. A page in use goes out as its row
// count, its packed size and its rows; bytes behind a text are dropped and come back as zeros.
void TBigArr::WritePacked(QIODevice &stream) const
{
    const std::vector<std::uint8_t> h = head(m_count, m_elemSize);
    writeAll(*this, stream, h.data(), h.size());
    int remaining = m_count;
    for (const Page &page : m_pages) {
        const int rows = std::min(page.rows, remaining);
        if (rows == 0)
            continue;
        std::vector<std::uint8_t> packed;
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t *row = page.block.get() + static_cast<std::size_t>(r) * m_elemSize;
            // A length byte that claims more than the row holds is cut to the row.
            const int length = std::min<int>(row[0], m_elemSize - 1);
            const std::uint8_t *text = row + 1;
            int lead = 0;
            while (lead < length && text[lead] == ' ')
                ++lead;
            int trail = 0;
            // Stopping at lead keeps the blanks of an all-blank text from being counted twice.
            while (trail < length - lead && text[length - 1 - trail] == ' ')
                ++trail;
            // Packing adds three bytes, so it pays from four blanks on. Two blanks, abc and five
            // blanks become 6, abc, 2, 5, 0, which is 7 bytes instead of 11.
            if (lead + trail < 4) {
                packed.push_back(static_cast<std::uint8_t>(length));
                packed.insert(packed.end(), text, text + length);
            } else {
                const int core = length - lead - trail;
                packed.push_back(static_cast<std::uint8_t>(core + 3));
                packed.insert(packed.end(), text + lead, text + lead + core);
                packed.push_back(static_cast<std::uint8_t>(lead));
                packed.push_back(static_cast<std::uint8_t>(trail));
                packed.push_back(0);
            }
        }
        if (packed.size() > 0xFFFF)
            Fail(BadArraySize);
        std::vector<std::uint8_t> pageHead;
        putU16(pageHead, static_cast<std::uint32_t>(rows));
        putU16(pageHead, static_cast<std::uint32_t>(packed.size()));
        writeAll(*this, stream, pageHead.data(), pageHead.size());
        writeAll(*this, stream, packed.data(), packed.size());
        remaining -= rows;
    }
}

void TBigArr::readHead(QIODevice &stream, int &count)
{
    std::uint8_t h[8];
    readAll(*this, stream, h, sizeof h);
    const std::uint32_t rawCount = getLE(h, 4);
    // A count above 0x7FFFFFFF does not fit an int, and rows of another size do not fit this
    // array.
    if (rawCount > 0x7FFFFFFF || getLE(h + 4, 2) != m_elemSize || getLE(h + 6, 2) != 0)
        Fail(BadArraySize);
    count = static_cast<int>(rawCount);
}

// The old rows are dropped at the start, and an ArrayError leaves the array empty rather than half
// read. Rows are appended as they arrive, so the memory taken follows the data and not the count
// in the head.
void TBigArr::ReadPlain(QIODevice &stream)
{
    Clear();
    try {
        int count = 0;
        readHead(stream, count);
        std::vector<std::uint8_t> row(m_elemSize);
        for (int r = 0; r < count; ++r) {
            readAll(*this, stream, row.data(), row.size());
            Append(row.data());
        }
    } catch (const ArrayError &) {
        Clear();
        throw;
    }
}

void TBigArr::ReadPacked(QIODevice &stream)
{
    Clear();
    try {
        int count = 0;
        readHead(stream, count);
        std::vector<std::uint8_t> row(m_elemSize);
        while (m_count < count) {
            std::uint8_t pageHead[4];
            readAll(*this, stream, pageHead, sizeof pageHead);
            const int rows = static_cast<int>(getLE(pageHead, 2));
            const std::size_t length = getLE(pageHead + 2, 2);
            // A page may not bring more rows than the head's count has left, nor bytes without
            // rows.
            if (rows > count - m_count || (rows == 0 && length != 0))
                Fail(DiskError);
            std::vector<std::uint8_t> packed(length);
            readAll(*this, stream, packed.data(), length);
            std::size_t at = 0;
            for (int r = 0; r < rows; ++r) {
                if (at >= length || at + 1 + packed[at] > length)
                    Fail(DiskError);
                const int stored = packed[at];
                const std::uint8_t *text = packed.data() + at + 1;
                std::fill(row.begin(), row.end(), 0);
                int lead = 0, trail = 0, core = stored;
                // A last byte of 0 behind two counts that add up to 4 or more marks a packed text.
                // For 6, abc, 2, 5, 0 this gives lead 2, trail 5 and core 3, so 10 characters in
                // all.
                if (stored >= 3 && text[stored - 1] == 0 && text[stored - 3] + text[stored - 2] >= 4) {
                    lead = text[stored - 3];
                    trail = text[stored - 2];
                    core = stored - 3;
                }
                const int unpacked = lead + core + trail;
                // The text has to fit both its length byte and the row behind that byte.
                if (unpacked > 255 || unpacked > m_elemSize - 1)
                    Fail(DiskError);
                row[0] = static_cast<std::uint8_t>(unpacked);
                std::fill(row.begin() + 1, row.begin() + 1 + lead, ' ');
                std::memcpy(row.data() + 1 + lead, text, static_cast<std::size_t>(core));
                std::fill(row.begin() + 1 + lead + core, row.begin() + 1 + unpacked, ' ');
                Append(row.data());
                at += 1 + static_cast<std::size_t>(stored);
            }
            // The rows have to use up the page's bytes exactly; a remainder means the sizes do not
            // agree.
            if (at != length)
                Fail(DiskError);
        }
    } catch (const ArrayError &) {
        Clear();
        throw;
    }
}

} // namespace shell
