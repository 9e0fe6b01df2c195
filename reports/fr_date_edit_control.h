#pragma once

#include "platform/report/dialog_control.h"

namespace reports {

// The date edit of report dialogs ("DateTimeControl", new ones named from
// "DateEdit"): 100 by 25 pixels, today at creation; Text reads and writes the
// date in the short date format (a text that is no date is the platform's
// conversion error), Date the date itself. The date is not stored with the
// body. While its dialog is shown it drives a TKivDateEdit.
class TfrCustomDateEditControl final : public report::DialogControl
{
public:
    static constexpr char kClassName[] = "DateTimeControl";
    static constexpr char kBaseName[] = "DateEdit";

    TfrCustomDateEditControl();

    [[nodiscard]] QVariant property(const QString &name) const override;
    bool setProperty(const QString &name, const QVariant &value) override;
    void captureWidget() const override;

    // Days since 1899-12-30.
    [[nodiscard]] double Date() const;

protected:
    QWidget *makeWidget(QWidget *parent, const std::function<void(const QString &event)> &fire) override;

private:
    void push();
    mutable double m_date = 0;
};

} // namespace reports
