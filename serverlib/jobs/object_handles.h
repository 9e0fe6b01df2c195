#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jobsudf {

// What a handle below a list stands for.
enum class ObjectKind : uint8_t { Node = 1, Link };

// The integers the library hands to SQL for the routing nodes and links of
// its lists (the lists themselves are in the server libraries' shared handle
// table). A run makes tens of thousands of them, so slots are reused; each
// handle carries its slot's generation, so a handle that was never handed
// out, was freed with its list, or names an object of another kind is
// refused instead of being followed. Each object records its list's handle
// as its owner, so nodes cannot be mixed across lists.
// Not thread-safe: callers serialise (see the exports).
class ObjectHandles
{
public:
    // 0 when the table is full.
    [[nodiscard]] int32_t add(ObjectKind kind, void *object, int32_t owner);
    void remove(int32_t handle);
    // The object, or null when handle is not a live handle of that kind (and,
    // when owner is not 0, of that owner).
    [[nodiscard]] void *find(int32_t handle, ObjectKind kind, int32_t owner = 0) const;

    template <class T>
    [[nodiscard]] T *get(int32_t handle, ObjectKind kind, int32_t owner = 0) const
    {
        return static_cast<T *>(find(handle, kind, owner));
    }

    [[nodiscard]] size_t liveCount() const { return m_slots.size() - m_free.size(); }

private:
    struct Slot
    {
        void *object = nullptr;
        int32_t owner = 0;
        ObjectKind kind = ObjectKind::Node;
        uint8_t generation = 0;
        bool used = false;
    };

    [[nodiscard]] const Slot *slotOf(int32_t handle) const;

    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
};

} // namespace jobsudf
