/*
 * Runs the work-order card: a header, its products, and the manufacturing steps the database
 * derives from them. CardQ and NaryadListQ are cached and saved together; ListQ, the steps, and
 * RestQ, the materials of the current step, are read-only. Opening or closing one set carries on
 * to the next through the handlers set in the constructor. The step buttons work through stored
 * procedures, after which ReopenSteps or RefreshData reads the result. Work that would reopen or
 * save a set from inside its own event is put off with a zero timer.
 */
#include "documents/zakaz_to_create.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "documents/card_support.h"
#include "documents/grid_columns.h"
#include "documents/zakaz_to_create_move.h"
#include "documents/zakaz_to_create_set.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_openers.h"
#include "views/kiv_sql_list.h"
#include "views/reference_collector.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace documents {

namespace {

// Document types and the starting state as the database stores them. 150 and 151 are also written
// out in the SQL below, in the insert statements and the product filter, so a change here has to
// be made there too.
constexpr int kWorkOrderType = 150;
constexpr int kProductType = 151;
constexpr int kNewState = 170;
// Quantities within this of each other are the same quantity.
constexpr double kStepEpsilon = 0.000000001;

// The lookups join outer, so a header without a matching client, item or delivery row still opens,
// with nulls in the joined columns. DR.cdMain comes out as cdMainAdd, the name the update scripts
// and the field accesses use.
const QString kHeaderSelect = QStringLiteral(
    "select DR.cdDocum, DR.DocDate, DR.DocNumber, DR.cdClient, DR.cdSignState, DR.cdClientSelf, DR.cdGoodsOut,\n"
    "  DR.cdGoodsIn, DR.cdClientWill, DR.cdSignDocum, CRSelf.Client ClientSelf, CR.Client Client,\n"
    "  CRGoodsOut.Client GoodsOut, CRWill.Client ClientWill, MOR.StartUnload, MOR.StopUnload, DR.cdMain cdMainAdd,\n"
    "  MR.Obozn OboznAdd, DR.Document, DR.Comment, MOR.PlaceHowmany, CRGoodsIn.Client GoodsIn,\n"
    "  DR.cdClientEmployee, CEmployee.Client ClientEmployee\n"
    "from DocumRef DR\n"
    "left join ClientRef CRSelf on CRSelf.cdClient = DR.cdClientSelf\n"
    "left join ClientRef CR on CR.cdClient = DR.cdClient\n"
    "left join ClientRef CRGoodsOut on CRGoodsOut.cdClient = DR.cdGoodsOut\n"
    "left join ClientRef CRGoodsIn on CRGoodsIn.cdClient = DR.cdGoodsIn\n"
    "left join ClientRef CRWill on CRWill.cdClient = DR.cdClientWill\n"
    "left join MoveOrderRef MOR on MOR.cdDocum = DR.cdDocum\n"
    "left join MainRef MR on MR.cdMain = DR.cdMain\n"
    "left join ClientRef CEmployee on CEmployee.cdClient = DR.cdClientEmployee\n"
    "where DR.cdDocum = :cdDocum");

// The version joins outer: the base version 0 has no SpecVersionRef row.
const QString kProductsSelect = QStringLiteral(
    "select D.cdDocum, D.cdMain cdMainAdd, M.Obozn, MOR.PlaceHowmany, D.cd1, D.cdDocumParent, D.cdSignState,\n"
    "  S.SignState, D.cdSignDocum, SV.VersionName\n"
    "from DocumRef D\n"
    "left join MoveOrderRef MOR on MOR.cdDocum = D.cdDocum\n"
    "left join MainRef M on M.cdMain = D.cdMain\n"
    "left join SignStateRef S on S.cdSignState = D.cdSignState\n"
    "left join SpecVersionRef SV on SV.VersionCode = D.cd1 and SV.cdMain = D.cdMain\n"
    "where D.cdDocumParent = :cdDocum and D.cdSignDocum = 151\n"
    "order by D.cdDocum");

// For fields that must exist, as the result is dereferenced at once. Where a field may be absent,
// use FindField and test for null, as NaryadListAfterOpen does.
data::Field &ZF(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Both state queries run the same SQL; the :cdSignDocum set before each opening decides whether
// they give order or product states. Column 0 is the code and column 1 the text, an order
// CardQAfterOpen relies on.
data::Query *makeStateQuery(QObject *owner, const char *name)
{
    auto *q = new data::Query(owner);
    q->setObjectName(QLatin1String(name));
    if (shell::DrugDataModule)
        q->setConnection(&shell::DrugDataModule->MainBase());
    q->setSQL(QStringLiteral("select cdSignState, SignState from Select_Allowed_SignStates (:cdSignDocum, 0, 0)"));
    return q;
}

// The date by this computer's clock, not the server's.
double today()
{
    return rtl::toDate(QDate::currentDate());
}

} // namespace

QString TZakazToCreate::ViewName() const
{
    return QStringLiteral("Карточка: Заказ-наряд");
}

int TZakazToCreate::HelpContext() const
{
    return 1095;
}

std::unique_ptr<views::TViewForm> TZakazToCreate::FormClass()
{
    return std::make_unique<TZakazToCreateF>();
}

TZakazToCreateF::TZakazToCreateF(QWidget *parent)
    : TViewCardForm(parent)
{
    setObjectName(QStringLiteral("ZakazToCreateF"));
    setWindowTitle(QStringLiteral("Заказ-наряд"));
    resize(980, 680);

    CardQ = MakeQuery("CardQ", true);
    CardQ->setSQL(kHeaderSelect);
    // CardQ reads a join, so CardUS holds the statements that write a row back. The "^" line parts
    // two statements run for the same row: the first writes DocumRef, the second MoveOrderRef.
    CardUS = new shell::TScriptUpdateSQL(this);
    CardUS->setObjectName(QStringLiteral("CardUS"));
    CardUS->setDataSet(CardQ);
    CardUS->setModifySQL(
        {QStringLiteral("update DocumRef set DocDate = :DocDate, DocNumber = :DocNumber, cdClient = :cdClient,"),
         QStringLiteral("  cdClientSelf = :cdClientSelf, cdGoodsIn = :cdGoodsIn, cdGoodsOut = :cdGoodsOut,"),
         QStringLiteral("  cdSignState = :cdSignState, cdClientWill = :cdClientWill, Document = :Document,"),
         QStringLiteral("  Comment = :Comment, cdMain = :cdMainAdd where cdDocum = :old_cdDocum"), QStringLiteral("^"),
         // A work order made elsewhere may lack its delivery row.
         QStringLiteral("update or insert into MoveOrderRef (cdDocum, StartUnLoad, StopUnLoad, PlaceHowmany)"),
         QStringLiteral("values (:old_cdDocum, :StartUnLoad, :StopUnLoad, :PlaceHowmany) matching (cdDocum)")});
    // cdClientEmployee is written by this insert but not by the update above, so later edits of
    // the card leave the employee as first stored.
    CardUS->setInsertSQL(
        {QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocDate, DocNumber, cdClient,"),
         QStringLiteral("  cdClientSelf, cdGoodsOut, cdGoodsIn, cdClientWill, Document, Comment, cdMain,"),
         QStringLiteral("  cdClientEmployee)"),
         QStringLiteral("values (:cdDocum, 150, :cdSignState, :DocDate, :DocNumber, :cdClient, :cdClientSelf,"),
         QStringLiteral("  :cdGoodsOut, :cdGoodsIn, :cdClientWill, :Document, :Comment, :cdMainAdd,"),
         QStringLiteral("  :cdClientEmployee)"), QStringLiteral("^"),
         QStringLiteral("insert into MoveOrderRef (cdDocum, StartUnLoad, StopUnLoad, PlaceHowmany)"),
         QStringLiteral("values (:cdDocum, :StartUnload, :StopUnload, :PlaceHowmany)")});

    NaryadListQ = MakeQuery("NaryadListQ", true);
    NaryadListQ->setSQL(kProductsSelect);
    NaryadListUpd = new shell::TScriptUpdateSQL(this);
    NaryadListUpd->setObjectName(QStringLiteral("NaryadListUpd"));
    NaryadListUpd->setDataSet(NaryadListQ);
    // The product's version, state and item go to DocumRef, its quantity to MoveOrderRef, whose
    // row is created if missing. cdDocumParent is left out, so an edit cannot move a product to
    // another order.
    NaryadListUpd->setModifySQL(
        {QStringLiteral("update DocumRef set cd1 = :cd1, cdSignState = :cdSignState, cdMain = :cdMainAdd"),
         QStringLiteral("where cdDocum = :old_cdDocum"), QStringLiteral("^"),
         QStringLiteral("update or insert into MoveOrderRef (cdDocum, PlaceHowmany)"),
         QStringLiteral("values (:old_cdDocum, :PlaceHowmany) matching (cdDocum)")});
    // :cdDocumParent gets its value in NaryadListBeforePost from the header's key, so the header
    // must have its number before a product is posted.
    NaryadListUpd->setInsertSQL(
        {QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdDocumParent, cd1, cdSignState, cdMain)"),
         QStringLiteral("values (:cdDocum, 151, :cdDocumParent, :cd1, :cdSignState, :cdMainAdd)"), QStringLiteral("^"),
         QStringLiteral("insert into MoveOrderRef (cdDocum, PlaceHowmany) values (:cdDocum, :PlaceHowmany)")});
    // Products leave through DocumDelete, after its question (see the delete
    // handler); an unsaved one only leaves the cache.
    NaryadListUpd->setDeleteSQL({QStringLiteral("execute procedure DocumDelete(:OLD_cdDocum)")});

    // ListQ and RestQ read from selectable procedures, so they hold no cached changes and take no
    // part in Save. The buttons change the underlying steps through stored procedures.
    ListQ = MakeQuery("ListQ", false);
    ListQ->setSQL(QStringLiteral(
        "select CDMOVE, CDMAINSTEP, OBOZNSTEP, ARTICULSTEP, SIGNSTEP, SIGNSUBSTEP, HOWMANYNEED, HOWMANY,\n"
        "  CDCLIENTSELFSTEP, CDGOODSINSTEP, GOODSINSTEP, CDGOODSOUTSTEP, GOODSOUTSTEP, CLIENTSELFSTEP, HowmanyPassed,\n"
        "  HowmanyFictive, HowmanyInWork, cdVersion, FitDate\n"
        "from SELECT_ZAKAZTOCREATE_LIST(:CDDOCUM, :flAll)"));
    ListQ->setReadOnly(true);
    RestQ = MakeQuery("RestQ", false);
    RestQ->setSQL(QStringLiteral("select cdMain, Obozn, HowmanyNeed, HowmanyGot, HMPrev\n"
                                 "from SELECT_PREV_STEPS_REST (:cdMove, :OnDate, :flAll, :cdDocum, :cdClientSelf)"));
    RestQ->setReadOnly(true);
    SignStateQ = makeStateQuery(this, "SignStateQ");
    SignStateNQ = makeStateQuery(this, "SignStateNQ");

    CardDS = new data::DataSource(CardQ, this);
    NaryadListDS = new data::DataSource(NaryadListQ, this);
    ListDS = new data::DataSource(ListQ, this);
    RestDS = new data::DataSource(RestQ, this);
    DataSets() << CardQ << NaryadListQ;

    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    CardQ->AfterOpen = [this](data::DataSet &) { CardQAfterOpen(); };
    // The header gets its number as it is posted, and :cdDocum of NaryadListQ moves along, so the
    // next reading of the products looks under the new order.
    CardQ->BeforePost = [this](data::DataSet &) { TakeNewKey(*CardQ, {NaryadListQ}); };
    NaryadListQ->BeforeInsert = [this](data::DataSet &) { NaryadListBeforeInsert(); };
    NaryadListQ->AfterInsert = [this](data::DataSet &) { NaryadListAfterInsert(); };
    NaryadListQ->BeforePost = [this](data::DataSet &) { NaryadListBeforePost(); };
    NaryadListQ->BeforeDelete = [this](data::DataSet &) { NaryadListBeforeDelete(); };
    NaryadListQ->AfterOpen = [this](data::DataSet &) { NaryadListAfterOpen(); };
    // Steps and rests belong to the products; left open they would show rows of a list that is
    // gone. ListQ has a handler of its own that closes RestQ when just the steps are reopened.
    NaryadListQ->AfterClose = [this](data::DataSet &) {
        ListQ->Close();
        RestQ->Close();
    };
    ListQ->AfterOpen = [this](data::DataSet &) { StepsAfterOpen(); };
    ListQ->AfterClose = [this](data::DataSet &) { RestQ->Close(); };
    OnDataChange(*this, CardDS, [this] { DataChange(); });
    OnDataChange(*this, NaryadListDS, [this] {
        DataChange();
        ProductChanged();
    });
    OnDataChange(*this, ListDS, [this] { StepsDataChange(); });
    // Comes last, since the editors and grids bind to the queries and data sources made above. The
    // handlers in turn use these widgets, so no query may be opened before this has run.
    BuildControls();
}

TZakazToCreateF::~TZakazToCreateF()
{
    // The handlers capture this form, whose members go before its children.
    for (data::DataSource *source : {CardDS, NaryadListDS, ListDS, RestDS})
        disconnect(source, nullptr, this, nullptr);
    // Cutting the data-source signals is not enough: the queries' own handlers call into this form
    // as well.
    for (controls::TKivQuery *q : {CardQ, NaryadListQ, ListQ, RestQ}) {
        q->AfterInsert = q->AfterOpen = q->BeforePost = q->BeforeInsert = q->BeforeDelete = nullptr;
        q->AfterClose = nullptr;
    }
}

// Lays out the header above a splitter, products in the upper part, steps and their materials in
// the lower. Widgets are made and bound here, but no query is opened; Init does that.
void TZakazToCreateF::BuildControls()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    MainP = new QWidget(central);
    MainP->setObjectName(QStringLiteral("MainP"));
    auto *grid = new QGridLayout(MainP);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Докум. №"), MainP), 0, 0);
    grid->addWidget(MakeEdit(MainP, CardDS, "DocNumberE", "DOCNUMBER", false), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Дата"), MainP), 0, 2);
    grid->addWidget(MakeDateEdit(MainP, CardDS, "DocDateE", "DOCDATE"), 0, 3);
    grid->addWidget(MakeEdit(MainP, CardDS, "ClientEmployeeE", "CLIENTEMPLOYEE", true), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Код"), MainP), 0, 5);
    grid->addWidget(MakeEdit(MainP, CardDS, "CodeE", "CDDOCUM", true), 0, 6);
    grid->addWidget(new QLabel(QStringLiteral("Состояние"), MainP), 1, 0);
    SignStateCB = new QComboBox(MainP);
    SignStateCB->setObjectName(QStringLiteral("SignStateCB"));
    // The activated signal comes from the user's choice and not from setCurrentIndex, so showing
    // the header's state cannot write back into the header.
    connect(SignStateCB, &QComboBox::activated, this,
            [this](int index) { ui::guarded([&] { SignStateCBChange(index); }, this); });
    grid->addWidget(SignStateCB, 1, 1);
    ClientSelfRE =
        MakeFirmEdit(MainP, CardDS, "ClientSelfRE", QStringLiteral("Изготовитель "), "CDCLIENTSELF", "CLIENTSELF");
    GoodsInRE = MakeFirmEdit(MainP, CardDS, "GoodsInRE", QStringLiteral("Получатель "), "CDGOODSIN", "GOODSIN");
    GoodsOutRE =
        MakeFirmEdit(MainP, CardDS, "GoodsOutRE", QStringLiteral("Склад комплектующих "), "CDGOODSOUT", "GOODSOUT");
    grid->addWidget(ClientSelfRE, 2, 0, 1, 7);
    grid->addWidget(GoodsInRE, 3, 0, 1, 7);
    grid->addWidget(GoodsOutRE, 4, 0, 1, 7);
    MainP->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(MainP);

    auto *splitter = new QSplitter(Qt::Vertical, central);
    auto *products = new QWidget(splitter);
    auto *productsLayout = new QVBoxLayout(products);
    productsLayout->setContentsMargins(0, 0, 0, 0);
    NaryadListDBN = new controls::TobDBNavigator(products);
    NaryadListDBN->setObjectName(QStringLiteral("NaryadListDBN"));
    using B = controls::TobNavigateBtn;
    NaryadListDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast, B::btAppend, B::btEdit, B::btDelete,
                               B::btPost, B::btCancel, B::btRefresh});
    // The navigator and the grid below both drop their own delete question: a saved product is
    // confirmed through shell::DeleteDocum in NaryadListBeforeDelete, and the user would otherwise
    // be asked twice.
    NaryadListDBN->SetConfirmDelete(false);
    NaryadListDBN->SetDataSource(NaryadListDS);
    productsLayout->addWidget(NaryadListDBN);
    NaryadListG = new controls::TKivDBGrid(products);
    NaryadListG->setObjectName(QStringLiteral("NaryadListG"));
    NaryadListG->setQuery(NaryadListQ);
    NaryadListG->SetOptions(NaryadListG->Options() & ~controls::dgConfirmDelete);
    std::vector<controls::TKivColumnDesc> productColumns = gridColumns({
        {"OBOZN", "Изделие", "", true, true},
        {"PLACEHOWMANY", "Кол-во", "", false, true},
        {"SIGNSTATE", "Состояние", "", true, true},
        {"VERSIONNAME", "Версия", "", true, false},
    });
    productColumns[0].Width = 320;
    NaryadListG->SetColumns(productColumns);
    productsLayout->addWidget(NaryadListG, 1);

    auto *steps = new QWidget(splitter);
    auto *stepsLayout = new QVBoxLayout(steps);
    stepsLayout->setContentsMargins(0, 0, 0, 0);
    StepButtonsP = new QWidget(steps);
    StepButtonsP->setObjectName(QStringLiteral("StepButtonsP"));
    // Two rows, so that every caption shows whole.
    auto *bar = new QGridLayout(StepButtonsP);
    bar->setContentsMargins(0, 0, 0, 0);
    int placed = 0;
    // Places the buttons four to a row in the order of the calls: the fifth, with placed = 4, goes
    // to row 1, column 0. A null click leaves the button unconnected, as ForAllBtn needs, which
    // reacts to toggled instead. Without a focus policy a click leaves the focus where it was.
    const auto button = [&](const char *name, const QString &caption, void (TZakazToCreateF::*click)()) {
        auto *b = new QPushButton(caption, StepButtonsP);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(caption);
        b->setFocusPolicy(Qt::NoFocus);
        if (click)
            connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        bar->addWidget(b, placed / 4, placed % 4);
        ++placed;
        return b;
    };
    CreateBtn = button("CreateBtn", QStringLiteral("Создать изготовление"), &TZakazToCreateF::CreateBtnClick);
    EditBtn = button("EditBtn", QStringLiteral("Просмотр изготовлений"), &TZakazToCreateF::EditBtnClick);
    RecreateListBtn =
        button("RecreateListBtn", QStringLiteral("Пересоздать список"), &TZakazToCreateF::RecreateListBtnClick);
    ReopenBtn = button("ReopenBtn", QStringLiteral("Перечитать"), &TZakazToCreateF::ReopenSteps);
    DelAllBtn =
        button("DelAllBtn", QStringLiteral("Удалить все ступени заказа-наряда"), &TZakazToCreateF::DelAllBtnClick);
    ForAllBtn = button("ForAllBtn", QStringLiteral("для всех изделий"), nullptr);
    ForAllBtn->setCheckable(true);
    // Checked before toggled is connected, so the starting state does not call ReopenSteps while
    // the form is still being built.
    ForAllBtn->setChecked(true);
    connect(ForAllBtn, &QPushButton::toggled, this, [this] { ui::guarded([this] { ReopenSteps(); }, this); });
    CreateMoveBtn = button("CreateMoveBtn", QStringLiteral("Создать передачу с предыдущей ступени изготовления"),
                           &TZakazToCreateF::CreateMoveBtnClick);
    MovesBtn = button("MovesBtn", QStringLiteral("Просмотреть перемещения"), &TZakazToCreateF::MovesBtnClick);
    // The buttons take columns 0 to 3; the empty column 4 gets the spare width and keeps them at
    // the left.
    bar->setColumnStretch(4, 1);
    stepsLayout->addWidget(StepButtonsP);
    ListGr = new controls::TKivDBGrid(steps);
    ListGr->setObjectName(QStringLiteral("ListGr"));
    ListGr->setQuery(ListQ);
    ListGr->setDontClickSort(true);
    ListGr->SetOptions(ListGr->Options() & ~controls::dgEditing);
    std::vector<controls::TKivColumnDesc> stepColumns = gridColumns({
        {"CLIENTSELFSTEP", "Изготовитель", "", true, true},
        {"ARTICULSTEP", "Артикул", "", true, true},
        {"OBOZNSTEP", "Наименование", "", true, true},
        {"HOWMANYNEED", "Количество требуемое", "#0.####", true, true},
        {"HOWMANY", "Количество изготовленное", "#0.####", true, true},
        {"HOWMANYPASSED", "Кол-во переданное", "#0.####", true, true},
        {"HOWMANYFICTIVE", "Кол-во необработанное", "#0.####", true, true},
        {"HOWMANYINWORK", "Кол-во \"в работе\"", "#0.####", true, true},
        {"GOODSINSTEP", "Склад изделий", "", true, true},
        {"GOODSOUTSTEP", "Склад комплектующих", "", true, true},
        {"CDMOVE", "Код ступени", "", true, false},
    });
    stepColumns[0].Width = 160;
    stepColumns[2].Width = 220;
    ListGr->SetColumns(stepColumns);
    // With a need of 10, a step with 10 made meets the first condition and turns green, one with 4
    // or 0 made meets the second and turns blue, and one with 12 made meets neither. The second
    // description is a copy of the first, so a setting added to full before the copy applies to
    // both.
    controls::TKivDrawConditionDesc full;
    full.Condition = QStringLiteral("Поле_Вещественное('Howmany')=Поле_Вещественное('HowmanyNeed')");
    full.BackGround = 0x40FF00; // RGB #00FF40, stored blue first
    full.DefaultBackGround = false;
    full.Comment = QStringLiteral("Ступень изготовлена полностью");
    controls::TKivDrawConditionDesc part = full;
    part.Condition = QStringLiteral("Поле_Вещественное('Howmany')<Поле_Вещественное('HowmanyNeed')");
    part.BackGround = 0xFF8000; // RGB #0080FF
    part.Comment = QStringLiteral("Ступень изготовлена частично");
    ListGr->SetDrawConditions({full, part});
    ListGr->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { EditBtnClick(); }, this); };
    stepsLayout->addWidget(ListGr, 2);
    RestG = new controls::TKivDBGrid(steps);
    RestG->setObjectName(QStringLiteral("RestG"));
    RestG->setQuery(RestQ);
    RestG->SetOptions(RestG->Options() & ~controls::dgEditing);
    RestG->SetColumns(gridColumns({
        {"OBOZN", "Материал", "", true, true},
        {"HOWMANYNEED", "Кол-во требуемое", "#0.####", true, true},
        {"HOWMANYGOT", "Кол-во в наличии", "#0.####", true, true},
        {"HMPREV", "Кол-во пред", "#0.####", true, true},
    }));
    stepsLayout->addWidget(RestG, 1);
    splitter->addWidget(products);
    splitter->addWidget(steps);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
}

// Reads the key from the query's parameter and not from the field, so it answers even when CardQ
// has no row. For a new card it is the view's -1 until TakeNewKey puts the new number there.
int TZakazToCreateF::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

// The one switch behind flAll in the step and rest queries and in the procedures. It also tells
// ProductChanged whether moving to another product has to read the steps again.
bool TZakazToCreateF::StepOptionsAll() const
{
    return ForAllBtn->isChecked();
}

void TZakazToCreateF::Init(bool SelectMode, bool &Cancel)
{
    // Comes first because it throws for a missing document, before menus are built or products
    // read, and because it sets the parameter DocumentKey reads.
    OpenHeader(*CardQ);
    BuildReportGroup(*this, menuBar()->addMenu(QStringLiteral("Печать")), QStringLiteral("ZakazToCreateMain"));
    BuildReportGroup(*this, nullptr, QStringLiteral("ZakazToCreateSBP"), StepButtonsP,
                     QStringLiteral("ZakazToCreateList"));
    NaryadListQ->Close();
    // TakeNewKey sets this parameter for a new header alone, so an existing order needs it here.
    // For a new card it holds -1 until the header is posted.
    NaryadListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(Document()->ID());
    NaryadListQ->Open();
    GlbRec().SetcdDocum(Document()->ID());
    TDocumentForm::Init(SelectMode, Cancel);
    // One explicit pass once the sets are open, so that the buttons, the firm editors and the
    // report context match the final state whatever was signalled while opening.
    DataChange();
    StepsDataChange();
}

void TZakazToCreateF::CardQAfterInsert()
{
    // The firm comes from the document's context, from StoreVars when there is no document, and is
    // 0 when there is neither.
    const int firm =
        Document() ? Document()->Context().cdClientSelf() : (shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    QString name;
    shell::GetClientName(firm, name);
    ZF(CardQ, "CDSIGNDOCUM").setAsInteger(kWorkOrderType);
    ZF(CardQ, "CDSIGNSTATE").setAsInteger(kNewState);
    ZF(CardQ, "DOCDATE").setAsDateTime(today());
    ZF(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // The names are set beside the codes because the joins that supply them run only on reading;
    // without this the firm editors of a new card would have a code and no text.
    ZF(CardQ, "CLIENTSELF").setAsString(name);
    ZF(CardQ, "CDGOODSIN").setAsInteger(firm);
    ZF(CardQ, "GOODSIN").setAsString(name);
    // These codes are written as 0 and not left null, so the insert statement stores 0 in their
    // columns.
    ZF(CardQ, "CDGOODSOUT").setAsInteger(0);
    ZF(CardQ, "CDCLIENT").setAsInteger(0);
    ZF(CardQ, "CDCLIENTWILL").setAsInteger(0);
    ZF(CardQ, "CDMAINADD").setAsInteger(0);
    ZF(CardQ, "CDCLIENTEMPLOYEE").setAsInteger(shell::cdClientUserGlb);
}

void TZakazToCreateF::CardQAfterOpen()
{
    UpdateCaption();
    SignStateQ->Close();
    SignStateQ->ParamByName(QStringLiteral("cdSignDocum")).setAsInteger(kWorkOrderType);
    SignStateQ->Open();
    // Keeps the combo's signals quiet while it is refilled. Each item shows the state's text and
    // holds its code as item data, which ShowSignState searches and SignStateCBChange writes.
    const QSignalBlocker quiet(SignStateCB);
    SignStateCB->clear();
    for (SignStateQ->First(); !SignStateQ->Eof(); SignStateQ->Next())
        SignStateCB->addItem(SignStateQ->Fields(1)->AsString(), SignStateQ->Fields(0)->AsInteger());
    ShowSignState();
}

void TZakazToCreateF::ShowSignState()
{
    const QSignalBlocker quiet(SignStateCB);
    // findData gives -1 for a state that is not among the loaded ones, so the combo then shows no
    // item, as it does for an empty card.
    SignStateCB->setCurrentIndex(CardQ->IsEmpty() ? -1 : SignStateCB->findData(ZF(CardQ, "CDSIGNSTATE").AsInteger()));
}

void TZakazToCreateF::SignStateCBChange(int Index)
{
    if (Index < 0 || CardQ->IsEmpty())
        return;
    // A field takes a value only in an edit state; an edit already begun is carried on. The choice
    // goes into the header's row and reaches the database with the next Save.
    if (!CardQ->isEditing())
        CardQ->Edit();
    ZF(CardQ, "CDSIGNSTATE").setAsInteger(SignStateCB->itemData(Index).toInt());
}

void TZakazToCreateF::UpdateCaption()
{
    QString name;
    views::GetDocTypeName(kWorkOrderType, name);
    // The name stored for the document type wins; the fixed title serves when the lookup gives
    // none.
    setWindowTitle(name.isEmpty() ? QStringLiteral("Заказ-наряд") : name);
}

void TZakazToCreateF::NaryadListBeforeInsert()
{
    // A product starts from the item chosen for it: the navigator's and the
    // grid's own insert come to AddProduct once theirs has unwound.
    if (!m_productChoiceOpen) {
        // The insert is refused first and done later: AddProduct asks for the item, sets
        // m_productChoiceOpen and appends again, and that second insert passes this test.
        QTimer::singleShot(0, this, [this] { ui::guarded([this] { AddProduct(); }, this); });
        data::abortSilently();
    }
}

void TZakazToCreateF::NaryadListAfterInsert()
{
    // Setting the quantity here starts no rebuild of steps, because QuantityChanged returns unless
    // the row is in the Edit state. The item's code and name follow from AddProduct after Append
    // returns.
    ZF(NaryadListQ, "PLACEHOWMANY").setAsInteger(1);
    ZF(NaryadListQ, "CDSIGNSTATE").setAsInteger(kNewState);
    ZF(NaryadListQ, "CDSIGNDOCUM").setAsInteger(kProductType);
    ZF(NaryadListQ, "CD1").setAsInteger(0);
}

void TZakazToCreateF::NaryadListBeforePost()
{
    // The header takes its key first; both are written in one transaction.
    if (CardQ->isEditing())
        CardQ->Post();
    // A product is a row of DocumRef like the header and takes its number from the same key. One
    // that has a number keeps it: product 700 edited again stays 700.
    data::Field &key = ZF(NaryadListQ, "CDDOCUM");
    if (key.IsNull() || key.AsInteger() <= 0)
        key.setAsInteger(shell::NextKey(QStringLiteral("DocumRef")));
    // Has to follow the header's Post above, which gives a new header its key through TakeNewKey.
    // If that number is 501, the product gets 501 as its parent and not -1.
    ZF(NaryadListQ, "CDDOCUMPARENT").setAsInteger(ZF(CardQ, "CDDOCUM").AsInteger());
}

void TZakazToCreateF::NaryadListBeforeDelete()
{
    // A product not yet written, told by its update status or by the lack of a key above 0, has
    // nothing to delete in the database, so returning lets the ordinary delete remove the row.
    const bool unsaved = NaryadListQ->updateStatus() == data::UpdateStatus::Inserted;
    const int key = ZF(NaryadListQ, "CDDOCUM").AsInteger();
    if (unsaved || key <= 0)
        return; // it only leaves the cache
    // A saved product is deleted in the database right here, so both outcomes abort the cached
    // delete. Refused, the row stays; done, a delete left in the cache would run DocumDelete a
    // second time on the next Save.
    if (!shell::DeleteDocum(key, true, nullptr))
        data::abortSilently();
    // Gone from the database; the card reads its products again once this
    // delete has unwound, what else was typed saved first.
    QTimer::singleShot(0, this, [this] {
        ui::guarded(
            [this] {
                // RefreshData closes both cached sets, so pending edits are saved before it. When
                // that save gives false, the reading is skipped and the edits stay in the card.
                if (IsModified() && !Save())
                    return;
                RefreshData();
            },
            this);
    });
    data::abortSilently();
}

void TZakazToCreateF::NaryadListAfterOpen()
{
    SignStateNQ->Close();
    SignStateNQ->ParamByName(QStringLiteral("cdSignDocum")).setAsInteger(kProductType);
    SignStateNQ->Open();
    // The handler is attached at each opening of the products; without a quantity field the card
    // works on without it.
    if (data::Field *quantity = NaryadListQ->FindField(QStringLiteral("PLACEHOWMANY")))
        quantity->setOnChange([this](data::Field &) { QuantityChanged(); });
    // ProductChanged compares with 0 or a row's key, so -1 makes its next call treat the row as
    // new, even if the same product is current again.
    m_shownProduct = -1;
    ReopenSteps();
}

void TZakazToCreateF::QuantityChanged()
{
    // Only a product already saved rebuilds its steps: a new row is written
    // with the card.
    if (m_savingProducts || NaryadListQ->State() != data::DataSetState::Edit
        || ZF(NaryadListQ, "PLACEHOWMANY").IsNull())
        return;
    // The key is taken now and compared again in the timer: by then another row may be current or
    // the list closed, and the procedure would get another product's values. The wait is needed
    // because saving posts the very row whose field is still changing.
    const int product = ZF(NaryadListQ, "CDDOCUM").AsInteger();
    QTimer::singleShot(0, this, [this, product] {
        ui::guarded(
            [this, product] {
                if (!NaryadListQ->Active() || ZF(NaryadListQ, "CDDOCUM").AsInteger() != product)
                    return;
                // Stops a quantity change during the save from queuing a second round, as the flag
                // is tested at the top. It is cleared on the exception path as well, or later
                // changes would be ignored.
                m_savingProducts = true;
                bool saved = false;
                try {
                    bool success = false;
                    // Writes the products alone. A header in edit is posted by
                    // NaryadListBeforePost, but its changes stay in the cache until the card is
                    // saved.
                    saved = controls::SaveDataSets({NaryadListQ}, success) && success;
                } catch (...) {
                    m_savingProducts = false;
                    throw;
                }
                m_savingProducts = false;
                DataChange();
                if (!saved)
                    return;
                // Rebuilds the product's steps for the new quantity. Item, version and quantity
                // come from the product's row, the firms and the date from the header: changing
                // product 700 from 1 to 3 sends CDDOCUM 700 and HMIN 3. A save that gave false has
                // already returned, so the steps do not run ahead of the stored quantity.
                data::StoredProc update(shell::DrugDataModule->MainBase());
                update.setStoredProcName(QStringLiteral("UPDATE_ZAKAZTOCREATE_LIST"));
                update.ParamByName(QStringLiteral("CDMAIN")).setAsInteger(ZF(NaryadListQ, "CDMAINADD").AsInteger());
                update.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(ZF(CardQ, "CDCLIENTSELF").AsInteger());
                update.ParamByName(QStringLiteral("CDGOODSOUT")).setAsInteger(ZF(CardQ, "CDGOODSOUT").AsInteger());
                update.ParamByName(QStringLiteral("CDGOODSIN")).setAsInteger(ZF(CardQ, "CDGOODSIN").AsInteger());
                update.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(product);
                update.ParamByName(QStringLiteral("ONDATE")).setAsDateTime(ZF(CardQ, "DOCDATE").AsDateTime());
                update.ParamByName(QStringLiteral("CDVERSION")).setAsInteger(ZF(NaryadListQ, "CD1").AsInteger());
                update.ParamByName(QStringLiteral("HMIN")).setAsFloat(ZF(NaryadListQ, "PLACEHOWMANY").AsFloat());
                controls::ExecProcInTransaction(update);
                ReopenSteps();
            },
            this);
    });
}

void TZakazToCreateF::AddProduct()
{
    // A product needs a written header to belong to, so a changed card, or one whose key is still
    // -1, is saved before the item list opens. A refused save ends the command.
    if (IsModified() || DocumentKey() <= 0) {
        // Taken before saving. With no product yet, the whole card is read again under the
        // header's final key; with products present, the list stays as it is.
        const bool first = NaryadListQ->IsEmpty();
        if (!Save())
            return;
        if (first)
            RefreshData();
    }
    int cdMain = 0;
    QString obozn;
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("MainRef"), QStringLiteral("ZakazToCreateNomList"), cdMain,
                                           obozn, accept, nullptr);
    if (!accept || cdMain <= 0)
        return;
    // While this is set, NaryadListBeforeInsert lets the Append through. The guard clears it on
    // return and on an exception, so the next insert from the navigator or the grid comes here for
    // an item again.
    m_productChoiceOpen = true;
    const auto closed = qScopeGuard([this] { m_productChoiceOpen = false; });
    NaryadListQ->Append();
    ZF(NaryadListQ, "CDMAINADD").setAsInteger(cdMain);
    ZF(NaryadListQ, "OBOZN").setAsString(obozn);
    // The row stays unposted with the quantity column selected, ready for typing over the default
    // of 1. A negative index means the column was not found, and the selection is left alone.
    const int quantityColumn = NaryadListG->IndexOfField(QStringLiteral("PLACEHOWMANY"), true);
    if (quantityColumn >= 0)
        NaryadListG->setSelectedColumn(quantityColumn);
    NaryadListG->setFocus();
}

void TZakazToCreateF::ProductChanged()
{
    // A closed or empty list counts as product 0.
    const int product = NaryadListQ->Active() && !NaryadListQ->IsEmpty() ? ZF(NaryadListQ, "CDDOCUM").AsInteger() : 0;
    // The data source reports changes within a row too; without this test typing in a product
    // would close and reopen the steps.
    if (product == m_shownProduct)
        return;
    m_shownProduct = product;
    if (product > 0)
        GlbRec().SetcdDocum(product);
    // With the button down, an open list already serves the whole order and is kept. With it up,
    // moving from product 700 to 701 reads the steps again; a closed list is opened in both cases.
    if (!(ListQ->Active() && StepOptionsAll()))
        ReopenSteps();
}

void TZakazToCreateF::ReopenSteps()
{
    // Remembers the step by maker and item, not by position, as the new reading may give other
    // rows. It stays invalid when there was no step to return to.
    QVariant at;
    if (ListQ->Active() && !ListQ->IsEmpty())
        at = QVariantList{ZF(ListQ, "CDCLIENTSELFSTEP").Value(), ZF(ListQ, "CDMAINSTEP").Value()};
    // Closed even if nothing is opened afterwards: the AfterClose handler then closes the rests,
    // so neither grid keeps old rows when the products are closed.
    ListQ->Close();
    if (!NaryadListQ->Active())
        return;
    // A product being edited or inserted is not asked for; the order's key goes in instead. For
    // order 500, product 700 at rest gives CDDOCUM 700, while the same row in edit, or an empty
    // list, gives 500.
    const int product =
        !NaryadListQ->IsEmpty() && !NaryadListQ->isEditing() ? ZF(NaryadListQ, "CDDOCUM").AsInteger() : 0;
    ListQ->ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(product > 0 ? product : DocumentKey());
    ListQ->ParamByName(QStringLiteral("flAll")).setAsInteger(StepOptionsAll() ? 1 : 0);
    ListQ->Open();
    if (at.isValid())
        ListQ->Locate(QStringLiteral("CDCLIENTSELFSTEP;CDMAINSTEP"), at);
    // AfterOpen has opened the rests for the first row already; after Locate they are opened again
    // for the step now current.
    OpenRests();
    StepsDataChange();
}

void TZakazToCreateF::StepsAfterOpen()
{
    OpenRests();
}

void TZakazToCreateF::OpenRests()
{
    // Closed before the test, so that without a step the material grid goes empty and does not
    // keep an earlier step's rows.
    RestQ->Close();
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // cdMove and cdClientSelf come from the current step, cdDocum is the order's key.
    // StepsDataChange and CreateMoveBtnClick read these parameters back, so they also record which
    // step the open rests belong to.
    RestQ->ParamByName(QStringLiteral("cdMove")).setAsInteger(ZF(ListQ, "CDMOVE").AsInteger());
    RestQ->ParamByName(QStringLiteral("OnDate")).setAsDateTime(today());
    RestQ->ParamByName(QStringLiteral("flAll")).setAsInteger(StepOptionsAll() ? 1 : 0);
    RestQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    RestQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(ZF(ListQ, "CDCLIENTSELFSTEP").AsInteger());
    RestQ->Open();
}

// Without a current step the answer is the number 0 and not an empty QVariant, so isValid does not
// tell a caller whether there is a step.
QVariant TZakazToCreateF::StepValue(const char *Field) const
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return 0;
    return ZF(ListQ, Field).Value();
}

void TZakazToCreateF::DataChange()
{
    UpdateSaveCommands();
    // The firms the steps were derived for stay while there are products.
    const bool noProducts = !NaryadListQ->Active() || NaryadListQ->IsEmpty();
    for (controls::TKivDBRefEdit *e : {ClientSelfRE, GoodsInRE, GoodsOutRE})
        e->setEnabled(noProducts);
    // Points the report context at the order. When the current product changes, ProductChanged
    // runs after this and puts the product's key there, so the two calls in the constructor's
    // handler must keep their order.
    if (CardQ->Active() && !CardQ->IsEmpty())
        GlbRec().SetcdDocum(DocumentKey());
}

void TZakazToCreateF::StepsDataChange()
{
    const bool steps = ListQ->Active() && !ListQ->IsEmpty();
    // The reverse of the buttons below: a list can be recreated only while it is empty, so
    // existing steps have to be cleared with DelAllBtn first.
    RecreateListBtn->setEnabled(!steps);
    DelAllBtn->setEnabled(steps);
    CreateBtn->setEnabled(steps);
    EditBtn->setEnabled(steps);
    CreateMoveBtn->setEnabled(steps);
    if (steps) {
        GlbRec().cdMove = ZF(ListQ, "CDMOVE").AsInteger();
        GlbRec().cdMain = ZF(ListQ, "CDMAINSTEP").AsInteger();
        // The parameter tells which step the rests were read for. With rests of step 31 open and
        // step 32 current they are read again; a further event on step 32 changes nothing. A
        // closed RestQ is left to ReopenSteps and its handlers.
        if (RestQ->Active() && RestQ->ParamByName(QStringLiteral("cdMove")).AsInteger() != GlbRec().cdMove)
            OpenRests();
    }
}

void TZakazToCreateF::RefreshData()
{
    // The place is kept by item code, so with two products of the same item Locate may settle on
    // the other one.
    const QVariant product =
        NaryadListQ->Active() && !NaryadListQ->IsEmpty() ? ZF(NaryadListQ, "CDMAINADD").Value() : QVariant();
    CardQ->Close();
    CardQ->Open();
    // Closing the products closes steps and rests through AfterClose, and opening them brings both
    // back through NaryadListAfterOpen, so neither needs a call here.
    NaryadListQ->Close();
    NaryadListQ->Open();
    if (product.isValid())
        NaryadListQ->Locate(QStringLiteral("CDMAINADD"), product);
    DataChange();
}

std::vector<data::DataSet *> TZakazToCreateF::SavedDataSets()
{
    // Header first: a product row carries the header's key as cdDocumParent, so the order has to
    // be written before it.
    return {CardQ, NaryadListQ};
}

void TZakazToCreateF::CreateBtnClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // Need less what is made, unprocessed and in work. A need of 10 with 4 made, 1 unprocessed and
    // 2 in work leaves 3 and the dialog opens; with 5 in work it leaves 0 and the message appears.
    const double remaining = ZF(ListQ, "HOWMANYNEED").AsFloat() - ZF(ListQ, "HOWMANY").AsFloat()
                             - ZF(ListQ, "HOWMANYFICTIVE").AsFloat() - ZF(ListQ, "HOWMANYINWORK").AsFloat();
    // Differences of doubles seldom come out as an exact 0: 0.8 - 0.7 - 0.1 leaves about 8e-17,
    // which a plain test against 0 would take for work still to do. The negated form also stops on
    // a NaN.
    if (!(remaining > kStepEpsilon))
        throw rtl::Error(QStringLiteral("Все необходимые документы для изготовления ступени созданы"));
    const bool all = StepOptionsAll();
    // The key and the type sent below must name the same document: the order with 150 when the
    // button is down, the current product with 151 otherwise.
    const int key = all ? DocumentKey() : ZF(NaryadListQ, "CDDOCUM").AsInteger();
    const QString params = QStringLiteral("ID=%1;cdSignDocum=%2;cdClientSelf=%3;cdGoodsIn=%4;cdGoodsOut=%5")
                               .arg(key)
                               .arg(all ? kWorkOrderType : kProductType)
                               .arg(ZF(ListQ, "CDCLIENTSELFSTEP").AsInteger())
                               .arg(ZF(ListQ, "CDGOODSINSTEP").AsInteger())
                               .arg(ZF(ListQ, "CDGOODSOUTSTEP").AsInteger());
    auto dialog = views::TView::make<TZakazToCreateSet>(params);
    if (dialog->ShowModal() != 1)
        return;
    // The dialog's quantities are not among the parameters: they wait in a temporary table of the
    // connection, so the procedure has to run on the same MainBase.
    data::StoredProc create(shell::DrugDataModule->MainBase());
    create.setStoredProcName(QStringLiteral("CREATE_ZAKAZTOCREATE_STEP"));
    create.ParamByName(QStringLiteral("DOCNUMBER")).setAsString(ZF(CardQ, "DOCNUMBER").AsString());
    create.ParamByName(QStringLiteral("DOCDATE")).setAsDateTime(today());
    create.ParamByName(QStringLiteral("CDMOVEIN")).setAsInteger(ZF(ListQ, "CDMOVE").AsInteger());
    create.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(ZF(ListQ, "CDCLIENTSELFSTEP").AsInteger());
    create.ParamByName(QStringLiteral("CDGOODSOUT")).setAsInteger(ZF(ListQ, "CDGOODSOUTSTEP").AsInteger());
    create.ParamByName(QStringLiteral("CDDOCUMIN")).setAsInteger(DocumentKey());
    controls::ExecProcInTransaction(create);
    ReopenSteps();
    // CDDOCUM is the procedure's result, CDDOCUMIN above the order's key going in. The steps are
    // read again before the new document's window opens; without a key above 0 no window opens.
    const int made = create.ParamByName(QStringLiteral("CDDOCUM")).AsInteger();
    if (made > 0)
        views::OpenDocument(made, 0, 0, false);
}

void TZakazToCreateF::EditBtnClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // The list lives with the card, its window's commands with it.
    auto *CreatesSQList = new views::TKivSQLList(this);
    CreatesSQList->SetSQL({QStringLiteral("select cdMove, cdDocum, DocDate, DocNumber, Comment, HowmanyVisible,"),
                           QStringLiteral("  PriceVisible, SummaVisible"),
                           QStringLiteral("from SELECT_ZTC_CREATES (:cdmove, :cddocumin, :cdclientself)")});
    CreatesSQList->SetDeleteSQL(
        {QStringLiteral("execute procedure Delete_ZakazToCreate_Step (:OLD_cdMove, :OLD_cdDocum)")});
    CreatesSQList->SetMementoID(QStringLiteral("Список: Изготовления для ступени заказ-наряда"));
    CreatesSQList->SetFormCaption(QStringLiteral("Изготовления"));
    // The two keys have different jobs: cdMove identifies a row of the list, cdDocum is the
    // document the view button opens. The delete procedure above takes both.
    CreatesSQList->SetKeyField(QStringLiteral("cdMove"));
    CreatesSQList->SetViewField(QStringLiteral("cdDocum"));
    CreatesSQList->SetViewKind(views::TViewKind::vkDocument);
    CreatesSQList->SetEditBtnCaption(QStringLiteral("Просмотр"));
    CreatesSQList->SetEditBtnEnabled(true);
    CreatesSQList->SetDelBtnEnabled(true);
    CreatesSQList->SetNewBtnEnabled(false);
    CreatesSQList->SetSaveBtnEnabled(false);
    CreatesSQList->SetSaveAfterPost(true);
    CreatesSQList->SetReadOnly(false);
    CreatesSQList->SetAggregates({QStringLiteral("HOWMANYVISIBLE"), QStringLiteral("SUMMAVISIBLE")});
    CreatesSQList->SetColumns(gridColumns({
        {"DOCDATE", "Дата документа", "dd.mm.yyyy", true, true},
        {"DOCNUMBER", "Номер документа", "", true, true},
        {"COMMENT", "Комментарий", "", true, true},
        {"HOWMANYVISIBLE", "Количество", "#0.####", true, true},
        {"PRICEVISIBLE", "Цена", "0.00", true, true},
        {"SUMMAVISIBLE", "Сумма", "0.00", true, true},
    }));
    // The list gets the values of the step current now; moving to another step in the card
    // afterwards does not change what it shows.
    CreatesSQList->SetParam(QStringLiteral("cdmove"), ZF(ListQ, "CDMOVE").AsInteger());
    CreatesSQList->SetParam(QStringLiteral("cddocumin"), DocumentKey());
    CreatesSQList->SetParam(QStringLiteral("cdclientself"), ZF(ListQ, "CDCLIENTSELFSTEP").AsInteger());
    CreatesSQList->Show();
}

void TZakazToCreateF::RecreateListBtnClick()
{
    // The procedure gets the product's values from the grid's row, so pending edits are saved
    // first and the database and the parameters agree. A refused save stops the command before any
    // step is touched.
    if (IsModified() && !Save())
        return;
    if (!NaryadListQ->Active() || NaryadListQ->IsEmpty())
        return;
    // The destructor reads the card again on each way out below, an exception from the procedure
    // included. The call goes through ui::guarded because an exception leaving a destructor during
    // unwinding ends the program.
    struct Reopen
    {
        TZakazToCreateF *form;
        ~Reopen()
        {
            // The steps as the database has them, after a failure too.
            ui::guarded([this] { form->RefreshData(); }, form);
        }
    } reopen{this};
    // Declared after the guard, so this object is destroyed before RefreshData runs.
    data::StoredProc recreate(shell::DrugDataModule->MainBase());
    recreate.setStoredProcName(QStringLiteral("ZAKAZTOCREATE_LIST_RECREATE"));
    recreate.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(ZF(NaryadListQ, "CDDOCUM").AsInteger());
    recreate.ParamByName(QStringLiteral("CDMAININ")).setAsInteger(ZF(NaryadListQ, "CDMAINADD").AsInteger());
    recreate.ParamByName(QStringLiteral("CDVERSION")).setAsInteger(ZF(NaryadListQ, "CD1").AsInteger());
    recreate.ParamByName(QStringLiteral("HOWMANYIN")).setAsFloat(ZF(NaryadListQ, "PLACEHOWMANY").AsFloat());
    recreate.ParamByName(QStringLiteral("FLALL")).setAsInteger(StepOptionsAll() ? 1 : 0);
    controls::ExecProcInTransaction(recreate);
}

void TZakazToCreateF::DelAllBtnClick()
{
    // The same device as in RecreateListBtnClick: the card is read again whether the procedure
    // succeeds or throws.
    struct Reopen
    {
        TZakazToCreateF *form;
        ~Reopen()
        {
            ui::guarded([this] { form->RefreshData(); }, form);
        }
    } reopen{this};
    data::StoredProc clear(shell::DrugDataModule->MainBase());
    clear.setStoredProcName(QStringLiteral("ZAKAZ_TO_CREATE_CLEARLIST"));
    // Without products there is no product key to send, so the order's own key goes in and steps
    // kept under the order can still be cleared.
    clear.ParamByName(QStringLiteral("CDDOCUM"))
        .setAsInteger(NaryadListQ->IsEmpty() ? DocumentKey() : ZF(NaryadListQ, "CDDOCUM").AsInteger());
    clear.ParamByName(QStringLiteral("FLALL")).setAsInteger(StepOptionsAll() ? 1 : 0);
    controls::ExecProcInTransaction(clear);
}

void TZakazToCreateF::CreateMoveBtnClick()
{
    // The transfer is described by RestQ's parameters, so the rests must be open. OpenRests leaves
    // them closed when there is no current step, and the second test then ends the command.
    if (!RestQ->Active())
        OpenRests();
    if (!RestQ->Active())
        return;
    // Taken back from RestQ's parameters and not from ListQ, so the dialog works on the step whose
    // rests are on screen. The date goes as text, since the parameters form one string.
    const QString params = QStringLiteral("ID=%1;cdMove=%2;cdClientSelf=%3;flAll=%4;OnDate=%5")
                               .arg(DocumentKey())
                               .arg(RestQ->ParamByName(QStringLiteral("cdMove")).AsInteger())
                               .arg(RestQ->ParamByName(QStringLiteral("cdClientSelf")).AsInteger())
                               .arg(RestQ->ParamByName(QStringLiteral("flAll")).AsInteger())
                               .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    auto dialog = views::TView::make<TZakazToCreateMove>(params);
    if (dialog->ShowModal() != 1)
        return;
    data::StoredProc move(shell::DrugDataModule->MainBase());
    move.setStoredProcName(QStringLiteral("ZAKAZTOCREATE_MOVE"));
    // Runs without parameters: the rows the dialog wrote on this connection tell it what to move.
    controls::ExecProcInTransaction(move);
    ReopenSteps();
}

void TZakazToCreateF::MovesBtnClick()
{
    auto *MovesL = new views::TKivSQLList(this);
    // Lists the documents at the source end of the order's links of kind 2. The joins are inner,
    // so a linked document whose type has no SignDocumRef row does not appear.
    MovesL->SetSQL({QStringLiteral("select D.cdDocum, D.DocDate, D.DocNumber, D.Comment, D.cdSignDocum,"),
                    QStringLiteral("  SD.Name SignDocum"),
                    QStringLiteral("from DocumLink DL, DocumRef D, SignDocumRef SD"),
                    QStringLiteral("where DL.cdSignLink = 2 and DL.cdDocumTo = :cdDocum and"),
                    QStringLiteral("  DL.cdDocumFrom = D.cdDocum and D.cdSignDocum = SD.cdSignDocum")});
    MovesL->SetDefaultOrderingList({QStringLiteral("DocDate, cdSignDocum desc")});
    // DocumDelete takes the document with its lines and links, and keeps
    // the authorship rule; the list asks first.
    MovesL->SetDeleteSQL({QStringLiteral("execute procedure DocumDelete(:OLD_cdDocum)")});
    MovesL->SetMementoID(QStringLiteral("Список: Перемещения п/ф"));
    MovesL->SetFormCaption(QStringLiteral("Перемещения п/ф"));
    MovesL->SetKeyField(QStringLiteral("cdDocum"));
    MovesL->SetViewField(QStringLiteral("cdDocum"));
    MovesL->SetViewKind(views::TViewKind::vkDocument);
    MovesL->SetEditBtnEnabled(true);
    MovesL->SetDelBtnEnabled(true);
    MovesL->SetNewBtnEnabled(false);
    MovesL->SetSaveBtnEnabled(false);
    MovesL->SetSaveAfterPost(true);
    MovesL->SetReadOnly(false);
    MovesL->SetColumns(gridColumns({
        {"DOCDATE", "Дата", "dd.mm.yyyy", true, true},
        {"DOCNUMBER", "№ док", "", true, true},
        {"COMMENT", "Примечание", "", true, true},
        {"SIGNDOCUM", "Тип документа", "", true, true},
        {"CDSIGNDOCUM", "Код типа док", "", true, false},
    }));
    // The condition finds its column by the caption "Код типа док", so the hidden CDSIGNDOCUM
    // column has to stay in the list above and its caption has to match this text.
    controls::TKivDrawConditionDesc transfer;
    transfer.Condition = QStringLiteral("Поле_Целое('Код типа док') = 2");
    transfer.BackGround = 0xFF8000; // RGB #0080FF, stored blue first
    transfer.DefaultBackGround = false;
    MovesL->SetDrawConditions({transfer});
    MovesL->SetParam(QStringLiteral("cdDocum"), View() ? View()->ID() : DocumentKey());
    MovesL->Show();
}

void TZakazToCreateF::LoadSettings(const controls::XmlNode &Node)
{
    // The products grid is not handed over here or in SaveSettings, so its columns start as
    // BuildControls sets them.
    LoadFormAndGrids(*this, Node, {ListGr, RestG});
    // With signals blocked, restoring the button does not fire toggled and so reads no steps; the
    // next ReopenSteps picks the state up. A missing attribute counts as 1, the button down.
    const QSignalBlocker quiet(ForAllBtn);
    ForAllBtn->setChecked(Node.attribute(QStringLiteral("ForAllBtnDown"), QStringLiteral("1")).toInt() == 1);
}

void TZakazToCreateF::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListGr, RestG});
    Node.setAttribute(QStringLiteral("ForAllBtnDown"), ForAllBtn->isChecked() ? 1 : 0);
}

} // namespace documents
