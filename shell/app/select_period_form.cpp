/*
 * Asks the user for a period of two dates in a modal dialog. ExecuteSelectPeriod presets the form
 * with the caller's dates, runs it and copies the dates back only after OK. OkBtnClick stands
 * between the button and accept, so a period that ends before its start keeps the dialog open.
 */
#include "shell/app/select_period_form.h"

#include "platform/ui/dialog_service.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

TSelectPeriodForm::TSelectPeriodForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectPeriod"));
    setWindowTitle(QStringLiteral("Период"));
    auto makeEdit = [this](const char *name) {
        auto *edit = new QDateEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return edit;
    };
    StartEdit = makeEdit("StartEdit");
    StopEdit = makeEdit("StopEdit");
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("С"), StartEdit);
    fields->addRow(QStringLiteral("По"), StopEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(OkBtn, &QPushButton::clicked, this, &TSelectPeriodForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// An invalid date, such as a default-built QDate, becomes today. Each side is replaced on its own,
// so a missing start with a stop in the past gives a period that OK refuses until it is changed.
void TSelectPeriodForm::setPeriod(const QDate &start, const QDate &stop)
{
    const QDate today = QDate::currentDate();
    StartEdit->setDate(start.isValid() ? start : today);
    StopEdit->setDate(stop.isValid() ? stop : today);
}

QDate TSelectPeriodForm::startDate() const
{
    return StartEdit->date();
}

QDate TSelectPeriodForm::stopDate() const
{
    return StopEdit->date();
}

// Equal dates pass: 05.03 to 05.03 is a period of one day. A refusal moves the focus to the end
// date and leaves both dates as they were entered.
void TSelectPeriodForm::OkBtnClick()
{
    if (startDate() > stopDate()) {
        ui::DialogService::instance().WarningBox(QStringLiteral("Конец периода раньше его начала"));
        StopEdit->setFocus();
        return;
    }
    accept();
}

bool ExecuteSelectPeriod(QWidget *parent, QDate &start, QDate &stop)
{
    TSelectPeriodForm form(parent);
    form.setPeriod(start, stop);
    if (form.exec() != QDialog::Accepted)
        return false;
    start = form.startDate();
    stop = form.stopDate();
    return true;
}

} // namespace shell
