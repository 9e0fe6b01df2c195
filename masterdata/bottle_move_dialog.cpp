/*
 * Asks for the period, the department and the registration mark option of the bottle movement
 * report. The constructor lays the fields out on a four-column grid, and OK runs OkBtnClick, which
 * accepts the dialog when its checks pass. The answers stay in the public widgets, where the
 * caller reads them after the dialog closes.
 */
#include "masterdata/bottle_move_dialog.h"

#include "controls/kiv_ref_edit.h"
#include "masterdata/alcohol_common.h"
#include "masterdata/alcohol_dialog_p.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace masterdata {

TBottleMoveDialog::TBottleMoveDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BottleMoveDialog"));
    setWindowTitle(QStringLiteral("Движение бутылок (для отпускного)"));
    auto *grid = new QGridLayout(this);
    FromDateE = new QLineEdit(this);
    FromDateE->setObjectName(QStringLiteral("FromDate"));
    ToDateE = new QLineEdit(this);
    ToDateE->setObjectName(QStringLiteral("ToDate"));
    grid->addWidget(new QLabel(QStringLiteral("Период: с"), this), 0, 0);
    grid->addWidget(FromDateE, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("по"), this), 0, 2);
    grid->addWidget(ToDateE, 0, 3);
    ClientSelfRE = internal::addRefRow(*this, grid, 1, "ClientSelfRE", "Подразделение", "FirmRef");
    AkcCB = new QCheckBox(QStringLiteral("С рег. маркой"), this);
    AkcCB->setObjectName(QStringLiteral("AkcCB"));
    grid->addWidget(AkcCB, 2, 1, 1, 3);
    internal::addOkCancel(*this, grid, 3, 4, "OK", OkBtn, CancelBtn);
    connect(OkBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { OkBtnClick(); }, this); });
    // The width is at least 520: a hint of 400 becomes 520, while 600 stays 600.
    resize(qMax(sizeHint().width(), 520), sizeHint().height());
}

void TBottleMoveDialog::OkBtnClick()
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Checks the start before the end and stops at the first bad text, so one warning appears at a
    // time and the focus lands on the box it quotes.
    for (QLineEdit *e : {FromDateE, ToDateE})
        if (!parsePeriodText(e->text())) {
            dialogs.WarningBox(QStringLiteral("Неверная дата: «%1»").arg(e->text()));
            e->setFocus();
            return;
        }
    // Key 0 stands for an empty reference field.
    if (ClientSelfRE->Key() == 0) {
        dialogs.WarningBox(QStringLiteral("Не выбрано подразделение"));
        ClientSelfRE->setFocus();
        return;
    }
    accept();
}

} // namespace masterdata
