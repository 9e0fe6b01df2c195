#include "platform/rtl/variant.h"

#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/number_parsing.h"

#include <QDateTime>

#include <cfenv>
#include <cmath>
#include <limits>

namespace rtl {

namespace {

QString typeName(Variant::Type type)
{
    switch (type) {
    case Variant::Type::Empty:
        return QStringLiteral("Empty");
    case Variant::Type::Null:
        return QStringLiteral("Null");
    case Variant::Type::Bool:
        return QStringLiteral("Boolean");
    case Variant::Type::Int:
        return QStringLiteral("Integer");
    case Variant::Type::Double:
        return QStringLiteral("Double");
    case Variant::Type::DateTime:
        return QStringLiteral("Date");
    case Variant::Type::String:
        return QStringLiteral("String");
    }
    return {};
}

[[noreturn]] void cannotConvert(Variant::Type from, const QString &to)
{
    throw VariantError(QStringLiteral("Невозможно преобразовать вариант типа (%1) в тип (%2)").arg(typeName(from), to));
}

// The platform's text-to-number rule for variants: a whole number first,
// then a float with the decimal separator of the settings, then with a point.
std::optional<double> numberOfText(const QString &text)
{
    // Trimmed here because tryStrToInt refuses trailing blanks. This step also takes the
    // hexadecimal forms: "$1F" gives 31.
    if (const auto i = tryStrToInt(text.trimmed()))
        return static_cast<double>(*i);
    if (const auto d = tryStrToFloat(text))
        return d;
    // Works on a copy, so the shared settings keep their separator. With ',' set there, "1.5"
    // fails above and is read here.
    FormatSettings point = formatSettings();
    point.decimalSeparator = QLatin1Char('.');
    return tryStrToFloat(text, point);
}

qint64 roundHalfEven(double value, const QString &to, Variant::Type from)
{
    // The bound is 2^63, the first double too large for qint64, so it is excluded, while -2^63
    // still fits. Casting a value outside this range, or NaN, would be undefined.
    if (!std::isfinite(value) || value >= 9.2233720368547758e18 || value < -9.2233720368547758e18)
        cannotConvert(from, to);
    // 2.5 gives 2 and 3.5 gives 4.
    return static_cast<qint64>(std::nearbyint(value)); // default rounding: halves to even
}

} // namespace

Variant Variant::null()
{
    Variant v;
    v.m_type = Type::Null;
    return v;
}

Variant Variant::fromDateTime(double value)
{
    // A date-time is stored in the same double alternative as a plain number; only the tag tells
    // them apart.
    Variant v(value);
    v.m_type = Type::DateTime;
    return v;
}

Variant Variant::fromQVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return null();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Variant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return Variant(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
    // The unsigned 64-bit types go to double because their upper half does not fit qint64.
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return Variant(value.toDouble());
    case QMetaType::QDateTime:
        return fromDateTime(rtl::toDateTime(value.toDateTime()));
    case QMetaType::QDate:
        return fromDateTime(rtl::toDate(value.toDate()));
    // Takes texts and the remaining types; one that QVariant cannot turn into text gives the empty
    // text.
    default:
        return Variant(value.toString());
    }
}

bool Variant::isNumeric() const
{
    return m_type == Type::Bool || m_type == Type::Int || m_type == Type::Double || m_type == Type::DateTime;
}

qint64 Variant::toInt64() const
{
    switch (m_type) {
    case Type::Empty:
        return 0;
    case Type::Null:
        // cannotConvert does not return, so control does not run on into the Bool case. The other
        // conversions rely on this too.
        cannotConvert(m_type, QStringLiteral("Integer"));
    case Type::Bool:
        return std::get<bool>(m_value) ? -1 : 0;
    case Type::Int:
        return std::get<qint64>(m_value);
    case Type::Double:
    case Type::DateTime:
        return roundHalfEven(std::get<double>(m_value), QStringLiteral("Integer"), m_type);
    case Type::String: {
        const QString &text = std::get<QString>(m_value);
        bool ok = false;
        // Tried before numberOfText, which takes larger whole numbers through double:
        // 9007199254740993 stays exact here but would come back from there as 9007199254740992.
        const qint64 whole = text.trimmed().toLongLong(&ok);
        if (ok)
            return whole;
        // Reached by fractions and hexadecimal text: "2,5" gives 2 where ',' is the decimal
        // separator.
        if (const auto d = numberOfText(text))
            return roundHalfEven(*d, QStringLiteral("Integer"), m_type);
        throw ConvertError(QStringLiteral("Невозможно преобразовать строку '%1' в тип (Integer)").arg(text));
    }
    }
    return 0;
}

int Variant::toInt() const
{
    const qint64 v = toInt64();
    // Compared in 64 bits, before the cast could drop the upper half.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw ConvertError(QStringLiteral("Переполнение при преобразовании варианта в тип (Integer)"));
    return static_cast<int>(v);
}

double Variant::toDouble() const
{
    switch (m_type) {
    case Type::Empty:
        return 0.0;
    case Type::Null:
        cannotConvert(m_type, QStringLiteral("Double"));
    case Type::Bool:
        return std::get<bool>(m_value) ? -1.0 : 0.0;
    case Type::Int:
        return static_cast<double>(std::get<qint64>(m_value));
    case Type::Double:
    case Type::DateTime:
        return std::get<double>(m_value);
    case Type::String: {
        const QString &text = std::get<QString>(m_value);
        if (const auto d = numberOfText(text))
            return *d;
        throw ConvertError(QStringLiteral("Невозможно преобразовать строку '%1' в тип (Double)").arg(text));
    }
    }
    return 0.0;
}

double Variant::toDateTime() const
{
    if (m_type == Type::String) {
        const QString &text = std::get<QString>(m_value);
        if (const auto d = tryStrToDate(text))
            return *d;
    }
    return toDouble();
}

bool Variant::toBool() const
{
    switch (m_type) {
    case Type::Empty:
        return false;
    case Type::Null:
        cannotConvert(m_type, QStringLiteral("Boolean"));
    case Type::Bool:
        return std::get<bool>(m_value);
    case Type::String: {
        const QString text = std::get<QString>(m_value).trimmed();
        if (text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Other text counts by its number: "0" is false, "-1" is true, and "yes" raises
        // ConvertError.
        return toDouble() != 0.0;
    }
    // Int, Double and DateTime arrive here, so a date-time of 0.0, midnight of the base day, is
    // false.
    default:
        return toDouble() != 0.0;
    }
}

QString Variant::toString() const
{
    switch (m_type) {
    case Type::Empty:
        return {};
    case Type::Null:
        cannotConvert(m_type, QStringLiteral("String"));
    case Type::Bool:
        return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int:
        return QString::number(std::get<qint64>(m_value));
    case Type::Double:
        return floatToStr(std::get<double>(m_value));
    case Type::DateTime:
        return dateTimeToStr(std::get<double>(m_value));
    case Type::String:
        return std::get<QString>(m_value);
    }
    return {};
}

QVariant Variant::toQVariant() const
{
    switch (m_type) {
    case Type::Empty:
        return {};
    case Type::Null:
        return QVariant(QMetaType::fromType<std::nullptr_t>());
    case Type::Bool:
        return std::get<bool>(m_value);
    case Type::Int:
        return std::get<qint64>(m_value);
    case Type::Double:
        return std::get<double>(m_value);
    case Type::DateTime:
        return fromDateTime(std::get<double>(m_value)).toDateTime();
    case Type::String:
        return std::get<QString>(m_value);
    }
    return {};
}

bool Variant::operator==(const Variant &other) const
{
    if (m_type == Type::Empty || m_type == Type::Null || other.m_type == Type::Empty || other.m_type == Type::Null)
        return m_type == other.m_type;
    if (m_type == Type::String && other.m_type == Type::String)
        return std::get<QString>(m_value) == std::get<QString>(other.m_value);
    // By way of double, True equals -1 and a date-time equals the plain number with the same day
    // count.
    if (isNumeric() && other.isNumeric())
        return toDouble() == other.toDouble();
    // Exactly one side is a text by now; the other is numeric.
    const Variant &text = m_type == Type::String ? *this : other;
    const Variant &number = m_type == Type::String ? other : *this;
    const auto d = numberOfText(std::get<QString>(text.m_value));
    // A text without a number makes the two unequal rather than raising: "abc" against 5 is false,
    // "5" against 5 is true.
    return d && *d == number.toDouble();
}

QString varToStr(const Variant &value)
{
    // Null is tested first because toString raises for it.
    return value.isNull() ? QString() : value.toString();
}

} // namespace rtl
