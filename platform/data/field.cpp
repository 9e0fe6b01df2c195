#include "platform/data/field.h"

#include "platform/data/data_set.h"
#include "platform/data/value_convert_p.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/number_format.h"

namespace data {

Field::Field(DataSet &dataSet, const QString &name, FieldType type, FieldKind kind, int size)
    : m_dataSet(dataSet)
    , m_name(name)
    , m_type(type)
    , m_kind(kind)
    , m_size(size)
{}

int Field::Index() const
{
    for (int i = 0; i < m_dataSet.FieldCount(); ++i)
        if (m_dataSet.Fields(i) == this)
            return i;
    return -1;
}

QVariant Field::Value() const
{
    return m_dataSet.fieldValue(*this);
}
bool Field::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}
QString Field::AsString() const
{
    return convert::toString(Value(), m_type);
}
int Field::AsInteger() const
{
    return static_cast<int>(convert::toLargeInt(Value(), DisplayLabel()));
}
qlonglong Field::AsLargeInt() const
{
    return convert::toLargeInt(Value(), DisplayLabel());
}
double Field::AsFloat() const
{
    return convert::toFloat(Value(), DisplayLabel());
}
bool Field::AsBoolean() const
{
    return convert::toBoolean(Value(), DisplayLabel());
}

QByteArray Field::AsBytes() const
{
    const QVariant v = Value();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void Field::setValue(const QVariant &value)
{
    m_dataSet.setFieldValue(*this, value);
}

QVariant Field::OldValue() const
{
    return m_dataSet.fieldOldValue(*this);
}

void Field::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    m_dataSet.fieldLayoutChanged(); // the grids show one column more or less
}

QString Field::DisplayText() const
{
    return displayTextOf(Value());
}

QString Field::displayTextOf(const QVariant &value) const
{
    return displayTextOf(value, m_displayFormat);
}

QString Field::displayTextOf(const QVariant &value, const QString &format) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (!format.isEmpty()) {
        if (isDateTimeType(m_type))
            return rtl::formatDateTime(format, value.toDouble());
        if (isNumericType(m_type))
            return rtl::formatFloat(format, value.toDouble());
    }
    return convert::toString(value, m_type);
}

QString Field::stringOf(const QVariant &value) const
{
    return convert::toString(value, m_type);
}
qlonglong Field::largeIntOf(const QVariant &value) const
{
    return convert::toLargeInt(value, m_name);
}
double Field::floatOf(const QVariant &value) const
{
    return convert::toFloat(value, m_name);
}

void Field::setLookup(DataSet *lookupDataSet, const QString &keyFields, const QString &lookupKeyFields,
                      const QString &lookupResultField)
{
    m_lookupDataSet = lookupDataSet;
    m_keyFields = keyFields;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
}

int Field::addChangeHandler(ChangeHandler handler)
{
    const int id = m_nextHandlerId++;
    m_handlers.push_back(Handler{id, std::move(handler)});
    return id;
}

void Field::removeChangeHandler(int id)
{
    std::erase_if(m_handlers, [id](const Handler &h) { return h.id == id; });
}

void Field::setOnChange(ChangeHandler handler)
{
    if (!m_handlers.empty() && m_handlers.front().id == 0)
        m_handlers.erase(m_handlers.begin());
    if (handler)
        m_handlers.insert(m_handlers.begin(), Handler{0, std::move(handler)});
}

void Field::runChangeHandlers()
{
    // a handler may add or remove handlers: run over a copy
    const std::vector<Handler> handlers = m_handlers;
    for (const Handler &h : handlers)
        h.fn(*this);
}

} // namespace data
