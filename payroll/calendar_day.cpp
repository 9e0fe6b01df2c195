/*
 * Converts the days of a production calendar between stored values and what the grid shows: hours
 * to and from text, a day to its cell text and back, a kind to a colour and a date to a grid
 * place. CalendarCellText and SplitCalendarCell are a pair and have to keep the same field order
 * and separator.
 */
#include "payroll/calendar_day.h"

#include <QStringList>

#include <cmath>

namespace payroll {

QString CalendarHoursText(double hours)
{
    const long long minutes = std::llround(hours * 60.0);
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString CalendarCellText(int cdCalendarList, int cdDayKind, double hours, int day)
{
    return QStringLiteral("%1_%2_%3_%4").arg(cdCalendarList).arg(cdDayKind).arg(CalendarHoursText(hours)).arg(day);
}

CalendarCell SplitCalendarCell(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('_'));
    CalendarCell cell;
    cell.key = parts.value(0);
    cell.kind = parts.value(1);
    cell.hours = parts.value(2);
    cell.day = parts.value(3);
    return cell;
}

std::optional<double> ParseCalendarHours(const QString &text)
{
    // The edit's mask gives "HH:MM" with blanks for what was not typed.
    bool hoursOk = false;
    // The hours are the first two characters and the minutes start at position 3, so whatever
    // separator stands between them is not examined.
    const int wholeHours = text.left(2).trimmed().toInt(&hoursOk);
    if (!hoursOk || wholeHours < 0)
        return std::nullopt;
    bool minutesOk = false;
    int minutes = text.mid(3, 2).trimmed().toInt(&minutesOk);
    if (!minutesOk)
        minutes = 0;
    if (minutes < 0 || minutes > 59 || wholeHours * 60 + minutes > 24 * 60)
        return std::nullopt;
    return wholeHours + minutes / 60.0;
}

QColor CalendarKindColor(const QString &kind)
{
    if (kind == QLatin1String("0"))
        return Qt::red;
    if (kind == QLatin1String("2"))
        return Qt::green;
    if (kind == QLatin1String("3"))
        return Qt::magenta;
    return Qt::black;
}

CalendarPlace CalendarDayPlace(const QDate &date)
{
    const QDate first(date.year(), date.month(), 1);
    const int firstColumn = first.dayOfWeek() - 1;
    CalendarPlace place;
    place.column = date.dayOfWeek() - 1;
    // In a month starting on a Wednesday firstColumn is 2: day 5 gives (2 + 5 - 1) / 7 = 0, row 1,
    // and day 6 gives 7 / 7 = 1, row 2.
    place.row = 1 + (firstColumn + date.day() - 1) / 7;
    return place;
}

} // namespace payroll
