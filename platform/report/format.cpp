/*
 * Thin layer over the run-time library's number and date formatting, where formatValue picks the
 * formatter by the type the value holds.
 */
#include "platform/report/format.h"

#include "platform/report/value.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/number_format.h"

namespace report {

QString formatFloat(const QString &pattern, double value)
{
    return rtl::formatFloat(pattern, value);
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    return rtl::formatDateTime(pattern, rtl::toDateTime(value));
}

QString floatToText(double value)
{
    return rtl::floatToStr(value);
}

QString shortDateFormat()
{
    return rtl::formatSettings().shortDateFormat;
}

// An empty pattern skips type handling and gives the plain text. A bare date is formatted as
// midnight, so a pattern with hh:nn prints 00:00 for it.
QString formatValue(const QVariant &value, const QString &pattern)
{
    if (pattern.isEmpty())
        return toText(value);
    if (isNumeric(value))
        return formatFloat(pattern, value.toDouble());
    if (value.typeId() == QMetaType::QDateTime)
        return formatDateTime(pattern, value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return formatDateTime(pattern, QDateTime(value.toDate(), QTime(0, 0)));
    return toText(value);
}

} // namespace report
