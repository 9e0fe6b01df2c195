#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace udf {

// What a handle names; a call checks it so that a handle of one kind passed
// where another is expected is refused rather than misread.
enum class HandleKind : std::uint8_t {
    KeyValueList = 1,
    ClientCashRecord = 2,
    // further modules add their kinds here
    JobTree = 16,
};

// Objects handed to SQL as small positive integers instead of raw addresses:
// SQL can forge or keep a stale number, and a number that is not in the table
// or names another kind simply finds nothing. Handles are never reused; an
// object stays registered for the life of the module unless released.
class HandleTable
{
public:
    // The module's one table.
    static HandleTable &instance();

    // A new handle (1, 2, ...) for object; 0 only when the table is full.
    std::int32_t add(HandleKind kind, void *object);
    // The object of handle when it has that kind, else nullptr.
    [[nodiscard]] void *find(std::int32_t handle, HandleKind kind) const;
    template <class T>
    [[nodiscard]] T *find(std::int32_t handle, HandleKind kind) const
    {
        return static_cast<T *>(find(handle, kind));
    }
    // Forgets handle; later look-ups of it find nothing.
    void release(std::int32_t handle);

private:
    struct Entry
    {
        HandleKind kind;
        void *object;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries; // handle N at index N - 1
};

} // namespace udf
