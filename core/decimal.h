#pragma once

namespace core {

// A finite double as its 15 significant decimal digits, 0.d1d2d3... x
// 10^exponent without trailing zeros (zero has no digits). Those digits are
// what the user typed or the database stored, so every number text of the
// clients and of the server libraries rounds on them and never on the binary
// noise beyond: 1.005 to two decimals is 1.01.
class Decimal
{
public:
    // 15 significant digits and the one a carry may add in front.
    static constexpr int MaxDigits = 16;

    // value must be finite.
    [[nodiscard]] static Decimal of(double value) noexcept;

    // The sign of the double, so -0.0 is negative; a caller that writes a
    // minus checks isZero() as well.
    [[nodiscard]] bool negative() const noexcept { return m_negative; }
    [[nodiscard]] bool isZero() const noexcept { return m_count == 0; }
    [[nodiscard]] int exponent() const noexcept { return m_exponent; }
    [[nodiscard]] int digitCount() const noexcept { return m_count; }
    // The digit at position i counted from the first significant one, as a
    // character; '0' outside the stored digits (either side).
    [[nodiscard]] char digitAt(long i) const noexcept { return i >= 0 && i < m_count ? m_digits[i] : '0'; }

    // Half away from zero to `decimals` digits after the point.
    void roundToDecimals(long decimals) noexcept;
    // Half away from zero to `count` significant digits (at least one).
    void roundToSignificant(long count) noexcept;

private:
    void keep(long count) noexcept;
    void stripTrailingZeros() noexcept;

    char m_digits[MaxDigits] = {};
    int m_count = 0;
    int m_exponent = 0;
    bool m_negative = false;
};

} // namespace core
