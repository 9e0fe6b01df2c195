/*
 * Holds a date as a day count that scripts read and write as text or as a date, with or without an
 * edit on screen. While the edit exists, reads first pull its date into m_date, and writes set
 * m_date and then push it into the edit. A newly made edit starts from the stored m_date.
 */
#include "reports/fr_date_edit_control.h"

#include "controls/kiv_date_edit.h"
#include "platform/report/report_object.h"
#include "platform/report/value.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"

#include <QDate>

#include <cmath>

namespace reports {

TfrCustomDateEditControl::TfrCustomDateEditControl()
    : report::DialogControl(QString::fromLatin1(kClassName))
    , m_date(rtl::toDate(QDate::currentDate()))
{
    setGeometry(QRect(0, 0, 100, 25));
}

double TfrCustomDateEditControl::Date() const
{
    captureWidget();
    return m_date;
}

QVariant TfrCustomDateEditControl::property(const QString &name) const
{
    if (report::isProperty(name, "Text"))
        return rtl::dateToStr(Date());
    if (report::isProperty(name, "Date"))
        return report::daysToDateTime(Date());
    return report::DialogControl::property(name);
}

bool TfrCustomDateEditControl::setProperty(const QString &name, const QVariant &value)
{
    if (report::isProperty(name, "Text")) {
        // throws rtl::ConvertError: the script ends with it
        m_date = std::floor(rtl::strToDate(report::toText(value)));
        push();
        return true;
    }
    if (report::isProperty(name, "Date")) {
        // The floor drops the time of day: 45000.75 becomes 45000. Conversion comes before the
        // assignment, so a text that is no date leaves m_date as it was.
        m_date = report::isDateTime(value) ? std::floor(report::dateTimeToDays(value.toDateTime()))
                                           : std::floor(rtl::strToDate(report::toText(value)));
        push();
        return true;
    }
    return report::DialogControl::setProperty(name, value);
}

void TfrCustomDateEditControl::push()
{
    // With no edit the cast gives null, and m_date alone carries the new date until makeWidget
    // passes it on.
    if (auto *edit = qobject_cast<controls::TKivDateEdit *>(widget()))
        edit->SetDate(m_date);
}

void TfrCustomDateEditControl::captureWidget() const
{
    if (const auto *edit = qobject_cast<const controls::TKivDateEdit *>(widget()))
        m_date = edit->GetDate();
}

QWidget *TfrCustomDateEditControl::makeWidget(QWidget *parent, const std::function<void(const QString &event)> &fire)
{
    auto *edit = new controls::TKivDateEdit(parent);
    edit->SetDate(m_date);
    // Attached after SetDate, so filling in the first date fires no script event.
    edit->OnChange = [fire] { fire(QStringLiteral("OnChange")); };
    return edit;
}

} // namespace reports
