/*
 * Keeps the values common to dialog controls and mirrors them into a Qt widget while one is live.
 * Property writes go to the stored fields first and then to the widget, so a control can be set up
 * before its window exists, and createWidget replays the stored state. Event scripts are parsed
 * when they are set and looked up by name without regard to case.
 */
#include "platform/report/dialog_control.h"

#include "platform/report/error.h"
#include "platform/report/report_object.h"
#include "platform/report/value.h"

namespace report {

DialogControl::DialogControl(QString className)
    : m_className(std::move(className))
{}

DialogControl::~DialogControl() = default;

QVariant DialogControl::property(const QString &name) const
{
    if (isProperty(name, "Name"))
        return m_name;
    if (isProperty(name, "Left"))
        return m_geometry.left();
    if (isProperty(name, "Top"))
        return m_geometry.top();
    if (isProperty(name, "Width"))
        return m_geometry.width();
    if (isProperty(name, "Height"))
        return m_geometry.height();
    if (isProperty(name, "Enabled"))
        return m_widget ? m_widget->isEnabled() : m_enabled;
    // Answers the stored flag: QWidget::isVisible() is false until the window itself is shown,
    // even for a control meant to be seen.
    if (isProperty(name, "Visible"))
        return m_visible;
    return {};
}

bool DialogControl::setProperty(const QString &name, const QVariant &value)
{
    // The range is checked on the 64-bit value before it is narrowed to int, so a huge number is
    // refused instead of wrapping into a valid one.
    auto pixels = [&]() {
        const qint64 v = toInteger(value);
        if (v < -10000 || v > 10000)
            throw Error(QStringLiteral("Неверное значение \"%1\" свойства %2").arg(toText(value), name));
        return int(v);
    };
    if (isProperty(name, "Name")) {
        m_name = toText(value);
    } else if (isProperty(name, "Left")) {
        // moveLeft keeps the width; setLeft would hold the right edge and resize the control.
        m_geometry.moveLeft(pixels());
    } else if (isProperty(name, "Top")) {
        m_geometry.moveTop(pixels());
    } else if (isProperty(name, "Width")) {
        m_geometry.setWidth(qMax(0, pixels()));
    } else if (isProperty(name, "Height")) {
        m_geometry.setHeight(qMax(0, pixels()));
    } else if (isProperty(name, "Enabled")) {
        m_enabled = toBool(value);
        if (m_widget)
            m_widget->setEnabled(m_enabled);
    } else if (isProperty(name, "Visible")) {
        m_visible = toBool(value);
        if (m_widget)
            m_widget->setVisible(m_visible);
    } else {
        return false;
    }
    if (m_widget)
        m_widget->setGeometry(m_geometry);
    return true;
}

QStringList DialogControl::propertyNames() const
{
    return {QStringLiteral("Name"),   QStringLiteral("Left"),    QStringLiteral("Top"),    QStringLiteral("Width"),
            QStringLiteral("Height"), QStringLiteral("Enabled"), QStringLiteral("Visible")};
}

bool DialogControl::callMethod(const QString &, const FunctionCall &, QVariant &)
{
    return false;
}

QWidget *DialogControl::createWidget(QWidget *parent, const std::function<void(const QString &event)> &fire)
{
    if (!isVisual())
        return nullptr;
    QWidget *w = makeWidget(parent, fire);
    if (w) {
        w->setObjectName(m_name);
        w->setGeometry(m_geometry);
        w->setEnabled(m_enabled);
        w->setVisible(m_visible);
    }
    // QPointer turns null once the widget is destroyed, and Enabled is then read from m_enabled
    // again.
    m_widget = w;
    return w;
}

void DialogControl::setEventScript(const QString &event, const QString &source)
{
    const QString key = event.toUpper();
    // A second script for an event replaces the first without listing the name twice; the list
    // keeps the first spelling.
    if (!m_events.contains(key))
        m_eventNames << event;
    m_events.insert(key, Script::parse(source));
}

const Script *DialogControl::eventScript(const QString &event) const
{
    const auto it = m_events.constFind(event.toUpper());
    return it == m_events.constEnd() ? nullptr : &*it;
}

QStringList DialogControl::eventNames() const
{
    return m_eventNames;
}

void DialogControl::setContent(const QString &content)
{
    if (!content.trimmed().isEmpty())
        throw Error(QStringLiteral("Элемент %1 класса %2 не содержит текста").arg(m_name, m_className));
}

} // namespace report
