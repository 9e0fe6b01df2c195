/*
 * Turns a moment into text by handing the mask to the core formatter together with one fixed table
 * of separators, names and formats. The table is built at compile time from TextSettings, so both
 * functions here share the same settings and keep no state between calls.
 */
#include "serverlib/text/date_format.h"

#include "serverlib/text/text_settings.h"

namespace textudf {

namespace {

// The designators stay empty: the long time is set to 24 hours at load.
constexpr core::DateTimeSymbols<char> Symbols{TextSettings::shortDateFormat,
                                              TextSettings::longDateFormat,
                                              TextSettings::shortTimeFormat,
                                              TextSettings::longTimeFormat,
                                              TextSettings::dateSeparator,
                                              TextSettings::timeSeparator,
                                              {},
                                              {},
                                              TextSettings::shortMonthNames,
                                              TextSettings::longMonthNames,
                                              TextSettings::shortDayNames,
                                              TextSettings::longDayNames};

} // namespace

std::string formatDateTime(std::string_view mask, const Moment &moment, std::size_t maxLength)
{
    return core::formatDateTime(mask, moment, Symbols, maxLength);
}

std::string defaultDateTimeText(const Moment &moment)
{
    // Going through the function above keeps the default text on the same symbols as masked text;
    // it is cut at 255 characters.
    return formatDateTime("c", moment, 255);
}

} // namespace textudf
