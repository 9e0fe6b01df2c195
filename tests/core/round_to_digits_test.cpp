/*
 * Pins down core::RoundToDigits with two tables of inputs and results, one per sign of the digit
 * count, then with single calls for magnitudes and arguments at the edges. Table rows are compared
 * to within a few units in the last place; arguments that must come back unchanged are compared
 * exactly.
 */
#include "core/round_to_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct RoundCase
{
    double value;
    int digits;
    double expected;
};

TEST(RoundToDigitsTest, RoundsHalvesToEvenAndOnlyTheFractionForNonNegativeDigits)
{
    // -3.5 keeps -3: its fraction -0.5 rounds to the even 0, the integer part stays.
    const RoundCase cases[] = {
        {1.125, 2, 1.12},
        {1.135, 2, 1.14},
        {2.5, 0, 2.0},
        {3.5, 0, 3.0},
        {-2.5, 0, -2.0},
        {-3.5, 0, -3.0},
        {1234.5678, 2, 1234.57},
        {0.123456789, 8, 0.12345679},
        {-1.005, 1, -1.0},
        {19.999, 2, 20.0},
        {5e15 + 0.5, 0, 5e15 + 0.5 - 0.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(core::RoundToDigits(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
}

TEST(RoundToDigitsTest, RoundsTheWholeValueForNegativeDigits)
{
    // The value is scaled down, rounded half to even and scaled back: 1250 at -2 is 12.5, so 12
    // and 1200, while 1350 is 13.5, so 14 and 1400.
    const RoundCase cases[] = {
        {1250, -2, 1200}, {1350, -2, 1400}, {1249.9, -2, 1200},         {-1250, -2, -1200},
        {15, -1, 20},     {25, -1, 20},     {123456789, -8, 100000000},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(core::RoundToDigits(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
}

TEST(RoundToDigitsTest, HugeValuesRoundWithoutOverflow)
{
    // Far beyond a 32-bit integer of hundreds.
    EXPECT_DOUBLE_EQ(core::RoundToDigits(987654321012.0, -2), 987654321000.0);
    EXPECT_DOUBLE_EQ(core::RoundToDigits(-1e300, -3), -1e300);
    EXPECT_DOUBLE_EQ(core::RoundToDigits(1e300, 2), 1e300);
}

TEST(RoundToDigitsTest, DigitsOutsideTheRangeAndNonFiniteValuesComeBackUnchanged)
{
    // The tables reach 8 and -8, so 9 and -9 are the first counts refused on either side.
    EXPECT_EQ(core::RoundToDigits(1.23456789012, 9), 1.23456789012);
    EXPECT_EQ(core::RoundToDigits(1.23456789012, -9), 1.23456789012);
    // The smallest int has no positive counterpart, so negating it before the range check would
    // overflow.
    EXPECT_EQ(core::RoundToDigits(7.777, std::numeric_limits<int>::min()), 7.777);
    EXPECT_TRUE(std::isnan(core::RoundToDigits(std::nan(""), 2)));
    EXPECT_EQ(core::RoundToDigits(std::numeric_limits<double>::infinity(), -2),
              std::numeric_limits<double>::infinity());
}

} // namespace
