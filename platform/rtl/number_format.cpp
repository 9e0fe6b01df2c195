/*
 * Formats numbers by passing the value, the pattern and the two separators of the settings to the
 * core, then copying its UTF-16 result into a QString.
 */
#include "platform/rtl/number_format.h"

#include "core/number_format.h"
#include "platform/rtl/utf16_text_p.h"

namespace rtl {

namespace {

core::NumberSymbols<char16_t> symbolsOf(const FormatSettings &settings)
{
    // The order counts: decimal separator first, thousands separator second.
    return {settings.decimalSeparator.unicode(), settings.thousandSeparator.unicode()};
}

} // namespace

QString floatToStr(double value, const FormatSettings &settings)
{
    return toQString(core::formatGeneral(value, symbolsOf(settings)));
}

QString floatToStr(double value)
{
    return floatToStr(value, formatSettings());
}

QString formatFloat(QStringView pattern, double value, const FormatSettings &settings)
{
    return toQString(core::formatNumberMask(value, utf16View(pattern), symbolsOf(settings)));
}

QString formatFloat(QStringView pattern, double value)
{
    return formatFloat(pattern, value, formatSettings());
}

} // namespace rtl
