#include "assets/shift_date.h"

#include <algorithm>

namespace assets {

QDate ShiftDateByFlags(int Flags, const QDate &Date)
{
    if (!Date.isValid())
        return Date;
    int year = Date.year();
    int month = Date.month();
    int day = Date.day();
    if (Flags & sdMonthBack) {
        if (--month < 1) {
            month = 12;
            --year;
        }
    }
    if (Flags & sdMonthForward) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    // The day is clamped to the month reached before it is moved, so a
    // month step from the 31st lands on the new month's last day.
    const auto daysIn = [](int y, int m) { return QDate(y, m, 1).daysInMonth(); };
    day = std::min(day, daysIn(year, month));
    QDate result(year, month, day);
    if (Flags & sdDayBack)
        result = result.addDays(-1);
    if (Flags & sdDayForward)
        result = result.addDays(1);
    if (Flags & sdFirstDay)
        result = QDate(result.year(), result.month(), 1);
    if (Flags & sdLastDay)
        result = QDate(result.year(), result.month(), result.daysInMonth());
    return result;
}

} // namespace assets
