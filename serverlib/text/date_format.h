#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace textudf {

// A moment broken into its parts.
struct Moment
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

// The platform's date-time mask with TextSettings' names and formats:
// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an hour),
// yy yyyy, h hh, n nn, s ss, z zzz, c, t tt, am/pm a/p ampm, "/" and ":"
// separators, quoted literals. The text is cut at maxLength characters.
[[nodiscard]] std::string formatDateTime(std::string_view mask, const Moment &moment, std::size_t maxLength);

// The platform's default text of a moment: short date, then a blank and the
// long time unless the time is exactly midnight.
[[nodiscard]] std::string defaultDateTimeText(const Moment &moment);

} // namespace textudf
