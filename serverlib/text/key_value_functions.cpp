// Key/value exports of the text libraries over the process-wide store. The
// list handle comes from ABlnAccValidList; a handle that does not name the
// store finds nothing (the absent-key results) and stores nothing (-1). The
// integer-keyed exports keep their entries in the same store, beside the
// text-keyed ones.
#include "serverlib/text/textudf_exports.h"

#include "serverlib/common/handle_table.h"
#include "serverlib/text/key_value_store.h"
#include "serverlib/text/text_results.h"

using namespace textudf;
using udf::argText;
using udf::argValue;
using udf::guarded;

namespace {

constexpr std::size_t KeyValueTextSize = 3001;
// Returned as ordinary text, so a stored text "NULL" reads the same as an absent key.
constexpr std::string_view Absent = "NULL";

// The kind is passed along with the handle, so a handle of another kind does not come back as a
// store. Callers test the result for null.
KeyValueStore *storeOf(const int *handle)
{
    return udf::HandleTable::instance().find<KeyValueStore>(argValue(handle), udf::HandleKind::KeyValueList);
}

char *valueOut(std::string_view text)
{
    // The text-keyed and integer-keyed exports share this buffer within a thread, so the next call
    // that returns a text overwrites the previous one.
    thread_local udf::TextBuffer<KeyValueTextSize> buffer;
    return buffer.assign(text);
}

// Copies the caller's arguments into a Values object of its own. This happens before set() takes
// the store's mutex, which keeps the locked part short.
KeyValueStore::Values valuesOf(const char *v0, const char *v1, const char *v2, const char *v3, const int *option)
{
    KeyValueStore::Values values;
    const char *texts[] = {v0, v1, v2, v3};
    for (int i = 0; i < 4; ++i)
        values.value[i].assign(argText(texts[i]));
    values.option = argValue(option);
    return values;
}

// The type of the key selects the text-keyed or the integer-keyed overload of the store, so both
// families of exports share one set of rules.
template <class Key>
char *valueResult(const int *list, const Key &key, const int *index, std::string_view badIndex)
{
    return guarded<char *>(valueOut({}), [&] {
        const KeyValueStore *store = storeOf(list);
        const auto value = store ? store->value(key, argValue(index)) : std::nullopt;
        // The absent key is handled first, so it gives "NULL" even when the index is out of range.
        // The badIndex text appears only for a key that exists.
        if (!value)
            return valueOut(Absent);
        const int i = argValue(index);
        return valueOut(i >= 0 && i < 4 ? std::string_view(*value) : badIndex);
    });
}

template <class Key>
int optionResult(const int *list, const Key &key)
{
    return guarded<int>(KeyValueStore::AbsentOption, [&] {
        const KeyValueStore *store = storeOf(list);
        // An entry stored with option -100 cannot be told from an absent one by this result.
        return store ? store->option(key).value_or(KeyValueStore::AbsentOption) : KeyValueStore::AbsentOption;
    });
}

template <class Key>
int storeResult(const int *list, const Key &key, const KeyValueStore::Values &values)
{
    KeyValueStore *store = storeOf(list);
    if (!store)
        return -1;
    // Adds or replaces without telling which; both return 0.
    store->set(key, values);
    return 0;
}

} // namespace

int ABlnAccValidList() noexcept
{
    // The store registers itself once, so repeated calls return the same handle.
    return guarded<int>(0, [] { return KeyValueStore::instanceHandle(); });
}

int AGetStrKeyOpt(const int *list, const char *key) noexcept
{
    return optionResult(list, argText(key));
}

char *AGetStrKeyVal(const int *list, const char *key, const int *index) noexcept
{
    return valueResult(list, argText(key), index, "\xCE\xF8\xE8\xE1\xEA\xE0 GetStrKeyVal"); // "Ошибка GetStrKeyVal"
}

int ASetStrKey(const int *list, const char *key, const char *v0, const char *v1, const char *v2, const char *v3,
               const int *option) noexcept
{
    return guarded<int>(-1, [&] { return storeResult(list, argText(key), valuesOf(v0, v1, v2, v3, option)); });
}

int AGetKeyOpt(const int *list, const int *key) noexcept
{
    return optionResult(list, argValue(key));
}

char *AGetKeyVal(const int *list, const int *key, const int *index) noexcept
{
    return valueResult(list, argValue(key), index, "\xCE\xF8\xE8\xE1\xEA\xE0 GetKeyVal"); // "Ошибка GetKeyVal"
}

int ASetKey(const int *list, const int *key, const char *v0, const char *v1, const char *v2, const char *v3,
            const int *option) noexcept
{
    return guarded<int>(-1, [&] { return storeResult(list, argValue(key), valuesOf(v0, v1, v2, v3, option)); });
}
