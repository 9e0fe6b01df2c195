/*
 * Converts between day numbers, civil dates and floating date-times. dayNumber and civilDate are
 * inverses that work in 400-year eras of 146097 days, with years starting on 1 March so that a
 * leap day comes last. incDate goes through both to step by months, while toServerDate and
 * currentServerDate build timestamps in whole seconds; all three pass their day through clampDay.
 */
#include "serverlib/common/server_date.h"

#include <cmath>
#include <ctime>

namespace udf {
namespace {

// Day number of 1 March of year 0 in the proleptic calendar, from which the
// civil conversions count.
constexpr std::int64_t March0ToEpoch = 678881;

// Rounds down where C++ division truncates toward zero: floorDiv(-1, 400) is -1, not 0. This keeps
// the year or day within an era non-negative for dates before year 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace

bool isLeapYear(std::int64_t year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) noexcept
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

std::int64_t dayNumber(std::int64_t year, int month, int day) noexcept
{
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    // Days before month mp, counted from March: 2 / 5 = 0 for March, 155 / 5 = 31 for April, 308 /
    // 5 = 61 for May.
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - March0ToEpoch;
}

CivilDate civilDate(std::int64_t number) noexcept
{
    const std::int64_t z = number + March0ToEpoch;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing: day 1460 of an era gives (1460 - 1) / 365 = 3, so
    // 29 February still belongs to the year it ends.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::int32_t clampDay(std::int64_t number) noexcept
{
    if (number < FirstValidDay)
        return FirstValidDay;
    if (number > LastValidDay)
        return LastValidDay;
    return static_cast<std::int32_t>(number);
}

std::uint32_t timeOfDay(const ServerDate &date) noexcept
{
    return date.time % TicksPerDay;
}

// The second modulo lifts a negative remainder: day -4 gives -1, then 6, and so 7 for Saturday.
int dayOfWeekSunday(std::int64_t number) noexcept
{
    // Day 0, 17 November 1858, was a Wednesday.
    return static_cast<int>(((number + 3) % 7 + 7) % 7) + 1;
}

double fromServerDate(const ServerDate &date) noexcept
{
    return static_cast<double>(date.day) - LibraryEpochDay + static_cast<double>(date.time) / TicksPerDay;
}

ServerDate toServerDate(double dateTime) noexcept
{
    if (std::isnan(dateTime))
        return {0, 0};
    const double first = static_cast<double>(FirstValidDay) - LibraryEpochDay;
    const double last = static_cast<double>(LastValidDay) - LibraryEpochDay + 1.0;
    if (dateTime < first)
        dateTime = first;
    if (dateTime >= last)
        return {LastValidDay, TicksPerDay - TicksPerSecond};
    // Floor keeps the time fraction non-negative: -0.25 becomes day -1 and 0.75, which
    // fromServerDate turns back into -0.25.
    double whole = std::floor(dateTime);
    // To the millisecond first, as the platform decodes a time, then drop it.
    auto ms = static_cast<std::int64_t>(std::llround((dateTime - whole) * 86400000.0));
    // Rounding can reach a full day, as 0.999999999 does; the time must stay below one day, so it
    // carries into the next midnight.
    if (ms >= 86400000) {
        whole += 1;
        ms = 0;
    }
    const auto day = clampDay(static_cast<std::int64_t>(whole) + LibraryEpochDay);
    return {day, static_cast<std::uint32_t>(ms / 1000) * TicksPerSecond};
}

std::int32_t incDate(std::int64_t number, std::int64_t days, std::int64_t months, std::int64_t years) noexcept
{
    // Beyond these the result is out of range whatever else happens; keeping
    // the amounts small keeps the arithmetic below far from overflow.
    constexpr std::int64_t limit = 100000000;
    const auto bound = [](std::int64_t v) { return v < -limit ? -limit : (v > limit ? limit : v); };
    const CivilDate date = civilDate(number);
    // Division and remainder both truncate toward zero: -14 months is -1 year and -2 months. The
    // month then lies in -10..23, so one correction by 12 is enough.
    std::int64_t year = date.year + bound(years) + bound(months) / 12;
    std::int64_t month = date.month + bound(months) % 12;
    if (month < 1) {
        month += 12;
        --year;
    } else if (month > 12) {
        month -= 12;
        ++year;
    }
    std::int64_t day = date.day;
    // 31 May minus one month is first 31 April, which becomes 1 May.
    for (int length = daysInMonth(year, static_cast<int>(month)); day > length;
         length = daysInMonth(year, static_cast<int>(month))) {
        day -= length;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return clampDay(dayNumber(year, static_cast<int>(month), static_cast<int>(day)) + bound(days));
}

ServerDate currentServerDate() noexcept
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto day = clampDay(dayNumber(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday));
    // A leap second, 60, counts as 0; otherwise 23:59:60 would make 86400 seconds, a whole day.
    const auto seconds = static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + (local.tm_sec % 60));
    return {day, seconds * TicksPerSecond};
}

} // namespace udf
