/*
 * Splits the quantity of one production line among the versions of its product. Init takes the
 * line from the view, reads its versions through SELECT_CREATEVERSIONS_CHANGE and copies them into
 * ListQ, where only the quantities can be edited. CreateVersionsQ stays open as the source of the
 * total that the label shows and the save checks against. SaveBtnClick verifies the quantities and
 * sends the list to CreateVersions_GTT by the statements of ListUpd. The m_filling flag lets Init
 * add rows while the user can neither add nor delete any.
 */
#include "documents/divide_create.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>

namespace documents {

namespace {

// Quantities within this of each other are the same quantity.
constexpr double kDivideEpsilon = 0.000000001;

data::Field &divideField(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

QString TDivideCreate::ViewName() const
{
    return QStringLiteral("Карточка: Разбиение строки изготовления по версиям");
}

int TDivideCreate::HelpContext() const
{
    return 1099;
}

std::unique_ptr<views::TViewForm> TDivideCreate::FormClass()
{
    return std::make_unique<TDivideCreateF>();
}

TDivideCreateF::TDivideCreateF(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("DivideCreateF"));
    setWindowTitle(QStringLiteral("Разбиение строки изготовления по версиям"));
    resize(640, 360);
    // With no data module the queries are made without a connection, so the form can still be
    // constructed.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    CreateVersionsQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    CreateVersionsQ->setObjectName(QStringLiteral("CreateVersionsQ"));
    CreateVersionsQ->setCachedUpdates(true);
    CreateVersionsQ->setSQL(
        QStringLiteral("select cdmain, obozn, cddocum, cdmovezakaz, howmany, versioncode, versionname,\n"
                       "       hm\n"
                       "  from SELECT_CREATEVERSIONS_CHANGE(:cdmove)"));
    ListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    // Posted rows stay in the client until SaveDataSets applies them, so SaveBtnClick can refuse a
    // split after posting it and before anything is written.
    ListQ->setCachedUpdates(true);
    ListQ->setSQL(QStringLiteral("select Z.cdDocum, Z.cdMain, S.VersionName, Z.Howmany, Z.cdMoveZakaz, Z.cdVersion\n"
                                 "  from CreateVersions_GTT Z, SpecVersionRef S\n"
                                 " where Z.cdMain = S.cdMain\n"
                                 "   and Z.cdVersion = S.VersionCode"));
    ListQ->Aggregates().Add(QStringLiteral("HOWMANY"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setObjectName(QStringLiteral("ListUpd"));
    ListUpd->setDataSet(ListQ);
    // A row is found by the old values of all four codes. The quantity is not among them, so
    // changing it does not lose the row.
    const QString keys = QStringLiteral(" where cdDocum = :OLD_cdDocum\n"
                                        "   and cdMain = :OLD_cdMain\n"
                                        "   and cdMoveZakaz = :OLD_cdMoveZakaz\n"
                                        "   and cdVersion = :OLD_cdVersion");
    ListUpd->setInsertSQL(QStringLiteral("insert into CreateVersions_GTT\n"
                                         "  (cdDocum, cdMain, Howmany, cdMoveZakaz, cdVersion)\n"
                                         "values\n"
                                         "   (:cdDocum, :cdMain, :Howmany, :cdMoveZakaz, :cdVersion)"));
    // Only the quantity is written, as it is the one column the grid lets the user change.
    ListUpd->setModifySQL(QStringLiteral("update CreateVersions_GTT\n   set Howmany = :Howmany\n") + keys);
    ListUpd->setDeleteSQL(QStringLiteral("delete from CreateVersions_GTT\n") + keys);
    DelTempQ = new data::Query(this);
    DelTempQ->setObjectName(QStringLiteral("DelTempQ"));
    if (db)
        DelTempQ->setConnection(db);
    DelTempQ->setSQL(QStringLiteral("delete from CreateVersions_GTT"));
    DataSets() << ListQ;

    // The set of versions comes from the procedure, so both queries refuse inserting and deleting;
    // a version that should get nothing is given 0 instead.
    for (controls::TKivQuery *q : {CreateVersionsQ, ListQ}) {
        q->BeforeInsert = [this](data::DataSet &) { ListQBeforeInsDel(); };
        q->BeforeDelete = [this](data::DataSet &) { ListQBeforeInsDel(); };
    }
    CreateVersionsQ->AfterOpen = [this](data::DataSet &) { CreateVersionsQAfterOpen(); };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    HowmanyL = new QLabel(central);
    HowmanyL->setObjectName(QStringLiteral("HowmanyL"));
    layout->addWidget(HowmanyL);
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("DS"));
    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    std::vector<controls::TKivColumnDesc> columns;
    for (const auto &[field, caption, width, editable] :
         {std::tuple{"VERSIONNAME", "Версия", 260, false}, std::tuple{"HOWMANY", "Кол-во", 90, true},
          std::tuple{"CDVERSION", "Код версии", 70, false},
          std::tuple{"CDMOVEZAKAZ", "Код строки заказа-наряда", 90, false},
          std::tuple{"CDMAIN", "Код изделия", 70, false}, std::tuple{"CDDOCUM", "Код изготовления", 80, false}}) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(field);
        d.TitleCaption = QString::fromUtf8(caption);
        d.Width = width;
        d.ReadOnly = !editable;
        if (editable)
            d.DisplayFormat = QStringLiteral("#0.####");
        columns.push_back(d);
    }
    ListG->SetColumns(columns);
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
    // The state signal is needed besides the record and data ones: it enables saving as soon as a
    // row is being edited, before it is posted.
    const auto changed = [this] { ui::guarded([this] { DSDataChange(); }, this); };
    connect(ListDS, &data::DataSource::recordChanged, this, changed);
    connect(ListDS, &data::DataSource::dataSetChanged, this, changed);
    connect(ListDS, &data::DataSource::stateChanged, this, changed);
}

TDivideCreateF::~TDivideCreateF()
{
    // The handlers capture this form, whose members go before its children.
    disconnect(ListDS, nullptr, this, nullptr);
    for (controls::TKivQuery *q : {CreateVersionsQ, ListQ})
        q->BeforeInsert = q->BeforeDelete = q->AfterOpen = nullptr;
}

// The order matters: the table is emptied before ListQ opens, so the list starts without rows and
// the copied versions are not added to old ones.
void TDivideCreateF::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    // A missing view counts as a missing line, and both stop the opening with the same error.
    const int line = View() ? View()->ID() : 0;
    if (line == 0)
        throw rtl::Error(QStringLiteral("Не задана строка разбиения!"));
    // What an earlier opening left over this connection is no part of this split.
    DelTempQ->ExecSQL();
    ListQ->Close();
    ListQ->Open();
    CreateVersionsQ->Close();
    CreateVersionsQ->ParamByName(QStringLiteral("cdmove")).setAsInteger(line);
    CreateVersionsQ->Open();
    // Allows the Append calls below past ListQBeforeInsDel. The guard drops the flag even if
    // copying fails, so the ban on inserting cannot stay lifted.
    m_filling = true;
    const auto filled = qScopeGuard([this] { m_filling = false; });
    ListQ->DisableControls();
    const auto enable = qScopeGuard([this] { ListQ->EnableControls(); });
    for (CreateVersionsQ->First(); !CreateVersionsQ->Eof(); CreateVersionsQ->Next()) {
        // Values are copied as they are, nulls included. Two columns change names on the way:
        // VERSIONCODE becomes CDVERSION, and HM becomes HOWMANY.
        ListQ->Append();
        divideField(ListQ, "CDDOCUM").setValue(divideField(CreateVersionsQ, "CDDOCUM").Value());
        divideField(ListQ, "CDMAIN").setValue(divideField(CreateVersionsQ, "CDMAIN").Value());
        divideField(ListQ, "VERSIONNAME").setValue(divideField(CreateVersionsQ, "VERSIONNAME").Value());
        divideField(ListQ, "CDVERSION").setValue(divideField(CreateVersionsQ, "VERSIONCODE").Value());
        divideField(ListQ, "CDMOVEZAKAZ").setValue(divideField(CreateVersionsQ, "CDMOVEZAKAZ").Value());
        // HM is the version's own starting quantity. The source's HOWMANY is the total to split,
        // so copying that one would give each version the whole amount.
        divideField(ListQ, "HOWMANY").setValue(divideField(CreateVersionsQ, "HM").Value());
        ListQ->Post();
    }
    // Brings the source back from its end to a row, because SaveBtnClick later reads the total
    // from the current one.
    CreateVersionsQ->First();
    ListQ->First();
}

// The total is taken from the current row, not summed over the versions. With no versions the
// label keeps its caption without a number.
void TDivideCreateF::CreateVersionsQAfterOpen()
{
    const data::Field &total = divideField(CreateVersionsQ, "HOWMANY");
    HowmanyL->setText(QStringLiteral("Всего для распределения: ")
                      + (CreateVersionsQ->IsEmpty() ? QString() : QString::number(total.AsFloat())));
}

// The silent abort cancels the operation without a message to the user.
void TDivideCreateF::ListQBeforeInsDel()
{
    if (!m_filling)
        data::abortSilently();
}

// A row still being edited counts too, since SaveBtnClick posts it itself.
void TDivideCreateF::DSDataChange()
{
    SaveBtn->setEnabled(ListQ->Active() && (ListQ->isEditing() || ListQ->UpdatesPending()));
}

void TDivideCreateF::SaveBtnClick()
{
    // The quantity being typed must be in the row before the sum is taken, or the check would use
    // the old one.
    if (ListQ->isEditing())
        ListQ->Post();
    // Every row counted, the one the cursor left included.
    double spread = 0;
    bool negative = false;
    {
        // The block ends before the checks, so the cursor is back on the user's row and the grid
        // is live again when one of them throws.
        const data::Bookmark at = ListQ->GetBookmark();
        ListQ->DisableControls();
        const auto back = qScopeGuard([&] {
            ListQ->GotoBookmark(at);
            ListQ->EnableControls();
        });
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
            const double q = divideField(ListQ, "HOWMANY").AsFloat();
            negative = negative || q < 0;
            spread += q;
        }
    }
    // A negative row would let the others exceed the line and leave a
    // negative line of its version.
    if (negative)
        throw rtl::Error(QStringLiteral("Количество не может быть отрицательным"));
    // Only an excess is refused. With a total of 10, rows of 4, 3 and 3.5 make 10.5 and fail,
    // while 4 and 3 pass and leave 3 unassigned. The epsilon absorbs binary rounding: 0.1 and 0.2
    // add up to slightly more than 0.3 and must still fit it. Without versions or with a null
    // total there is nothing to compare with.
    const data::Field &total = divideField(CreateVersionsQ, "HOWMANY");
    if (!CreateVersionsQ->IsEmpty() && !total.IsNull() && spread > total.AsFloat() + kDivideEpsilon)
        throw rtl::Error(QStringLiteral("Ошибка! Кол-во больше чем может быть"));
    controls::SaveDataSets({ListQ});
    DSDataChange();
    // Reached only after the save has gone through, so result 1 tells the caller that the split
    // was written.
    if (Modal())
        setModalResult(1);
}

// Reads the list again from CreateVersions_GTT only; the procedure is asked for the versions in
// Init alone.
void TDivideCreateF::RefreshData()
{
    ListQ->Close();
    ListQ->Open();
}

void TDivideCreateF::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    ListG->StoreLayout();
    // The grid's present layout is the starting point that the stored node is read into, and the
    // result is then applied as a whole.
    controls::GridLayoutDesc layout = ListG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, QStringLiteral("ListG"));
    ListG->applyLayoutDesc(layout);
}

void TDivideCreateF::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    // The name "ListG" has to match the one LoadSettings uses, or the saved layout would not be
    // found again.
    controls::SaveGridLayoutNode(Node, ListG->layoutDesc(), ListQ, QStringLiteral("ListG"));
}

} // namespace documents
