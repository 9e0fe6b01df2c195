/*
 * Divides one plan line into dated percentage rows kept in the table DividePlan_GTT. Init empties
 * that table and opens AListQ over it; from then on edits gather as cached updates, and the data
 * source's signals lead to DSDataChange, which decides whether the save button is enabled.
 * SaveBtnClick posts the row in edit, checks the dates, the shares and their total, and only then
 * hands the rows to SaveDataSets. The constructor builds the query, its update statements and the
 * grid, so the handlers rely on them without null checks.
 */
#include "documents/divide_plan.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "documents/card_support.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace documents {

namespace {

// Shares within this of 100 are 100.
constexpr double kShareEpsilon = 0.0000001;

// The field is dereferenced at once, so the name has to be one of the columns in AListQ's select.
// The reference points into the query and is not to be kept beyond it.
data::Field &shareField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

QString TDividePlan::ViewName() const
{
    return QStringLiteral("Карточка: Разбиение строки плана");
}

int TDividePlan::HelpContext() const
{
    return 1106;
}

std::unique_ptr<views::TViewForm> TDividePlan::FormClass()
{
    return std::make_unique<TDividePlanF>();
}

TDividePlanF::TDividePlanF(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("DividePlanF"));
    setWindowTitle(QStringLiteral("Разбиение строки плана"));
    resize(360, 320);
    // Without the data module the queries are made with no connection, so the window can still be
    // constructed; only Init needs the database.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    AListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    AListQ->setObjectName(QStringLiteral("AListQ"));
    // Edits stay in memory until SaveDataSets applies them. That is why a refused save has written
    // nothing and why IsModified can ask for pending updates.
    AListQ->setCachedUpdates(true);
    AListQ->setSQL(
        QStringLiteral("select cdDividePlan, cdMovePlan, ADate, A from DividePlan_GTT order by cdDividePlan"));
    AListQ->Aggregates().Add(QStringLiteral("A"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setObjectName(QStringLiteral("ListUpd"));
    ListUpd->setDataSet(AListQ);
    ListUpd->setInsertSQL(QStringLiteral("insert into DividePlan_GTT (cdDividePlan, cdMovePlan, ADate, A)\n"
                                         "values (:cdDividePlan, :cdMovePlan, :ADate, :A)"));
    // The row is found by the key it had before the edit. cdMovePlan is left out because
    // AListQNewRecord sets it once for the row's whole life.
    ListUpd->setModifySQL(
        QStringLiteral("update DividePlan_GTT set A = :A, ADate = :ADate where cdDividePlan = :OLD_cdDividePlan"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from DividePlan_GTT where cdDividePlan = :OLD_cdDividePlan"));
    DelTempQ = new data::Query(this);
    DelTempQ->setObjectName(QStringLiteral("DelTempQ"));
    if (db)
        DelTempQ->setConnection(db);
    DelTempQ->setSQL(QStringLiteral("delete from DividePlan_GTT"));
    DataSets() << AListQ;
    AListQ->OnNewRecord = [this](data::DataSet &) { AListQNewRecord(); };
    // A row added from the navigator is typed at once, its date first: the
    // keyboard would otherwise stay on the button that added it.
    AListQ->AfterInsert = [this](data::DataSet &) {
        const int date = ListG->IndexOfField(QStringLiteral("ADATE"), true);
        // A negative index means the grid has no such column; the selection then stays where it is
        // and the grid still takes the focus.
        if (date >= 0)
            ListG->setSelectedColumn(date);
        ListG->setFocus();
    };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    ListDS = new data::DataSource(AListQ, this);
    ListDS->setObjectName(QStringLiteral("DS"));
    ListDBN = new controls::TobDBNavigator(central);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btInsert, B::btDelete, B::btPost, B::btCancel});
    ListDBN->SetDoDBAction({B::btInsert, B::btDelete, B::btPost, B::btCancel});
    // Deleting asks nothing; the row leaves the table itself only with the save.
    ListDBN->SetConfirmDelete(false);
    ListDBN->SetDataSource(ListDS);
    layout->addWidget(ListDBN);
    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(AListQ);
    controls::TKivColumnDesc date;
    date.FieldName = QStringLiteral("ADATE");
    date.TitleCaption = QStringLiteral("Дата");
    date.Width = 110;
    controls::TKivColumnDesc share;
    share.FieldName = QStringLiteral("A");
    share.TitleCaption = QStringLiteral("%");
    // This rounds only what is displayed: a share of 33.333 reads 33.33, while SaveBtnClick adds
    // up the stored 33.333.
    share.DisplayFormat = QStringLiteral("0.##");
    share.Width = 80;
    ListG->SetColumns({date, share});
    layout->addWidget(ListG, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    SaveBtn = new QPushButton(QStringLiteral("Сохранить"), central);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setEnabled(false);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    buttons->addWidget(SaveBtn);
    layout->addLayout(buttons);
    setCentralWidget(central);
    // One handler serves all three signals, because they cover both halves of IsModified: whether
    // a row is in edit and whether posted changes wait to be saved.
    const auto changed = [this] { ui::guarded([this] { DSDataChange(); }, this); };
    connect(ListDS, &data::DataSource::recordChanged, this, changed);
    connect(ListDS, &data::DataSource::dataSetChanged, this, changed);
    connect(ListDS, &data::DataSource::stateChanged, this, changed);
}

// The child objects are destroyed by the base classes, after this class's part is gone. A signal
// or callback fired meanwhile would run a handler on a half-destroyed window, so they are cut off
// here first.
TDividePlanF::~TDividePlanF()
{
    disconnect(ListDS, nullptr, this, nullptr);
    AListQ->OnNewRecord = nullptr;
    AListQ->AfterInsert = nullptr;
}

void TDividePlanF::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    // Tested before the delete, so a view without a line leaves DividePlan_GTT as it was.
    if (!View() || View()->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задана строка для разбиения!"));
    // What an earlier opening left over this connection is no part of this division.
    DelTempQ->ExecSQL();
    // Opened after the delete, so the grid starts without rows even if the query was already open.
    AListQ->Close();
    AListQ->Open();
    DSDataChange();
}

// The key must exist before the save, since ListUpd finds a row to update or delete by
// cdDividePlan alone.
void TDividePlanF::AListQNewRecord()
{
    // Each row is its own, also two with the same date and share.
    QVariant key;
    shell::SelectValue(QStringLiteral("select gen_id(GEN_DIVIDEPLAN_GTT, 1) from rdb$database"), key);
    shareField(AListQ, "CDDIVIDEPLAN").setValue(key);
    shareField(AListQ, "CDMOVEPLAN").setAsInteger(View() ? View()->ID() : 0);
}

void TDividePlanF::DSDataChange()
{
    SaveBtn->setEnabled(AListQ->Active() && IsModified());
}

// A row still being typed is no pending update yet, so the edit state has to be asked for as well.
bool TDividePlanF::IsModified()
{
    return AListQ->isEditing() || AListQ->UpdatesPending();
}

void TDividePlanF::SaveBtnClick()
{
    // The row in edit must be posted before the walk below, so that its values are checked and
    // saved with the others.
    if (AListQ->isEditing())
        AListQ->Post();
    double total = 0;
    bool incomplete = false;
    {
        // The check walks the query itself. The guard puts the cursor back on the user's row, even
        // after an exception, and the block ends before the errors below are thrown.
        const data::Bookmark at = AListQ->GetBookmark();
        AListQ->DisableControls();
        const auto back = qScopeGuard([&] {
            AListQ->GotoBookmark(at);
            AListQ->EnableControls();
        });
        for (AListQ->First(); !AListQ->Eof(); AListQ->Next()) {
            const data::Field &share = shareField(AListQ, "A");
            // Written as "not above 0", so a NaN is refused along with 0 and -5.
            incomplete = incomplete || shareField(AListQ, "ADATE").IsNull() || share.IsNull() || !(share.AsFloat() > 0);
            total += share.IsNull() ? 0 : share.AsFloat();
        }
    }
    // A share of nothing or less would make a line of no or negative quantity.
    if (incomplete)
        throw rtl::Error(QStringLiteral("Ошибка! Задайте дату и процент больше нуля"));
    // Less than 100 is allowed: 60 and 30 pass. The tolerance lets rounding noise such as
    // 100.00000005 through, while 100.01 is refused. With no rows the total is 0 and the save goes
    // on, which is how deleting the last row gets written.
    if (total > 100 + kShareEpsilon)
        throw rtl::Error(QStringLiteral("Ошибка! Больше 100"));
    controls::SaveDataSets({AListQ});
    DSDataChange();
    // A window that is not modal stays open; DSDataChange has just set its button anew.
    if (Modal())
        setModalResult(1);
}

// Unlike Init this leaves the table alone, so rows saved earlier over this connection are read
// back.
void TDividePlanF::RefreshData()
{
    AListQ->Close();
    AListQ->Open();
}

void TDividePlanF::LoadSettings(const controls::XmlNode &Node)
{
    LoadFormAndGrids(*this, Node, {ListG});
}

void TDividePlanF::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListG});
}

} // namespace documents
