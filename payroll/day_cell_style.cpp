/*
 * Turns a day cell's data into its background, slant and alignment; the first matching colour
 * wins, and double pay then replaces it.
 */
#include "payroll/day_cell_style.h"

namespace payroll {

DayCellLook DayCellStyle(const DayCell &cell, const QDate &today)
{
    DayCellLook look;
    const bool currentMonth = cell.periodStart.isValid() && cell.periodStart.year() == today.year()
                              && cell.periodStart.month() == today.month();
    if (currentMonth && cell.day == today.day())
        look.background = QColor(0, 255, 255);
    else if (cell.dayKind == 0)
        look.background = QColor(255, 128, 128);
    else if (cell.dayKind == 2)
        look.background = QColor(0, 128, 0);
    else if (cell.dayKind == 3)
        look.background = QColor(255, 128, 192);
    if (cell.doublePay)
        look.background = QColor(128, 0, 0);
    // An empty text counts as neither hours nor a sign: it stays upright and is aligned right like
    // hours.
    const bool hours = !cell.text.isEmpty() && cell.text.at(0).isDigit();
    look.italic = !cell.text.isEmpty() && !hours;
    look.alignment = hours || cell.text.isEmpty() ? Qt::AlignRight : Qt::AlignLeft;
    return look;
}

} // namespace payroll
