/*
 * Wraps memmove, memcmp, non-throwing new and the process limits of Linux in functions that share
 * no state and signal trouble by their result or by doing nothing, not by an exception.
 */
#include "shell/containers/memory_utils.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

namespace shell {

void MoveBlock(const void *src, void *dst, std::uint16_t count, bool forward) noexcept
{
    if (!src || !dst || count == 0)
        return;
    if (forward)
        std::memmove(dst, src, count);
    else
        std::memmove(static_cast<unsigned char *>(dst) - count, static_cast<const unsigned char *>(src) - count, count);
}

bool SameBytes(const void *a, const void *b, std::size_t n) noexcept
{
    if (n == 0)
        return true;
    if (!a || !b)
        return false;
    return std::memcmp(a, b, n) == 0;
}

bool TryGetMem(std::unique_ptr<std::byte[]> &p, std::size_t size, bool zero) noexcept
{
    // The new block is allocated before reset frees the old one, so both exist for a moment, and
    // the old one is gone even when the allocation fails. The trailing () is what zeroes the
    // bytes.
    p.reset(zero ? new (std::nothrow) std::byte[size]() : new (std::nothrow) std::byte[size]);
    return p != nullptr || size == 0;
}

std::int64_t AvailVirtualMemory() noexcept
{
    // 47 bits of user address space on the 64-bit platforms we run on.
    std::int64_t limit = std::int64_t(1) << 47;
    rlimit rl{};
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        limit = static_cast<std::int64_t>(rl.rlim_cur);
    // Stays 0 when statm cannot be read, and the whole limit is then reported as available.
    std::int64_t used = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        long pages = 0;
        if (std::fscanf(f, "%ld", &pages) == 1)
            used = static_cast<std::int64_t>(pages) * sysconf(_SC_PAGESIZE);
        std::fclose(f);
    }
    return limit > used ? limit - used : 0;
}

} // namespace shell
