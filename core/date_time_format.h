#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The platform's date-time masks, written once for the clients (UTF-16,
// char16_t) and the server libraries (Windows-1251 bytes, char). Only ASCII
// characters have a meaning in a mask; every other character is copied.
namespace core {

// A moment broken into its parts.
struct DateTimeParts
{
    std::int64_t year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 7; // 1 Sunday .. 7 Saturday
};

// The regional texts a mask refers to; the views must outlive the call. A
// name list shorter than 12 months or 7 days gives an empty text for the
// missing names.
template <class Char>
struct DateTimeSymbols
{
    using View = std::basic_string_view<Char>;
    View shortDateFormat;
    View longDateFormat;
    View shortTimeFormat;
    View longTimeFormat;
    Char dateSeparator;
    Char timeSeparator;
    View timeAMString;
    View timePMString;
    std::span<const View> shortMonthNames; // January first
    std::span<const View> longMonthNames;
    std::span<const View> shortDayNames; // Sunday first
    std::span<const View> longDayNames;
};

// Letters in either case: d dd (day), ddd dddd (day names), ddddd dddddd
// (the short and long date formats), m mm (month; minutes right after an
// hour, with no other letter between), mmm mmmm (month names), yy yyyy, h hh,
// n nn, s ss, z zzz, t tt (the short and long time formats), c (short date,
// then a blank and the long time unless it is midnight), am/pm and a/p (as
// the mask writes them; the hour before them on the 12-hour clock), ampm (the
// designators of the symbols), "/" and ":" the separators, quoted text ('…'
// or "…") copied. The formats the mask names are followed two levels deep.
// The text is cut at maxLength characters.
template <class Char>
[[nodiscard]] std::basic_string<Char> formatDateTime(std::basic_string_view<Char> mask, const DateTimeParts &moment,
                                                     const DateTimeSymbols<Char> &symbols,
                                                     std::size_t maxLength = std::basic_string<Char>::npos);

extern template std::string formatDateTime(std::string_view, const DateTimeParts &, const DateTimeSymbols<char> &,
                                           std::size_t);
extern template std::u16string formatDateTime(std::u16string_view, const DateTimeParts &,
                                              const DateTimeSymbols<char16_t> &, std::size_t);

} // namespace core
