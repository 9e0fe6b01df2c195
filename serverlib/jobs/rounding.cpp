#include "serverlib/jobs/rounding.h"

#include <cmath>
#include <cstdint>

namespace jobsudf {
namespace {

constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// The processor's default rounding (nearest, halves to even) into a 32-bit
// integer; false when the value does not fit, where the rule has no answer.
bool roundInt32(double x, double &out) noexcept
{
    const double r = std::nearbyint(x);
    if (!(r >= double(INT32_MIN) && r <= double(INT32_MAX)))
        return false;
    out = r;
    return true;
}

} // namespace

double RoundToDigits(double value, int digits) noexcept
{
    if (!std::isfinite(value))
        return value;
    double r = 0;
    if (digits >= 0 && digits <= 8) {
        const double whole = std::trunc(value);
        if (!roundInt32((value - whole) * Powers[digits], r))
            return value;
        return whole + r / Powers[digits];
    }
    if (digits >= -8 && digits <= -1) {
        const double p = Powers[-digits];
        if (!roundInt32(value / p, r))
            return value;
        return r * p;
    }
    return value;
}

} // namespace jobsudf
