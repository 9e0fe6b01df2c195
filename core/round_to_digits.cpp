#include "core/round_to_digits.h"

#include <cmath>

namespace core {
namespace {

// The figures were historically computed in 80-bit extended precision; long
// double keeps the same intermediate results on x86-64, so a stored total
// rounds to the same cent as before.
long double powerOfTen(int n) noexcept
{
    long double p = 1.0L;
    for (int i = 0; i < n; ++i)
        p *= 10.0L;
    return p;
}

// Nearest integer, halves to even, whatever rounding mode the host process
// (the database engine) has left set.
long double roundHalfEven(long double x) noexcept
{
    const long double down = std::floor(x);
    const long double diff = x - down;
    if (diff < 0.5L)
        return down;
    if (diff > 0.5L)
        return down + 1.0L;
    return std::fmod(down, 2.0L) == 0.0L ? down : down + 1.0L;
}

} // namespace

double RoundToDigits(double value, int digits) noexcept
{
    if (!std::isfinite(value) || digits < -8 || digits > 8)
        return value;
    const long double x = value;
    if (digits >= 0) {
        const long double p = powerOfTen(digits);
        const long double whole = std::trunc(x);
        return static_cast<double>(whole + roundHalfEven((x - whole) * p) / p);
    }
    // Rounded in floating point rather than through a 32-bit integer, so
    // values beyond two thousand million tens or hundreds do not overflow.
    const long double p = powerOfTen(-digits);
    return static_cast<double>(roundHalfEven(x / p) * p);
}

} // namespace core
