/*
 * Runs a database correction over a period the user picks. RunCtrlOutToMarketReport shows the
 * dialog modally, and ChangeBtnClick asks for a Yes, then runs the stored procedure between the
 * two dates in one transaction on the main base, with the wait notice up meanwhile. The message
 * that the work is done comes only after the commit.
 */
#include "masterdata/ctrl_out_to_market_form.h"

#include "controls/kiv_date_edit.h"
#include "masterdata/alcohol_common.h"
#include "masterdata/alcohol_dialog_p.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace masterdata {

namespace {

const QString kCtrlOutCaption = QStringLiteral("Исправление расходов на фирменные магазины");

} // namespace

TCtrlOutToMarketForm::TCtrlOutToMarketForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CtrlOutToMarketForm"));
    setWindowTitle(kCtrlOutCaption);
    auto *grid = new QGridLayout(this);
    internal::addPeriodRow(*this, grid, "За период с", FromDateE, ToDateE);
    auto *buttons = new QHBoxLayout;
    ChangeBtn = internal::makeButton(*this, "ChangeBtn", "Изменить");
    CloseBtn = internal::makeButton(*this, "CloseBtn", "Закрыть");
    buttons->addStretch(1);
    buttons->addWidget(ChangeBtn);
    buttons->addWidget(CloseBtn);
    grid->addLayout(buttons, 1, 0, 1, 4);
    // ChangeBtnClick rethrows database errors, so the click goes through ui::guarded.
    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { ChangeBtnClick(); }, this); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TCtrlOutToMarketForm::ChangeBtnClick()
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    if (dialogs.MessageBox(kCtrlOutCaption, QStringLiteral("Исправить расходы на фирменные магазины?"),
                           ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return false;
    data::Connection &db = shell::DrugDataModule->MainBase();
    dialogs.ShowWait();
    try {
        data::Transaction transaction(db);
        data::Query q(db);
        q.setSQL(QStringLiteral("select Res from LUMAK_CONTROL_OUT_TO_MARKET(:FromDate, :ToDate)"));
        // Only the day of each box counts: 1 to 31 March is bound as 1 March 00:00:00 to 31 March
        // 23:59:59.
        bindDateTime(q.ParamByName(QStringLiteral("FromDate")),
                     QDateTime(rtl::fromDateTime(FromDateE->GetDate()).date(), QTime(0, 0)));
        bindDateTime(q.ParamByName(QStringLiteral("ToDate")),
                     QDateTime(rtl::fromDateTime(ToDateE->GetDate()).date(), QTime(23, 59, 59)));
        q.Open();
        // The procedure is read with a select, so the server does its work as rows are fetched.
        // The empty loop reads to the end; without it the work could stop after the first row.
        for (q.First(); !q.Eof(); q.Next()) {
        }
        q.Close();
        transaction.commit();
    } catch (...) {
        // The notice has to go on the failure path too, or it would stay up after the error. The
        // transaction has already left its scope here.
        dialogs.HideWait();
        throw;
    }
    dialogs.HideWait();
    dialogs.MessageBox(kCtrlOutCaption, QStringLiteral("Исправление произведено"), ui::MessageKind::Information,
                       {ui::Button::Ok});
    return true;
}

void RunCtrlOutToMarketReport()
{
    TCtrlOutToMarketForm form;
    form.exec();
}

} // namespace masterdata
