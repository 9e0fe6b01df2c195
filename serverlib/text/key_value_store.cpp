/*
 * Keeps entries in two sorted lists, one by text key and one by integer key, and finds them by
 * binary-style ordered search through a shared comparison. The public methods take the mutex and
 * then call the private find, which does not lock. Entries are replaced in place or inserted in
 * order, and readers receive copies made under the lock.
 */
#include "serverlib/text/key_value_store.h"

#include "serverlib/common/handle_table.h"

namespace textudf {
namespace {

// Large caches are filled without repeated reallocation.
constexpr std::size_t GrowStep = 500000;

template <class T>
int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Storing and reading must cut alike, or a long key could not be found again. Keys that agree in
// their first 100 characters name the same entry.
std::string_view cutKey(std::string_view key)
{
    return key.substr(0, KeyValueStore::MaxKeyLength);
}

} // namespace

KeyValueStore::KeyValueStore()
    : m_text(
        [](const std::unique_ptr<TextEntry> &a, const std::unique_ptr<TextEntry> &b) { return order(a->key, b->key); },
        false, GrowStep)
    , m_int(
          [](const std::unique_ptr<IntEntry> &a, const std::unique_ptr<IntEntry> &b) { return order(a->key, b->key); })
{}

KeyValueStore &KeyValueStore::instance()
{
    static KeyValueStore store;
    return store;
}

std::int32_t KeyValueStore::instanceHandle()
{
    // The static makes the registration happen once, even when several threads ask first at the
    // same time.
    static const std::int32_t handle = udf::HandleTable::instance().add(udf::HandleKind::KeyValueList, &instance());
    return handle;
}

// The caller must hold m_mutex, which is not recursive, and must pass a key already cut. The entry
// returned may be changed by a later set(), so it is used only under that lock.
KeyValueStore::TextEntry *KeyValueStore::find(std::string_view key) const
{
    std::size_t index = 0;
    const bool found = m_text.searchBy(
        [key](const std::unique_ptr<TextEntry> &entry) { return order(std::string_view(entry->key), key); }, index);
    return found ? m_text[index].get() : nullptr;
}

KeyValueStore::IntEntry *KeyValueStore::find(std::int32_t key) const
{
    std::size_t index = 0;
    const bool found =
        m_int.searchBy([key](const std::unique_ptr<IntEntry> &entry) { return order(entry->key, key); }, index);
    return found ? m_int[index].get() : nullptr;
}

void KeyValueStore::set(std::string_view key, const Values &values)
{
    key = cutKey(key);
    const std::lock_guard lock(m_mutex);
    // The lock covers both the search and the insertion, so two threads cannot add the same key
    // twice. Replacing only the values leaves the order of the list intact.
    if (TextEntry *entry = find(key)) {
        entry->values = values;
        return;
    }
    m_text.insertSort(std::make_unique<TextEntry>(TextEntry{std::string(key), values}));
}

void KeyValueStore::set(std::int32_t key, const Values &values)
{
    const std::lock_guard lock(m_mutex);
    if (IntEntry *entry = find(key)) {
        entry->values = values;
        return;
    }
    m_int.insertSort(std::make_unique<IntEntry>(IntEntry{key, values}));
}

std::optional<std::int32_t> KeyValueStore::option(std::string_view key) const
{
    const std::lock_guard lock(m_mutex);
    const TextEntry *entry = find(cutKey(key));
    return entry ? std::optional(entry->values.option) : std::nullopt;
}

std::optional<std::int32_t> KeyValueStore::option(std::int32_t key) const
{
    const std::lock_guard lock(m_mutex);
    const IntEntry *entry = find(key);
    return entry ? std::optional(entry->values.option) : std::nullopt;
}

std::optional<std::string> KeyValueStore::value(std::string_view key, int index) const
{
    const std::lock_guard lock(m_mutex);
    const TextEntry *entry = find(cutKey(key));
    if (!entry)
        return std::nullopt;
    // An index outside 0 to 3 gives an empty text rather than nothing, so the caller can still
    // tell that the key exists.
    return index >= 0 && index < 4 ? entry->values.value[index] : std::string();
}

std::optional<std::string> KeyValueStore::value(std::int32_t key, int index) const
{
    const std::lock_guard lock(m_mutex);
    const IntEntry *entry = find(key);
    if (!entry)
        return std::nullopt;
    return index >= 0 && index < 4 ? entry->values.value[index] : std::string();
}

std::size_t KeyValueStore::size() const
{
    // One lock over both sizes keeps the sum consistent while other threads add entries.
    const std::lock_guard lock(m_mutex);
    return m_text.size() + m_int.size();
}

} // namespace textudf
