#pragma once

#include <QDate>

namespace assets {

// Flags of ShiftDateByFlags, applied in this order.
enum ShiftDateFlag : int {
    sdMonthBack = 0x10,
    sdMonthForward = 0x20,
    sdDayBack = 0x04,
    sdDayForward = 0x08,
    sdFirstDay = 0x01,
    sdLastDay = 0x02,
};

// The date moved by the flags: a month back or forward, a day back or
// forward (across month and year ends), then the month's first or last day.
// A month move keeps the day; a day the new month lacks (31 into a 30-day
// month) gives that month's last day.
[[nodiscard]] QDate ShiftDateByFlags(int Flags, const QDate &Date);

} // namespace assets
