/*
 * Extends the typed date dialog with a department and a switch for zero depreciation, and hides
 * the inherited controls it does not need. Each showing first runs FormShow, which overwrites the
 * department and, when a period start is known, the date; values a caller sets in them before
 * Execute are therefore lost. The ellipsis button can then replace the department. cdClient,
 * cdSignClient, ClientName and the text of ceStore describe one firm and have to change together.
 */
#include "views/enter_date_w_client_form.h"

#include "controls/kiv_date_edit.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/store_vars.h"
#include "views/client_hooks.h"
#include "views/combo_edit.h"
#include "views/currency_edit.h"
#include "views/entry_points.h"

#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>

namespace views {

QPointer<QWidget> EnterDateWClientForm;

TEnterDateWClientForm::TEnterDateWClientForm(QWidget *parent)
    : TEnterDateWTypeForm(parent)
{
    setObjectName(QStringLiteral("EnterDateWClientForm"));
    Head->setAlignment(Qt::AlignCenter);
    Head->setAutoFillBackground(true);
    QPalette teal = Head->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    teal.setColor(QPalette::WindowText, Qt::white);
    Head->setPalette(teal);
    // The hidden controls still exist and can be read: TypeIndex keeps answering 1 unless code
    // changes it. Label2, MinValueEdt and LiqCB stay in view.
    for (QWidget *unused : std::initializer_list<QWidget *>{Label3, MaxValueEdt, TypeRG, chkGroupMAF})
        unused->hide();

    Label4 = new QLabel(QStringLiteral("Подразделение"), Bevel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    ceStore = new TComboEdit(Bevel1);
    ceStore->setObjectName(QStringLiteral("ceStore"));
    Label4->setBuddy(ceStore);
    ceStore->OnButtonClick = [this] { ceStoreButtonClick(); };
    // The base class fills rows 0 and 1 of this grid, so the department goes to row 2; with row 1
    // hidden it appears right below the minimum price.
    limitsLayout()->addWidget(Label4, 2, 0);
    limitsLayout()->addWidget(ceStore, 2, 1);
    ZeroAmCB = new QCheckBox(QStringLiteral("Учитывать нулевую амортизацию"), Bevel1);
    ZeroAmCB->setObjectName(QStringLiteral("ZeroAmCB"));
    extraLayout()->addWidget(ZeroAmCB);
    setClientSize(272, 285);
}

void TEnterDateWClientForm::showEvent(QShowEvent *event)
{
    // The values are filled in before the base class centres the dialog and gives DateE the focus.
    FormShow();
    TEnterDateWTypeForm::showEvent(event);
}

void TEnterDateWClientForm::FormShow()
{
    cdClient = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    cdSignClient = shell::cdSignClientSelfGlb;
    ceStore->SetText(shell::ClientSelfGlb);
    ceStore->SetHint(shell::ClientSelfGlb);
    ClientName = ceStore->Text();
    // The fixed-asset client's main window gives its period start; without
    // it the dialog starts on the working period, and keeps its date when
    // neither is known.
    if (const std::optional<QDate> start = PeriodStart(); start && start->isValid()) {
        DateE->SetDate(rtl::toDate(*start));
    } else if (shell::StoreVars) {
        // Text that does not parse as a date gives no value, and DateE then keeps what it had.
        if (const std::optional<double> date = rtl::tryStrToDate(shell::StoreVars->StartDate()))
            DateE->SetDate(*date);
    }
}

void TEnterDateWClientForm::ceStoreButtonClick()
{
    if (!HasFirmChooser()) {
        ui::DialogService::instance().InfoBox(notAvailableText());
        return;
    }
    const std::optional<ChosenFirm> chosen = ChooseFirm(cdClient, this);
    if (!chosen)
        return;
    cdClient = chosen->cdClient;
    cdSignClient = chosen->cdSignClient;
    ceStore->SetText(chosen->ClientName);
    ceStore->SetHint(chosen->ClientName);
    ClientName = chosen->ClientName;
}

} // namespace views
