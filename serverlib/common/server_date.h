#pragma once

#include <cstdint>

namespace udf {

// The engine's timestamp: a day number counted from 17 November 1858 (day 0)
// and the time of day in 1/10000 second.
struct ServerDate
{
    std::int32_t day;
    std::uint32_t time;
};
static_assert(sizeof(ServerDate) == 8);

struct CivilDate
{
    std::int64_t year;
    int month; // 1..12
    int day;   // 1..31
};

constexpr std::uint32_t TicksPerSecond = 10000;
constexpr std::uint32_t TicksPerDay = 86400u * TicksPerSecond;
// Day number of 30 December 1899, day 0 of a library date-time.
constexpr std::int32_t LibraryEpochDay = 15018;
// The engine's range of valid dates, 1 January 1 to 31 December 9999: every
// date result is kept inside it, so no result fails the engine's own checks.
constexpr std::int32_t FirstValidDay = -678575;
constexpr std::int32_t LastValidDay = 2973483;

[[nodiscard]] bool isLeapYear(std::int64_t year) noexcept;
[[nodiscard]] int daysInMonth(std::int64_t year, int month) noexcept;
// Gregorian calendar, proleptic; any 64-bit day number is accepted.
[[nodiscard]] std::int64_t dayNumber(std::int64_t year, int month, int day) noexcept;
[[nodiscard]] CivilDate civilDate(std::int64_t dayNumber) noexcept;
[[nodiscard]] std::int32_t clampDay(std::int64_t dayNumber) noexcept;
// The time of day of an argument, a stray value beyond a day folded back into it.
[[nodiscard]] std::uint32_t timeOfDay(const ServerDate &date) noexcept;

// 1 Sunday .. 7 Saturday.
[[nodiscard]] int dayOfWeekSunday(std::int64_t dayNumber) noexcept;

// Library date-time: days since 30 December 1899, time of day as fraction.
[[nodiscard]] double fromServerDate(const ServerDate &date) noexcept;
// Split into date and time to whole seconds (milliseconds dropped), kept in
// the valid range; NaN gives day 0.
[[nodiscard]] ServerDate toServerDate(double dateTime) noexcept;

// The date step of the text libraries on a day number: years and months
// added (a day past the month's end running on into the next month, so 31
// January plus one month is 3 March), then days. Any amounts; the result is
// kept in the valid range.
[[nodiscard]] std::int32_t incDate(std::int64_t dayNumber, std::int64_t days, std::int64_t months,
                                   std::int64_t years) noexcept;

// The current local date and time to whole seconds.
[[nodiscard]] ServerDate currentServerDate() noexcept;

} // namespace udf
