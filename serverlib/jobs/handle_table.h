#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jobsudf {

// What a handle stands for.
enum class HandleKind : uint8_t { List = 1, Node, Link };

// The integers the library hands to SQL in place of addresses. Each handle
// names a slot with a generation and a kind, so a handle that was never
// handed out, was freed, or names an object of another kind is refused
// instead of being followed. Objects below a list record the list's handle
// as their owner, so they cannot be mixed across lists.
// Not thread-safe: callers serialise (see the exports).
class HandleTable
{
public:
    // 0 when the table is full.
    [[nodiscard]] int32_t add(HandleKind kind, void *object, int32_t owner);
    void remove(int32_t handle);
    // The object, or null when handle is not a live handle of that kind (and,
    // when owner is not 0, of that owner).
    [[nodiscard]] void *find(int32_t handle, HandleKind kind, int32_t owner = 0) const;

    template <class T> [[nodiscard]] T *get(int32_t handle, HandleKind kind, int32_t owner = 0) const
    {
        return static_cast<T *>(find(handle, kind, owner));
    }

    [[nodiscard]] size_t liveCount() const { return m_slots.size() - m_free.size(); }

private:
    struct Slot
    {
        void *object = nullptr;
        int32_t owner = 0;
        HandleKind kind = HandleKind::List;
        uint8_t generation = 0;
        bool used = false;
    };

    [[nodiscard]] const Slot *slotOf(int32_t handle) const;

    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
};

} // namespace jobsudf
