// The client-cash list of textudfplus: records of seven integers and two
// texts under the key (K1, K2, K3), walked by the database's procedures one
// (K1, K2) pair at a time. Records are only added; each gets a handle of its
// own at insertion, so a handle keeps naming its record while later inserts
// move positions. One mutex guards the list.
#include "serverlib/text/textudf_exports.h"

#include "core/sorted_collection.h"
#include "serverlib/common/handle_table.h"
#include "serverlib/text/text_results.h"

#include <memory>
#include <mutex>
#include <tuple>

using udf::argText;
using udf::argValue;
using udf::guarded;

namespace {

// The list owns each record through a unique_ptr while the handle table is given its plain
// address, so a record must stay at one place in memory for as long as its handle can be looked
// up.
struct ClientCashRecord
{
    std::int32_t k1, k2, k3;
    std::int32_t i4, i5, i6, i7;
    udf::TextBuffer<101> name;
    udf::TextBuffer<256> text;
    std::int32_t handle = 0;
};

// Orders keys by the first number that differs: (1, 2, 9) comes before (1, 3, 0). Records of one
// (K1, K2) pair therefore lie side by side, which the walk depends on.
int compareKeys(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t b1, std::int32_t b2, std::int32_t b3)
{
    const auto a = std::tie(a1, a2, a3);
    const auto b = std::tie(b1, b2, b3);
    return a < b ? -1 : (b < a ? 1 : 0);
}

using RecordPtr = std::unique_ptr<ClientCashRecord>;

struct ClientCashList
{
    std::mutex mutex;
    core::SortedList<RecordPtr> records{
        [](const RecordPtr &a, const RecordPtr &b) { return compareKeys(a->k1, a->k2, a->k3, b->k1, b->k2, b->k3); }};

    // The caller must hold the mutex. For an absent key the index is the place where it would keep
    // the order; AddClientCash inserts there, and GetClientCashFirst takes it as the start of a
    // pair.
    std::size_t position(std::int32_t k1, std::int32_t k2, std::int32_t k3, bool *found) const
    {
        std::size_t index = 0;
        *found =
            records.searchBy([&](const RecordPtr &r) { return compareKeys(r->k1, r->k2, r->k3, k1, k2, k3); }, index);
        return index;
    }
};

ClientCashList &list()
{
    static ClientCashList instance;
    return instance;
}

const ClientCashRecord *recordOf(const int *handle)
{
    return udf::HandleTable::instance().find<ClientCashRecord>(argValue(handle), udf::HandleKind::ClientCashRecord);
}

int count(const ClientCashList &l)
{
    return static_cast<int>(l.records.size());
}

} // namespace

int AddClientCash(const int *k1, const int *k2, const int *k3, const int *i4, const int *i5, const int *i6,
                  const int *i7, const char *name, const char *text) noexcept
{
    return guarded<int>(-1, [&] {
        auto &l = list();
        const std::lock_guard lock(l.mutex);
        bool found = false;
        const std::size_t at = l.position(argValue(k1), argValue(k2), argValue(k3), &found);
        // A key already present keeps its stored record untouched, and the caller gets the
        // unchanged count. The size limit keeps the cast in count() within an int.
        if (found || l.records.size() >= 0x7FFFFFFF)
            return count(l);
        auto record = std::make_unique<ClientCashRecord>();
        record->k1 = argValue(k1);
        record->k2 = argValue(k2);
        record->k3 = argValue(k3);
        record->i4 = argValue(i4);
        record->i5 = argValue(i5);
        record->i6 = argValue(i6);
        record->i7 = argValue(i7);
        record->name.assign(argText(name));
        record->text.assign(argText(text));
        // The handle is tied to the address of the record, which does not change when the
        // unique_ptr is moved into the list below.
        record->handle = udf::HandleTable::instance().add(udf::HandleKind::ClientCashRecord, record.get());
        l.records.insertAt(at, std::move(record));
        return count(l);
    });
}

int GetClientCashFirst(const int *k1, const int *k2) noexcept
{
    auto &l = list();
    const std::lock_guard lock(l.mutex);
    bool found = false;
    // Searching with K3 = 0 lands on the pair's first record whose K3 is zero or more. With keys
    // (1, 1, 5), (1, 2, 3) and (1, 2, 7), asking for (1, 2) gives position 1. The test below
    // rejects a landing place that belongs to another pair or lies past the end.
    const std::size_t at = l.position(argValue(k1), argValue(k2), 0, &found);
    if (at < l.records.size() && l.records[at]->k1 == argValue(k1) && l.records[at]->k2 == argValue(k2))
        return static_cast<int>(at);
    return -1;
}

int GetClientCash(const int *index) noexcept
{
    auto &l = list();
    const std::lock_guard lock(l.mutex);
    const int i = argValue(index);
    return i >= 0 && i < count(l) ? l.records[static_cast<std::size_t>(i)]->handle : 0;
}

// Returns the handle of the record at index itself and does not advance anything; the caller moves
// the index on. The result -1 ends the walk, at the end of the list or where the pair changes.
int GetClientCashNext(const int *k1, const int *k2, const int *index) noexcept
{
    auto &l = list();
    const std::lock_guard lock(l.mutex);
    const int i = argValue(index);
    if (i < 0 || i >= count(l))
        return -1;
    const ClientCashRecord &r = *l.records[static_cast<std::size_t>(i)];
    return r.k1 == argValue(k1) && r.k2 == argValue(k2) ? r.handle : -1;
}

// A record's fields never change after it is added, so they are read without the lock.
int GetClientCashInteger(const int *record, const int *selector) noexcept
{
    const ClientCashRecord *r = recordOf(record);
    if (!r)
        return 0;
    switch (argValue(selector)) {
    case 0:
        return r->k1;
    // K2 has no selector, so selector 1 is K3 and the later ones follow from I4.
    case 1:
        return r->k3;
    case 2:
        return r->i4;
    case 3:
        return r->i5;
    case 4:
        return r->i6;
    case 5:
        return r->i7;
    default:
        return 0;
    }
}

char *GetClientCashString(const int *record, const int *selector) noexcept
{
    // One buffer per thread serves both texts, so a later call on the same thread overwrites the
    // text returned before.
    thread_local udf::TextBuffer<256> buffer;
    const ClientCashRecord *r = recordOf(record);
    if (!r)
        return nullptr;
    switch (argValue(selector)) {
    case 0:
        return buffer.assign(r->name.data);
    case 1:
        return buffer.assign(r->text.data);
    default:
        return nullptr;
    }
}
