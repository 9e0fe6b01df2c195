#pragma once

#include <QDate>
#include <QDateTime>

// The original platform keeps a date-time as a double: whole days since
// 1899-12-30, the fraction the time of day. Before that day the whole part is
// negative and the fraction still counts forward from midnight (-1.25 is
// 1899-12-29 06:00).
namespace rtl {

inline constexpr double kMillisecondsPerDay = 86400000.0;

[[nodiscard]] QDate baseDate();

// Days since 1899-12-30 of an invalid date or date-time are 0 (the base day).
[[nodiscard]] double toDateTime(const QDateTime &value);
[[nodiscard]] double toDate(QDate date);
// The time of day as the fraction of a day.
[[nodiscard]] double toTime(QTime time);

// Local date-time; an invalid one for NaN, infinity or a value outside the
// years 1..9999.
[[nodiscard]] QDateTime fromDateTime(double value);
[[nodiscard]] QDate dateOf(double value);
[[nodiscard]] QTime timeOf(double value);

// The date part alone, as the double (whole days).
[[nodiscard]] double truncDate(double value);

} // namespace rtl
