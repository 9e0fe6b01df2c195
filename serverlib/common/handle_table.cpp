/*
 * Turns object pointers into positive integers and back under one mutex: a handle is its entry's
 * index plus one, and since release only nulls the pointer and leaves the entry in place, the
 * other handles keep their numbers and none is given out twice.
 */
#include "serverlib/common/handle_table.h"

#include <limits>

namespace udf {

HandleTable &HandleTable::instance()
{
    static HandleTable table;
    return table;
}

std::int32_t HandleTable::add(HandleKind kind, void *object)
{
    const std::lock_guard lock(m_mutex);
    // The new size becomes the handle, so it must fit int32_t.
    if (m_entries.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    m_entries.push_back({kind, object});
    return static_cast<std::int32_t>(m_entries.size());
}

void *HandleTable::find(std::int32_t handle, HandleKind kind) const
{
    const std::lock_guard lock(m_mutex);
    if (handle < 1 || static_cast<std::size_t>(handle) > m_entries.size())
        return nullptr;
    const Entry &entry = m_entries[static_cast<std::size_t>(handle) - 1];
    return entry.kind == kind ? entry.object : nullptr;
}

void HandleTable::release(std::int32_t handle)
{
    const std::lock_guard lock(m_mutex);
    if (handle >= 1 && static_cast<std::size_t>(handle) <= m_entries.size())
        m_entries[static_cast<std::size_t>(handle) - 1].object = nullptr;
}

} // namespace udf
