/*
 * Checks the helpers that write and read the cells of a work calendar. A cell text joins key,
 * kind, hours and day with underscores, and splitting gives the same four parts back as strings.
 * The other tests cover reading typed hours, the colour of a day kind and the place of a date in a
 * month grid. The tests share no state.
 */
#include "payroll/calendar_day.h"

#include <gtest/gtest.h>

namespace {

using payroll::CalendarCellText;
using payroll::CalendarDayPlace;
using payroll::CalendarHoursText;
using payroll::CalendarKindColor;
using payroll::ParseCalendarHours;

// Rounding works on whole minutes: 7.999 hours is 479.94 minutes, which becomes 480 and prints as
// 08:00. Taking the 7 hours off first would leave 59.94 minutes and print 07:60.
TEST(CalendarDayTest, CellTextsRoundTheMinutesBeforeSplittingThem)
{
    EXPECT_EQ(CalendarCellText(345, 1, 8.5, 7), QStringLiteral("345_1_08:30_7"));
    const struct
    {
        double hours;
        const char *text;
    } cases[] = {{7.5, "07:30"}, {7.999, "08:00"}, {0, "00:00"}, {8.25, "08:15"}, {23.99, "23:59"}, {24, "24:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(CalendarHoursText(c.hours), QLatin1String(c.text)) << c.hours;
    const payroll::CalendarCell cell = payroll::SplitCalendarCell(QStringLiteral(" 12_3_07:00_31 "));
    EXPECT_EQ(cell.key, QStringLiteral("12"));
    EXPECT_EQ(cell.kind, QStringLiteral("3"));
    EXPECT_EQ(cell.hours, QStringLiteral("07:00"));
    EXPECT_EQ(cell.day, QStringLiteral("31"));
}

TEST(CalendarDayTest, TypedHoursReadWhateverTheSeparatorAndRefuseTheImpossible)
{
    // Blank minutes count as zero but blank hours are refused. Minutes that are not a number, as
    // in 12:3x, also read as zero, and 24:00 is the highest value accepted.
    const struct
    {
        const char *text;
        std::optional<double> hours;
    } cases[] = {{"08:15", 8.25}, {"08,15", 8.25}, {"08:  ", 8.0}, {"00:00", 0.0}, {"24:00", 24.0},
                 {"25:00", {}},   {"24:01", {}},   {"07:60", {}},  {"  :30", {}},  {"12:3x", 12.0}};
    for (const auto &c : cases) {
        const std::optional<double> parsed = ParseCalendarHours(QLatin1String(c.text));
        // Both sides must agree on having a value before either is dereferenced.
        ASSERT_EQ(parsed.has_value(), c.hours.has_value()) << c.text;
        if (parsed) {
            EXPECT_DOUBLE_EQ(*parsed, *c.hours) << c.text;
        }
    }
}

TEST(CalendarDayTest, KindsHaveTheirColours)
{
    const struct
    {
        const char *kind;
        QColor colour;
    } cases[] = {{"0", Qt::red},     {"1", Qt::black}, {"2", Qt::green},
                 {"3", Qt::magenta}, {"", Qt::black},  {"7", Qt::black}};
    for (const auto &c : cases)
        EXPECT_EQ(CalendarKindColor(QLatin1String(c.kind)), c.colour) << c.kind;
}

TEST(CalendarDayTest, MonthsLayOutFromMondayToSunday)
{
    // March 2009 begins on a Sunday; August 2009, 31 days, on a Saturday.
    const struct
    {
        QDate date;
        int column;
        int row;
    } cases[] = {{QDate(2009, 3, 1), 6, 1},  {QDate(2009, 3, 2), 0, 2}, {QDate(2009, 3, 31), 1, 6},
                 {QDate(2009, 8, 1), 5, 1},  {QDate(2009, 8, 2), 6, 1}, {QDate(2009, 8, 3), 0, 2},
                 {QDate(2009, 8, 31), 0, 6}, {QDate(2026, 6, 1), 0, 1}, {QDate(2026, 6, 30), 1, 5}};
    for (const auto &c : cases) {
        // Columns run from 0 for Monday, rows from 1. For 31 March 2009 six cells precede the 1st,
        // so its index is 36: row 36 / 7 + 1 = 6, column 36 % 7 = 1.
        const payroll::CalendarPlace place = CalendarDayPlace(c.date);
        EXPECT_EQ(place.column, c.column) << c.date.toString().toStdString();
        EXPECT_EQ(place.row, c.row) << c.date.toString().toStdString();
    }
}

} // namespace
