/*
 * Hands out numbers for identifiers and turns them back into pointers through one process-wide map
 * and counter, neither of them locked.
 */
#include "controls/script/handle_table.h"

#include <unordered_map>

namespace script::handles {

namespace {
std::unordered_map<std::uint32_t, TIdentVar *> &table()
{
    // Never destroyed: identifiers held in static storage die after it otherwise.
    static auto *map = new std::unordered_map<std::uint32_t, TIdentVar *>;
    return *map;
}
std::uint32_t lastHandle = 0;
} // namespace

std::uint32_t add(TIdentVar *ident)
{
    auto &map = table();
    do {
        // 0 stays unused because resolve answers it with nullptr: after 0xFFFFFFFF the counter
        // wraps to 0 and steps on to 1.
        ++lastHandle;
    } while (lastHandle == 0 || map.count(lastHandle) != 0);
    map.emplace(lastHandle, ident);
    return lastHandle;
}

void remove(std::uint32_t handle)
{
    table().erase(handle);
}

TIdentVar *resolve(std::uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    const auto &map = table();
    const auto it = map.find(handle);
    return it == map.end() ? nullptr : it->second;
}

} // namespace script::handles
