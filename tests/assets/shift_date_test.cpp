/*
 * Runs tables of flags, start dates and expected dates through ShiftDateByFlags, one table for
 * plain and combined steps and one for month steps from day 31. Each failure message names the
 * flags and the start date, since the loops share one assertion.
 */
#include "assets/shift_date.h"

#include <gtest/gtest.h>

namespace {

struct ShiftCase
{
    int flags;
    QDate from;
    QDate expected;
};

TEST(ShiftDateByFlagsTest, MovesByMonthsDaysAndMonthEnds)
{
    // Flags combine in one value: 0x12 takes January 15 back to December and then to its last day,
    // giving 2023-12-31.
    const ShiftCase cases[] = {
        {0x01, QDate(2024, 3, 17), QDate(2024, 3, 1)},   {0x11, QDate(2024, 3, 15), QDate(2024, 2, 1)},
        {0x12, QDate(2024, 1, 15), QDate(2023, 12, 31)}, {0x20, QDate(2024, 12, 1), QDate(2025, 1, 1)},
        {0x04, QDate(2024, 3, 1), QDate(2024, 2, 29)},   {0x04, QDate(2023, 3, 1), QDate(2023, 2, 28)},
        {0x08, QDate(2024, 12, 31), QDate(2025, 1, 1)},  {0x04, QDate(2024, 1, 1), QDate(2023, 12, 31)},
        {0x00, QDate(2024, 5, 9), QDate(2024, 5, 9)},
    };
    for (const ShiftCase &c : cases)
        EXPECT_EQ(assets::ShiftDateByFlags(c.flags, c.from), c.expected)
            << "flags " << c.flags << " from " << c.from.toString(Qt::ISODate).toStdString();
}

// A month step from a day the new month lacks lands on that month's last
// day instead of failing.
TEST(ShiftDateByFlagsTest, MonthStepFromDay31GivesTheMonthsLastDay)
{
    // 0x28 from January 31 gives March 1 in either order: February 29 plus a day, or February 1
    // plus a month.
    const ShiftCase cases[] = {
        {0x20, QDate(2024, 1, 31), QDate(2024, 2, 29)}, {0x20, QDate(2023, 1, 31), QDate(2023, 2, 28)},
        {0x20, QDate(2024, 3, 31), QDate(2024, 4, 30)}, {0x10, QDate(2024, 5, 31), QDate(2024, 4, 30)},
        {0x10, QDate(2024, 3, 31), QDate(2024, 2, 29)}, {0x20, QDate(2024, 12, 31), QDate(2025, 1, 31)},
        {0x28, QDate(2024, 1, 31), QDate(2024, 3, 1)},
    };
    for (const ShiftCase &c : cases)
        EXPECT_EQ(assets::ShiftDateByFlags(c.flags, c.from), c.expected)
            << "flags " << c.flags << " from " << c.from.toString(Qt::ISODate).toStdString();
}

} // namespace
