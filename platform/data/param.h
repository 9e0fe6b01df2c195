#pragma once

#include "platform/data/field_type.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace data {

enum class ParamType { Input, Output, InputOutput, Result };

// One named statement parameter (the original platform's parameter object):
// a type, a value or null, and whether a value was given. Setting a value
// through a typed setter also sets the type.
class Param
{
public:
    Param() = default;
    explicit Param(const QString &name, ParamType paramType = ParamType::Input)
        : m_name(name)
        , m_paramType(paramType)
    {}

    [[nodiscard]] QString Name() const { return m_name; }
    [[nodiscard]] ParamType paramType() const { return m_paramType; }
    void setParamType(ParamType type) { m_paramType = type; }
    [[nodiscard]] FieldType DataType() const { return m_type; }
    void setDataType(FieldType type) { m_type = type; }
    // True once a value (null included) was assigned.
    [[nodiscard]] bool Bound() const { return m_bound; }
    void setBound(bool bound) { m_bound = bound; }

    [[nodiscard]] bool IsNull() const { return !m_value.isValid() || m_value.isNull(); }
    [[nodiscard]] QVariant Value() const { return m_value; }
    // An invalid or null QVariant makes the parameter null; the type stays.
    void setValue(const QVariant &value);
    void setValue(const QVariant &value, FieldType type);
    void Clear();

    [[nodiscard]] QString AsString() const;
    [[nodiscard]] int AsInteger() const;
    [[nodiscard]] qlonglong AsLargeInt() const;
    [[nodiscard]] double AsFloat() const;
    [[nodiscard]] double AsDateTime() const { return AsFloat(); }
    [[nodiscard]] bool AsBoolean() const;
    void setAsString(const QString &value) { setValue(value, FieldType::String); }
    void setAsInteger(int value) { setValue(value, FieldType::Integer); }
    void setAsLargeInt(qlonglong value) { setValue(value, FieldType::BigInt); }
    void setAsFloat(double value) { setValue(value, FieldType::Float); }
    void setAsDate(double value) { setValue(value, FieldType::Date); }
    void setAsTime(double value) { setValue(value, FieldType::Time); }
    void setAsDateTime(double value) { setValue(value, FieldType::DateTime); }
    void setAsBoolean(bool value) { setValue(value, FieldType::Boolean); }
    void setAsMemo(const QString &value) { setValue(value, FieldType::Memo); }
    void setAsBlob(const QByteArray &value) { setValue(value, FieldType::Blob); }

private:
    QString m_name;
    ParamType m_paramType = ParamType::Input;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    bool m_bound = false;
};

// The parameters of a statement, in order of first appearance, found by name
// without regard to case.
class Params
{
public:
    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] Param &operator[](int index) { return m_items.at(static_cast<size_t>(index)); }
    [[nodiscard]] const Param &operator[](int index) const { return m_items.at(static_cast<size_t>(index)); }
    [[nodiscard]] Param *FindParam(const QString &name);
    [[nodiscard]] const Param *FindParam(const QString &name) const;
    // throws data::Error "Параметр "NAME" не найден"
    Param &ParamByName(const QString &name);
    const Param &ParamByName(const QString &name) const;
    Param &add(const Param &param);
    void clear() { m_items.clear(); }
    // Keeps the values and types of the parameters whose names remain.
    void assignValues(const Params &from);

    [[nodiscard]] auto begin() { return m_items.begin(); }
    [[nodiscard]] auto end() { return m_items.end(); }
    [[nodiscard]] auto begin() const { return m_items.begin(); }
    [[nodiscard]] auto end() const { return m_items.end(); }

private:
    std::vector<Param> m_items;
};

} // namespace data
