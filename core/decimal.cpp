#include "core/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace core {

Decimal Decimal::of(double value) noexcept
{
    Decimal d;
    d.m_negative = std::signbit(value);
    if (value == 0.0 || !std::isfinite(value))
        return d;
    // "d.dddddddddddddde+XX": exactly 15 significant digits, rounded as
    // printf's "%.14e" rounds them, at a fraction of its cost (a grid formats
    // every figure it fits a column to).
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text - 1, std::fabs(value), std::chars_format::scientific, 14);
    *written.ptr = '\0';
    const char *p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && d.m_count < MaxDigits)
            d.m_digits[d.m_count++] = *p;
    d.m_exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    d.stripTrailingZeros();
    return d;
}

void Decimal::roundToDecimals(long decimals) noexcept
{
    if (!isZero())
        keep(static_cast<long>(m_exponent) + decimals);
}

void Decimal::roundToSignificant(long count) noexcept
{
    if (!isZero())
        keep(count < 1 ? 1 : count);
}

void Decimal::keep(long count) noexcept
{
    if (count >= m_count)
        return;
    if (count < 0) {
        m_count = 0;
        m_exponent = 0;
        return;
    }
    const bool up = m_digits[count] >= '5';
    m_count = static_cast<int>(count);
    if (up) {
        int i = m_count - 1;
        for (; i >= 0; --i) {
            if (m_digits[i] == '9') {
                m_digits[i] = '0';
            } else {
                ++m_digits[i];
                break;
            }
        }
        if (i < 0) {
            // 9.99 became 10.0: a new first digit. At most 15 digits were
            // kept, so there is room; the zeros behind it go below.
            for (int j = m_count; j > 0; --j)
                m_digits[j] = m_digits[j - 1];
            m_digits[0] = '1';
            ++m_count;
            ++m_exponent;
        }
    }
    stripTrailingZeros();
}

void Decimal::stripTrailingZeros() noexcept
{
    while (m_count > 0 && m_digits[m_count - 1] == '0')
        --m_count;
    if (m_count == 0)
        m_exponent = 0;
}

} // namespace core
