/*
 * Joins a Qt push button to the shared parameter control: clicks go to ControlEvent, Caption is
 * kept as the button's own text and other properties pass to the base class.
 */
#include "reports/param_button.h"

#include "platform/ui/guarded.h"

namespace reports {

TParamButton::TParamButton(QWidget *parent)
    : QPushButton(parent)
    , TParamControl(static_cast<QWidget &>(*this))
{
    // Inside a dialog, Enter could otherwise press the button and run its report.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { ui::guarded([this] { ControlEvent(); }, this); });
}

QString TParamButton::PropertyText(const QString &name) const
{
    if (PublishedName(name) == QLatin1String("Caption"))
        return text();
    return TParamControl::PropertyText(name);
}

void TParamButton::SetPropertyText(const QString &name, const QString &value)
{
    if (PublishedName(name) == QLatin1String("Caption"))
        setText(value);
    else
        TParamControl::SetPropertyText(name, value);
}

} // namespace reports
