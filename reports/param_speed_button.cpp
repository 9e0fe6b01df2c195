/*
 * Wraps a tool-bar button in a plain widget that acts as the report parameter. Caption, Flat,
 * GroupIndex and Down are passed to the inner button, while the other properties go through
 * TParamControl to the outer widget. The outer widget sets the size and the button follows it on
 * each resize.
 */
#include "reports/param_speed_button.h"

#include "controls/ob_speed_button.h"
#include "platform/ui/guarded.h"

#include <QResizeEvent>

namespace reports {

TParamSpeedButton::TParamSpeedButton(QWidget *parent)
    : QWidget(parent)
    , TParamControl(static_cast<QWidget &>(*this))
    , m_button(new controls::TobSpeedButton(this))
{
    m_button->setObjectName(QStringLiteral("SpeedButton"));
    m_button->SetDoDBAction(false);
    m_button->move(0, 0);
    // The handler is looked up at the click, so it may be assigned long after construction.
    // ControlEvent is not involved: the click neither feeds the query nor looks at the lock.
    m_button->OnClick = [this] {
        if (OnClick)
            OnClick();
    };
    resize(25, 25);
}

QSize TParamSpeedButton::sizeHint() const
{
    return {25, 25};
}

void TParamSpeedButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // One pixel more each way lets the outer widget clip the button's right and bottom edge: at 25
    // by 25 the button is 26 by 26.
    m_button->setGeometry(0, 0, width() + 1, height() + 1);
}

QStringList TParamSpeedButton::PublishedProperties() const
{
    return TParamControl::PublishedProperties()
           << QStringLiteral("Flat") << QStringLiteral("GroupIndex") << QStringLiteral("Down");
}

QString TParamSpeedButton::PropertyText(const QString &name) const
{
    const QString p = PublishedName(name);
    if (p == QLatin1String("Caption"))
        return m_button->text();
    if (p == QLatin1String("Flat"))
        return boolText(m_button->autoRaise());
    if (p == QLatin1String("GroupIndex"))
        return QString::number(m_button->GroupIndex());
    if (p == QLatin1String("Down"))
        return boolText(m_button->Down());
    return TParamControl::PropertyText(name);
}

void TParamSpeedButton::SetPropertyText(const QString &name, const QString &value)
{
    const QString p = PublishedName(name);
    if (p == QLatin1String("Caption")) {
        m_button->setText(value);
    } else if (p == QLatin1String("Flat")) {
        m_button->setAutoRaise(parseBool(value));
    } else if (p == QLatin1String("GroupIndex")) {
        m_button->SetGroupIndex(parseInt(value));
    } else if (p == QLatin1String("Down")) {
        m_button->SetDown(parseBool(value));
    } else {
        TParamControl::SetPropertyText(name, value);
    }
}

} // namespace reports
