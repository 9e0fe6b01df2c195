/*
 * Checks the mapping between Qt dates and a double that counts days from 30 December 1899, with
 * the time of day in the fraction. The tests go both ways, so the conversions must undo each
 * other.
 */
#include "platform/rtl/date_time.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimeTest, DaysCountFromTheBaseDay)
{
    struct Case
    {
        QDate date;
        double days;
    };
    const Case cases[] = {
        {QDate(1899, 12, 30), 0.0},   {QDate(1899, 12, 31), 1.0},  {QDate(1900, 1, 1), 2.0},
        {QDate(2000, 1, 1), 36526.0}, {QDate(1899, 12, 29), -1.0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rtl::toDate(c.date), c.days) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(rtl::dateOf(c.days), c.date);
    }
}

TEST(DateTimeTest, FractionIsTheTimeOfDayAlsoBeforeTheBaseDay)
{
    const QDateTime noon(QDate(2000, 1, 1), QTime(12, 0));
    EXPECT_DOUBLE_EQ(rtl::toDateTime(noon), 36526.5);
    EXPECT_EQ(rtl::fromDateTime(36526.5), noon);

    // -1.25 is six in the morning of the day before the base day.
    const QDateTime before(QDate(1899, 12, 29), QTime(6, 0));
    // The whole part -1 picks the day and the fraction counts forward from its midnight: 0.25 of
    // 24 hours is 06:00. Plain addition would give -0.75 instead.
    EXPECT_DOUBLE_EQ(rtl::toDateTime(before), -1.25);
    EXPECT_EQ(rtl::fromDateTime(-1.25), before);
}

TEST(DateTimeTest, TimeRoundingUpToMidnightMovesToTheNextDay)
{
    // This is 1e-10 of a day, about 8.6 microseconds, short of midnight. The rounded time is
    // 24:00, so the day must be carried, and dateOf has to agree with fromDateTime.
    const double almost = 100.0 + 0.9999999999;
    EXPECT_EQ(rtl::fromDateTime(almost), QDateTime(rtl::baseDate().addDays(101), QTime(0, 0)));
    EXPECT_EQ(rtl::dateOf(almost), rtl::baseDate().addDays(101));
}

TEST(DateTimeTest, UnrepresentableValuesGiveInvalidResults)
{
    EXPECT_FALSE(rtl::fromDateTime(std::nan("")).isValid());
    EXPECT_FALSE(rtl::dateOf(1e300).isValid());
    EXPECT_FALSE(rtl::timeOf(-1e300).isValid());
    // An invalid date gives the same number as the base day, so the two cannot be told apart
    // afterwards.
    EXPECT_EQ(rtl::toDate(QDate()), 0.0);
    // The first and last representable days, with a time of day.
    for (const QDateTime &edge :
         {QDateTime(QDate(1, 1, 1), QTime(12, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59))})
        EXPECT_EQ(rtl::fromDateTime(rtl::toDateTime(edge)), edge);
}

} // namespace
