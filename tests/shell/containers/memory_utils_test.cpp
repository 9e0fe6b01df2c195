/*
 * Tests helpers for moving, comparing and allocating raw memory, mainly with overlapping blocks,
 * null pointers and a size that cannot be allocated.
 */
#include "shell/containers/memory_utils.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MemoryUtilsTest, MoveBlockBothWaysWithOverlap)
{
    char forward[] = "abcdef";
    // Source and target share two bytes. A plain copy in rising order would read bytes it had
    // already overwritten and give "ababab".
    shell::MoveBlock(forward, forward + 2, 4, true);
    EXPECT_STREQ(forward, "ababcd");

    // Backward: the addresses point just behind the blocks.
    char backward[] = "abcdef";
    // This is the same move as above, bytes 0 to 3 onto 2 to 5, described by its end addresses.
    shell::MoveBlock(backward + 4, backward + 6, 4, false);
    EXPECT_STREQ(backward, "ababcd");

    char untouched[] = "abc";
    shell::MoveBlock(nullptr, untouched, 3, true);
    shell::MoveBlock(untouched, untouched + 1, 0, true);
    EXPECT_STREQ(untouched, "abc");
}

TEST(MemoryUtilsTest, SameBytesAndAllocation)
{
    EXPECT_TRUE(shell::SameBytes("abcx", "abcy", 3));
    EXPECT_FALSE(shell::SameBytes("abcx", "abcy", 4));
    EXPECT_FALSE(shell::SameBytes(nullptr, "a", 1));
    EXPECT_TRUE(shell::SameBytes(nullptr, nullptr, 0));

    std::unique_ptr<std::byte[]> p;
    ASSERT_TRUE(shell::TryGetMem(p, 64, true));
    const std::byte zeros[64] = {};
    EXPECT_EQ(std::memcmp(p.get(), zeros, 64), 0);
    // A request for 2^62 bytes has to be reported as false, not thrown as an exception.
    EXPECT_FALSE(shell::TryGetMem(p, std::size_t(1) << 62, false));
    EXPECT_GT(shell::AvailVirtualMemory(), 0);
}

} // namespace
