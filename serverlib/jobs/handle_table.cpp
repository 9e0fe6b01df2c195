/*
 * Packs a slot number and a 7-bit generation into each handle and reuses freed slots. add takes a
 * slot from the free list before growing the vector, and remove raises the slot's generation, so
 * handles given out earlier for it no longer match. find relies on slotOf for that check, then
 * compares kind and owner.
 */
#include "serverlib/jobs/handle_table.h"

namespace jobsudf {
namespace {

// A handle: bits 0-23 slot number + 1, bits 24-30 generation. Always
// positive, never 0 (0 means "none" to the callers).
constexpr uint32_t SlotBits = 24;
constexpr uint32_t SlotMask = (1u << SlotBits) - 1;
constexpr uint32_t MaxSlots = SlotMask; // slot numbers 0 .. MaxSlots-1
constexpr uint8_t GenerationMask = 0x7F;

// Slot 0 in generation 1 gives 0x01000001, or 16777217; adding 1 to the slot keeps the first
// handle of generation 0 from being 0.
int32_t makeHandle(uint32_t slot, uint8_t generation)
{
    return static_cast<int32_t>((uint32_t(generation) << SlotBits) | (slot + 1));
}

} // namespace

int32_t HandleTable::add(HandleKind kind, void *object, int32_t owner)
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

void HandleTable::remove(int32_t handle)
{
    const Slot *s = slotOf(handle);
    if (!s)
        return;
    const uint32_t slot = uint32_t(s - m_slots.data());
    // The mask wraps generation 127 to 0, which leaves bit 31 clear and the handle positive.
    m_slots[slot] = Slot{nullptr, 0, HandleKind::List, uint8_t((s->generation + 1) & GenerationMask), false};
    m_free.push_back(slot);
}

const HandleTable::Slot *HandleTable::slotOf(int32_t handle) const
{
    if (handle <= 0)
        return nullptr;
    const uint32_t bits = uint32_t(handle);
    const uint32_t slotPlusOne = bits & SlotMask;
    if (slotPlusOne == 0 || slotPlusOne > m_slots.size())
        return nullptr;
    const Slot &s = m_slots[slotPlusOne - 1];
    if (!s.used || s.generation != uint8_t(bits >> SlotBits))
        return nullptr;
    return &s;
}

void *HandleTable::find(int32_t handle, HandleKind kind, int32_t owner) const
{
    const Slot *s = slotOf(handle);
    if (!s || s->kind != kind || (owner != 0 && s->owner != owner))
        return nullptr;
    return s->object;
}

} // namespace jobsudf
