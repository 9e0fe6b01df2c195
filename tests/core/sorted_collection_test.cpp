/*
 * Checks the ordering, searching, growth, linking and ownership of core::SortedList. Most tests
 * store pointers to local Named items, which the list does not own, so an address shows exactly
 * which item stands where; the last one stores unique_ptr items and counts their destruction. A
 * comparison given at construction drives insertSort and search, while add appends without
 * consulting it.
 */
#include "core/sorted_collection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Named
{
    std::string key;
    int tag = 0;
};

// Gives a negative, zero or positive result for less, equal or greater. The tag takes no part, so
// items with one key and different tags count as duplicates.
int byKey(const Named *a, const Named *b)
{
    return a->key < b->key ? -1 : (a->key == b->key ? 0 : 1);
}

using PointerList = core::SortedList<const Named *>;

TEST(SortedCollectionTest, SearchingAnEmptyListGivesFalseAndIndexZero)
{
    PointerList list(byKey);
    const Named probe{"x"};
    // Starts away from 0 to show that a failed search still writes the index.
    std::size_t index = 99;
    EXPECT_FALSE(list.search(&probe, index));
    EXPECT_EQ(index, 0u);
}

TEST(SortedCollectionTest, InsertSortKeepsOrderAndSearchGivesInsertionPoint)
{
    const Named c{"c"}, a{"a"}, b{"b"}, d{"d"};
    PointerList list(byKey);
    list.insertSort(&c);
    list.insertSort(&a);
    list.insertSort(&d);
    std::size_t index = 0;
    EXPECT_FALSE(list.search(&b, index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(list.insertSort(&b), 1u);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &b);
    EXPECT_EQ(list[2], &c);
    EXPECT_EQ(list[3], &d);
    EXPECT_TRUE(list.search(&d, index));
    EXPECT_EQ(index, 3u);
}

TEST(SortedCollectionTest, DuplicatesKeepInsertionOrderAndSearchFindsTheFirst)
{
    const Named before{"a"}, a1{"m", 1}, a2{"m", 2}, a3{"m", 3}, after{"z"};
    // The true lets equal keys in; without it insertSort throws, as the refused duplicate below
    // shows.
    PointerList list(byKey, true);
    list.insertSort(&after);
    list.insertSort(&a1);
    list.insertSort(&before);
    list.insertSort(&a2);
    list.insertSort(&a3);
    std::size_t index = 0;
    // The probe is the last of the three equal items, yet the index is that of the first: the
    // order is a, m1, m2, m3, z.
    ASSERT_TRUE(list.search(&a3, index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(list[1]->tag, 1);
    EXPECT_EQ(list[2]->tag, 2);
    EXPECT_EQ(list[3]->tag, 3);
}

TEST(SortedCollectionTest, RefusedDuplicateAndMissingCompareRaiseWithoutChange)
{
    const Named a{"a"}, again{"a"};
    PointerList list(byKey);
    list.insertSort(&a);
    try {
        list.insertSort(&again);
        FAIL() << "duplicate accepted";
    } catch (const core::CollectionError &e) {
        EXPECT_STREQ(e.what(), "Дублирование элементов в коллекции.");
    }
    EXPECT_EQ(list.size(), 1u);

    PointerList bare;
    bare.add(&a); // appending needs no comparison
    try {
        bare.insertSort(&again);
        FAIL() << "sorted without a comparison";
    } catch (const core::CollectionError &e) {
        EXPECT_STREQ(e.what(), "Нет процедуры сортировки");
    }
    EXPECT_EQ(bare.size(), 1u);
}

TEST(SortedCollectionTest, DeltaGrowsTheCapacityInSteps)
{
    std::vector<Named> items(11);
    // With a step of 10, ten items fill the capacity exactly and the eleventh raises it to 20.
    PointerList list(byKey, true, 10);
    for (int i = 0; i < 10; ++i)
        list.add(&items[static_cast<std::size_t>(i)]);
    EXPECT_EQ(list.capacity(), 10u);
    list.add(&items[10]);
    EXPECT_EQ(list.capacity(), 20u);
}

TEST(SortedCollectionTest, LinkedListsFollowInsertAddAndClearInTheirOwnOrder)
{
    const Named x{"x", 1}, y{"y", 3}, z{"z", 2};
    PointerList byName(byKey);
    // byName takes over the linked list and hands back a reference, through which the test watches
    // it.
    auto &byTag = byName.addLinkedList(std::make_unique<PointerList>(
        [](const Named *a, const Named *b) { return a->tag < b->tag ? -1 : (a->tag == b->tag ? 0 : 1); }));
    byName.insertSort(&y);
    byName.insertSort(&x);
    // With tags 1, 3, 2 for x, y, z, a sorted insert would have put z between the others in byTag.
    byName.add(&z);
    ASSERT_EQ(byTag.size(), 3u);
    EXPECT_EQ(byName[0], &x);
    EXPECT_EQ(byTag[0], &x);
    EXPECT_EQ(byTag[1], &y); // insertSort sorted it, add only appended z
    EXPECT_EQ(byTag[2], &z);
    byName.clear();
    EXPECT_TRUE(byName.empty());
    EXPECT_TRUE(byTag.empty());
}

TEST(SortedCollectionTest, OwningListFreesEachItemOnce)
{
    struct Counted
    {
        Counted(int *counter, int k)
            : freed(counter)
            , key(k)
        {}
        ~Counted() { ++*freed; }
        int *freed;
        int key;
    };
    int freed = 0;
    {
        core::SortedList<std::unique_ptr<Counted>> list(
            [](const std::unique_ptr<Counted> &a, const std::unique_ptr<Counted> &b) {
                return a->key < b->key ? -1 : (a->key == b->key ? 0 : 1);
            });
        for (int key : {3, 1, 2})
            list.insertSort(std::make_unique<Counted>(&freed, key));
        // Moving the pointers about while sorting must destroy no item.
        EXPECT_EQ(freed, 0);
        std::size_t index = 0;
        // The callable returns the item's key minus the wanted one, so its sign steers the search
        // without building a probe item.
        EXPECT_TRUE(list.searchBy([](const std::unique_ptr<Counted> &item) { return item->key - 2; }, index));
        EXPECT_EQ(index, 1u);
        list.removeAt(0);
        EXPECT_EQ(freed, 1);
    }
    // One item went with removeAt and two with the list; a second release of any would push the
    // count past 3.
    EXPECT_EQ(freed, 3);
}

} // namespace
