/*
 * Gives the report object "checkbox" its own property, Value, an expression that prepare evaluates
 * into a tick.
 */
#include "platform/report/check_box_object.h"

#include "platform/report/prepared_report.h"
#include "platform/report/value.h"

namespace report {

CheckBoxObject::CheckBoxObject()
    : ReportObject(QStringLiteral("checkbox"))
{}

QVariant CheckBoxObject::property(const QString &name) const
{
    if (isProperty(name, "Value"))
        return m_valueText;
    return ReportObject::property(name);
}

bool CheckBoxObject::setProperty(const QString &name, const QVariant &value)
{
    if (isProperty(name, "Value")) {
        m_valueText = toText(value);
        // Parsed once here, so prepare does not parse again at each call; the text is kept for
        // property to return.
        m_value = Expression::parse(m_valueText);
        return true;
    }
    return ReportObject::setProperty(name, value);
}

QStringList CheckBoxObject::propertyNames() const
{
    return ReportObject::propertyNames() << QStringLiteral("Value");
}

void CheckBoxObject::prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const
{
    ReportObject::prepare(evaluator, prepared, out);
    // Set after the base call, so the check box kind stands whatever the base wrote.
    out.kind = PreparedKind::CheckBox;
    out.checked = toBool(evaluator.evaluate(m_value));
}

} // namespace report
