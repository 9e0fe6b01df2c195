/*
 * Sets up a month calendar for Russian users: Monday first, red week-ends and no navigation bar,
 * so the page has to be changed from outside.
 */
#include "controls/kiv_calendar.h"

#include <QLocale>
#include <QTextCharFormat>

namespace controls {

TKivCalendar::TKivCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    setFirstDayOfWeek(Qt::Monday);
    setNavigationBarVisible(false); // the panel has its own year and months
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    // The range limits both paging and selection; a date beyond either end cannot be chosen.
    setMinimumDate(QDate(1899, 1, 1));
    setMaximumDate(QDate(3000, 12, 31));
    QTextCharFormat weekEnd;
    weekEnd.setForeground(Qt::red);
    setWeekdayTextFormat(Qt::Saturday, weekEnd);
    setWeekdayTextFormat(Qt::Sunday, weekEnd);
}

} // namespace controls
