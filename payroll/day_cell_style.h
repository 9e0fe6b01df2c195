#pragma once

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

namespace payroll {

// One day cell of a time sheet or a work schedule: the month it belongs to,
// its day, the calendar's day kind (none without a calendar row), double pay
// and the text it shows.
struct DayCell
{
    QDate periodStart;
    int day = 0;
    std::optional<int> dayKind;
    bool doublePay = false;
    QString text;
};

// How a day cell is drawn; an invalid background keeps the grid's own.
struct DayCellLook
{
    QColor background;
    bool italic = false;
    Qt::Alignment alignment = Qt::AlignRight;
};

// The one colour rule of the day grids: today's column of the current month
// aqua, else the day kind (0 light red, 2 green, 3 pink), maroon over either
// for a double-pay day; a text not starting with a digit (a sign such as
// "Б") italic on the left, hours ("8") on the right.
[[nodiscard]] DayCellLook DayCellStyle(const DayCell &cell, const QDate &today);

} // namespace payroll
