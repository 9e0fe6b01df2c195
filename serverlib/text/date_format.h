#pragma once

#include "core/date_time_format.h"

#include <string>
#include <string_view>

namespace textudf {

// A moment broken into its parts.
using Moment = core::DateTimeParts;

// The platform's date-time mask (see core::formatDateTime) with TextSettings'
// names and formats: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right
// after an hour), yy yyyy, h hh, n nn, s ss, z zzz, c, t tt, am/pm a/p ampm,
// "/" and ":" separators, quoted literals. The text is cut at maxLength
// characters.
[[nodiscard]] std::string formatDateTime(std::string_view mask, const Moment &moment, std::size_t maxLength);

// The platform's default text of a moment: short date, then a blank and the
// long time unless the time is exactly midnight.
[[nodiscard]] std::string defaultDateTimeText(const Moment &moment);

} // namespace textudf
