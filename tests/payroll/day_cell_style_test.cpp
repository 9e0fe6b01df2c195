/*
 * Checks how one day cell of a timesheet grid looks, given its month, day, calendar kind, double
 * pay mark and text. Each table row fills a DayCell, passes it to DayCellStyle with a fixed date
 * for today, and compares background, italics and alignment. Double pay outranks today's colour,
 * and today's colour outranks that of the kind.
 */
#include "payroll/day_cell_style.h"

#include <gtest/gtest.h>

namespace {

using payroll::DayCell;
using payroll::DayCellStyle;

TEST(DayCellStyleTest, TodayKindsDoublePayAndTextAsATable)
{
    // Today is passed in, not read from the clock, so the expected colours hold on whatever day
    // the test runs.
    const QDate today(2026, 12, 17);
    const QDate thisMonth(2026, 12, 1);
    const QDate lastMonth(2026, 11, 1);
    // A default QColor is invalid and stands for a cell with no background of its own.
    const QColor none;
    const QColor aqua(0, 255, 255);
    const QColor lightRed(255, 128, 128);
    const QColor green(0, 128, 0);
    const QColor pink(255, 128, 192);
    const QColor maroon(128, 0, 0);
    const struct
    {
        QDate month;
        int day;
        // An empty kind means that the calendar has no row for the day, which differs from kind 1,
        // an existing row without a colour.
        std::optional<int> kind;
        bool doublePay;
        const char *text;
        QColor background;
        bool italic;
        Qt::Alignment alignment;
    } cases[] = {
        {thisMonth, 17, 1, false, "8", aqua, false, Qt::AlignRight},
        // Today's column only in the current month; the kind paints there.
        {lastMonth, 17, 0, false, "8", lightRed, false, Qt::AlignRight},
        {thisMonth, 16, 1, false, "8", none, false, Qt::AlignRight},
        {thisMonth, 5, 0, false, "В", lightRed, true, Qt::AlignLeft},
        {thisMonth, 24, 2, false, "7", green, false, Qt::AlignRight},
        {thisMonth, 31, 3, false, "В", pink, true, Qt::AlignLeft},
        // Double pay is maroon over today, over each kind and over none.
        {thisMonth, 17, 1, true, "8", maroon, false, Qt::AlignRight},
        {thisMonth, 5, 0, true, "8", maroon, false, Qt::AlignRight},
        {thisMonth, 24, 2, true, "8", maroon, false, Qt::AlignRight},
        {thisMonth, 31, 3, true, "8", maroon, false, Qt::AlignRight},
        {thisMonth, 9, std::nullopt, true, "8", maroon, false, Qt::AlignRight},
        // A sign is italic on the left; a day without a calendar row keeps
        // the grid's colour.
        {thisMonth, 9, std::nullopt, false, "Б", none, true, Qt::AlignLeft},
        {thisMonth, 9, 1, false, "8/2", none, false, Qt::AlignRight},
        {QDate(), 17, 1, false, "", none, false, Qt::AlignRight},
    };
    for (const auto &c : cases) {
        DayCell cell;
        cell.periodStart = c.month;
        cell.day = c.day;
        cell.dayKind = c.kind;
        cell.doublePay = c.doublePay;
        // The texts include Cyrillic letters, so the bytes are decoded as UTF-8.
        cell.text = QString::fromUtf8(c.text);
        const payroll::DayCellLook look = DayCellStyle(cell, today);
        EXPECT_EQ(look.background, c.background) << c.day << " " << c.text;
        EXPECT_EQ(look.italic, c.italic) << c.day << " " << c.text;
        EXPECT_EQ(look.alignment, c.alignment) << c.day << " " << c.text;
    }
}

} // namespace
