#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Byte moves and comparisons, allocation that reports failure instead of
// raising, and the free address space the paged array consults.
namespace shell {

// Nothing when an address is null or count is 0. Forward: count bytes from
// src to dst. Backward: src and dst point just behind their blocks, and the
// count bytes before them move. Overlapping blocks are moved correctly.
void MoveBlock(const void *src, void *dst, std::uint16_t count, bool forward) noexcept;
// The first n bytes equal; false for a null address unless n is 0.
[[nodiscard]] bool SameBytes(const void *a, const void *b, std::size_t n) noexcept;
// size bytes into p, zero-filled when asked; false instead of an exception.
bool TryGetMem(std::unique_ptr<std::byte[]> &p, std::size_t size, bool zero) noexcept;
// The address space the process may still take: the address-space limit (or
// the user address space) minus what it maps now.
[[nodiscard]] std::int64_t AvailVirtualMemory() noexcept;

// Frees what obj holds and empties it.
template <class T>
void FreeObjAndNil(std::unique_ptr<T> &obj) noexcept
{
    obj.reset();
}

} // namespace shell
