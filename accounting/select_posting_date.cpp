#include "accounting/select_posting_date.h"

#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace accounting {

TEconDocDateCaseForm::TEconDocDateCaseForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EconDocDateCaseForm"));
    setWindowTitle(QStringLiteral("Вставка"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QButtonGroup(this);
    const auto radio = [&](const char *name, const char *caption) {
        auto *b = new QRadioButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        group->addButton(b);
        layout->addWidget(b);
        return b;
    };
    DocDateRB = radio("DocDateRB", "Дата документа");
    RealDateRB = radio("RealDateRB", "Дата передачи");
    CurDateRB = radio("CurDateRB", "Текущая дата");
    InputDateRB = radio("InputDateRB", "Ввод даты");
    DateE = new QDateEdit(QDate::currentDate(), this);
    DateE->setObjectName(QStringLiteral("DateE"));
    DateE->setCalendarPopup(true);
    DateE->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateE->setVisible(false);
    layout->addWidget(DateE);
    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("ОК"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The date is asked only when the user is to type it.
    connect(InputDateRB, &QRadioButton::toggled, DateE, &QWidget::setVisible);
}

void TEconDocDateCaseForm::SetChoice(int choice)
{
    QRadioButton *buttons[] = {DocDateRB, RealDateRB, CurDateRB, InputDateRB};
    auto *group = DocDateRB->group();
    // Unchecking the checked button of an exclusive group needs the group
    // to let go for a moment.
    group->setExclusive(false);
    for (int i = 0; i < 4; ++i)
        buttons[i]->setChecked(choice == i + 1);
    group->setExclusive(true);
    DateE->setVisible(InputDateRB->isChecked());
}

int TEconDocDateCaseForm::Choice() const
{
    const QRadioButton *buttons[] = {DocDateRB, RealDateRB, CurDateRB, InputDateRB};
    for (int i = 0; i < 4; ++i)
        if (buttons[i]->isChecked())
            return i + 1;
    return 0;
}

int SelectPostingDate(int cdDocum, QDate &Date)
{
    TEconDocDateCaseForm form;
    int choice = 1;
    if (shell::DBIni)
        choice = shell::DBIni->ReadInteger(QStringLiteral("PostDateSignDocum"),
                                           QString::number(shell::GetSignDocum(cdDocum)), 1);
    form.SetChoice(choice);
    // The window the date was asked from takes the keyboard back (F2 and the
    // other keys of the card): without a window manager to hand it over, the
    // keys would go nowhere once the question closed.
    const QPointer<QWidget> caller = QApplication::activeWindow();
    const int result = form.exec();
    if (caller && caller->isVisible() && caller != &form
        && (!QApplication::activeWindow() || QApplication::activeWindow() == &form)) {
        caller->raise();
        caller->activateWindow();
    }
    if (result != QDialog::Accepted)
        return kPostingDateCancelled;
    switch (form.Choice()) {
    case 1:
        return kPostingDateDocument;
    case 2:
        return kPostingDateTransfer;
    case 3:
        Date = QDate::currentDate();
        return kPostingDateGiven;
    default:
        // "Ввод даты", or no choice at all: the edit's date, today unless typed.
        Date = form.DateE->date();
        return kPostingDateGiven;
    }
}

} // namespace accounting
