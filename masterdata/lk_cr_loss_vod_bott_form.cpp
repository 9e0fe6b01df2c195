/*
 * Turns typed bottle counts into loss documents. OpenBtnClick loads the computed rests for a date
 * and department, the user types the facts, and the calculated LOSS field gives the difference for
 * the grid's colours and for writing. SetLossBtnClick then walks the list and calls a database
 * procedure for each row with a loss, inside one transaction. The list itself stays in memory, and
 * the date and department it was opened with are kept aside, so the writing matches the rows on
 * screen.
 */
#include "masterdata/lk_cr_loss_vod_bott_form.h"

#include "controls/grid_layout_desc.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "masterdata/alcohol_common.h"
#include "masterdata/alcohol_dialog_p.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

namespace {

controls::TKivColumnDesc bottleColumn(const char *field, const char *title, int width, bool readOnly)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.ReadOnly = readOnly;
    return c;
}

} // namespace

double BottleLoss(const QVariant &HowMany, const QVariant &HowManyFact)
{
    // An unknown figure on either side counts as no loss, not as a zero: an empty fact against a
    // rest of 100 gives 0, not 100.
    if (HowMany.isNull() || HowManyFact.isNull() || !HowMany.isValid() || !HowManyFact.isValid())
        return 0;
    const double loss = HowMany.toDouble() - HowManyFact.toDouble();
    // A rest of 100 with a fact of 96 gives 4; with a fact of 103 the difference is -3 and the
    // result 0, as a surplus is not a loss.
    return loss > 0 ? loss : 0;
}

TLkCrLossVodBottForm::~TLkCrLossVodBottForm()
{
    // The list's query closes as QWidget's destructor deletes it, and its
    // source reports it: by then this form is no TLkCrLossVodBottForm.
    if (ListDS)
        disconnect(ListDS, nullptr, this, nullptr);
}

TLkCrLossVodBottForm::TLkCrLossVodBottForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LkCrLossVodBottForm"));
    setWindowTitle(QStringLiteral("Загрузка потерь бутылок (для цеха розлива)"));
    auto *box = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    internal::addPeriodRow(*this, grid, "Период с", FromDateE, ToDateE);
    ClientSelfRE = internal::addRefRow(*this, grid, 1, "ClientSelfRE", "Подразделение", "FirmRef");
    ClientRE = internal::addRefRow(*this, grid, 2, "ClientRE", "Получатель", "ClientRef");
    box->addLayout(grid);

    ListQ = new controls::TKivQuery(shell::DrugDataModule->MainBase(), this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    // The facts are typed here only to compute the losses: nothing is
    // written back, so the list keeps its changes in memory.
    ListQ->setCachedUpdates(true);
    // Each changed row is reported as applied without a statement being run.
    ListQ->OnUpdateRecord = [](data::DataSet &, data::UpdateKind, data::DataAction &action) {
        action = data::DataAction::Applied;
    };
    // HowManyFact starts as a copy of HowMany, so a newly opened list shows no losses until a
    // smaller fact is typed. Rows with a zero or negative rest are left out.
    ListQ->setSQL(QStringLiteral(
        "select S.cdMain, M.Obozn, S.HowMany, S.HowMany as HowManyFact from REPORT_REST_NEW_P(:TODATE, "
        ":CDCLIENTSELF, 0, 0, 403, 0) S, MainRef M where M.cdMain = S.cdMain and S.HowMany > 0 order by M.Obozn"));
    // LOSS is not in the select: it is added as a calculated field and filled by OnCalcFields from
    // the two quantities of the same row.
    ListQ->AddField(QStringLiteral("LOSS"), data::FieldType::Float, data::FieldKind::Calculated);
    ListQ->OnCalcFields = [](data::DataSet &q) {
        q.FieldByName(QStringLiteral("LOSS"))
            ->setAsFloat(BottleLoss(q.FieldByName(QStringLiteral("HOWMANY"))->Value(),
                                    q.FieldByName(QStringLiteral("HOWMANYFACT"))->Value()));
    };
    // The rows come from the query alone; adding or deleting one is cancelled without a message.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    ListDS = new data::DataSource(ListQ, this);
    ListGR = new controls::TKivDBGrid(this);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setQuery(ListQ);
    ListGR->SetColumns({bottleColumn("CDMAIN", "Код", 60, true), bottleColumn("OBOZN", "Обозначение", 260, true),
                        bottleColumn("HOWMANY", "Остаток комп.", 90, true),
                        bottleColumn("LOSS", "Потери факт.", 90, true),
                        bottleColumn("HOWMANYFACT", "Остаток факт.", 90, false)});
    ListGR->SetEditByDefault(true);
    // The row being painted need not be the current one, so its loss is read by row number through
    // valueAt and not from the field's current value.
    ListGR->onRowColors = [this](controls::TKivDBGrid &, int row, const QString &, QColor &, QColor &foreground,
                                 QFont &) {
        // The grid may ask for colours while the list is closed, when there are no values to read.
        if (!ListQ->Active())
            return false;
        data::Field *loss = ListQ->FieldByName(QStringLiteral("LOSS"));
        if (ListQ->valueAt(row, *loss).toDouble() <= 0)
            return false;
        foreground = Qt::red;
        return true;
    };
    box->addWidget(ListGR, 1);

    auto *buttons = new QHBoxLayout;
    OpenBtn = internal::makeButton(*this, "OpenBtn", "Открыть");
    SetLossBtn = internal::makeButton(*this, "SetLossBtn", "Проставить потери");
    CloseBtn = internal::makeButton(*this, "CloseBtn", "Закрыть");
    buttons->addWidget(OpenBtn);
    buttons->addWidget(SetLossBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    box->addLayout(buttons);

    // Without the stored settings the department starts at 0, and the user has to pick one.
    ClientSelfRE->SetKey(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    // The same fallback receiver serves both a missing settings object and a setting that has no
    // value.
    ClientRE->SetKey(shell::DBIni
                         ? shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("RepLossCdClient"), 3020)
                         : 3020);

    connect(OpenBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { OpenBtnClick(); }, this); });
    connect(SetLossBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SetLossBtnClick(); }, this); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Both signals are needed to keep the button in step: the rows can change as well as the state
    // of the set.
    connect(ListDS, &data::DataSource::dataSetChanged, this,
            [this] { ui::guarded([this] { UpdateActions(); }, this); });
    connect(ListDS, &data::DataSource::stateChanged, this, [this] { ui::guarded([this] { UpdateActions(); }, this); });
    // The list is still closed here, so "Проставить потери" starts disabled.
    UpdateActions();
    resize(720, 480);
}

void TLkCrLossVodBottForm::UpdateActions()
{
    SetLossBtn->setEnabled(ListQ->Active() && !ListQ->IsEmpty());
}

void TLkCrLossVodBottForm::OpenBtnClick()
{
    ListQ->Close();
    // Remembered because the editors can be changed after the list is opened. SetLossBtnClick uses
    // these two values, so the losses go to the date and department whose rests are shown; the
    // period's start and the receiver are read from the editors at writing time.
    m_listToDate = ToDateE->GetDate();
    m_listClientSelf = ClientSelfRE->Key();
    ListQ->ParamByName(QStringLiteral("TODATE")).setValue(m_listToDate, data::FieldType::Date);
    ListQ->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_listClientSelf);
    ListQ->Open();
    UpdateActions();
    if (!ListQ->IsEmpty()) {
        // The fact is what the user came to type.
        ListGR->setFocus();
        ListGR->setSelectedColumn(ListGR->dataModel()->columnOf(ListQ->FieldByName(QStringLiteral("HOWMANYFACT"))));
    }
}

int TLkCrLossVodBottForm::SetLossBtnClick()
{
    // The method is public and can be called without the button, so the button's condition is
    // checked again.
    if (!ListQ->Active() || ListQ->IsEmpty())
        return 0;
    // A fact still being typed is posted first, so that its row takes part with the new value.
    if (ListQ->isEditing())
        ListQ->Post();
    data::Connection &db = shell::DrugDataModule->MainBase();
    // Covers the whole loop and is committed once after it, so an exception on a later row leaves
    // the earlier rows' documents uncommitted too.
    data::Transaction transaction(db);
    data::Query proc(db);
    proc.setSQL(QStringLiteral("select ICount from CREATE_LUMK_VOD_LOSS_BOTTLES(:FromDate, :ToDate, :cdClientSelf, "
                               ":cdClient, :cdMainBottle, :Loss)"));
    int total = 0;
    // The loop moves the list's current row; the number kept here takes the user back to where
    // they were.
    const int bookmark = ListQ->RecNo();
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
        const double loss = ListQ->FieldByName(QStringLiteral("LOSS"))->AsFloat();
        if (loss <= 0)
            continue;
        proc.ParamByName(QStringLiteral("FromDate")).setValue(FromDateE->GetDate(), data::FieldType::Date);
        proc.ParamByName(QStringLiteral("ToDate")).setValue(m_listToDate, data::FieldType::Date);
        proc.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(m_listClientSelf);
        proc.ParamByName(QStringLiteral("cdClient")).setAsInteger(ClientRE->Key());
        proc.ParamByName(QStringLiteral("cdMainBottle"))
            .setAsInteger(ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger());
        proc.ParamByName(QStringLiteral("Loss")).setAsFloat(loss);
        // The procedure is run by opening a select on it, and its row carries the number of
        // documents made. The query is closed again before the next row's parameters are set.
        proc.Open();
        if (!proc.IsEmpty())
            total += proc.FieldByName(QStringLiteral("ICOUNT"))->AsInteger();
        proc.Close();
    }
    if (bookmark > 0)
        ListQ->setRecNo(bookmark);
    // Committed before the message, so the transaction is not held open while the user reads it.
    // If no row had a loss, the message still comes, with a total of 0.
    transaction.commit();
    ui::DialogService::instance().InfoBox(lossesCreatedText(total) + QLatin1Char('.'));
    return total;
}

void ShowBottleLossLoad()
{
    TLkCrLossVodBottForm form;
    form.exec();
}

} // namespace masterdata
