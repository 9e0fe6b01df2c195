#pragma once

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

namespace payroll {

// The texts and colours of a production calendar's day cells. A cell holds
// "key_kind_HH:MM_day"; only the day number is painted.

// "07:30" for 7.5 hours: the total minutes are rounded first, so 7.999
// hours show as "08:00", never "07:60".
[[nodiscard]] QString CalendarHoursText(double hours);

// The cell text of one day: "345_1_08:30_7".
[[nodiscard]] QString CalendarCellText(int cdCalendarList, int cdDayKind, double hours, int day);

// The four fields of a cell text; empty fields when the text has fewer.
struct CalendarCell
{
    QString key;
    QString kind;
    QString hours;
    QString day;
};
[[nodiscard]] CalendarCell SplitCalendarCell(const QString &text);

// The hours a typed "HH:MM" (or "HH,MM") stands for: 8.25 for "08:15", 8 for
// "08:  "; minutes that do not read as a number count as 0. None for more
// than 24 hours, minutes above 59 or more than 24:00 in all.
[[nodiscard]] std::optional<double> ParseCalendarHours(const QString &text);

// The font colour of a day of that kind ("0" red, "2" green, "3" fuchsia,
// any other black).
[[nodiscard]] QColor CalendarKindColor(const QString &kind);

// The column (Monday 0 ... Sunday 6) and the week row (from 1) of a day in
// its month's grid.
struct CalendarPlace
{
    int column = 0;
    int row = 1;
};
[[nodiscard]] CalendarPlace CalendarDayPlace(const QDate &date);

} // namespace payroll
