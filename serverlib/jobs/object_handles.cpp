#include "serverlib/jobs/object_handles.h"

namespace jobsudf {
namespace {

// A handle: bits 0-23 slot number + 1, bits 24-29 generation, bit 30 set.
// Always positive and never 0 (0 means "none" to the callers), and far above
// the small numbers the shared handle table gives the lists, so a node's
// handle passed as a list's finds nothing there either.
constexpr uint32_t SlotBits = 24;
constexpr uint32_t SlotMask = (1u << SlotBits) - 1;
constexpr uint32_t MaxSlots = SlotMask; // slot numbers 0 .. MaxSlots-1
constexpr uint8_t GenerationMask = 0x3F;
constexpr uint32_t Marker = 1u << 30;

int32_t makeHandle(uint32_t slot, uint8_t generation)
{
    return static_cast<int32_t>(Marker | (uint32_t(generation) << SlotBits) | (slot + 1));
}

} // namespace

int32_t ObjectHandles::add(ObjectKind kind, void *object, int32_t owner)
{
    uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        if (m_slots.size() >= MaxSlots)
            return 0;
        m_slots.emplace_back();
        slot = uint32_t(m_slots.size() - 1);
    }
    Slot &s = m_slots[slot];
    s.object = object;
    s.owner = owner;
    s.kind = kind;
    s.used = true;
    return makeHandle(slot, s.generation);
}

void ObjectHandles::remove(int32_t handle)
{
    const Slot *s = slotOf(handle);
    if (!s)
        return;
    const uint32_t slot = uint32_t(s - m_slots.data());
    m_slots[slot] = Slot{nullptr, 0, ObjectKind::Node, uint8_t((s->generation + 1) & GenerationMask), false};
    m_free.push_back(slot);
}

const ObjectHandles::Slot *ObjectHandles::slotOf(int32_t handle) const
{
    if (handle <= 0 || !(uint32_t(handle) & Marker))
        return nullptr;
    const uint32_t bits = uint32_t(handle);
    const uint32_t slotPlusOne = bits & SlotMask;
    if (slotPlusOne == 0 || slotPlusOne > m_slots.size())
        return nullptr;
    const Slot &s = m_slots[slotPlusOne - 1];
    if (!s.used || s.generation != uint8_t((bits >> SlotBits) & GenerationMask))
        return nullptr;
    return &s;
}

void *ObjectHandles::find(int32_t handle, ObjectKind kind, int32_t owner) const
{
    const Slot *s = slotOf(handle);
    if (!s || s->kind != kind || (owner != 0 && s->owner != owner))
        return nullptr;
    return s->object;
}

} // namespace jobsudf
