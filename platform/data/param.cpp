#include "platform/data/param.h"

#include "platform/data/error.h"
#include "platform/data/value_convert_p.h"

namespace data {

bool isNumericType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::BigInt
           || type == FieldType::Float;
}

bool isDateTimeType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

void Param::setValue(const QVariant &value)
{
    m_value = value.isNull() ? QVariant() : value;
    if (m_type == FieldType::Unknown && m_value.isValid())
        m_type = convert::typeOfVariant(m_value);
    m_bound = true;
}

void Param::setValue(const QVariant &value, FieldType type)
{
    m_type = type;
    m_value = value.isNull() ? QVariant() : value;
    m_bound = true;
}

void Param::Clear()
{
    m_value = QVariant();
    m_bound = true;
}

QString Param::AsString() const
{
    return convert::toString(m_value, m_type);
}
int Param::AsInteger() const
{
    return static_cast<int>(convert::toLargeInt(m_value, m_name));
}
qlonglong Param::AsLargeInt() const
{
    return convert::toLargeInt(m_value, m_name);
}
double Param::AsFloat() const
{
    return convert::toFloat(m_value, m_name);
}
bool Param::AsBoolean() const
{
    return convert::toBoolean(m_value, m_name);
}

Param *Params::FindParam(const QString &name)
{
    for (Param &p : m_items)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Param *Params::FindParam(const QString &name) const
{
    for (const Param &p : m_items)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Params::ParamByName(const QString &name)
{
    if (Param *p = FindParam(name))
        return *p;
    throw Error(QStringLiteral("Параметр \"%1\" не найден").arg(name));
}

const Param &Params::ParamByName(const QString &name) const
{
    if (const Param *p = FindParam(name))
        return *p;
    throw Error(QStringLiteral("Параметр \"%1\" не найден").arg(name));
}

Param &Params::add(const Param &param)
{
    m_items.push_back(param);
    return m_items.back();
}

void Params::assignValues(const Params &from)
{
    for (Param &p : m_items)
        if (const Param *old = from.FindParam(p.Name()))
            if (old->Bound() || old->DataType() != FieldType::Unknown) {
                const ParamType keep = p.paramType();
                p = *old;
                p.setParamType(keep);
            }
}

} // namespace data
