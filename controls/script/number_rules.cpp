/*
 * Converts script numbers to and from text and applies the rounding and range rules. The literal
 * parsers accept a whole text or nothing, while the leading readers take the numeric prefix they
 * can use. Arithmetic faults leave as ScriptError; several fixed-width formatters instead fill the
 * field with X when the number does not fit.
 */
#include "controls/script/number_rules.h"

#include "controls/script/script_error.h"
#include "controls/script/text_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace script::numbers {

QString divisionByZeroText()
{
    return QStringLiteral("Деление на ноль");
}

QString overflowText()
{
    return QStringLiteral("Переполнение при операции с плавающей точкой");
}

QString invalidOperationText()
{
    return QStringLiteral("Недопустимая операция с плавающей точкой");
}

long double checked(long double v)
{
    if (std::isnan(v))
        throw ScriptError(invalidOperationText());
    if (std::isinf(v))
        throw ScriptError(overflowText());
    return v;
}

std::optional<long double> parseExtendedLiteral(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    long double v = 0;
    // The fixed format takes no exponent: in "1e5" parsing stops at the "e", and the end check
    // below rejects the text.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::int32_t> parseIntegerLiteral(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    if (text.front() == '$') {
        text.remove_prefix(1);
        // Eight digits are what 32 bits hold; "$FFFFFFFF" passes and comes back as -1.
        if (text.empty() || text.size() > 8)
            return std::nullopt;
        std::uint32_t v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
        if (ec != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::string extendedText(long double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15Lg", v);
    return buf;
}

std::int32_t truncToInt(long double v)
{
    // The fraction goes before the range test, so 2147483647.9 gives 2147483647 while 2147483648
    // throws.
    const long double t = std::trunc(checked(v));
    if (t < -2147483648.0L || t > 2147483647.0L)
        throw ScriptError(invalidOperationText());
    return static_cast<std::int32_t>(t);
}

std::int32_t roundToInt(long double v)
{
    const long double r = std::nearbyint(checked(v)); // the default mode: halves to even
    // The test applies to the rounded value: 2147483647.5 goes to the even 2147483648 and throws.
    if (r < -2147483648.0L || r > 2147483647.0L)
        throw ScriptError(invalidOperationText());
    return static_cast<std::int32_t>(r);
}

long double roundToDigits(long double x, std::int32_t n)
{
    static constexpr long double Powers[] = {1.0L, 10.0L, 100.0L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L};
    if (!std::isfinite(x))
        return x;
    if (n >= 0 && n <= 8) {
        // Only the fraction is scaled, so a large whole part loses no precision in the
        // multiplication. For x = 2.125 and n = 2, 0.125 becomes 12.5, rounds to the even 12, and
        // the result is 2.12.
        const long double whole = std::trunc(x);
        return whole + std::nearbyint((x - whole) * Powers[n]) / Powers[n];
    }
    if (n >= -8 && n <= -1) {
        // Negative n rounds to tens, hundreds and so on: 1250 with n = -2 is divided by 100, 12.5
        // rounds to 12, and the result is 1200. The quotient must fit 32 bits or roundToInt
        // throws; the product is taken in 64 bits, where it cannot overflow.
        const std::int64_t scale = static_cast<std::int64_t>(Powers[-n]);
        const std::int64_t q = roundToInt(x / static_cast<long double>(scale));
        return static_cast<long double>(q * scale);
    }
    // An n outside -8 to 8 leaves the value unrounded.
    return x;
}

std::int32_t leadingInteger(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    }
    std::int64_t v = 0;
    // A digit that would pass the limit ends the number like a foreign character: "2147483648"
    // gives 214748364, while "-2147483648" is read whole because the negative limit is one higher.
    const std::int64_t limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        if (d < 0 || v * base + d > limit)
            break;
        v = v * base + d;
    }
    // The 32 bits are reinterpreted as signed before the sign applies: "$FFFFFFFF" gives -1 and
    // "-$FFFFFFFF" gives 1.
    if (base == 16)
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<std::int32_t>(negative ? -v : v);
}

long double leadingExtended(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    // Digits on either side of the point count, so ".5" is a number, while "-." is not and gives
    // 0.
    if (digits == 0)
        return 0.0L;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            ++j, ++expDigits;
        // The exponent belongs to the number only when it has digits: "1e+" is read as 1.
        if (expDigits > 0)
            end = j;
    }
    std::string_view number = s.substr(start, end - start);
    // from_chars accepts a leading minus but not a plus.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    long double v = 0;
    std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::general);
    return checked(v);
}

namespace {

std::string fixed(long double x, int decimals)
{
    char buf[128];
    const int d = std::clamp(decimals, 0, 30);
    // Below this bound the text has at most 61 integer digits, a sign, a point and 30 decimals,
    // which fits buf; larger values switch to exponent form.
    if (std::fabs(x) >= 1e60L) {
        std::snprintf(buf, sizeof buf, "%.*Le", d, x);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.*Lf", d, x);
    return buf;
}

std::string rightAligned(const std::string &s, int width)
{
    // Text that is already wider comes back whole, so callers that enforce the width must check
    // the length themselves.
    return static_cast<int>(s.size()) >= width ? s : std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

std::string xs(int width)
{
    return std::string(static_cast<size_t>(std::clamp(width, 0, 255)), 'X');
}

} // namespace

std::string intToStrWidth(std::int32_t n, int width)
{
    width &= 0xFF;
    // Zero is shown as a blank field, not as a digit.
    if (n == 0)
        return std::string(static_cast<size_t>(width), ' ');
    const std::string s = std::to_string(n);
    return static_cast<int>(s.size()) > width ? xs(width) : rightAligned(s, width);
}

std::string intToStrZeroPad(std::int32_t n, int width)
{
    width &= 0xFF;
    // 42 in width 5 becomes 00042. A number longer than the width is returned whole, unlike in
    // intToStrWidth.
    std::string s = rightAligned(std::to_string(n), width);
    for (char &c : s) {
        if (c != ' ')
            break;
        c = '0';
    }
    return s;
}

std::string floatToStrWidth(int width, int decimals, long double x)
{
    const std::string s = rightAligned(fixed(x, decimals), width);
    // The width is not masked to a byte here. A negative one counts as 0, and xs then returns an
    // empty text.
    return static_cast<int>(s.size()) > std::max(width, 0) ? xs(width) : s;
}

std::string floatToStrTrimmed(int width, long double x)
{
    const int w = std::clamp(width, 0, 255);
    if (x == 0.0L)
        return std::string(static_cast<size_t>(w), ' ');
    // Asks for as many decimals as the field is wide, up to 30, and strips the trailing zeros
    // below: 2.5 in width 6 is first 2.500000, then 2.5.
    std::string s = fixed(x, w);
    const size_t point = s.find('.');
    const size_t integerPart = point == std::string::npos ? s.size() : point;
    // Only the part before the point, sign included, has to fit; surplus decimals do not lead to
    // the X fill.
    if (static_cast<int>(integerPart) > w)
        return xs(w);
    if (point != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    if (static_cast<int>(s.size()) < w)
        text::padLeftInPlace(s, w);
    else
        text::padRightInPlace(s, w);
    return s;
}

std::string floatToStrGrouped(int width, int decimals, long double x)
{
    std::string s = rightAligned(fixed(x, decimals), width);
    const size_t first = s.find_first_not_of(' ');
    s.erase(0, first == std::string::npos ? s.size() : first);
    const size_t point = s.find('.');
    // Starts three digits left of the point and goes on while a digit stands before the position.
    // In 1234567.50 commas go in at 4 and then 1, giving 1,234,567.50. For -123.00 the character
    // before position 1 is the minus, so no comma is added.
    long p = static_cast<long>(point == std::string::npos ? s.size() : point) - 3;
    while (p > 0 && s[static_cast<size_t>(p - 1)] >= '0' && s[static_cast<size_t>(p - 1)] <= '9') {
        s.insert(static_cast<size_t>(p), 1, ',');
        p -= 3;
    }
    // The commas count towards the width: 1234.5 with 2 decimals becomes 1,234.50, eight
    // characters, and fills a field of 7 with X.
    if (static_cast<int>(s.size()) > std::max(width, 0))
        return xs(width);
    return rightAligned(s, width);
}

} // namespace script::numbers
