/*
 * Does date arithmetic on "DD/MM/YY" texts and on date-time numbers. Texts are parsed into day,
 * month and two-digit year, turned into day or month counts, and formatted back from them. With
 * two-digit years every fourth year is leap, 00 included, and DateTimeToHours counts full years
 * the same way; IncDateYMD follows the Gregorian rule.
 */
#include "shell/helpers/date_yy.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace shell {

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void checkMonth(int month)
{
    if (month < 1 || month > 12)
        throw rtl::RangeError(QStringLiteral("Неверный номер месяца: %1").arg(month));
}

struct Dmy
{
    int day, month, yy;
};

int twoDigits(const QString &date, int at)
{
    const QChar a = date[at];
    const QChar b = date[at + 1];
    if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') || b > QLatin1Char('9'))
        throw rtl::ConvertError(QStringLiteral("Неверная дата '%1'").arg(date));
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

Dmy parse(const QString &date)
{
    // The separators and anything after the eighth character are not examined, so "05.03.24" reads
    // like "05/03/24".
    if (date.size() < 8)
        throw rtl::ConvertError(QStringLiteral("Неверная дата '%1'").arg(date));
    const Dmy d{twoDigits(date, 0), twoDigits(date, 3), twoDigits(date, 6)};
    // The month later bounds a walk over kMonthDays, so it must be within 1..12 before anyone uses
    // it.
    checkMonth(d.month);
    return d;
}

QString format(int day, int month, int yy)
{
    // Adding 100 between the two remainders keeps a negative year in 0..99: -1 becomes 99, and 100
    // becomes 00.
    return QStringLiteral("%1/%2/%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(((yy % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

int daysBeforeMonth(int month, bool leap)
{
    int days = 0;
    for (int m = 1; m < month; ++m)
        days += kMonthDays[m - 1];
    return days + (leap && month > 2 ? 1 : 0);
}

// Leap years (every fourth, 00 among them) before year yy.
int leapYearsBefore(int yy)
{
    // Year 00 is itself leap, hence the + 3: the result is 0 for year 0, 1 for years 1 to 4, and 2
    // for year 5.
    return (yy + 3) / 4;
}

} // namespace

int DaysInMonthYY(int month, int yy)
{
    checkMonth(month);
    return month == 2 && yy % 4 == 0 ? 29 : kMonthDays[month - 1];
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonthOf(int year, int month)
{
    checkMonth(month);
    return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

int DateToDays(const QString &date)
{
    const Dmy d = parse(date);
    // Day 0 is 01/01/00. For "01/03/01" the sum is 365 + 1 + 59 + 1 - 1 = 425.
    return d.yy * 365 + leapYearsBefore(d.yy) + daysBeforeMonth(d.month, d.yy % 4 == 0) + d.day - 1;
}

QString DaysToDate(int days)
{
    if (days < 0)
        days = 0;
    // Four-year cycles starting with the leap year.
    int yy = days / 1461 * 4;
    int rest = days % 1461;
    // The first year of a cycle has 366 days and the other three 365. Day 425 leaves 425 - 366 =
    // 59, so yy is 1, and taking off 31 and 28 below gives 01/03/01.
    if (rest >= 366) {
        rest -= 366;
        yy += 1 + rest / 365;
        rest %= 365;
    }
    int month = 1;
    while (month < 12 && rest >= DaysInMonthYY(month, yy)) {
        rest -= DaysInMonthYY(month, yy);
        ++month;
    }
    return format(rest + 1, month, yy);
}

QString DaysToSpan(int days)
{
    if (days < 0)
        days = 0;
    // Uses average lengths of years and months, not the calendar: 400 days are 1 year with 34.75
    // left, then 1 month with 4.3125 left, giving "04/01/01".
    int years = static_cast<int>(days / 365.25);
    double rest = days - years * 365.25;
    const int months = static_cast<int>(rest / 30.4375);
    rest -= months * 30.4375;
    const int dayCount = static_cast<int>(rest);
    if (years > 99)
        years = 99;
    return QStringLiteral("%1/%2/%3")
        .arg(dayCount, 2, 10, QLatin1Char('0'))
        .arg(months, 2, 10, QLatin1Char('0'))
        .arg(years, 2, 10, QLatin1Char('0'));
}

QString DateSpan(const QString &d1, const QString &d2)
{
    // The later date goes first; in the opposite order the difference is negative and DaysToSpan
    // makes it a zero span.
    return DaysToSpan(DateToDays(d1) - DateToDays(d2));
}

int DateToMonthIndex(const QString &date)
{
    const Dmy d = parse(date);
    return d.yy * 12 + d.month;
}

QString MonthIndexToDate(int index, bool first)
{
    int yy = index / 12;
    int month = index % 12;
    // December has remainder 0 and belongs to the year before: index 24 gives yy 2 and month 0,
    // corrected to month 12 of year 01, the inverse of 1 x 12 + 12.
    if (month <= 0) {
        month += 12;
        --yy;
    }
    const int wrapped = ((yy % 100) + 100) % 100;
    return format(first ? 1 : DaysInMonthYY(month, wrapped), month, wrapped);
}

QString DateToYMD(const QString &date)
{
    if (date.isEmpty())
        return date;
    return date.mid(6, 2) + QLatin1Char('/') + date.mid(3, 2) + QLatin1Char('/') + date.mid(0, 2);
}

double DateTimeToHours(double dateTime)
{
    const QDate date = rtl::dateOf(dateTime);
    const QTime time = rtl::timeOf(dateTime);
    if (!date.isValid())
        throw rtl::ConvertError(QStringLiteral("Неверная дата"));
    const int y = date.year();
    // Full years before y plus their leap days, then the days within the year, counting 1 January
    // of year 1 as day 1. Seconds are ignored in the hours below.
    const double days = (y - 1) * 365.0 + (y - 1) / 4 + daysBeforeMonth(date.month(), y % 4 == 0) + date.day();
    return days * 24.0 + time.hour() + time.minute() / 60.0;
}

double IncDateYMD(int days, int months, int years, double date)
{
    const QDate d = rtl::dateOf(date);
    if (!d.isValid())
        throw rtl::ConvertError(QStringLiteral("Неверная дата"));
    int y = d.year() + years + months / 12;
    int m = d.month() + months % 12;
    int day = d.day();
    // Division and remainder truncate toward zero, so one correction is enough: January 2024 with
    // -14 months gives year 2023 and month -1, which becomes November 2022.
    if (m < 1) {
        m += 12;
        --y;
    } else if (m > 12) {
        m -= 12;
        ++y;
    }
    // A day the target month lacks spills into the next one instead of being cut: 31 January 2023
    // plus one month becomes 3 March.
    while (DaysInMonthOf(y, m) < day) {
        day -= DaysInMonthOf(y, m);
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    const QDate result(y, m, day);
    if (!result.isValid())
        throw rtl::RangeError(QStringLiteral("Дата вне допустимого диапазона"));
    // Days are added last, after the month shift and spill. The time of day in the argument is
    // dropped, because the result is rebuilt from a QDate.
    return rtl::toDate(result) + days;
}

} // namespace shell
