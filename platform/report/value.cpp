/*
 * Classifies and converts the engine's QVariant values. toNumber() is the centre: toInteger()
 * truncates its result, and compareValues() tries it on both sides before falling back to the
 * texts from toText(). Dates take part in arithmetic and comparison as day counts. Empty and null
 * convert alike, although isEmpty() and isNull() tell them apart.
 */
#include "platform/report/value.h"

#include "platform/report/error.h"
#include "platform/report/format.h"
#include "platform/rtl/date_time.h"

#include <cmath>

namespace report {

namespace {

// Ordinary and no-break spaces are dropped as digit grouping and a comma becomes a point, so "1
// 234,5" gives 1234.5. A text with both separators, such as "1,234.5", turns into "1.234.5" and is
// refused.
bool parseNumber(QString text, double &out)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    text.remove(QChar(0x00A0));
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && std::isfinite(out);
}

} // namespace

QVariant nullValue()
{
    // A valid QVariant whose type is std::nullptr_t, so isValid() alone does not detect null;
    // callers test both states.
    return QVariant::fromValue(nullptr);
}

bool isNull(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool isEmpty(const QVariant &value)
{
    return !value.isValid();
}

bool isBlank(const QVariant &value)
{
    if (!value.isValid() || isNull(value))
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().isEmpty();
    return false;
}

// Bool and the date types are left out on purpose of this list: toNumber(), toBool() and
// compareValues() handle them in branches of their own.
bool isNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDateTime(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate;
}

double dateTimeToDays(const QDateTime &value)
{
    return rtl::toDateTime(value);
}

QDateTime daysToDateTime(double days)
{
    // Far outside any calendar a report prints: no date rather than an overflow.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    return rtl::fromDateTime(days);
}

double toNumber(const QVariant &value)
{
    if (!value.isValid() || isNull(value))
        return 0.0;
    if (isNumeric(value))
        return value.toDouble();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QDateTime:
        return dateTimeToDays(value.toDateTime());
    case QMetaType::QDate:
        // A plain date counts as midnight, which gives a whole number of days.
        return dateTimeToDays(QDateTime(value.toDate(), QTime(0, 0)));
    default:
        break;
    }
    const QString text = value.toString();
    // Blank text must be caught before parseNumber(), which refuses it and would lead to the throw
    // below.
    if (text.trimmed().isEmpty())
        return 0.0;
    double out = 0;
    if (!parseNumber(text, out))
        throw Error(QStringLiteral("\"%1\" не является числом").arg(text));
    return out;
}

qint64 toInteger(const QVariant &value)
{
    const double d = toNumber(value);
    // The limit lies just under 2^63 (about 9.22e18), so the cast below cannot overflow qint64.
    // Truncation goes toward zero: -2.7 gives -2.
    if (d > 9.2e18 || d < -9.2e18)
        throw Error(QStringLiteral("Число вне допустимого диапазона"));
    return qint64(std::trunc(d));
}

bool toBool(const QVariant &value)
{
    if (!value.isValid() || isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumeric(value))
        return value.toDouble() != 0.0;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t.isEmpty())
            return false;
        double d = 0;
        // Other texts count by their numeric value: "0,0" is false and "2" is true, while "yes"
        // throws.
        if (parseNumber(t, d))
            return d != 0.0;
        throw Error(QStringLiteral("\"%1\" не является логическим значением").arg(t));
    }
    return value.toBool();
}

QString toText(const QVariant &value)
{
    if (!value.isValid() || isNull(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return formatDateTime(shortDateFormat(), QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as no time, so such a value prints like a plain
        // date.
        if (dt.time() == QTime(0, 0))
            return formatDateTime(shortDateFormat(), dt);
        return formatDateTime(shortDateFormat() + QStringLiteral(" hh:nn:ss"), dt);
    }
    default:
        return value.toString();
    }
}

// Numbers, Booleans, dates, empty and null compare as numbers, also against a text that reads as
// one: 10 against "9" gives 1, and null equals 0, False and "". Two texts always compare as texts,
// so "10" comes before "9".
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNum = isNumeric(a) || a.typeId() == QMetaType::Bool || isDateTime(a) || !a.isValid() || isNull(a);
    const bool bNum = isNumeric(b) || b.typeId() == QMetaType::Bool || isDateTime(b) || !b.isValid() || isNull(b);
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if ((aNum && bNum) || (aNum && bText) || (aText && bNum)) {
        double x = 0, y = 0;
        bool ok = true;
        try {
            x = toNumber(a);
            y = toNumber(b);
        } catch (const Error &) {
            // The text is no number, for example a date against "01.02.2024"; both sides are then
            // compared in their toText() form.
            ok = false;
        }
        if (ok && !(aText && bText))
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(toText(a), toText(b), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace report
