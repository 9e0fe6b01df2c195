#include "platform/rtl/date_time.h"

#include <cmath>

namespace rtl {

namespace {

// Days from 1899-12-30 to 0001-01-01 and to 9999-12-31.
constexpr double kMinDays = -693593.0;
constexpr double kMaxDays = 2958465.0;

bool inRange(double value)
{
    // before the base day the time of day lies below the day number
    return std::isfinite(value) && value > kMinDays - 1.0 && value < kMaxDays + 1.0;
}

// Whole days and milliseconds of the day, with the time rounded to the
// millisecond; a time that rounds up to midnight moves to the next day.
void split(double value, qint64 &days, qint64 &msecs)
{
    const double whole = std::trunc(value);
    days = static_cast<qint64>(whole);
    msecs = std::llround(std::fabs(value - whole) * kMillisecondsPerDay);
    if (msecs >= static_cast<qint64>(kMillisecondsPerDay)) {
        msecs -= static_cast<qint64>(kMillisecondsPerDay);
        days += 1;
    }
}

} // namespace

QDate baseDate()
{
    return QDate(1899, 12, 30);
}

double toDate(QDate date)
{
    if (!date.isValid())
        return 0.0;
    return static_cast<double>(baseDate().daysTo(date));
}

double toTime(QTime time)
{
    if (!time.isValid())
        return 0.0;
    return time.msecsSinceStartOfDay() / kMillisecondsPerDay;
}

double toDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return 0.0;
    const double days = toDate(value.date());
    const double time = toTime(value.time());
    // Before the base day the fraction still counts forward from midnight.
    return days < 0 ? days - time : days + time;
}

namespace {

struct Parts
{
    QDate date;
    QTime time;
};

Parts partsOf(double value)
{
    if (!inRange(value))
        return {};
    qint64 days = 0;
    qint64 msecs = 0;
    split(value, days, msecs);
    return {baseDate().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs))};
}

} // namespace

QDate dateOf(double value)
{
    return partsOf(value).date;
}

QTime timeOf(double value)
{
    return partsOf(value).time;
}

QDateTime fromDateTime(double value)
{
    const Parts p = partsOf(value);
    return p.date.isValid() ? QDateTime(p.date, p.time) : QDateTime();
}

double truncDate(double value)
{
    return std::trunc(value);
}

} // namespace rtl
