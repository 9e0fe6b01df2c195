/*
 * Lets a reference edit serve as a report parameter: the properties it keeps itself are answered
 * here, the others by TParamControl, and a change goes first to the edit's own handling and then
 * to ControlEvent.
 */
#include "reports/param_ref_edit_spec.h"

namespace reports {

// The widget base is built before TParamControl, which keeps a reference to it, and is destroyed
// after it.
TParamRefEditSpec::TParamRefEditSpec(QWidget *parent)
    : TRefEditSpec(parent)
    , TParamControl(static_cast<QWidget &>(*this))
{}

QStringList TParamRefEditSpec::PublishedProperties() const
{
    return TParamControl::PublishedProperties() << QStringLiteral("RefName") << QStringLiteral("Key");
}

QString TParamRefEditSpec::PropertyText(const QString &name) const
{
    // PublishedName gives the class's spelling, so "key" matches "Key"; an unknown name comes back
    // empty and falls through to the base.
    const QString p = PublishedName(name);
    if (p == QLatin1String("Caption"))
        return GetCaption();
    if (p == QLatin1String("Enabled"))
        return boolText(GetEnabled());
    if (p == QLatin1String("RefName"))
        return RefName();
    if (p == QLatin1String("Key"))
        return QString::number(Key());
    return TParamControl::PropertyText(name);
}

void TParamRefEditSpec::SetPropertyText(const QString &name, const QString &value)
{
    const QString p = PublishedName(name);
    if (p == QLatin1String("Caption"))
        SetCaption(value);
    else if (p == QLatin1String("Enabled"))
        SetEnabled(parseBool(value));
    else if (p == QLatin1String("RefName"))
        SetRefName(value.trimmed());
    else if (p == QLatin1String("Key"))
        SetKey(parseInt(value));
    else
        TParamControl::SetPropertyText(name, value);
}

void TParamRefEditSpec::Change()
{
    TRefEditSpec::Change();
    ControlEvent();
}

} // namespace reports
