/*
 * Gives typed access to one column without holding its value: reads and writes go through the
 * owning data set. Most typed readers first ask it for the stored bytes of the current row, and
 * fall back on Value() and the shared conversions when there are none or their storage doesn't
 * suit. What the field keeps itself is its description, display settings, look-up definition and
 * chain of change handlers.
 */
#include "platform/data/field.h"

#include "platform/data/data_set.h"
#include "platform/data/row_codec_p.h"
#include "platform/data/value_convert_p.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/number_format.h"

#include <optional>

namespace data {
namespace {

// Reads the value that follows a slot's leading null byte. It is copied with memcpy because slot +
// 1 need not be aligned for T. The caller must have ruled out null and matched T to the slot's
// storage.
template <class T>
T payload(const char *slot)
{
    T value;
    std::memcpy(&value, slot + 1, sizeof value);
    return value;
}

// A stored integer slot's value, 0 for any null slot; nothing where the
// value's own conversion decides.
std::optional<qlonglong> storedInteger(const char *slot, FieldType type)
{
    if (!slot)
        return std::nullopt;
    if (*slot == 0)
        return 0;
    switch (rowcodec::storageOf(type)) {
    case rowcodec::Storage::Int32:
        return payload<std::int32_t>(slot);
    case rowcodec::Storage::Int64:
        return payload<std::int64_t>(slot);
    default:
        return std::nullopt;
    }
}

} // namespace

Field::Field(DataSet &dataSet, const QString &name, FieldType type, FieldKind kind, int size)
    : m_dataSet(dataSet)
    , m_name(name)
    , m_type(type)
    , m_kind(kind)
    , m_size(size)
{}

// Searches by address on each call, so the position follows the data set's present order; -1 when
// the field is not among its fields.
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
// The readers take a value of the stored row straight from its bytes where
// they can, with the results the conversions of Value() give: a list reads
// every field of every row, and a QVariant a value costs as much as the rest.
bool Field::IsNull() const
{
    if (const char *slot = m_dataSet.storedSlot(*this))
        return *slot == 0;
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}
QString Field::AsString() const
{
    if (const char *slot = m_dataSet.storedSlot(*this)) {
        if (*slot == 0)
            return QString();
        switch (rowcodec::storageOf(m_type)) {
        case rowcodec::Storage::Text:
            // A text slot is the null byte, four bytes of length, then UTF-8 from offset 5. The
            // length counts bytes, not characters: "Да" is stored with length 4.
            return QString::fromUtf8(slot + 5, static_cast<qsizetype>(payload<std::uint32_t>(slot)));
        case rowcodec::Storage::Int32:
            return QString::number(payload<std::int32_t>(slot));
        case rowcodec::Storage::Int64:
            return QString::number(payload<std::int64_t>(slot));
        default:
            break;
        }
    }
    // Reached without a stored slot, and for storage such as Double, whose text form is left to
    // the conversion.
    return convert::toString(Value(), m_type);
}
int Field::AsInteger() const
{
    if (const auto stored = storedInteger(m_dataSet.storedSlot(*this), m_type))
        return static_cast<int>(*stored);
    return static_cast<int>(convert::toLargeInt(Value(), DisplayLabel()));
}
qlonglong Field::AsLargeInt() const
{
    if (const auto stored = storedInteger(m_dataSet.storedSlot(*this), m_type))
        return *stored;
    return convert::toLargeInt(Value(), DisplayLabel());
}
double Field::AsFloat() const
{
    const char *slot = m_dataSet.storedSlot(*this);
    // A null double fails this test and gets its 0 from storedInteger below, which looks at the
    // null byte before the storage type.
    if (slot && *slot != 0 && rowcodec::storageOf(m_type) == rowcodec::Storage::Double)
        return payload<double>(slot);
    if (const auto stored = storedInteger(slot, m_type))
        return static_cast<double>(*stored);
    return convert::toFloat(Value(), DisplayLabel());
}
bool Field::AsBoolean() const
{
    return convert::toBoolean(Value(), DisplayLabel());
}

QByteArray Field::AsBytes() const
{
    const QVariant v = Value();
    // A value that is not a byte array is given as the UTF-8 bytes of its text; null gives an
    // empty array.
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
    // Setting the same state again must not make the grids lay themselves out anew.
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
    // The format counts only for date and numeric types; a text or Boolean field ignores it and
    // shows its plain text.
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
    // Counting starts at 1, because id 0 is kept for the handler of setOnChange. Ids are not
    // reused after a removal.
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
    // The handler with id 0 can only stand at the front, so one look there finds it. With ids 0,
    // 1, 2, an empty handler leaves 1, 2, and a new one takes the front place again.
    if (!m_handlers.empty() && m_handlers.front().id == 0)
        m_handlers.erase(m_handlers.begin());
    if (handler)
        m_handlers.insert(m_handlers.begin(), Handler{0, std::move(handler)});
}

void Field::runChangeHandlers()
{
    // a handler may add or remove handlers: run over a copy
    const std::vector<Handler> handlers = m_handlers;
    // A handler removed during this run is still called in it, and one added waits for the next
    // change. What a handler throws ends the run and skips the rest.
    for (const Handler &h : handlers)
        h.fn(*this);
}

} // namespace data
