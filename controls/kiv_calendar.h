#pragma once

#include <QCalendarWidget>

namespace controls {

// The month calendar of the date panel: weeks start on Monday, the two
// week-end columns (their header included) in red.
class TKivCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit TKivCalendar(QWidget *parent = nullptr);
};

} // namespace controls
