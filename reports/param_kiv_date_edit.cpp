/*
 * Lets a date edit serve as a report parameter: its date is read and written as text under two
 * property names, and a committed change is passed on to ControlEvent.
 */
#include "reports/param_kiv_date_edit.h"

#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time_format.h"

#include <cmath>

namespace reports {

TParamKivDateEdit::TParamKivDateEdit(QWidget *parent)
    : controls::TKivDateEdit(parent)
    , TParamControl(static_cast<QWidget &>(*this))
{}

QStringList TParamKivDateEdit::PublishedProperties() const
{
    return TParamControl::PublishedProperties() << QStringLiteral("Date") << QStringLiteral("Text");
}

QString TParamKivDateEdit::PropertyText(const QString &name) const
{
    const QString p = PublishedName(name);
    if (p == QLatin1String("Caption"))
        return toolTip();
    // Date 0 stands for no date and reads as an empty text; a blank text written back gives 0
    // again.
    if (p == QLatin1String("Date") || p == QLatin1String("Text"))
        return GetDate() == 0 ? QString() : rtl::dateToStr(GetDate());
    return TParamControl::PropertyText(name);
}

// The text is converted before SetDate is called, so one that is no date throws and leaves the old
// date. A time part is cut off: 45000.75 becomes 45000.
void TParamKivDateEdit::SetPropertyText(const QString &name, const QString &value)
{
    const QString p = PublishedName(name);
    if (p == QLatin1String("Caption"))
        setToolTip(value);
    else if (p == QLatin1String("Date") || p == QLatin1String("Text"))
        SetDate(value.trimmed().isEmpty() ? 0.0 : std::floor(rtl::strToDate(value))); // throws rtl::ConvertError
    else
        TParamControl::SetPropertyText(name, value);
}

void TParamKivDateEdit::Change()
{
    controls::TKivDateEdit::Change();
    ControlEvent();
}

} // namespace reports
