/*
 * Converts QVariants between the forms in which field and parameter values arrive and the form
 * each FieldType stores, with dates as doubles counted in days. coerce picks toLargeInt, toFloat,
 * toBoolean or toString by the target type and then applies that type's own limits, such as the
 * int range or a dropped time of day. Text passes through the helpers at the top, normalisedNumber
 * for numbers and parseDateText for dates. A value that the reading functions refuse ends in
 * conversionError, which throws.
 */
#include "platform/data/value_convert_p.h"

#include "platform/data/error.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/number_format.h"

#include <cmath>
#include <limits>

namespace data::convert {
namespace {

// A double, so that the int milliseconds of a QTime divide into a fraction: 06:00 is 21600000 /
// 86400000 = 0.25, where integer division would give 0.
constexpr double MsPerDay = rtl::kMillisecondsPerDay;

[[noreturn]] void conversionError(const QVariant &value, const char *kind, const QString &what)
{
    // Both arguments go into one arg call, which fills the places in a single pass: a value that
    // itself contains "%2" stays as it is. The suffix below is formatted on its own, with the same
    // effect.
    QString text = QStringLiteral("\"%1\" не является %2").arg(value.toString(), QString::fromUtf8(kind));
    if (!what.isEmpty())
        text += QStringLiteral(" (%1)").arg(what);
    throw Error(text);
}

// Makes typed numbers readable to Qt's locale-free parsers: "1 234,50" becomes "1234.50". Spaces
// go wherever they stand, so a caller that may still need the text as a date must keep the raw
// form.
QString normalisedNumber(QString text)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text.remove(QChar(0x00A0));
    text.remove(QLatin1Char(' '));
    return text;
}

// Tries rtl's parser, then the fixed formats, then a bare time. Failure is an empty result and not
// a throw, since the callers word it differently: toFloat reports a bad number, dateFromText a bad
// date.
std::optional<double> parseDateText(const QString &text)
{
    if (const auto date = rtl::tryStrToDate(text))
        return date;
    const QString t = text.trimmed();
    for (const char *format : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy",
                               "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
        // The whole text must match the format: "5.3.2024" fails "dd.MM.yyyy", which wants two
        // digits, and is taken by "d.M.yyyy".
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return toDateTime(dt);
    }
    // A time alone is a fraction of day 0: "18:00" gives 0.75.
    for (const char *format : {"hh:mm:ss", "hh:mm"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid())
            return time.msecsSinceStartOfDay() / MsPerDay;
    }
    return std::nullopt;
}

// A date typed into a date field: only a date, never a bare number (which
// would read "50" as a day of 1900) nor a day the month has not.
double dateFromText(const QVariant &value, const QString &what)
{
    if (const auto date = parseDateText(value.toString()))
        return *date;
    conversionError(value, "правильной датой", what);
}

} // namespace

double toDateTime(const QDateTime &value)
{
    return rtl::toDateTime(value);
}
QDateTime fromDateTime(double value)
{
    return rtl::fromDateTime(value);
}
double toDate(QDate date)
{
    return rtl::toDate(date);
}

// coerce asks this for a value's own type when it makes text. UInt counts as Integer although its
// upper half exceeds int. Kinds not listed are treated as text.
FieldType typeOfVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return FieldType::BigInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    default:
        return FieldType::String;
    }
}

// Doubles are rounded, not cut (2.5 gives 3, -2.5 gives -3), but text must hold a whole number: "1
// 234" gives 1234 while "2,5" throws.
qlonglong toLargeInt(const QVariant &value, const QString &what)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Beyond 64 bits llround gives an arbitrary value: refused, not wrapped.
        const double v = value.toDouble();
        // As a double the literal is 2^63, the first value too large, hence >= and not >. NaN
        // needs the isfinite test, because the comparison is false for it.
        if (!std::isfinite(v) || std::fabs(v) >= 9223372036854775807.0)
            conversionError(value, "целым числом", what);
        return std::llround(v);
    }
    case QMetaType::ULongLong:
        // The upper half of the unsigned range would turn negative in the cast.
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max()))
            conversionError(value, "целым числом", what);
        return static_cast<qlonglong>(value.toULongLong());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        const qlonglong v = normalisedNumber(value.toString()).toLongLong(&ok);
        if (!ok)
            conversionError(value, "целым числом", what);
        return v;
    }
    default: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (!ok)
            conversionError(value, "целым числом", what);
        return v;
    }
    }
}

double toFloat(const QVariant &value, const QString &what)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString: {
        bool ok = false;
        const QString text = normalisedNumber(value.toString());
        // Number first, date second: "12.05" is the number 12.05, and only text that is no number,
        // such as "12.05.2024", is tried as a date.
        const double v = text.toDouble(&ok);
        if (ok)
            return v;
        // From the raw text, as normalisedNumber has removed the space between date and time.
        if (const auto date = parseDateText(value.toString()))
            return *date;
        conversionError(value, "числом", what);
    }
    case QMetaType::QDateTime:
        return toDateTime(value.toDateTime());
    case QMetaType::QDate:
        return toDate(value.toDate());
    case QMetaType::QTime:
        return value.toTime().msecsSinceStartOfDay() / MsPerDay;
    default: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            conversionError(value, "числом", what);
        return v;
    }
    }
}

bool toBoolean(const QVariant &value, const QString &what)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toUpper();
        if (t == u"TRUE" || t == u"1" || t == u"T" || t == u"Y")
            return true;
        // Blank text counts as false. Text outside the two lists throws, "2" included, while a
        // numeric 2 is true.
        if (t == u"FALSE" || t == u"0" || t == u"F" || t == u"N" || t.isEmpty())
            return false;
        conversionError(value, "логическим значением", what);
    }
    return toLargeInt(value, what) != 0;
}

// type picks the format, not the value's kind: the number 45000.5 is written as a date and time
// under DateTime.
QString toString(const QVariant &value, FieldType type)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (type) {
    case FieldType::Float:
        return rtl::floatToStr(value.toDouble());
    case FieldType::Date:
        return rtl::dateToStr(toFloat(value, {}));
    case FieldType::Time:
        return rtl::timeToStr(toFloat(value, {}));
    case FieldType::DateTime:
        return rtl::dateTimeToStr(toFloat(value, {}));
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QString::fromUtf8(value.toByteArray());
    default:
        if (value.typeId() == QMetaType::Double)
            return rtl::floatToStr(value.toDouble());
        return value.toString();
    }
}

QVariant coerce(const QVariant &value, FieldType type, const QString &what)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer: {
        const qlonglong v = toLargeInt(value, what);
        // toLargeInt allows 64 bits; without this test 3000000000 would change its value in the
        // cast to int.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            conversionError(value, "целым числом", what);
        return QVariant(static_cast<int>(v));
    }
    case FieldType::BigInt:
        return QVariant(toLargeInt(value, what));
    case FieldType::Float:
        return QVariant(toFloat(value, what));
    case FieldType::DateTime:
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant(); // the date typed away
        const double v = value.typeId() == QMetaType::QString ? dateFromText(value, what) : toFloat(value, what);
        // Date drops the time of day: 45000.75 becomes 45000.
        return QVariant(type == FieldType::Date ? std::trunc(v) : v);
    }
    case FieldType::Time: {
        const double v = toFloat(value, what);
        // Time keeps only the fraction, without its sign: 45000.75 and -1.75 both give 0.75.
        return QVariant(std::fabs(v - std::trunc(v)));
    }
    case FieldType::Boolean:
        return QVariant(toBoolean(value, what));
    case FieldType::Blob:
        // UTF-8 here matches toString, which reads a blob back as UTF-8.
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(value.toString().toUtf8());
    case FieldType::String:
    case FieldType::Memo:
        // Formatted by the value's own type, so a QDate gets rtl's date text and not Qt's.
        return QVariant(toString(value, typeOfVariant(value)));
    case FieldType::Unknown:
        break;
    }
    return value;
}

} // namespace data::convert
