#include "platform/data/field.h"

#include "platform/data/data_set.h"
#include "platform/data/value_convert_p.h"

#include <QRegularExpression>

#include <cmath>

namespace data {
namespace {

// The original's float patterns as the grids use them: '0' and '#' digits,
// one '.' for the decimals, a ',' before it for thousands groups, literal
// text before and after.
QString formatFloat(const QString &pattern, double value)
{
    static const QRegularExpression number(QStringLiteral("[#0,]*\\.?[#0]*"));
    qsizetype start = -1;
    QString spec;
    for (auto it = number.globalMatch(pattern); it.hasNext();) {
        const auto g = it.next();
        if (g.capturedLength() > 0 && g.captured().contains(QRegularExpression(QStringLiteral("[#0]")))) {
            start = g.capturedStart();
            spec = g.captured();
            break;
        }
    }
    if (start < 0)
        return QString::number(value, 'g', 15);
    const qsizetype dot = spec.indexOf(QLatin1Char('.'));
    const QString decimals = dot < 0 ? QString() : spec.mid(dot + 1);
    const int required = static_cast<int>(decimals.count(QLatin1Char('0')));
    const int optional = static_cast<int>(decimals.count(QLatin1Char('#')));
    const bool groups = spec.left(dot < 0 ? spec.size() : dot).contains(QLatin1Char(','));
    const QString intSpec = spec.left(dot < 0 ? spec.size() : dot).remove(QLatin1Char(','));
    const int minInt = static_cast<int>(intSpec.count(QLatin1Char('0')));
    QString text = QString::number(std::fabs(value), 'f', required + optional);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString frac = text.section(QLatin1Char('.'), 1);
    while (frac.size() > required && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (minInt == 0 && intPart == u"0")
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));
    if (groups)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QChar(0x00A0));
    QString body = intPart;
    if (!frac.isEmpty())
        body += QLatin1Char('.') + frac;
    const bool negative = value < 0 && (body.contains(QRegularExpression(QStringLiteral("[1-9]"))));
    if (negative)
        body.prepend(QLatin1Char('-'));
    return pattern.left(start) + body + pattern.mid(start + spec.size());
}

// The original's date pattern letters to Qt's: mm is the month, nn the minutes.
QString qtDatePattern(const QString &pattern)
{
    QString out;
    const QString p = pattern;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i).toLower();
        if (c == QLatin1Char('m'))
            out += QLatin1Char('M');
        else if (c == QLatin1Char('n'))
            out += QLatin1Char('m');
        else if (c == QLatin1Char('h'))
            out += QLatin1Char('h');
        else if (c == QLatin1Char('y') || c == QLatin1Char('d') || c == QLatin1Char('s'))
            out += c;
        else
            out += p.at(i);
    }
    return out;
}

} // namespace

Field::Field(DataSet &dataSet, const QString &name, FieldType type, FieldKind kind, int size)
    : m_dataSet(dataSet), m_name(name), m_type(type), m_kind(kind), m_size(size)
{
}

int Field::Index() const
{
    for (int i = 0; i < m_dataSet.FieldCount(); ++i)
        if (m_dataSet.Fields(i) == this)
            return i;
    return -1;
}

QVariant Field::Value() const { return m_dataSet.fieldValue(*this); }
bool Field::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}
QString Field::AsString() const { return convert::toString(Value(), m_type); }
int Field::AsInteger() const { return static_cast<int>(convert::toLargeInt(Value(), m_name)); }
qlonglong Field::AsLargeInt() const { return convert::toLargeInt(Value(), m_name); }
double Field::AsFloat() const { return convert::toFloat(Value(), m_name); }
bool Field::AsBoolean() const { return convert::toBoolean(Value(), m_name); }

QByteArray Field::AsBytes() const
{
    const QVariant v = Value();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void Field::setValue(const QVariant &value) { m_dataSet.setFieldValue(*this, value); }

QVariant Field::OldValue() const { return m_dataSet.fieldOldValue(*this); }

void Field::setVisible(bool visible) { m_visible = visible; }

QString Field::DisplayText() const { return displayTextOf(Value()); }

QString Field::displayTextOf(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (!m_displayFormat.isEmpty()) {
        if (isDateTimeType(m_type))
            return convert::fromDateTime(value.toDouble()).toString(qtDatePattern(m_displayFormat));
        if (isNumericType(m_type))
            return formatFloat(m_displayFormat, value.toDouble());
    }
    return convert::toString(value, m_type);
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
