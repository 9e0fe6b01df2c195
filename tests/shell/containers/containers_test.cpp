/*
 * Tests three containers: a map from names to variants, a list of variants and a two-dimensional
 * array of doubles. The map tests follow names through upper-casing, text parsing and copying,
 * including the read-only view that belongs to each map. The list and array tests concentrate on
 * index checks, and the array also on sums and combinations of its rows.
 */
#include "shell/containers/double_array_2d.h"
#include "shell/containers/variant_list.h"
#include "shell/containers/variant_map.h"

#include "platform/rtl/errors.h"

#include <gtest/gtest.h>

namespace {

using rtl::Variant;

// Find and GetValue treat a missing name differently. Find returns false and leaves the caller's
// variable alone, while GetValue adds the name with an integer 0, so a mere read can make the map
// grow.
TEST(VariantMapTest, ReadingAMissingNameAddsItWithZero)
{
    shell::TVariantMap map;
    Variant v(99);
    EXPECT_FALSE(map.Find(QStringLiteral("x"), v));
    EXPECT_EQ(v.toInt(), 99); // untouched
    map.GetValue(QStringLiteral("x"), v);
    EXPECT_EQ(v.type(), Variant::Type::Int);
    EXPECT_EQ(v.toInt(), 0);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_TRUE(map.Find(QStringLiteral("X"), v));
}

// Setting "дата" after "ДАТА" replaces the value in the same entry, so the count stays 1. Entries
// keep the order in which they were added, and NameAt returns the upper-cased form.
TEST(VariantMapTest, NamesIgnoreCaseAndAreStoredUpperCased)
{
    shell::TVariantMap map;
    map.SetValue(QStringLiteral("ДАТА"), Variant(1));
    map.SetValue(QStringLiteral("дата"), Variant(2));
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.NameAt(0), QStringLiteral("ДАТА"));
    EXPECT_EQ(map.ValueAt(0).toInt(), 2);
    map.SetValue(QStringLiteral("kind"), Variant("a"));
    EXPECT_EQ(map.NameAt(1), QStringLiteral("KIND"));
    EXPECT_THROW((void)map.NameAt(2), rtl::ListIndexError);
    EXPECT_THROW((void)map.ValueAt(-1), rtl::ListIndexError);

    const shell::TVariantMapRO &ro = map.ReadOnly();
    EXPECT_EQ(ro.Count(), 2);
    Variant v;
    EXPECT_TRUE(ro.Find(QStringLiteral("Kind"), v));
    EXPECT_EQ(v.toString(), QStringLiteral("a"));
}

TEST(VariantMapTest, SetTextAddsAndReplacesPairsAsTexts)
{
    shell::TVariantMap map;
    map.SetValue(QStringLiteral("C"), Variant(3));
    map.SetValue(QStringLiteral("A"), Variant(0));
    // Names already in the map get the new value in place: A stays at index 1 but turns from the
    // integer 0 into the text "1". Only the first "=" splits an item, so B holds "x=y", and the
    // closing ";" adds no entry.
    map.SetText(QStringLiteral("a=1;b=x=y;"));
    ASSERT_EQ(map.Count(), 3);
    EXPECT_EQ(map.ValueAt(0).toInt(), 3); // C kept
    EXPECT_EQ(map.ValueAt(1).type(), Variant::Type::String);
    EXPECT_EQ(map.ValueAt(1).toString(), QStringLiteral("1"));
    EXPECT_EQ(map.NameAt(2), QStringLiteral("B"));
    EXPECT_EQ(map.ValueAt(2).toString(), QStringLiteral("x=y"));

    shell::TVariantMap twice;
    // Within one text the first of two equal names wins, unlike two SetValue calls, where the
    // later one does.
    twice.SetText(QStringLiteral("k=first;K=second"));
    ASSERT_EQ(twice.Count(), 1);
    EXPECT_EQ(twice.ValueAt(0).toString(), QStringLiteral("first"));

    shell::TVariantMap empty;
    // An empty text still adds one entry, with an empty name and an empty value.
    empty.SetText(QString());
    ASSERT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.NameAt(0), QString());
    EXPECT_EQ(empty.ValueAt(0).toString(), QString());

    shell::TVariantMap noEquals;
    noEquals.SetText(QStringLiteral("word;=v"));
    ASSERT_EQ(noEquals.Count(), 1);
    EXPECT_EQ(noEquals.ValueAt(0).toString(), QStringLiteral("v")); // the item that starts with "="
}

TEST(VariantMapTest, CopiesAreIndependentAndKeepTheirOwnView)
{
    shell::TVariantMap a;
    a.SetValue(QStringLiteral("n"), Variant(1));
    // A copy needs a read-only view of its own rows. If it kept the source's view, b.ReadOnly()
    // would report 1 entry here instead of 2.
    shell::TVariantMap b = a;
    b.SetValue(QStringLiteral("n"), Variant(2));
    b.SetValue(QStringLiteral("m"), Variant(3));
    EXPECT_EQ(a.ValueAt(0).toInt(), 1);
    EXPECT_EQ(b.ReadOnly().Count(), 2);
    EXPECT_EQ(a.ReadOnly().Count(), 1);
    a.Assign(b);
    EXPECT_EQ(a.Count(), 2);
    // Assigning a map to itself must not clear it before copying from it.
    a.Assign(a);
    EXPECT_EQ(a.Count(), 2);
    a.Clear();
    EXPECT_EQ(a.ReadOnly().Count(), 0);
}

TEST(VariantListTest, ItemsAndIndexErrors)
{
    shell::TVariantList list;
    list.Clear();
    list.Add(Variant(1));
    // A null variant is an ordinary item: it counts and comes back as null.
    list.Add(Variant::null());
    list.SetItem(0, Variant("x"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0).toString(), QStringLiteral("x"));
    EXPECT_TRUE(list.GetItem(1).isNull());
    EXPECT_THROW((void)list.GetItem(2), rtl::ListIndexError);
    EXPECT_THROW(list.SetItem(-1, Variant(0)), rtl::ListIndexError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(DoubleArray2dTest, IndexesAreChecked)
{
    shell::TDoubleArray2d a;
    a.SetSize(3, 2);
    a.SetItem(2, 1, 7.5);
    EXPECT_EQ(a.GetItem(2, 1), 7.5);
    // With a size of 3 by 2, each pair is one step outside on one side. The pair {0, 2} matters
    // most: a check on a flat offset alone could let it through as a cell of another row.
    for (const auto &[i, j] : {std::pair{3, 0}, std::pair{0, 2}, std::pair{-1, 0}, std::pair{0, -1}}) {
        try {
            (void)a.GetItem(i, j);
            ADD_FAILURE() << i << "," << j;
        } catch (const rtl::RangeError &e) {
            EXPECT_STREQ(e.what(), "ERangeError in TDoubleArray2d");
        }
    }
    // A zero in one dimension empties the array, so both sizes read 0 and even the cell 0, 0 is
    // out of range.
    a.SetSize(0, 5);
    EXPECT_EQ(a.N1(), 0);
    EXPECT_EQ(a.N2(), 0);
    EXPECT_THROW((void)a.GetItem(0, 0), rtl::RangeError);
    EXPECT_THROW(a.SumInto(0, 0, 0), rtl::RangeError);
}

TEST(DoubleArray2dTest, SumIntoAndCombine)
{
    shell::TDoubleArray2d a;
    a.SetSize(4, 2);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            a.SetItem(i, j, (i + 1) * (j + 1)); // rows 1,2,3,4 and 2,4,6,8
    // The arguments are first row, last row and target. Rows 0 to 2 add up to 1 + 2 + 3 = 6 and 2
    // + 4 + 6 = 12, which replace the old values of row 3.
    a.SumInto(0, 2, 3);
    EXPECT_EQ(a.GetItem(3, 0), 6.0);
    EXPECT_EQ(a.GetItem(3, 1), 12.0);
    // The target inside the range: its own old value counts once.
    a.SumInto(0, 1, 1);
    // Row 1 is both a summand and the target: 1 + 2 = 3. Clearing the target before summing would
    // give 1.
    EXPECT_EQ(a.GetItem(1, 0), 3.0);
    a.SumInto(2, 1, 0); // last before first: 0
    EXPECT_EQ(a.GetItem(0, 1), 0.0);
    // Row 2 becomes row 3 times 0.5 plus row 1 times 2.0. In column 0 that is 3 + 6 = 9.
    a.Combine(3, 1, 0.5, 2.0, 2);
    EXPECT_EQ(a.GetItem(2, 0), 6.0 * 0.5 + 3.0 * 2.0);
    a.Fill(1.25);
    EXPECT_EQ(a.GetItem(3, 1), 1.25);
    EXPECT_THROW(a.Combine(4, 0, 1, 1, 0), rtl::RangeError);
}

} // namespace
