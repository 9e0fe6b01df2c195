#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

// Raised by SortedList: a missing comparison ("Нет процедуры сортировки") or a
// duplicate key in a list that refuses duplicates ("Дублирование элементов в
// коллекции."). The list is unchanged when it is raised.
class CollectionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throwNoCompareProc();
[[noreturn]] void throwDuplicateItem();

// A list kept in the order of a comparison, with binary search, duplicate
// control, a capacity growth step and secondary lists kept in step (the
// sorted collections of the script tables and the server libraries).
//
// Item is what the list holds. With a plain pointer the list owns nothing;
// with std::unique_ptr it owns its items and frees them when cleared or
// destroyed. Linked lists receive copies of each item, so they need a
// copyable Item (a pointer into the owning list, typically).
template <class Item>
class SortedList
{
public:
    // Negative when the first comes before the second, 0 equal, positive after.
    using CompareProc = std::function<int(const Item &, const Item &)>;

    SortedList() = default;
    explicit SortedList(CompareProc compare, bool duplicates = false, std::size_t delta = 0)
        : m_compare(std::move(compare))
        , m_duplicates(duplicates)
        , m_delta(delta)
    {}
    SortedList(const SortedList &) = delete;
    SortedList &operator=(const SortedList &) = delete;
    virtual ~SortedList() = default;

    void setCompareProc(CompareProc compare) { m_compare = std::move(compare); }
    void setDuplicates(bool allowed) { m_duplicates = allowed; }
    [[nodiscard]] bool duplicates() const { return m_duplicates; }
    // Slots added to the capacity when the list is full; 0 leaves growth to the vector.
    void setDelta(std::size_t delta) { m_delta = delta; }
    [[nodiscard]] std::size_t delta() const { return m_delta; }

    [[nodiscard]] std::size_t size() const { return m_items.size(); }
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    [[nodiscard]] std::size_t capacity() const { return m_items.capacity(); }
    [[nodiscard]] const Item &operator[](std::size_t index) const { return m_items.at(index); }
    [[nodiscard]] Item &operator[](std::size_t index) { return m_items.at(index); }
    [[nodiscard]] auto begin() const { return m_items.begin(); }
    [[nodiscard]] auto end() const { return m_items.end(); }

    // The list's comparison; throws CollectionError without one.
    [[nodiscard]] virtual int compare(const Item &a, const Item &b) const
    {
        if (!m_compare)
            throwNoCompareProc();
        return m_compare(a, b);
    }

    // Binary search for item's key. Found: true, index of the match (the
    // first of the equal items when duplicates are allowed). Not found:
    // false, index where the item would be inserted.
    bool search(const Item &item, std::size_t &index) const
    {
        return searchBy([&](const Item &probe) { return compare(probe, item); }, index);
    }

    // The same search with a comparison of a list item against a key that is
    // not itself an item: probe(item) is negative when the item comes before
    // the key. It must order the items as compare() does.
    template <class Probe>
    bool searchBy(Probe &&probe, std::size_t &index) const
    {
        std::size_t low = 0;
        std::size_t high = m_items.size();
        bool found = false;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const int c = probe(m_items[middle]);
            if (c < 0) {
                low = middle + 1;
            } else {
                high = middle;
                if (c == 0) {
                    found = true;
                    if (!m_duplicates)
                        low = middle;
                }
            }
        }
        index = low;
        return found;
    }

    // Inserts at the sorted place (behind equal items when duplicates are
    // allowed) and into every linked list; returns the position. Throws
    // CollectionError for a refused duplicate, changing nothing.
    std::size_t insertSort(Item item)
    {
        std::size_t index = 0;
        if (search(item, index)) {
            if (!m_duplicates)
                throwDuplicateItem();
            while (index < m_items.size() && compare(m_items[index], item) == 0)
                ++index;
        }
        insertAt(index, std::move(item), true);
        return index;
    }

    // Appends without sorting (and to every linked list, unsorted too).
    std::size_t add(Item item)
    {
        if constexpr (std::is_copy_constructible_v<Item>) {
            for (auto &linked : m_linked)
                linked->add(item);
        }
        makeRoom();
        m_items.push_back(std::move(item));
        return m_items.size() - 1;
    }

    // Inserts at index without sorting; linked lists are not touched.
    void insertAt(std::size_t index, Item item) { insertAt(index, std::move(item), false); }

    // Removes one item from this list only (an owned item is freed).
    void removeAt(std::size_t index)
    {
        if (index >= m_items.size())
            throw std::out_of_range("SortedList index out of range");
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // Empties this list and every linked list (owned items are freed).
    virtual void clear()
    {
        for (auto &linked : m_linked)
            linked->clear();
        m_items.clear();
    }

    // A secondary list that follows add, insertSort and clear, each in its
    // own order; owned by this list.
    SortedList &addLinkedList(std::unique_ptr<SortedList> linked) requires std::is_copy_constructible_v<Item>
    {
        m_linked.push_back(std::move(linked));
        return *m_linked.back();
    }
    [[nodiscard]] std::size_t linkedListCount() const { return m_linked.size(); }
    [[nodiscard]] SortedList &linkedList(std::size_t index) const { return *m_linked.at(index); }

private:
    void makeRoom()
    {
        if (m_delta > 0 && m_items.size() == m_items.capacity())
            m_items.reserve(m_items.capacity() + m_delta);
    }

    void insertAt(std::size_t index, Item item, bool intoLinked)
    {
        if (index > m_items.size())
            throw std::out_of_range("SortedList index out of range");
        if constexpr (std::is_copy_constructible_v<Item>) {
            if (intoLinked) {
                // Linked lists first: a duplicate refused there leaves this list unchanged too.
                for (auto &linked : m_linked)
                    linked->insertSort(item);
            }
        }
        makeRoom();
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    }

    std::vector<Item> m_items;
    std::vector<std::unique_ptr<SortedList>> m_linked;
    CompareProc m_compare;
    bool m_duplicates = false;
    std::size_t m_delta = 0;
};

} // namespace core
