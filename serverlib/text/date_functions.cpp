// Date functions of the text libraries. Dates are worked on as whole day
// numbers and ticks rather than through floating-point date-times, so no
// step loses a second to rounding and dates before 1900 decode correctly.
#include "serverlib/text/textudf_exports.h"

#include "serverlib/text/date_format.h"
#include "serverlib/text/number_format.h"
#include "serverlib/text/text_results.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

using namespace textudf;
using namespace udf;

namespace {

constexpr std::uint32_t TicksPerMinute = 60 * TicksPerSecond;
constexpr std::uint32_t TicksPerHour = 60 * TicksPerMinute;
// Each name takes four characters with its blank, so the offset of a name divided by four gives
// its month; the spacing must stay even.
constexpr std::string_view MonthAbbreviations = "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC";

// Stands in for a missing date argument and is also the result for a date that does not exist.
const ServerDate NoDate{0, 0};

ServerDate dateArg(const ServerDate *date)
{
    return date ? *date : NoDate;
}

// Splits a day number and a tick count into calendar and clock parts. The weekday comes from the
// same day number, so it agrees with the date.
Moment momentOf(std::int64_t day, std::uint32_t time)
{
    const CivilDate civil = civilDate(day);
    Moment m;
    m.year = civil.year;
    m.month = civil.month;
    m.day = civil.day;
    // Keeps the hour below 24 whatever tick count is passed in.
    time %= TicksPerDay;
    m.hour = static_cast<int>(time / TicksPerHour);
    m.minute = static_cast<int>(time / TicksPerMinute % 60);
    m.second = static_cast<int>(time / TicksPerSecond % 60);
    // Ten ticks make a millisecond.
    m.millisecond = static_cast<int>(time % TicksPerSecond / 10);
    m.dayOfWeek = dayOfWeekSunday(day);
    return m;
}

bool validDate(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // The month is tested before daysInMonth is called, so that function only sees 1 to 12.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
           && day <= daysInMonth(year, static_cast<int>(month));
}

int monthOfAbbreviation(std::string_view text)
{
    const std::size_t at = text.empty() ? std::string_view::npos : MonthAbbreviations.find(text);
    // The match is case-sensitive. "MAR" is found at 8, so position is 9 and (9 - 1) / 4 + 1 gives
    // 3. Text that is not found leaves position 0, and since (0 - 1) / 4 truncates to 0, the
    // result is 1.
    const long position = at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
    return static_cast<int>((position - 1) / 4 + 1);
}

// Blank-padded unsigned decimal number of one to digits digits.
std::optional<int> smallNumber(std::string_view text, std::size_t digits)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    text.remove_prefix(i);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // The length is tested after trimming, so outer blanks do not count as digits. The limit, at
    // most 4 for the callers here, also keeps the sum below from overflowing.
    if (text.empty() || text.size() > digits)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A two-digit year falls within fifty years of today, as the platform reads it.
std::int64_t fullYear(int year, std::size_t digits)
{
    if (digits > 2)
        return year;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int current = local.tm_year + 1900;
    // Puts the year into the current century, then shifts it by one century if it falls outside
    // current - 50 to current + 49. If the current year is 2024, the window is 1974 to 2073: 60
    // becomes 2060, while 85 first becomes 2085 and then 1985.
    int full = current / 100 * 100 + year;
    if (full < current - 50)
        full += 100;
    else if (full > current + 49)
        full -= 100;
    return full;
}

// The clock fields start at zero, so a text without a time reads as midnight.
struct ReadDate
{
    std::int64_t year;
    int month;
    int day;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "DD-MON-YYYY[ HH:MM[:SS]]": the day before the first "-", the month from
// the three characters after it, the rest read from the fifth character
// after that "-" on (so "05-MAR-2004 10:30" reads day 5, month 3, "2004 10:30").
std::optional<ReadDate> readDashDate(std::string_view s, bool withTime)
{
    const std::size_t dash = s.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto day = smallNumber(s.substr(0, dash), 2);
    const int month = monthOfAbbreviation(s.substr(dash + 1, 3));
    // The length test is needed because substr throws when its start lies past the end. A text
    // that stops after the month leaves the year empty, and smallNumber then refuses it.
    std::string_view rest = dash + 5 <= s.size() ? s.substr(dash + 5) : std::string_view();
    std::string_view yearText = rest;
    std::string_view timeText;
    // Without withTime the whole rest must be the year, so a text that carries a time is refused.
    if (withTime) {
        const std::size_t blank = rest.find(' ');
        if (blank != std::string_view::npos) {
            yearText = rest.substr(0, blank);
            timeText = rest.substr(blank + 1);
        }
    }
    const auto year = smallNumber(yearText, 4);
    if (!day || !year)
        return std::nullopt;
    // The year is completed before the check, because whether 29 February exists depends on the
    // full year.
    ReadDate date{fullYear(*year, yearText.size()), month, *day};
    if (!validDate(date.year, date.month, date.day))
        return std::nullopt;
    while (!timeText.empty() && timeText.front() == ' ')
        timeText.remove_prefix(1);
    if (!timeText.empty()) {
        const std::size_t colon = timeText.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        std::string_view minutes = timeText.substr(colon + 1);
        std::string_view seconds;
        if (const std::size_t second = minutes.find(':'); second != std::string_view::npos) {
            seconds = minutes.substr(second + 1);
            minutes = minutes.substr(0, second);
        }
        const auto h = smallNumber(timeText.substr(0, colon), 2);
        const auto m = smallNumber(minutes, 2);
        // Missing seconds count as zero, so "10:30" and "10:30:" both read as 10:30:00. A time
        // without a colon has already made the whole text unreadable.
        const auto sec = seconds.empty() ? std::optional<int>(0) : smallNumber(seconds, 2);
        if (!h || !m || !sec || *h > 23 || *m > 59 || *sec > 59)
            return std::nullopt;
        date.hour = *h;
        date.minute = *m;
        date.second = *sec;
    }
    return date;
}

// Rounds to the nearest whole number and sends exact halves to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
double roundHalfEven(double x)
{
    const double down = std::floor(x);
    const double diff = x - down;
    if (diff != 0.5)
        return diff < 0.5 ? down : down + 1;
    return std::fmod(down, 2) == 0 ? down : down + 1;
}

// The moment of an hour count on the libraries' own calendar (every fourth
// year a leap year), or nothing where no such moment exists.
std::optional<Moment> momentOfHours(double hours)
{
    // Beyond year 9999 no moment exists; the bound also keeps the integer
    // arithmetic below exact.
    if (!std::isfinite(hours) || hours < 0 || hours >= 9999.0 * 366 * 24)
        return std::nullopt;
    const auto whole = static_cast<std::int64_t>(hours);
    const auto minutes = static_cast<int>(roundHalfEven((hours - static_cast<double>(whole)) * 60));
    std::int64_t days = whole / 24;
    const int hour = static_cast<int>(whole % 24);
    if (days < 1)
        days = 0;
    // A cycle of four years has 1461 days. Days count from 1, with day 1 as 1 January of year 1.
    const std::int64_t q = days / 1461;
    const std::int64_t r = days % 1461;
    std::int64_t year;
    std::int64_t dayOfYear;
    // The last day of a cycle leaves remainder 0 and belongs to the leap year just finished: day
    // 1461 gives q = 1, hence year 4, day 366.
    if (r == 0 && q > 0) {
        year = 4 * q;
        dayOfYear = 366;
    } else {
        std::int64_t y = r / 365;
        std::int64_t d = r % 365;
        // The last day of a common year also divides evenly and must be moved back: day 365 gives
        // y = 1, d = 0 and becomes day 365 of year 1, while day 366 is day 1 of year 2.
        if (d == 0 && y > 0) {
            --y;
            d = 365;
        }
        year = 4 * q + y + 1;
        dayOfYear = d;
    }
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 1;
    std::int64_t before = 0;
    for (; month <= 12; ++month) {
        const int length = month == 2 && year % 4 == 0 ? 29 : lengths[month - 1];
        // Stops at the month that holds the day, with before as the days of the earlier months.
        // Day 60 is 29 February in year 4 (31 + 29 = 60) and 1 March in year 1 (31 + 28 = 59, so
        // before is 59).
        if (before + length >= dayOfYear)
            break;
        before += length;
    }
    const std::int64_t day = dayOfYear - before;
    // Hours below 24 arrive here with day 0 and give nothing. So does a fraction that rounds to 60
    // minutes, such as 10.995 hours, because the minutes are not carried into the hour.
    if (month > 12 || !validDate(year, month, day) || minutes >= 60)
        return std::nullopt;
    // Starting from midnight of the day fills in the weekday and leaves seconds and milliseconds
    // at zero.
    Moment m = momentOf(dayNumber(year, month, static_cast<int>(day)), 0);
    m.hour = hour;
    m.minute = minutes;
    return m;
}

std::string maskText(const char *format)
{
    return std::string(argText(format).substr(0, TextResult::capacity));
}

} // namespace

char *ADATETIMESTR(const int *kind) noexcept
{
    return guarded<char *>(textOut({}), [&] {
        // The clock is read once, so the date and the time in the text belong to the same instant.
        const ServerDate now = currentServerDate();
        switch (argValue(kind)) {
        case 0:
            return textOut(defaultDateTimeText(momentOf(now.day, now.time)));
        case 1:
            // Time 0 is midnight, for which the default text leaves out the time.
            return textOut(defaultDateTimeText(momentOf(now.day, 0)));
        case 2:
            // The day is replaced by the fixed LibraryEpochDay, so the current date plays no part
            // in the result.
            return textOut(defaultDateTimeText(momentOf(LibraryEpochDay, now.time)));
        default:
            return textOut({});
        }
    });
}

char *DATESORT(const char *s) noexcept
{
    return guarded<char *>(textOut({}), [&] {
        // Only the five characters "-YYYY" after the month take part.
        const std::string_view text = argText(s);
        const std::size_t dash = text.find('-');
        if (dash == std::string_view::npos || dash + 4 > text.size() || text[dash + 4] != '-')
            return textOut({});
        const std::string rebuilt = std::string(text.substr(0, dash + 4)) + std::string(text.substr(dash + 4, 5));
        const auto date = readDashDate(rebuilt, false);
        if (!date)
            return textOut({});
        char out[16];
        // The year comes first and every part is zero-padded, so the texts sort in date order:
        // "05-MAR-2004" gives "20040305". validDate limits the year to four digits, so the text
        // fits the buffer.
        std::snprintf(out, sizeof out, "%04lld%02d%02d", static_cast<long long>(date->year), date->month, date->day);
        return textOut(out);
    });
}

// The counterpart of momentOfHours, on the same calendar where every fourth year is a leap year. 1
// January of year 1 is day 1, so its midnight gives 24.0; the 0.0 for unreadable text therefore
// never equals the result of a real date.
double DATETIMETOHOUR(const char *s) noexcept
{
    return guarded<double>(0.0, [&] {
        const auto date = readDashDate(argText(s), true);
        if (!date)
            return 0.0;
        static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const std::int64_t y = date->year;
        // (y - 1) / 4 adds one leap day for each completed cycle of four years. The leap day of
        // the year itself is added further down, once the month is past February.
        std::int64_t days = (y - 1) * 365 + (y - 1) / 4 + date->day;
        for (int m = 1; m < date->month; ++m)
            days += lengths[m - 1];
        if (date->month > 2 && y % 4 == 0)
            ++days;
        return static_cast<double>(days) * 24 + date->hour + date->minute / 60.0;
    });
}

// An hour count without a moment returns a message in place of the date, whereas
// HOURDATETIMEFORMAT returns an empty text. 24.5 hours is 1 January of year 1 at 00:30.
char *HOURTODATETIME(const double *hours) noexcept
{
    return guarded<char *>(textOut({}), [&] {
        const double h = argValue(hours);
        const auto moment = momentOfHours(h);
        if (!moment)
            return textOut("HourToDateTime: Bad input argument " + formatGeneral(h));
        return textOut(formatDateTime("dd-mmm-yyyy hh:mm:ss", *moment, TextResult::capacity));
    });
}

char *HOURDATETIMEFORMAT(const double *hours, const char *format) noexcept
{
    return guarded<char *>(textOut({}), [&] {
        const auto moment = momentOfHours(argValue(hours));
        if (!moment)
            return textOut({});
        return textOut(formatDateTime(maskText(format), *moment, TextResult::capacity));
    });
}

char *ADATETIMEFORMAT(const ServerDate *date, const char *format) noexcept
{
    return guarded<char *>(textOut({}), [&] {
        // The time of the date is replaced by 0, so hour and minute marks in the mask print
        // midnight.
        return textOut(formatDateTime(maskText(format), momentOf(dateArg(date).day, 0), TextResult::capacity));
    });
}

int AGETDAY(const ServerDate *date) noexcept
{
    return civilDate(dateArg(date).day).day;
}

int AGETMONTH(const ServerDate *date) noexcept
{
    return civilDate(dateArg(date).day).month;
}

int AGETYEAR(const ServerDate *date) noexcept
{
    return static_cast<int>(civilDate(dateArg(date).day).year);
}

void AENCODEDATE(ServerDate *result, const int *day, const int *month, const int *year) noexcept
{
    if (!result)
        return;
    const int d = argValue(day);
    const int m = argValue(month);
    const int y = argValue(year);
    // A date that does not exist gives day 0, as a missing date does.
    *result = validDate(y, m, d) ? ServerDate{static_cast<std::int32_t>(dayNumber(y, m, d)), 0} : NoDate;
}

ServerDate *ADECDATE(const ServerDate *date, const char *unit, const int *n) noexcept
{
    const ServerDate d = dateArg(date);
    // The sign of n is dropped, so the date moves back for negative counts too. Widening first
    // gives even the lowest int a magnitude.
    const std::int64_t count = std::llabs(static_cast<long long>(argValue(n)));
    std::int64_t step = 1;
    // Only the first letter of the unit counts. A missing or unknown unit steps back one day,
    // whatever n is; a month is a flat 30 days and a year 365.
    switch (unit ? unit[0] : '\0') {
    case 'D':
    case 'd':
        step = count;
        break;
    case 'M':
    case 'm':
        step = 30 * count;
        break;
    case 'Y':
    case 'y':
        step = 365 * count;
        break;
    default:
        break;
    }
    return dateResult({clampDay(static_cast<std::int64_t>(d.day) - step), timeOfDay(d)});
}

int ADAYOFWEEK(const ServerDate *date) noexcept
{
    return dayOfWeekSunday(dateArg(date).day);
}

int AGETDAYOFWEEK(const ServerDate *date) noexcept
{
    // Turns the Sunday-first number into a Monday-first one: 1 becomes (1 + 5) % 7 + 1 = 7, and 2
    // becomes 1.
    return (dayOfWeekSunday(dateArg(date).day) + 5) % 7 + 1;
}

int ADAYSINDAYS(const int *weekday, const ServerDate *from, const ServerDate *to) noexcept
{
    const std::int64_t first = dateArg(from).day;
    std::int64_t n = static_cast<std::int64_t>(dateArg(to).day) - first;
    const std::int64_t w = dayOfWeekSunday(first);
    const std::int64_t wanted = argValue(weekday);
    // Takes off the days from the first date to the first wanted weekday on or after it. Weekday 3
    // with 5 wanted takes off 2; weekday 6 with 2 wanted takes off 2 + 7 - 6 = 3.
    n -= w > wanted ? wanted + 7 - w : wanted - w;
    std::int64_t count;
    if (n >= -7 && n <= -1)
        count = 0;
    else if (n == 0)
        count = 1;
    else
        count = (n - 1) / 7 + 1;
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : (count < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int>(count));
}

int ARANGETIME(const char *fromHH, const char *toHH, const ServerDate *date) noexcept
{
    return guarded<int>(0, [&] {
        const std::uint32_t t = timeOfDay(dateArg(date));
        char time[16];
        std::snprintf(time, sizeof time, "%02u%02u%02u", t / TicksPerHour, t / TicksPerMinute % 60,
                      t / TicksPerSecond % 60);
        const std::string low = std::string(argText(fromHH)) + "0000";
        const std::string high = std::string(argText(toHH)) + "0000";
        const std::string_view text(time);
        // The times are compared as text, with the lower bound included and the upper one not:
        // 08:30:15 is "083015" and lies in "08" to "09", but 09:00:00 does not. Hours need two
        // digits, since "8" would become "80000", which sorts after every time of the day.
        return text.compare(low) >= 0 && text.compare(high) < 0 ? 1 : 0;
    });
}

double AINCDATE(int days, int months, int years, double dateTime) noexcept
{
    // Infinities and NaN have no day number, so they are handed back before the conversion.
    if (!std::isfinite(dateTime))
        return dateTime;
    const ServerDate d = toServerDate(dateTime);
    // The result is a whole number of days counted from LibraryEpochDay; the time of day is
    // dropped.
    return static_cast<double>(incDate(d.day, days, months, years)) - LibraryEpochDay;
}

ServerDate *ACurrentDate() noexcept
{
    return dateResult(currentServerDate());
}

ServerDate *AGetFirstDayOfMonth(const ServerDate *date) noexcept
{
    const CivilDate c = civilDate(dateArg(date).day);
    return dateResult({clampDay(dayNumber(c.year, c.month, 1)), 0});
}

ServerDate *AGetIncDate(const ServerDate *date, const int *days, const int *months, const int *years) noexcept
{
    return dateResult({incDate(dateArg(date).day, argValue(days), argValue(months), argValue(years)), 0});
}

ServerDate *AGetIncrementDate(const ServerDate *date, const int *unit, const int *amount) noexcept
{
    const ServerDate d = dateArg(date);
    const std::int64_t a = argValue(amount);
    const std::int64_t day = d.day;
    std::int64_t ticks = static_cast<std::int64_t>(timeOfDay(d));
    ticks -= ticks % TicksPerSecond; // whole seconds, as a date-time step gives them
    switch (argValue(unit)) {
    case 0:
    case 1: {
        // Day and time are joined into one 64-bit tick count, so a step of minutes or hours can
        // cross midnight in either direction.
        const std::int64_t total =
            day * TicksPerDay + ticks + a * (argValue(unit) == 0 ? TicksPerMinute : TicksPerHour);
        std::int64_t newDay = total / TicksPerDay;
        std::int64_t rest = total % TicksPerDay;
        // Division truncates towards zero, so a negative total needs its rest moved into the day
        // before. One minute before day 0 gives day 0 and a rest of minus one minute, which
        // becomes day -1 at 23:59.
        if (rest < 0) {
            rest += TicksPerDay;
            --newDay;
        }
        if (newDay < FirstValidDay)
            return dateResult({FirstValidDay, 0});
        // Past the upper limit the result is the last whole second of the last day; below the
        // lower limit it is midnight of the first.
        if (newDay > LastValidDay)
            return dateResult({LastValidDay, TicksPerDay - TicksPerSecond});
        return dateResult({static_cast<std::int32_t>(newDay), static_cast<std::uint32_t>(rest)});
    }
    case 2:
        return dateResult({incDate(day, a, 0, 0), 0});
    case 3:
        return dateResult({incDate(day, 7 * a, 0, 0), 0});
    case 4:
        // Units 4, 5 and 6 step by one month, three months and one year; amount takes no part in
        // them.
        return dateResult({incDate(day, 0, 1, 0), 0});
    case 5:
        return dateResult({incDate(day, 0, 3, 0), 0});
    case 6:
        return dateResult({incDate(day, 0, 0, 1), 0});
    default:
        return dateResult({clampDay(day), static_cast<std::uint32_t>(ticks)});
    }
}
