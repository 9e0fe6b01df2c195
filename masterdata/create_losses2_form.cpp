/*
 * Asks for a client and a special order mark, then has a stored procedure create losses for the
 * session's period and reports how many were made. The client comes from a setting and can be
 * replaced through a client list. The dialog closes with OK only after the procedure's work has
 * been committed.
 */
#include "masterdata/create_losses2_form.h"

#include "masterdata/alcohol_common.h"
#include "masterdata/alcohol_dialog_p.h"
#include "masterdata/client_list.h"
#include "platform/data/connection.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace masterdata {

// A special order takes precedence over the client: client 3018 gives 1 normally but 3 with a
// special order. A client not named here gives 0.
int LossTechVer(int cdClient, bool SpecialOrder)
{
    if (SpecialOrder)
        return 3;
    switch (cdClient) {
    case 3018:
        return 1;
    case 3017:
        return 2;
    case 3022:
        return 4;
    default:
        return 0;
    }
}

TCreateLosses2Form::TCreateLosses2Form(int cdClient, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CreateLosses2Form"));
    setWindowTitle(QStringLiteral("Загрузка потерь"));
    auto *grid = new QGridLayout(this);
    ClientE = new QLineEdit(this);
    ClientE->setObjectName(QStringLiteral("ClientE"));
    ClientE->setReadOnly(true);
    ClientBtn = internal::makeButton(*this, "ClientBtn", "...");
    grid->addWidget(new QLabel(QStringLiteral("Клиент"), this), 0, 0);
    grid->addWidget(ClientE, 0, 1);
    grid->addWidget(ClientBtn, 0, 2);
    SpecOrdCB = new QCheckBox(QStringLiteral("Особый заказ"), this);
    SpecOrdCB->setObjectName(QStringLiteral("SpecOrdCB"));
    grid->addWidget(SpecOrdCB, 1, 1, 1, 2);
    internal::addOkCancel(*this, grid, 2, 3, "ОК", OkBtn, CancelBtn);
    // Held as a callable so that another way of choosing can be put in its place. No value means
    // that the user cancelled.
    ChooseClient = []() -> std::optional<int> {
        auto list = views::TView::make<TClientList>(QStringLiteral("ID=0"), 0, 1);
        if (!list->Execute())
            return std::nullopt;
        return list->Values().GetValue(QStringLiteral("cdClient")).toInt();
    };
    connect(ClientBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { ClientBtnClick(); }, this); });
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        ui::guarded(
            [this] {
                // A false result or an exception skips accept, so the dialog stays open for
                // another try.
                if (OkBtnClick())
                    accept();
            },
            this);
    });
    // Needs ClientE, so it comes after the controls are made.
    SetClient(cdClient);
    resize(qMax(sizeHint().width(), 460), sizeHint().height());
}

// Keeps the code and shows the client's name. Code 0 means no client and runs no query; a code
// without a row leaves the name empty.
void TCreateLosses2Form::SetClient(int cdClient)
{
    m_cdClient = cdClient;
    QString name;
    if (cdClient != 0) {
        data::Query q(shell::DrugDataModule->MainBase());
        q.setSQL(QStringLiteral("select Client from ClientRef where cdClient = :cdClient"));
        q.ParamByName(QStringLiteral("cdClient")).setAsInteger(cdClient);
        q.Open();
        if (!q.IsEmpty())
            name = q.FieldByName(QStringLiteral("CLIENT"))->AsString();
        q.Close();
    }
    ClientE->setText(name);
    ClientE->setToolTip(name);
}

void TCreateLosses2Form::ClientBtnClick()
{
    if (!ChooseClient)
        return;
    // Cancelling the choice leaves the present client as it is.
    if (const std::optional<int> chosen = ChooseClient())
        SetClient(*chosen);
}

// Returns false when no client is chosen. Errors from the procedure leave as exceptions, before
// the commit and the message.
bool TCreateLosses2Form::OkBtnClick()
{
    if (m_cdClient == 0) {
        ui::DialogService::instance().WarningBox(QStringLiteral("Не выбран клиент"));
        return false;
    }
    data::Connection &db = shell::DrugDataModule->MainBase();
    // Read once, so the flag and the version sent below agree: a marked box sends 1 and 3.
    const bool special = SpecOrdCB->isChecked();
    data::Transaction transaction(db);
    data::StoredProc proc(db);
    proc.setStoredProcName(QStringLiteral("CREATE_LUMAK_LOSSES2"));
    proc.ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(m_cdClient);
    proc.ParamByName(QStringLiteral("CDCLIENTSELF"))
        .setAsInteger(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    bindDateTime(proc.ParamByName(QStringLiteral("FROMDATE")), QDateTime(sessionStartDate(), QTime(0, 0)));
    // The whole stop day counts, its last minutes too.
    bindDateTime(proc.ParamByName(QStringLiteral("TODATE")), wholeDayEnd(sessionStopDate()));
    proc.ParamByName(QStringLiteral("FLSPECORD")).setAsInteger(special ? 1 : 0);
    proc.ParamByName(QStringLiteral("CDTECHVER")).setAsInteger(LossTechVer(m_cdClient, special));
    proc.ExecProc();
    const int count = proc.ParamByName(QStringLiteral("ICOUNT")).Value().toInt();
    // Committed before the message box, so the transaction is not held open while the user reads
    // it.
    transaction.commit();
    ui::DialogService::instance().InfoBox(lossesCreatedText(count));
    return true;
}

// Opens the dialog only if the setting names a client; a missing settings object or a 0 does
// nothing. The result of exec is not needed, as OK has already done the work.
void ExecuteCreateLosses2()
{
    const int client =
        shell::DBIni ? shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("RepLoss2CdClient"), 0) : 0;
    if (client == 0)
        return;
    TCreateLosses2Form form(client);
    form.exec();
}

} // namespace masterdata
