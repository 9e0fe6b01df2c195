/*
 * Joins a Qt check box to the shared parameter control and adds Checked to the properties it
 * publishes. A user's click and a Checked text that changes the state both end in ControlEvent.
 */
#include "reports/param_check_box.h"

#include "platform/ui/guarded.h"

namespace reports {

TParamCheckBox::TParamCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , TParamControl(static_cast<QWidget &>(*this))
{
    // Qt's clicked stays silent on setChecked, so SetPropertyText raises the event itself without
    // doubling it.
    connect(this, &QCheckBox::clicked, this, [this] { ui::guarded([this] { ControlEvent(); }, this); });
}

QStringList TParamCheckBox::PublishedProperties() const
{
    return TParamControl::PublishedProperties() << QStringLiteral("Checked");
}

QString TParamCheckBox::PropertyText(const QString &name) const
{
    const QString p = PublishedName(name);
    if (p == QLatin1String("Caption"))
        return text();
    if (p == QLatin1String("Checked"))
        return boolText(isChecked());
    return TParamControl::PropertyText(name);
}

void TParamCheckBox::SetPropertyText(const QString &name, const QString &value)
{
    const QString p = PublishedName(name);
    if (p == QLatin1String("Caption")) {
        setText(value);
    } else if (p == QLatin1String("Checked")) {
        const bool checked = parseBool(value);
        // Setting the state the box already has raises no event.
        if (checked == isChecked())
            return;
        setChecked(checked);
        ControlEvent();
    } else {
        TParamControl::SetPropertyText(name, value);
    }
}

} // namespace reports
