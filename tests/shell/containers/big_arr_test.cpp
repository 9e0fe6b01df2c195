/*
 * Checks the paged row array: how its pages grow, how rows move between pages, which calls it
 * refuses and what its two stream forms contain. The helpers build rows that carry a number, so a
 * test can apply the same edits to the array and to a plain vector and then compare the two. Calls
 * that should be refused run through one helper that turns the thrown error into its code. The
 * stream tests write one array in both forms and read each back, then feed in broken bytes and
 * expect an error and an empty array.
 */
#include "shell/containers/big_arr.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 520-byte row (the reference grid's column description) marked with its number.
std::vector<char> row(int n, std::uint16_t size = 520)
{
    // Rows must be longer than an int: the number fills the first bytes, and the marker in the
    // last byte would overwrite part of it in a row of exactly that size.
    std::vector<char> r(size, 0);
    std::memcpy(r.data(), &n, sizeof n);
    r[size - 1] = static_cast<char>(n);
    return r;
}

int numberAt(const shell::TBigArr &a, int i)
{
    int n = 0;
    // Copying the bytes out avoids reading an int through a row address that may not be aligned
    // for one.
    std::memcpy(&n, a.ItemAddr(i), sizeof n);
    return n;
}

// Reads the rows in index order through ItemAddr, so one comparison with an expected vector covers
// the count, the order and the mapping from index to page.
std::vector<int> numbers(const shell::TBigArr &a)
{
    std::vector<int> out;
    for (int i = 0; i < a.Count(); ++i)
        out.push_back(numberAt(a, i));
    return out;
}

// Grows the array one Append at a time, so its page layout follows from the growth rule. Row i
// carries the number i, which lets later checks tell where a row came from.
shell::TBigArr filled(int count, std::uint16_t delta = 5, std::uint16_t size = 520)
{
    shell::TBigArr a(delta, size);
    for (int i = 0; i < count; ++i)
        a.Append(row(i, size).data());
    return a;
}

// Returns the code of the ArrayError that f throws, or -1 when f returns normally, so -1 must not
// become a real error code. Other exceptions are not caught here and fail the calling test.
int failCode(const std::function<void()> &f)
{
    try {
        f();
    } catch (const shell::ArrayError &e) {
        // Each error that passes through here must also carry the text that messageOf gives for
        // its code.
        EXPECT_EQ(QString::fromStdString(e.what()), shell::TAbstractArr::messageOf(e.code()));
        return e.code();
    }
    return -1;
}

TEST(BigArrTest, PagesGrowByDeltaUpToTheirLimit)
{
    shell::TBigArr a = filled(5);
    EXPECT_EQ(a.PageRows(), (std::vector<int>{5})); // 2600 bytes
    // The sixth row finds the five allocated ones taken. The page itself grows by the delta, 5 + 5
    // = 10 rows, and no second page is added while the limit allows it.
    a.Append(row(5).data());
    EXPECT_EQ(a.PageRows(), (std::vector<int>{10})); // 5200 bytes
    for (int i = 6; i < 61; ++i)
        a.Append(row(i).data());
    // 60 rows are 31200 bytes; 65 would pass 31999, so a second page starts.
    EXPECT_EQ(a.PageRows(), (std::vector<int>{60, 5}));
    // Capacity adds up the allocated rows of both pages, 60 + 5, while Count covers the rows in
    // use: the second page holds one so far.
    EXPECT_EQ(a.Capacity(), 65);
    EXPECT_EQ(a.Count(), 61);
    for (int i = 0; i < 61; ++i)
        ASSERT_EQ(numberAt(a, i), i);
}

TEST(BigArrTest, InsertAndDeleteCarryRowsAcrossPages)
{
    // 62 rows put 60 on the first page and 2 on the second, so an edit near the start has to carry
    // a row over the border.
    shell::TBigArr a = filled(62);
    a.InsertAt(0, row(-1).data());
    std::vector<int> expected{-1};
    for (int i = 0; i < 62; ++i)
        expected.push_back(i);
    EXPECT_EQ(numbers(a), expected);
    EXPECT_EQ(numberAt(a, 60), 59); // the first page's last row went to the second page's start
    a.InsertAt(a.Count(), row(100).data());
    // Index 61 lies on the second page, behind the border. With this row the array holds 65 rows,
    // exactly what its pages of 60 and 5 have room for.
    a.InsertAt(61, row(200).data());
    expected.push_back(100);
    expected.insert(expected.begin() + 61, 200);
    EXPECT_EQ(numbers(a), expected);

    a.DeleteAt(0);
    expected.erase(expected.begin());
    // Index 59 is the last place on a first page of 60 rows, so this delete happens right at the
    // border.
    a.DeleteAt(59);
    expected.erase(expected.begin() + 59);
    EXPECT_EQ(numbers(a), expected);
    // Deleting a row must not give memory back: the capacity is the same before and after the last
    // row goes.
    const int capacity = a.Capacity();
    a.DeleteAt(a.Count() - 1);
    expected.pop_back();
    EXPECT_EQ(numbers(a), expected);
    EXPECT_EQ(a.Capacity(), capacity);
    EXPECT_TRUE(a.CanGrow());
}

TEST(BigArrTest, EveryRowIndexIsChecked)
{
    shell::TBigArr a = filled(3);
    const std::vector<char> r = row(9);
    // With three rows, reading, storing and deleting accept 0 to 2. Inserting also accepts 3,
    // which means appending, so its first bad index is 4.
    for (const auto &f : std::vector<std::function<void()>>{
             [&] { (void)a.ItemAddr(3); }, [&] { (void)a.ItemAddr(-1); }, [&] { a.DeleteAt(3); },
             [&] { a.StoreAt(-1, r.data()); }, [&] { a.InsertAt(4, r.data()); }, [&] { a.InsertAt(-1, r.data()); }})
        EXPECT_EQ(failCode(f), shell::TAbstractArr::IndexOutOfRange);
    // A refused call must leave the rows as they were; the inserts and the store would otherwise
    // show up here as a 9.
    EXPECT_EQ(numbers(a), (std::vector<int>{0, 1, 2}));
}

TEST(BigArrTest, ConstructionErrors)
{
    // A row size of zero and a delta of zero are refused with different codes. The delta is also
    // too big when its first page would pass the limit: 62 * 520 = 32240 bytes.
    EXPECT_EQ(failCode([] { shell::TBigArr(5, 0); }), shell::TAbstractArr::BadElemSize);
    EXPECT_EQ(failCode([] { shell::TBigArr(0, 10); }), shell::TAbstractArr::BadDelta);
    EXPECT_EQ(failCode([] { shell::TBigArr(62, 520); }), shell::TAbstractArr::BadDelta);
    EXPECT_EQ(failCode([] { shell::TBigArr(64, 500); }), -1); // exactly 32000 bytes
    // A code without a text of its own gets a general message instead of an error.
    EXPECT_EQ(shell::TAbstractArr::messageOf(42), QStringLiteral("не определенный код ошибки массива"));
}

TEST(BigArrTest, FieldsAndSearch)
{
    // Each field is given as size and offset: 4 bytes at 0, 2 at 4 and 10 at 6, which together
    // fill the 16-byte row.
    const shell::ArrayFieldDescriptor fields{{4, 0}, {2, 4}, {10, 6}};
    shell::TBigArr a(10, 16);
    const std::int16_t code = 77;
    // The arguments are field first, then row. Writing to row 10 of an empty array extends it to
    // 11 rows, whereas GetField below refuses a row that does not exist.
    a.SetField(1, 10, fields, &code); // rows 0..10 appear, zero-filled
    EXPECT_EQ(a.Count(), 11);
    std::int16_t back = 0;
    a.GetField(1, 10, fields, &back);
    EXPECT_EQ(back, 77);
    std::int32_t zero = -1;
    a.GetField(0, 3, fields, &zero);
    EXPECT_EQ(zero, 0);

    const std::int32_t key = 5;
    const char name[10] = "name";
    // The new row gets index 11. A null pointer stands in the place of a field for which the
    // caller has no value.
    a.AppendRow({&key, nullptr, name}, fields);
    a.FillRow(2, {nullptr, &code}, fields);
    // The search compares 4 bytes at offset 0 with the key. Rows 0 to 10 do not hold 5 there, so
    // the appended row is the match; a failed search sets found to -1.
    shell::ArraySearch search{4, 0, &key};
    EXPECT_TRUE(a.SearchRow(search));
    EXPECT_EQ(search.found, 11);
    const std::int16_t absent = 1;
    shell::ArraySearch missing{2, 4, &absent};
    EXPECT_FALSE(a.SearchRow(missing));
    EXPECT_EQ(missing.found, -1);

    EXPECT_EQ(failCode([&] { a.GetField(3, 0, fields, &back); }), shell::TAbstractArr::IndexOutOfRange);
    EXPECT_EQ(failCode([&] { a.GetField(0, 12, fields, &back); }), shell::TAbstractArr::IndexOutOfRange);
    // This field starts inside the 16-byte row but ends at 10 + 10 = 20, so the check has to cover
    // offset plus size.
    const shell::ArrayFieldDescriptor tooWide{{10, 10}};
    EXPECT_EQ(failCode([&] { a.GetField(0, 0, tooWide, &back); }), shell::TAbstractArr::BadElemSize);
}

TEST(BigArrTest, CopyTakeAndAppendFrom)
{
    shell::TBigArr a = filled(62);
    // The target starts with another delta and row size; CopyFrom must replace both its shape and
    // its rows, down to the same page layout.
    shell::TBigArr copy(1, 1);
    copy.CopyFrom(a);
    // Changing the source after the copy shows that the two share no row memory.
    a.StoreAt(0, row(500).data());
    EXPECT_EQ(numberAt(copy, 0), 0);
    EXPECT_EQ(copy.PageRows(), (std::vector<int>{60, 5}));

    // Source and target are the same object, so the row count must be fixed before appending
    // starts, or the loop would chase its own end. The 62 rows become 124, and index 62 repeats
    // row 0, which now carries 500.
    a.AppendFrom(a); // itself: the rows as they were
    EXPECT_EQ(a.Count(), 124);
    EXPECT_EQ(numberAt(a, 62), 500);
    EXPECT_EQ(numberAt(a, 123), 61);

    shell::TBigArr taken(5, 520);
    // TakeFrom empties its source and leaves it without pages, but the source keeps a usable row
    // size, as the Append below needs.
    taken.TakeFrom(copy);
    EXPECT_EQ(taken.Count(), 62);
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.Capacity(), 0);
    copy.Append(row(1).data()); // still usable
    EXPECT_EQ(numbers(copy), (std::vector<int>{1}));

    shell::TBigArr other(5, 10);
    EXPECT_EQ(failCode([&] { other.AppendFrom(a); }), shell::TAbstractArr::BadElemSize);
}

// Builds a row that holds a length byte, the text and then filler. The text must be shorter than
// size, because the length byte takes one place.
std::vector<char> shortString(const std::string &text, std::uint16_t size = 32)
{
    std::vector<char> r(size, 'z'); // garbage behind the text must not matter
    r[0] = static_cast<char>(text.size());
    std::memcpy(r.data() + 1, text.data(), text.size());
    return r;
}

TEST(BigArrTest, StreamForms)
{
    shell::TBigArr a(2, 32);
    for (const char *t : {"   x ", "  x ", "", "a", "     ", " ab   "})
        a.Append(shortString(t).data());

    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    a.WritePlain(plain);
    QByteArray bytes = plain.data();
    // The plain form is an 8-byte head, the row count and the row size as little-endian 32-bit
    // numbers, followed by the full rows: 8 + 6 * 32 = 200 bytes.
    EXPECT_EQ(bytes.size(), 8 + 6 * 32);
    EXPECT_EQ(bytes.left(8), QByteArray("\x06\0\0\0\x20\0\0\0", 8));

    QBuffer packed;
    packed.open(QIODevice::ReadWrite);
    // After the same head, each page has its row count and its byte count, here 6 and 23, as
    // 16-bit numbers. A packed string drops its outer blanks and ends with the leading count, the
    // trailing count and a zero. That costs three bytes, so "  x " with three blanks gains nothing
    // and stays as it is, while "   x " shrinks from 5 characters to 4.
    a.WritePacked(packed);
    // One page of six rows (growing by two stays far below the page limit):
    // "   x " packed (3 + 1 blanks), "  x " unchanged (2 + 1), "", "a",
    // five blanks packed, " ab   " packed (1 + 3).
    const QByteArray expected = QByteArray("\x06\0\0\0\x20\0\0\0", 8) + QByteArray("\x06\0\x17\0", 4)
                                + QByteArray("\x04x\x03\x01\0"
                                             "\x04  x "
                                             "\0"
                                             "\x01"
                                             "a"
                                             "\x03\x05\0\0"
                                             "\x05"
                                             "ab\x01\x03\0",
                                             23);
    EXPECT_EQ(packed.data().toHex(' '), expected.toHex(' '));

    for (QBuffer *stream : {&plain, &packed}) {
        // Writing left the position at the end, so reading has to start over from the head.
        stream->seek(0);
        // The delta differs from the writer's on purpose: the rows must come back whatever page
        // growth the reader uses.
        shell::TBigArr back(3, 32);
        if (stream == &plain)
            back.ReadPlain(*stream);
        else
            back.ReadPacked(*stream);
        ASSERT_EQ(back.Count(), 6);
        for (int i = 0; i < 6; ++i) {
            const auto *mine = static_cast<const unsigned char *>(a.ItemAddr(i));
            const auto *theirs = static_cast<const unsigned char *>(back.ItemAddr(i));
            // The comparison covers the length byte and the text. The filler behind them is absent
            // from the packed form and cannot come back.
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(theirs), theirs[0] + 1),
                      std::string(reinterpret_cast<const char *>(mine), mine[0] + 1))
                << i;
        }
    }
}

TEST(BigArrTest, BadStreamsFailAndLeaveTheArrayEmpty)
{
    struct Case
    {
        QByteArray bytes;
        int code;
        bool packed;
    };
    // Announces two rows of 4 bytes, which matches the array below, so the cases built on it fail
    // in the data that follows and not in the head.
    const QByteArray head = QByteArray("\x02\0\0\0\x04\0\0\0", 8);
    const Case cases[] = {
        {QByteArray("\x01\0\0", 3), shell::TAbstractArr::DiskError, false},
        {QByteArray("\x01\0\0\0\x05\0\0\0", 8), shell::TAbstractArr::BadArraySize, false}, // other row size
        {QByteArray("\xFF\xFF\xFF\xFF\x04\0\0\0", 8), shell::TAbstractArr::BadArraySize, false},
        {head + QByteArray("abcd", 4), shell::TAbstractArr::DiskError, false},        // one row of two
        {head + QByteArray("\x03\0\x02\0", 4), shell::TAbstractArr::DiskError, true}, // more rows than counted
        {head
             + QByteArray("\x02\0\x04\0"
                          "\x05xyz",
                          8),
         shell::TAbstractArr::DiskError, true}, // string past the page
        {head
             + QByteArray("\x02\0\x06\0"
                          "\x02xy\x01y"
                          "\0",
                          10),
         shell::TAbstractArr::DiskError, true},
        {head
             + QByteArray("\x02\0\x06\0"
                          "\x04x\x09\x09\0"
                          "\0",
                          10),
         shell::TAbstractArr::DiskError, true}, // unpacks wider than a row
        {head
             + QByteArray("\x02\0\x03\0"
                          "\0\0\0",
                          7),
         shell::TAbstractArr::DiskError, true}, // bytes left over
    };
    for (const Case &c : cases) {
        QBuffer stream;
        stream.setData(c.bytes);
        stream.open(QIODevice::ReadOnly);
        shell::TBigArr a(2, 4);
        // A row is present before reading, so the count of 0 afterwards shows that a failed read
        // drops the old content as well as any rows read so far.
        a.Append("keep");
        EXPECT_EQ(failCode([&] { c.packed ? a.ReadPacked(stream) : a.ReadPlain(stream); }), c.code)
            << c.bytes.toHex(' ').toStdString();
        EXPECT_EQ(a.Count(), 0);
    }
}

} // namespace
