// Number functions of the text libraries.
#include "serverlib/text/textudf_exports.h"

#include "core/round_to_digits.h"
#include "serverlib/text/number_format.h"
#include "serverlib/text/text_results.h"

#include <cmath>
#include <limits>

using namespace textudf;
using udf::argText;
using udf::argValue;
using udf::guarded;

namespace {

// A result the engine can store: a failed computation (a zero rate, an
// overflow) gives 0, never infinity or NaN.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

// Right-aligns the fixed-point text in a field of width characters. With value 1234.5, decimals 2
// and width 10, "1234.50" gets three blanks in front; with width 5 it does not fit and the result
// is "XXXXX".
char *AFMTEXT(const double *value, const int *width, const int *decimals) noexcept
{
    return guarded<char *>(textOut({}), [&] {
        // Clamped to 0..255, so the casts to std::size_t below never see a negative number.
        const int w = argValue(width) < 0 ? 0 : (argValue(width) > 255 ? 255 : argValue(width));
        // More decimals than 255 never fit the width anyway.
        const int d = argValue(decimals) < 0 ? 0 : (argValue(decimals) > 256 ? 256 : argValue(decimals));
        const std::string text = formatFixed(argValue(value), d);
        auto &out = textResult();
        udf::TextSink sink(out);
        if (text.size() > static_cast<std::size_t>(w)) {
            sink.append('X', static_cast<std::size_t>(w));
        } else {
            sink.append(' ', static_cast<std::size_t>(w) - text.size());
            sink.append(text);
        }
        return out.data;
    });
}

double AROUNDEXT(const double *value, const int *digits) noexcept
{
    return core::RoundToDigits(argValue(value), argValue(digits));
}

double ATRUNCEXT(const double *value) noexcept
{
    // Kept inside the 32-bit range rather than wrapped around.
    const double v = argValue(value);
    // NaN has to be caught first: each comparison with it is false, so it would slip through both
    // range checks and come out of trunc as NaN.
    if (std::isnan(v))
        return 0.0;
    if (v >= 2147483647.0)
        return 2147483647.0;
    if (v <= -2147483648.0)
        return -2147483648.0;
    return std::trunc(v);
}

double AGETINT(const double *value) noexcept
{
    return std::trunc(argValue(value));
}

double AABS(const double *value) noexcept
{
    return std::fabs(argValue(value));
}

int AANDBIT(const int *a, const int *b) noexcept
{
    return argValue(a) & argValue(b);
}

int AMOD(const int *a, const int *b) noexcept
{
    const int divisor = argValue(b);
    // No remainder by zero; and -2147483648 mod -1 is 0, not a fault.
    if (divisor == 0 || divisor == -1)
        return 0;
    // The sign follows the dividend, as C++ defines it: -7 mod 3 gives -1, not 2.
    return argValue(a) % divisor;
}

// Divides by the rate when isCurrency is 0 and otherwise just rounds to two decimals: 100 at rate
// 3 gives 33.33.
double ASUMMACURRENCY(const int *isCurrency, const double *sum, const double *rate) noexcept
{
    const double s = argValue(sum);
    if (argValue(isCurrency) != 0)
        return finiteOrZero(core::RoundToDigits(s, 2));
    const double r = argValue(rate);
    if (r == 0.0)
        return 0.0;
    // The quotient is checked before rounding, so an overflowed division enters RoundToDigits as
    // 0, and the rounded value is checked once more.
    return finiteOrZero(core::RoundToDigits(finiteOrZero(s / r), 2));
}

// Reads the flag the other way round from ASUMMACURRENCY: a non-zero isCurrency multiplies by the
// rate, zero leaves the sum unconverted.
double ASUMMARUB(const int *isCurrency, const double *sum, const double *rate) noexcept
{
    const double s = argValue(sum);
    if (argValue(isCurrency) != 0)
        return finiteOrZero(core::RoundToDigits(finiteOrZero(s * argValue(rate)), 2));
    return finiteOrZero(core::RoundToDigits(s, 2));
}

// Unlike the two sums above, this quotient is returned unrounded.
double AHOWMANYTOHOWMANYVIS(const double *quantity, const double *ratio) noexcept
{
    const double r = argValue(ratio);
    if (r == 0.0)
        return 0.0;
    return finiteOrZero(argValue(quantity) / r);
}

#ifdef ERP_TEXTUDF_PLUS
char *FloatToStrF(const double *value) noexcept
{
    return guarded<char *>(textOut({}), [&] { return textOut(formatGeneral(argValue(value))); });
}

char *FloatToStrFormatF(const double *value, const char *format) noexcept
{
    return guarded<char *>(textOut({}), [&] { return textOut(formatMask(argValue(value), argText(format))); });
}
#endif
