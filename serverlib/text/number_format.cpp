/*
 * Formats numbers as fixed, general or masked text through the core formatter, with both
 * separators taken from TextSettings at compile time so that the three functions agree on them.
 */
#include "serverlib/text/number_format.h"

#include "core/number_format.h"
#include "serverlib/text/text_settings.h"

namespace textudf {

namespace {

constexpr core::NumberSymbols<char> Symbols{TextSettings::decimalSeparator, TextSettings::thousandSeparator};

} // namespace

std::string formatFixed(double value, int decimals)
{
    return core::formatFixed(value, decimals, Symbols);
}

std::string formatGeneral(double value)
{
    return core::formatGeneral(value, Symbols);
}

std::string formatMask(double value, std::string_view mask)
{
    return core::formatNumberMask(value, mask, Symbols);
}

} // namespace textudf
