/*
 * Tests date helpers that work on "dd/mm/yy" texts, on day and month numbers, and on date-time
 * values. The two-digit years run from 2000 to 2099, and day 0 is 01/01/00. Conversions are
 * checked in both directions, and the remaining tests cover spans, leap years and date steps that
 * run past the end of a month.
 */
#include "shell/helpers/date_yy.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(DateYYTest, DayNumbersAndDatesAreAnExactInversePair)
{
    struct Case
    {
        const char *date;
        int days;
    };
    const Case cases[] = {
        {"01/01/00", 0},   {"29/02/00", 59},   {"01/03/00", 60},   {"31/12/00", 365},
        {"01/01/01", 366}, {"31/12/03", 1460}, {"01/01/04", 1461}, {"31/12/99", 36524},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shell::DateToDays(u(c.date)), c.days) << c.date;
        EXPECT_EQ(shell::DaysToDate(c.days), u(c.date)) << c.days;
    }
    // Covers the whole range. The hundred years hold 36500 + 25 leap days = 36525 days, so the
    // last day number is 36524. Negative numbers are held at day 0.
    for (int n = 0; n <= 36524; ++n)
        ASSERT_EQ(shell::DateToDays(shell::DaysToDate(n)), n);
    EXPECT_EQ(shell::DaysToDate(-5), u("01/01/00"));
}

TEST(DateYYTest, MalformedDatesRaise)
{
    // The bad texts cover a wrong length, letters in place of digits, and months outside 1 to 12.
    for (const char *bad : {"", "1/1/01", "ab/01/01", "01/13/01", "01/00/01", "01/1x/01"})
        EXPECT_THROW((void)shell::DateToDays(u(bad)), rtl::Error) << bad;
    EXPECT_THROW((void)shell::DaysInMonthYY(13, 1), rtl::RangeError);
}

TEST(DateYYTest, MonthIndexes)
{
    // Months count from 1 for January 2000: December 2005 is 5 * 12 + 12 = 72. The flag picks the
    // first day of the month when true and the last when false.
    EXPECT_EQ(shell::DateToMonthIndex(u("15/12/05")), 72);
    EXPECT_EQ(shell::MonthIndexToDate(72, false), u("31/12/05"));
    EXPECT_EQ(shell::MonthIndexToDate(72, true), u("01/12/05"));
    EXPECT_EQ(shell::MonthIndexToDate(50, false), u("29/02/04"));
    // Putting the year first makes the texts sort in date order; an empty date stays empty.
    EXPECT_EQ(shell::DateToYMD(u("15/12/05")), u("05/12/15"));
    EXPECT_EQ(shell::DateToYMD(QString()), QString());
}

TEST(DateYYTest, Spans)
{
    EXPECT_EQ(shell::DaysToSpan(0), u("00/00/00"));
    EXPECT_EQ(shell::DaysToSpan(400), u("04/01/01")); // 365.25 + 30.4375 + 4.3125
    // 365 is just below a year of 365.25 days, so the year part is 0. Eleven months of 30.4375
    // days take 334.8125, and the remaining 30.1875 days are cut to 30.
    EXPECT_EQ(shell::DaysToSpan(365), u("30/11/00")); // parts are truncated, never negative
    EXPECT_EQ(shell::DaysToSpan(-3), u("00/00/00"));
    EXPECT_EQ(shell::DaysToSpan(50000), u("21/10/99")); // 136 years shown as 99
    // The later date comes first. 2004 is a leap year, hence 366 days.
    EXPECT_EQ(shell::DateSpan(u("01/01/05"), u("01/01/04")), shell::DaysToSpan(366));
}

TEST(DateYYTest, Calendar)
{
    EXPECT_TRUE(shell::IsLeapYear(2000));
    EXPECT_FALSE(shell::IsLeapYear(1900));
    EXPECT_TRUE(shell::IsLeapYear(2024));
    EXPECT_EQ(shell::DaysInMonthOf(1900, 2), 28);
    // Here the month comes before the year, the reverse of DaysInMonthOf above.
    EXPECT_EQ(shell::DaysInMonthYY(2, 0), 29);
    // Year 1 day 1 at midnight is hour 24: days count from 1.
    const double first = rtl::toDate(QDate(1, 1, 1));
    EXPECT_DOUBLE_EQ(shell::DateTimeToHours(first), 24.0);
    const double later = rtl::toDateTime(QDateTime(QDate(1, 1, 1), QTime(12, 30, 10)));
    // 24 hours for day 1 plus 12:30 gives 36.5. The 10 seconds do not count.
    EXPECT_DOUBLE_EQ(shell::DateTimeToHours(later), 36.5);
}

TEST(DateYYTest, IncDateYMDRunsPastTheMonthsEnd)
{
    auto inc = [](int d, int m, int y, QDate from) {
        // The added 0.75 is a time of day, which must not disturb the date.
        return rtl::dateOf(shell::IncDateYMD(d, m, y, rtl::toDate(from) + 0.75));
    };
    // 31 January plus one month points at 31 February. The days beyond the month's end carry over:
    // three past the 28th give 3 March, two past the 29th give 2 March in the leap year.
    EXPECT_EQ(inc(0, 1, 0, QDate(2023, 1, 31)), QDate(2023, 3, 3));
    EXPECT_EQ(inc(0, 1, 0, QDate(2024, 1, 31)), QDate(2024, 3, 2));
    EXPECT_EQ(inc(0, 13, 0, QDate(2023, 12, 15)), QDate(2025, 1, 15));
    EXPECT_EQ(inc(0, -1, 0, QDate(2023, 1, 15)), QDate(2022, 12, 15));
    // One year on is 25 December 2024, and ten more days lead to 4 January 2025.
    EXPECT_EQ(inc(10, 0, 1, QDate(2023, 12, 25)), QDate(2025, 1, 4));
    // Even a step of zero drops the time of day from the result.
    EXPECT_EQ(shell::IncDateYMD(0, 0, 0, rtl::toDate(QDate(2023, 1, 1)) + 0.75), rtl::toDate(QDate(2023, 1, 1)));
}

} // namespace
