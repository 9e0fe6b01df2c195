#pragma once

#include <QString>

// Date arithmetic on two-digit "dd/mm/yy" texts (years 00-99, every fourth a
// leap year) and a few calendar helpers, as the script language uses them.
// A malformed date text raises rtl::ConvertError, a month outside 1..12
// rtl::RangeError.
namespace shell {

// Days since 01/01/00; DaysToDate is its exact inverse.
[[nodiscard]] int DateToDays(const QString &date);
// Negative counts as 0; a year past 99 keeps its last two digits.
[[nodiscard]] QString DaysToDate(int days);
// A span of days as "dd/mm/yy" of whole days, months (30.4375 days) and years
// (365.25 days), each part truncated; spans of 100 years or more show 99.
[[nodiscard]] QString DaysToSpan(int days);
[[nodiscard]] QString DateSpan(const QString &d1, const QString &d2);
// yy x 12 + mm
[[nodiscard]] int DateToMonthIndex(const QString &date);
// The first or the last day of that month.
[[nodiscard]] QString MonthIndexToDate(int index, bool first);
// "yy/mm/dd"; an empty text stays empty.
[[nodiscard]] QString DateToYMD(const QString &date);
[[nodiscard]] int DaysInMonthYY(int month, int yy);
[[nodiscard]] bool IsLeapYear(int year);
[[nodiscard]] int DaysInMonthOf(int year, int month);
// Hours since the start of the year 1 (every fourth year a leap year),
// seconds ignored; dateTime is days since 1899-12-30.
[[nodiscard]] double DateTimeToHours(double dateTime);
// Adds years and months (a day past the month's end runs on into the next
// month), then days; the time of day is dropped.
[[nodiscard]] double IncDateYMD(int days, int months, int years, double date);

} // namespace shell
