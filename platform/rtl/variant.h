#pragma once

#include <QString>
#include <QVariant>

#include <variant>

// A value of the original platform's variant type: besides its typed values
// it is either Empty (never assigned; converts to 0 and to the empty text) or
// Null (SQL NULL; every conversion but varToStr raises). The two differ, as
// IfNull and VarToIntSafe rely on.
namespace rtl {

class Variant
{
public:
    enum class Type { Empty, Null, Bool, Int, Double, DateTime, String };

    Variant() = default;
    Variant(bool value)
        : m_type(Type::Bool)
        , m_value(value)
    {}
    Variant(int value)
        : m_type(Type::Int)
        , m_value(static_cast<qint64>(value))
    {}
    Variant(qint64 value)
        : m_type(Type::Int)
        , m_value(value)
    {}
    Variant(double value)
        : m_type(Type::Double)
        , m_value(value)
    {}
    Variant(const QString &value)
        : m_type(Type::String)
        , m_value(value)
    {}
    Variant(const char *utf8)
        : m_type(Type::String)
        , m_value(QString::fromUtf8(utf8))
    {}

    [[nodiscard]] static Variant null();
    // days since 1899-12-30 (date_time.h)
    [[nodiscard]] static Variant fromDateTime(double value);
    // An invalid or null QVariant becomes Null.
    [[nodiscard]] static Variant fromQVariant(const QVariant &value);

    [[nodiscard]] Type type() const { return m_type; }
    [[nodiscard]] bool isEmpty() const { return m_type == Type::Empty; }
    [[nodiscard]] bool isNull() const { return m_type == Type::Null; }
    [[nodiscard]] bool isNumeric() const;

    // Conversions of the platform: Empty gives 0, "" or False; Null raises
    // VariantError; text that does not convert raises ConvertError; True is -1
    // as a number; a fraction goes to the nearest whole number, a half to the
    // even one.
    [[nodiscard]] int toInt() const;
    [[nodiscard]] qint64 toInt64() const;
    [[nodiscard]] double toDouble() const;
    [[nodiscard]] bool toBool() const;
    [[nodiscard]] QString toString() const;
    [[nodiscard]] double toDateTime() const;

    // Empty becomes an invalid QVariant, Null a null QVariant of no type,
    // a date-time a QDateTime.
    [[nodiscard]] QVariant toQVariant() const;

    // Empty equals Empty, Null equals Null; numbers compare by value, a text
    // with a number by the text's number; texts compare exactly.
    [[nodiscard]] bool operator==(const Variant &other) const;

private:
    Type m_type = Type::Empty;
    std::variant<std::monostate, bool, qint64, double, QString> m_value;
};

// The text of V, the empty text for Null.
[[nodiscard]] QString varToStr(const Variant &value);

} // namespace rtl
