/*
 * Edits one inventory count: a header in CardQ and its lines in ListQ, on top of the common trade
 * card. Lines come from the goods list through NewLine or in bulk from the selection card, whose
 * rows arrive as a view notification; both ways end in FillLines and AppendLine. Commands that
 * change the count first pass CheckLock where it applies and then CanClose, which saves pending
 * edits, because the database procedures work on stored rows. Revision switches header and lines
 * between open and applied, and ShowState brings the buttons back in line with the header after
 * changes.
 */
#include "documents/rev_card_new_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "documents/grid_columns.h"
#include "documents/revision_select_card.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

namespace documents {

namespace {

// Must equal the type number under which the factory registers TRevCardNewDoc; it also selects the
// allowed states and the right that is checked for unlocking.
constexpr int kInventoryType = 9;
// These two are values of CDSIGNSTATE. The 10 compared with UPDATESTATE further down is another
// field's value and means a locked document, so the two must not be merged.
constexpr int kStateOpen = 10;
constexpr int kStateApplied = 30;
constexpr int kInventoryClient = 1002;
constexpr int kRightLock = 10;

const QString kHeaderSelect =
    QStringLiteral("SELECT D.*, C.Client, F.Client ClientSelf, F.cdClientParent cdClientSelfParent,\n"
                   "  MO.HumanName, MO.Truck, MO.TimeArrive, MO.PlaceHowMany, MO.GoodsOrder, MO.ThroughName,\n"
                   "  MO.DemandName, MO.AllowName, MO.StoreMan, MO.StartUnload, MO.StopUnload,\n"
                   "  ST.SignState, SD.Name SignDocum, MR.Money, DL.Client ClientDiller, GI.Client GoodsIn\n"
                   "FROM DocumRef D\n"
                   "LEFT JOIN ClientRef C ON C.cdClient = D.cdClient\n"
                   "LEFT JOIN ClientRef F ON F.cdClient = D.cdClientSelf\n"
                   "LEFT JOIN MoveOrderRef MO ON MO.cdDocum = D.cdDocum\n"
                   "LEFT JOIN SignStateRef ST ON ST.cdSignState = D.cdSignState\n"
                   "LEFT JOIN SignDocumRef SD ON SD.cdSignDocum = D.cdSignDocum\n"
                   "LEFT JOIN MoneyRef MR ON MR.cdMoney = D.cdMoney\n"
                   "LEFT JOIN ClientRef DL ON DL.cdClient = D.cdClientDiller\n"
                   "LEFT JOIN ClientRef GI ON GI.cdClient = D.cdGoodsIn\n"
                   "WHERE D.cdDocum = :cdDocum\n"
                   "ORDER BY D.DocDate, D.DocNumber");

// The header's columns the count writes: on a change, and on a new count
// also its account.
const QStringList kHeaderColumns{"cdSignDocum",    "cdClientSelf",  "cdClient",         "cdClientEmployee",
                                 "cdSignState",    "cdDocumParent", "DocDate",          "RealDate",
                                 "DocNumber",      "Document",      "ReportState",      "UpdateState",
                                 "DeleteState",    "Comment",       "UserNameComplete", "cdSignDetail",
                                 "cdClientDiller", "cdPaymentType", "cdMoney",          "MoneyRate",
                                 "Prod_P",         "FIO",           "cdGoodsIn",        "Cd1",
                                 "PriceNum"};

// The insert list is the update list plus the account, so an existing count's account is not
// rewritten. The account goes in just before cdGoodsIn: that entry is at index 22, so the account
// takes 22 and cdGoodsIn moves to 23. indexOf is case sensitive, so the entry must stay in
// kHeaderColumns in exactly this spelling.
QStringList insertColumns()
{
    QStringList columns = kHeaderColumns;
    columns.insert(columns.indexOf(QStringLiteral("cdGoodsIn")), QStringLiteral("cdAccountClientSelf"));
    return columns;
}

// A line is shown with its unit, group, operation, state and manufacturer.
const QString kLinesSelect = QStringLiteral(
    "SELECT L.*, M.BarCode || ' ' || M.Obozn OboznBar, M.cdMsh cdMSH_Main,\n"
    "  COALESCE(NULLIF(TRIM(MF.ManufactObozn), ''), M.Obozn) Obozn, M.cdSign, M.Designer, M.Articul,\n"
    "  M.OboznCash, M.BarCode, M.Gamma, M.SelfSize, M.Collection, Ms.Msh, S.Sign, E.Economy, ST.SignState,\n"
    "  MC.ClientShort Manufacturer\n"
    "FROM MoveList L\n"
    "JOIN MainRef M ON M.cdMain = L.cdMain\n"
    "JOIN MshRef Ms ON Ms.cdMsh = L.cdMsh\n"
    "JOIN SignRef S ON S.cdSign = M.cdSign\n"
    "JOIN EconomyRef E ON E.cdEconomy = COALESCE(L.cdEconomy, 0)\n"
    "JOIN SignStateRef ST ON ST.cdSignState = COALESCE(L.cdSignState, 0)\n"
    "JOIN ManufacturerRef MF ON MF.cdManufacturer = L.cdManufacturer\n"
    "LEFT JOIN ClientRef MC ON MC.cdClient = MF.cdClient\n"
    "WHERE L.cdDocum = :cdDocum");

// The columns the insert and update statements write to MoveList. Names that the select takes from
// joined tables, such as OBOZN, BARCODE and MANUFACTURER, and the calculated DIFFHOWMANY are left
// out, because they are for display and are not stored with the line.
const QStringList kLineColumns{"CDMOVE",
                               "CDDOCUM",
                               "CDMAIN",
                               "CDMSH",
                               "CDMSHMAIN",
                               "CDSIGNCOMPLETED",
                               "CDSIGNMOVE",
                               "COMPLETEDDATE",
                               "DOCHOWMANYVISIBLE",
                               "HOWMANYVISIBLE",
                               "DOCHOWMANY",
                               "PRICEBASEVISIBLE",
                               "DISCOUNT",
                               "PRICEVISIBLE",
                               "REST",
                               "DEBET",
                               "CREDIT",
                               "ANALYTICAL",
                               "CONSIGNMENT",
                               "FITDATE",
                               "COMMENT",
                               "CDDOCUMREPRICE",
                               "NDS_P",
                               "SUMMAVISIBLE",
                               "PRICESCFVISIBLE",
                               "NDSVISIBLE",
                               "SUMMNDSVISIBLE",
                               "SUMMPRODVISIBLE",
                               "PRODVISIBLE",
                               "CDPROD",
                               "PRICERETAILVISIBLE",
                               "MONEYRATE",
                               "PROD_P",
                               "CDMONEY",
                               "SUMMASCFVISIBLE",
                               "CDCALC",
                               "LINEPOS",
                               "COUNTRY",
                               "CUSTOMDECL",
                               "EXTENDED_ATTR",
                               "CDECONOMY",
                               "ADDPRM",
                               "cdEconomyType",
                               "Gradus",
                               "Temper",
                               "AkcVisible",
                               "SummaAKCVisible",
                               "cdCreateVersion",
                               "cdSignState",
                               "cdManufacturer"};

// The grid's columns: the shown ones in order, then hidden ones the user may show.
const GridColumn kColumns[] = {
    {"OBOZN", "Наименование", "", true, true},
    {"BARCODE", "Штрих-код", "", true, true},
    {"HOWMANYVISIBLE", "Кол.факт.", "#0.####", false, true},
    {"DOCHOWMANYVISIBLE", "Кол.системы", "#0.####", true, true},
    {"PRICEVISIBLE", "Цена", "#,##0.00", false, true},
    {"SUMMAVISIBLE", "Сумма", "#,##0.00", false, true},
    {"COMMENT", "Комментарий", "", false, true},
    {"MANUFACTURER", "Изготовитель", "", true, true},
    {"SIGNSTATE", "Состояние", "", true, true},
    {"DIFFHOWMANY", "Разница", "#0.####", true, false},
    {"MSH", "Ед. изм.", "", true, false},
    {"LINEPOS", "№ п/п", "", true, false},
    {"CDMAIN", "Код", "", true, false},
};

// Shorthand for reading and writing a field. The pointer is dereferenced at once, so the name must
// be a field of the query's select or one added with AddField; a renamed select column has to be
// followed in the callers.
data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

TRevCardNewForm::TRevCardNewForm(QWidget *parent)
    : TTradeCardForm(parent)
{
    setObjectName(QStringLiteral("RevCardNewForm"));
    resize(900, 600);
    CardQ->setSQL(kHeaderSelect);
    CardUpd->setModifySQL(HeaderModifySql(kHeaderColumns, DeliveryColumns()));
    CardUpd->setInsertSQL(HeaderInsertSql(insertColumns(), DeliveryColumns()));
    CardUpd->setDeleteSQL(HeaderDeleteSql());
    // The select uses inner joins for goods, unit and manufacturer, so a line whose key has no
    // match there vanishes from the grid. A null economy or state is read as 0, but a null
    // manufacturer is not, which is why new lines get an explicit 0.
    ListQ->setSQL(kLinesSelect);
    ListUpd->setInsertSQL(LineInsertSql(kLineColumns));
    ListUpd->setModifySQL(LineUpdateSql(kLineColumns));
    ListUpd->setDeleteSQL(QStringLiteral("delete from MoveList where CDMOVE = :OLD_CDMOVE"));
    // Clear and Add are bracketed so that the ordering changes as one step, from whatever the base
    // class set to cdMain alone.
    ListQ->Ordering().BeginUpdate();
    ListQ->Ordering().Clear();
    ListQ->Ordering().Add(QStringLiteral("cdMain"));
    ListQ->Ordering().EndUpdate();
    ListQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    // DIFFHOWMANY is in no table, so the field has to be added by hand before the grid column of
    // that name and ListQCalcFields can use it.
    ListQ->AddField(QStringLiteral("DIFFHOWMANY"), data::FieldType::Float);
    ListQ->OnCalcFields = [this](data::DataSet &) { ListQCalcFields(); };
    BuildControls();
}

// The calculator was built on ListQ and goes first. The handler is then cleared because its lambda
// holds this: a recalculation while the base class is torn down would otherwise call into a part
// of the object that is already destroyed.
TRevCardNewForm::~TRevCardNewForm()
{
    LineCalculator.reset();
    ListQ->OnCalcFields = nullptr;
}

void TRevCardNewForm::BuildControls()
{
    // The invoices' replacement and price-list commands are not a count's.
    NewMainBtn->setVisible(false);
    EditBtn->setVisible(false);
    NewBtn->setText(QStringLiteral("Новый <F3>"));
    // The cast is unchecked, so the base class must have given ControlsSB a box layout before this
    // runs.
    auto *bar = static_cast<QBoxLayout *>(ControlsSB->layout());
    const auto lineButton = [&](const char *name, const QString &caption, auto click) {
        auto *b = new QPushButton(caption, ControlsSB);
        b->setObjectName(QLatin1String(name));
        // Without focus on click, an editor or grid cell keeps the focus while the button's
        // command runs.
        b->setFocusPolicy(Qt::NoFocus);
        // click is captured by copy because the slot runs long after this helper and its arguments
        // are gone.
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { click(); }, this); });
        // Inserting at count - 1 keeps the layout's last item last, so the new controls line up
        // before it in the order they are created.
        bar->insertWidget(bar->count() - 1, b);
        return b;
    };
    ListAnotherBtn =
        lineButton("ListAnotherBtn", QStringLiteral("Список по остаткам <F5>"), [this] { ListAnotherBtnClick(); });
    RefreshDHMLineBtn = lineButton("RefreshDHMLineBtn", QStringLiteral("Проставить компьютерное количество на строке"),
                                   [this] { RefreshDHMBtnClick(false); });
    RecalcPricesBtn =
        lineButton("RecalcPricesBtn", QStringLiteral("Пересчитать цены"), [this] { RecalcPricesBtnClick(); });
    ListDBN = new controls::TobDBNavigator(ControlsSB);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    // The navigator has no insert button: lines are added through NewLine and AddSelectedRows,
    // which fill in goods, unit and quantities.
    ListDBN->SetButtons({B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    ListDBN->SetConfirmDelete(false);
    ListDBN->SetDataSource(ListDS);
    bar->insertWidget(bar->count() - 1, ListDBN);
    TypePriceDBList = new QComboBox(ControlsSB);
    TypePriceDBList->setObjectName(QStringLiteral("TypePriceDBList"));
    bar->insertWidget(bar->count() - 1, TypePriceDBList);
    // activated comes from the user's choice alone and not from setCurrentIndex, so ShowState can
    // select the price kind without putting the header into edit mode.
    connect(TypePriceDBList, &QComboBox::activated, this, [this](int index) {
        ui::guarded(
            [&] {
                if (!CardQ->isEditing())
                    CardQ->Edit();
                F(CardQ, "PRICENUM").setValue(TypePriceDBList->itemData(index));
            },
            this);
    });

    // The state buttons: two toggles of which one is down.
    RollBackBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("RollBackBtn"),
                                  QStringLiteral("Откатить инвентаризацию"), QStringLiteral("back"), true);
    RevisionBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("RevisionBtn"),
                                  QStringLiteral("Сохранить результаты инвентаризации"), QStringLiteral("ok"), true);
    // The exclusive group raises one button when the other goes down. The click has already moved
    // the buttons by the time Revision runs, so Revision has to set them again when it fails.
    auto *states = new QButtonGroup(this);
    states->setExclusive(true);
    states->addButton(RollBackBtn);
    states->addButton(RevisionBtn);
    addSpeedButton(RollBackBtn);
    addSpeedButton(RevisionBtn);
    connect(RollBackBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { Revision(false); }, this); });
    connect(RevisionBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { Revision(true); }, this); });
    RefreshDHMBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("RefreshDHMBtn"),
                                    QStringLiteral("Проставить компьютерное количество"), QStringLiteral("refresh"));
    addSpeedButton(RefreshDHMBtn);
    connect(RefreshDHMBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { RefreshDHMBtnClick(true); }, this); });

    // The header.
    auto *grid = new QGridLayout(HeaderPanel);
    grid->setContentsMargins(4, 2, 4, 2);
    const auto edit = [&](const char *name, const char *field, data::DataSource *source, bool readOnly) {
        auto *e = new controls::TDBEdit(HeaderPanel);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(source);
        e->setDataField(QLatin1String(field));
        e->setReadOnly(readOnly);
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("Код"), HeaderPanel), 0, 0);
    grid->addWidget(edit("CodeE", "CDDOCUM", CardDS, true), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Инвент. №"), HeaderPanel), 0, 2);
    grid->addWidget(edit("DocNumberE", "DOCNUMBER", CardDS, false), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Дата"), HeaderPanel), 0, 4);
    auto *date = new controls::TKivDBDateEdit(HeaderPanel);
    date->setObjectName(QStringLiteral("DocDateDBE"));
    date->SetDataSource(CardDS);
    date->SetFieldName(QStringLiteral("DOCDATE"));
    grid->addWidget(date, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Основание"), HeaderPanel), 1, 0);
    grid->addWidget(edit("CommentE", "COMMENT", CardDS, false), 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Количество"), HeaderPanel), 1, 4);
    grid->addWidget(edit("HowManyE", "HOWMANYVISIBLE", ListDS, false), 1, 5);
    // The box works on two header fields: the key CDCLIENTSELF, which is stored, and the name
    // CLIENTSELF, which comes from a join and is only shown.
    FirmE = new controls::TKivDBRefEdit(HeaderPanel);
    FirmE->setObjectName(QStringLiteral("FirmE"));
    FirmE->SetCaption(QStringLiteral("Подразд: "));
    FirmE->SetReferenceName(QStringLiteral("FirmRef"));
    FirmE->SetDataSource(CardDS);
    FirmE->SetKeyField(QStringLiteral("CDCLIENTSELF"));
    FirmE->SetValueField(QStringLiteral("CLIENTSELF"));
    grid->addWidget(FirmE, 2, 0, 1, 6);
    // A fixed vertical policy keeps the header at its natural height, so extra window height goes
    // to the other parts of the card.
    HeaderPanel->setSizePolicy(HeaderPanel->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // Menus.
    MainMI->addSeparator();
    RefreshDHMMI = MainMI->addAction(QStringLiteral("Проставить компьютерное количество"));
    RefreshDHMMI->setObjectName(QStringLiteral("RefreshDHMMI"));
    connect(RefreshDHMMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { RefreshDHMBtnClick(true); }, this); });
    MainMI->addSeparator();
    auto *service = menuBar()->addMenu(QStringLiteral("Сервис"));
    service->setObjectName(QStringLiteral("ServiceMI"));
    NewMI = service->addAction(QStringLiteral("Новый"));
    NewMI->setObjectName(QStringLiteral("NewMI"));
    connect(NewMI, &QAction::triggered, this, [this] { ui::guarded([this] { NewBtnClick(); }, this); });
    ListAnotherMI = service->addAction(QStringLiteral("Список по остаткам"));
    ListAnotherMI->setObjectName(QStringLiteral("ListAnotherMI"));
    connect(ListAnotherMI, &QAction::triggered, this, [this] { ui::guarded([this] { ListAnotherBtnClick(); }, this); });
    // The count's own state menu stands for the invoices' one, whose
    // price and VAT switches a count does not store.
    StateMI->menuAction()->setVisible(false);
    auto *state = menuBar()->addMenu(QStringLiteral("Состояние"));
    state->setObjectName(QStringLiteral("N7"));
    UpdateAbleMI = state->addAction(QStringLiteral("Редактируемый"));
    UpdateAbleMI->setObjectName(QStringLiteral("UpdateAbleMI"));
    UpdateAbleMI->setCheckable(true);
    // A checkable action flips its own mark before triggered is sent. ShowState has its own
    // guarded call so that it also runs when the first one failed or the right was refused, and it
    // puts the mark back to what the header says.
    connect(UpdateAbleMI, &QAction::triggered, this, [this] {
        ui::guarded([this] { UpdateAbleMIClick(); }, this);
        ui::guarded([this] { ShowState(); }, this);
    });
    CalcVisibleMnu = state->addAction(QStringLiteral("Пересчет полей"));
    CalcVisibleMnu->setObjectName(QStringLiteral("CalcVisibleMnu"));
    CalcVisibleMnu->setCheckable(true);
    // Set before any list is opened, since ListQAfterOpen takes the calculator's initial state
    // from this mark.
    CalcVisibleMnu->setChecked(true);
    connect(CalcVisibleMnu, &QAction::triggered, this,
            [this] { ui::guarded([this] { CalcVisibleMnuClick(); }, this); });
    auto *print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("PrintMnu"));
    InventoryListMI = print->addAction(QStringLiteral("Инвентаризационная опись"));
    InventoryListMI->setObjectName(QStringLiteral("InventoryListMI"));
    // The action carries the name of its print template, and PrintList reads it from here.
    InventoryListMI->setData(QStringLiteral("InventoryList"));
    connect(InventoryListMI, &QAction::triggered, this, [this] { ui::guarded([this] { PrintList(); }, this); });
    if (HelpMainMI)
        menuBar()->addMenu(HelpMainMI); // help stays the last menu

    SignStateBillQ = new data::Query(this);
    SignStateBillQ->setObjectName(QStringLiteral("SignStateBillQ"));
    // Without the data module the query stays unconnected, and Init then leaves the list of states
    // closed.
    if (shell::DrugDataModule)
        SignStateBillQ->setConnection(&shell::DrugDataModule->MainBase());
    SignStateBillQ->setSQL(QStringLiteral("select cdSignState, SignState\n"
                                          "  from Select_Allowed_SignStates (:cdSignDocum, 0, 0)"));
}

QString TRevCardNewForm::KindCaption() const
{
    QString name;
    views::GetDocTypeName(kInventoryType, name);
    return name;
}

void TRevCardNewForm::UpdateCaption()
{
    setWindowTitle(KindCaption());
}

// The order matters: grid columns, allowed states and price kinds are prepared before the base
// Init, and ShowState follows it, because selecting the price kind needs a filled box and a header
// that is already there.
void TRevCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    ProtectApplied = true;
    ListKivGrid->SetColumns(gridColumns(kColumns));
    if (SignStateBillQ->connection()) {
        // Closed first so that the new parameter value takes effect when the query opens again.
        SignStateBillQ->Close();
        SignStateBillQ->ParamByName(QStringLiteral("cdSignDocum")).setAsInteger(kInventoryType);
        SignStateBillQ->Open();
    }
    TypePriceDBList->clear();
    // The price kinds query is shared by the application, so it is opened only when it is not yet
    // active and is left open afterwards. Each item keeps PriceNum as its data, which is what the
    // header stores and what ShowState searches for.
    if (data::Query *kinds = shell::PriceKindsQuery) {
        if (!kinds->Active() && kinds->connection())
            kinds->Open();
        if (kinds->Active())
            for (kinds->First(); !kinds->Eof(); kinds->Next())
                TypePriceDBList->addItem(kinds->FieldByName(QStringLiteral("Rus"))->AsString(),
                                         kinds->FieldByName(QStringLiteral("PriceNum"))->Value());
    }
    TTradeCardForm::Init(SelectMode, Cancel);
    if (HelpMI)
        HelpMI->setText(QStringLiteral("Инвентаризация"));
    ShowState();
    // The count's line buttons are longer than the invoices', and the price
    // kinds and report buttons are known only now: the card widens to show
    // them whole, the price kind's box included.
    QWidget *rows = findChild<QWidget *>(QStringLiteral("ControlsRows"));
    if (!rows)
        rows = ControlsSB;
    if (rows->layout())
        rows->layout()->activate();
    // The larger of the two size hints counts, plus 48 pixels to spare. With a hint of 1200 the
    // card needs 1248, so a 900 wide card grows to 1248; with a hint of 1700 it needs 1748 and is
    // held at 1600.
    const int needed = rows->minimumSizeHint().expandedTo(rows->sizeHint()).width() + 48;
    if (width() < needed)
        resize(std::min(needed, 1600), height());
}

// Without an open, filled header the answer is 0, which is neither open nor applied, so callers
// need no check of their own before asking.
int TRevCardNewForm::State() const
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return 0;
    return CardQ->FieldByName(QStringLiteral("CDSIGNSTATE"))->AsInteger();
}

// Copies the header's state to the controls and writes nothing back, so it may be called after
// every change, failure or reopening.
void TRevCardNewForm::ShowState()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    const int state = State();
    RollBackBtn->setChecked(state == kStateOpen);
    RevisionBtn->setChecked(state == kStateApplied);
    if (state != kStateOpen && state != kStateApplied) {
        // Neither button is down for a state of neither kind.
        auto *group = RollBackBtn->group();
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // while both buttons are raised and then restored.
        group->setExclusive(false);
        RollBackBtn->setChecked(false);
        RevisionBtn->setChecked(false);
        group->setExclusive(true);
    }
    // An UPDATESTATE of 10 means locked, so the "editable" mark is shown for every other value.
    UpdateAbleMI->setChecked(F(CardQ, "UPDATESTATE").AsInteger() != 10);
    if (TypePriceDBList)
        TypePriceDBList->setCurrentIndex(TypePriceDBList->findData(F(CardQ, "PRICENUM").AsInteger()));
}

// The allowed states are read again with every newly opened header, but only if Init has already
// opened them. The base class handles the event first.
void TRevCardNewForm::CardQAfterOpen()
{
    TTradeCardForm::CardQAfterOpen();
    if (SignStateBillQ && SignStateBillQ->Active()) {
        SignStateBillQ->Close();
        SignStateBillQ->Open();
    }
    ShowState();
}

// Fills a new header with the defaults its insert statement needs. Only the firm and date come
// from the base helper; the rest are fixed values or the application's current settings.
void TRevCardNewForm::CardQAfterInsert()
{
    const int firm = NewHeaderFirmAndDate();
    QVariant firmName;
    // CLIENTSELF normally comes from the header's join, which a row not yet stored has not been
    // through, so the name is looked up for display. When nothing is found the name is left as it
    // was.
    if (shell::SelectValue(QStringLiteral("select Client from ClientRef where cdClient = :K"), firmName,
                           {{QStringLiteral("K"), firm}}))
        F(CardQ, "CLIENTSELF").setValue(firmName);
    F(CardQ, "CDCLIENT").setAsInteger(kInventoryClient);
    F(CardQ, "CDSIGNDOCUM").setAsInteger(kInventoryType);
    F(CardQ, "CDSIGNSTATE").setAsInteger(kStateOpen);
    // Explicit zeros keep these key and state columns from being written as null.
    for (const char *zero : {"cdClientEmployee", "cdSignDetail", "cdClientDiller", "cdPaymentType", "UpdateState",
                             "ReportState", "DeleteState", "cdDocumParent", "cdGoodsIn", "Cd1"})
        F(CardQ, zero).setAsInteger(0);
    F(CardQ, "cdClientSelfParent").setAsInteger(shell::cdClientSelfParentGlb);
    F(CardQ, "cdAccountClientSelf").setValue(shell::cdAccountClientSelfGlb.toQVariant());
    F(CardQ, "REALDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    F(CardQ, "CDMONEY").setAsInteger(shell::cdMoneyDefaultGlb);
    F(CardQ, "MONEYRATE").setAsFloat(1);
    F(CardQ, "PROD_P").setAsFloat(0);
    F(CardQ, "PRICENUM").setAsInteger(7);
}

void TRevCardNewForm::CheckHeader()
{
    // A missing type is filled in rather than refused, since this card can hold no other type; a
    // missing firm is something only the user can supply.
    data::Field &type = F(CardQ, "CDSIGNDOCUM");
    if (type.IsNull() || type.AsInteger() == 0)
        type.setAsInteger(kInventoryType);
    // A count is a stocktaking of one firm: without it nothing is written,
    // and the header keeps what was typed.
    const data::Field &firm = F(CardQ, "CDCLIENTSELF");
    if (firm.IsNull() || firm.AsInteger() <= 0) {
        shell::ErrorBox(QStringLiteral("Определите \"фирму\""));
        // The user has already seen the message, so the write is ended by an abort that brings up
        // no second one.
        data::abortSilently();
    }
}

// Returns normally when the count may be changed and otherwise shows the reason and aborts, so
// callers simply put it first and need no result to test. An applied count is refused only while
// ProtectApplied is set, which Revision lifts for its own run.
void TRevCardNewForm::CheckLock() const
{
    const auto refuse = [](const QString &text) {
        ui::DialogService::instance().MessageBox(QStringLiteral("Нельзя изменить документ"), text,
                                                 ui::MessageKind::Error, {ui::Button::Ok});
        data::abortSilently();
    };
    if (IsLocked())
        refuse(QStringLiteral("Смените состояние"));
    if (ProtectApplied && State() == kStateApplied)
        refuse(QStringLiteral("Нельзя изменять примененную инвентаризацию"));
}

// The Save button's enabled state serves as the sign of unsaved changes. Besides closing the card,
// this is the gate for adding lines and for the database commands, so true means "go on", not
// "everything is saved": the answer No also returns true.
bool TRevCardNewForm::CanClose()
{
    if (!SaveBtn->isEnabled())
        return true;
    switch (ui::DialogService::instance().MessageBox(
        QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
    case ui::Button::Yes:
        // A failed save counts as Cancel, so the card stays open with its changes. After a
        // successful one the data is read again, so that a command that follows sees the stored
        // rows.
        if (!Save())
            return false;
        Refresh(true);
        return true;
    case ui::Button::No:
        return true;
    default:
        return false;
    }
}

// Moves the whole count to applied (30) or back to open (10): the header first, then the lines.
void TRevCardNewForm::Revision(bool Apply)
{
    // Protection must be off here, or a count in state 30 could not be changed back to 10. The
    // scope guard turns it on again on every way out, exceptions included.
    ProtectApplied = false;
    const auto protect = qScopeGuard([this] { ProtectApplied = true; });
    try {
        const int state = Apply ? kStateApplied : kStateOpen;
        if (!CardQ->isEditing())
            CardQ->Edit();
        F(CardQ, "CDSIGNSTATE").setAsInteger(state);
        CardQ->Post();
        // The lines show the document's state.
        ForEachLine([&] {
            // The return ends the work on this line only. When applying, a line in state 10 is
            // edited to 30, while one already at 30 is passed over and so is not posted without
            // need.
            if (F(ListQ, "CDSIGNSTATE").AsInteger() == state)
                return;
            ListQ->Edit();
            F(ListQ, "CDSIGNSTATE").setAsInteger(state);
            ListQ->Post();
        });
    } catch (...) {
        // The buttons show the document, not the click.
        ShowState();
        throw;
    }
    ShowState();
}

void TRevCardNewForm::UpdateAbleMIClick()
{
    // Flips between the two values: 10 becomes 0 and anything else becomes 10. Only unlocking, the
    // change to 0, asks for the right; locking is open to whoever can use the card.
    const int value = F(CardQ, "UPDATESTATE").AsInteger() == 10 ? 0 : 10;
    if (value != 10 && !shell::HasFirmRight(kRightLock, kInventoryType))
        return;
    WriteUpdateState(value);
}

void TRevCardNewForm::CalcVisibleMnuClick()
{
    // There is no calculator until the lines are first opened; the menu mark is kept and is
    // applied then.
    if (LineCalculator)
        LineCalculator->setActive(CalcVisibleMnu->isChecked());
}

// Asks the database for the item's stock in the header's firm as of the document date, not as of
// today. The values are read from the header as it stands on the card.
double TRevCardNewForm::SystemRest(int cdMain)
{
    QVariant rest;
    shell::SelectValue(QStringLiteral("SELECT sum (HowMany) Rest\nFrom \nreport_rest_new_p (:ToDate, :cdClientSelf, "
                                      ":cdMain, 0, 0, 0)"),
                       rest,
                       {{QStringLiteral("ToDate"), F(CardQ, "DOCDATE").Value()},
                        {QStringLiteral("cdClientSelf"), F(CardQ, "CDCLIENTSELF").AsInteger()},
                        {QStringLiteral("cdMain"), cdMain}});
    // A sum over no rows is null in SQL, so an item without stock gives 0.
    return rest.isNull() ? 0 : rest.toDouble();
}

bool TRevCardNewForm::HasLineOf(int cdMain)
{
    bool found = false;
    // ForEachLine visits all lines even after a match; once found is true the field is simply no
    // longer read.
    ForEachLine([&] { found = found || F(ListQ, "CDMAIN").AsInteger() == cdMain; });
    return found;
}

void TRevCardNewForm::AppendLine(int cdMain, double Quantity, const QString &Obozn, int cdMsh, const QString &BarCode,
                                 int cdMove)
{
    // The scope must exist before Append and last until Post, as it marks the insertion as the
    // card's own.
    const LineInsertScope scope(*this);
    ListQ->Append();
    try {
        // A caller that fetched keys in bulk passes its own; with 0 or less the key field is left
        // alone here.
        if (cdMove > 0)
            F(ListQ, "CDMOVE").setAsInteger(cdMove);
        F(ListQ, "CDMAIN").setAsInteger(cdMain);
        // Both quantities start out equal, so a line for a stock of 5 shows 5 counted, 5 in the
        // system and a difference of 0. The user then corrects only the counted quantity.
        F(ListQ, "DOCHOWMANYVISIBLE").setAsFloat(Quantity);
        F(ListQ, "HOWMANYVISIBLE").setAsFloat(Quantity);
        // The name and bar code come from joins and are not saved with the line; they are set so
        // that the new row is readable before the list is read again.
        F(ListQ, "OBOZN").setAsString(Obozn);
        F(ListQ, "CDMSH").setAsInteger(cdMsh);
        F(ListQ, "BARCODE").setAsString(BarCode);
        // A line without a price has nothing for the calculator to compute.
        if (LineCalculator && F(ListQ, "PRICEVISIBLE").AsFloat() != 0)
            LineCalculator->Recalc(views::TVisibleCalculator::PriceVisible);
        ListQ->Post();
    } catch (...) {
        // Drops the half-filled row so that a failed append does not leave the list in insert
        // mode. If Post has already ended the edit there is nothing to cancel, and the error goes
        // on to the caller either way.
        if (ListQ->isEditing())
            ListQ->Cancel();
        throw;
    }
}

void TRevCardNewForm::NewLine()
{
    if (!CanClose())
        return;
    const QString entry = QStringLiteral("TMainList");
    // The goods list is reached by name through the entry points, so its module may be absent; the
    // user is told instead of the button doing nothing.
    if (!views::TEntryPoints::instance().HasView(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    const QString params = QStringLiteral("PriceField=;flListActive=1;cdClientSelf=%1;cdSignDocum=%2;cdSignState=%3")
                               .arg(F(CardQ, "CDCLIENTSELF").AsInteger())
                               .arg(F(CardQ, "CDSIGNDOCUM").AsInteger())
                               .arg(State());
    views::ViewPtr<views::TView> list = views::TEntryPoints::instance().MakeView(entry, {params, 0});
    // Closing the goods list without a choice adds no line.
    if (!list || !list->Execute())
        return;
    const auto value = [&](const char *name) { return list->Values().GetValue(QLatin1String(name)).toQVariant(); };
    const int cdMain = value("cdMain").toInt();
    // For an item with a stock of 12 the first line gets 12 and 12. A second line of the same item
    // gets 0 and 0, so the system quantities still add up to 12.
    double quantity = SystemRest(cdMain);
    // A repeated item does not count the stock twice.
    if (quantity != 0 && HasLineOf(cdMain))
        quantity = 0;
    // Declared before the fill, so it runs when the method ends, after FillLines has enabled the
    // controls again, and also when the fill throws.
    const auto focus = qScopeGuard([this] { FocusLineField(QStringLiteral("HowManyVisible")); });
    FillLines([&] {
        AppendLine(cdMain, quantity, value("Obozn").toString(), value("cdMSH").toInt(), value("BarCode").toString());
    });
}

// Runs Fill with the calculator off and the bound controls detached, so that adding many lines
// does not recalculate and redraw for each field.
void TRevCardNewForm::FillLines(const std::function<void()> &Fill)
{
    // The former setting is remembered and restored, not simply switched on, because the user may
    // have turned recalculation off in the menu.
    const bool active = LineCalculator && LineCalculator->Active();
    if (LineCalculator)
        LineCalculator->setActive(false);
    ListQ->DisableControls();
    const auto restore = qScopeGuard([&] {
        if (LineCalculator)
            LineCalculator->setActive(active);
        ListQ->EnableControls();
    });
    Fill();
}

void TRevCardNewForm::AddSelectedRows(const RevisionRows &Rows)
{
    if (Rows.Rows.isEmpty() || !ListQ->Active())
        return;
    // The lines' keys in one call: a list is thousands of lines.
    int key = shell::NextKey(QStringLiteral("MoveList"), static_cast<int>(Rows.Rows.size()));
    FillLines([&] {
        for (const RevisionRow &row : Rows.Rows)
            AppendLine(row.cdMain, row.Rest, row.Obozn, row.cdMsh, QString(), key++);
    });
}

void TRevCardNewForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    // The "saved" code is a general one, so the payload's type tells selected rows apart from
    // other messages. The document key is compared as well, because several counts may be open and
    // the rows belong to just one of them.
    if (Message.code() == views::kNotifySaved && Message.payload().canConvert<RevisionRows>()) {
        const auto rows = Message.payload().value<RevisionRows>();
        if (rows.cdDocum > 0 && rows.cdDocum == DocumentKey())
            AddSelectedRows(rows);
    }
    // The base class gets the message in every case, also after the rows were taken.
    TTradeCardForm::WMViewNotify(Message);
}

void TRevCardNewForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_F5) {
        // Setting the key to 0 marks it as handled. F5 is swallowed even while the button is
        // disabled, so it never falls through to another meaning in the base class.
        Key = 0;
        if (ListAnotherBtn->isEnabled())
            ListAnotherBtn->click();
        return;
    }
    TTradeCardForm::KeyDown(Key, Shift);
}

void TRevCardNewForm::ListAnotherBtnClick()
{
    // The lock is tested first, so the user is not asked to save changes for a command that would
    // then be refused.
    CheckLock();
    if (!CanClose())
        return;
    // The list is of a saved count: its key names the count it loads into.
    if (DocumentKey() <= 0)
        return;
    TRevisionSelectCard::ShowFor(DocumentKey(), F(CardQ, "DOCDATE").AsDateTime(), F(CardQ, "CDCLIENTSELF").AsInteger());
}

// Has the database fill in the system quantities, for the whole count or for the current line. The
// procedures see stored rows only, so pending changes are dealt with first and an unsaved count is
// left alone.
void TRevCardNewForm::RefreshDHMBtnClick(bool WholeDocument)
{
    CheckLock();
    if (!CanClose() || DocumentKey() <= 0)
        return;
    if (!WholeDocument && (!ListQ->Active() || ListQ->IsEmpty()))
        return;
    data::Connection &db = shell::DrugDataModule->MainBase();
    {
        ui::DialogService::instance().ShowWait(QStringLiteral("Проставляется компьютер. кол-во"));
        // Declared before the transaction, so the wait window goes away on an error too. The
        // enclosing block ends both before the card is read again.
        const auto hide = qScopeGuard([] { ui::DialogService::instance().HideWait(); });
        data::Transaction tr(db);
        data::Query q(db);
        if (WholeDocument) {
            q.setSQL(QStringLiteral("select * from revision_refresh_dhm (:cdDocum)"));
            q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
            q.Open();
            // The procedure writes a line as its row is fetched: every row is.
            while (!q.Eof())
                q.Next();
            q.Close();
        } else {
            q.setSQL(QStringLiteral("execute procedure revision_refresh_dhm_one (:cdMove)"));
            // The line is named by its stored key, taken from the row the grid stands on.
            q.ParamByName(QStringLiteral("cdMove")).setAsInteger(F(ListQ, "CDMOVE").AsInteger());
            q.ExecSQL();
        }
        tr.commit();
    }
    // Reading again after the commit brings the procedure's values into the grid. The view is then
    // marked as saved by hand, because the change was made in the database and not through Save.
    Refresh(true);
    if (View())
        View()->SetSaved(true);
}

void TRevCardNewForm::RecalcPricesBtnClick()
{
    CheckLock();
    if (!CanClose() || DocumentKey() <= 0)
        return;
    // The repricing itself is the base class's; this method adds only the same conditions as the
    // other database commands.
    RepriceLines();
}

void TRevCardNewForm::PrintList()
{
    PrintTemplate(InventoryListMI, InventoryListMI->data().toString());
}

void TRevCardNewForm::ListQAfterOpen()
{
    // The calculator is made once, at the first opening, and kept for later ones, while its active
    // state is taken from the menu mark every time.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    LineCalculator->setActive(CalcVisibleMnu->isChecked());
}

void TRevCardNewForm::ListQAfterInsert()
{
    // A new line is of the header's state, in its currency.
    F(ListQ, "CDSIGNSTATE").setAsInteger(State());
    F(ListQ, "CDMONEY").setValue(F(CardQ, "CDMONEY").Value());
    // A header without a rate gives the line a rate of 1, the same as a new header has, so amounts
    // are not multiplied by an empty rate.
    F(ListQ, "MONEYRATE").setAsFloat(F(CardQ, "MONEYRATE").IsNull() ? 1 : F(CardQ, "MONEYRATE").AsFloat());
    // Zero matters most for CDMANUFACTURER, whose inner join would hide a line with a null there.
    // The zero price is also what makes AppendLine skip the recalculation.
    for (const char *zero : {"CDSIGNMOVE", "CDECONOMY", "CDMANUFACTURER", "CDMSHMAIN", "CDSIGNCOMPLETED", "DISCOUNT",
                             "PRICEVISIBLE", "SUMMAVISIBLE", "NDS_P", "REST"})
        F(ListQ, zero).setAsInteger(0);
}

void TRevCardNewForm::ListQCalcFields()
{
    // Counted minus system: 8 counted against 10 in the system gives -2, a shortage, and a surplus
    // is positive.
    F(ListQ, "DIFFHOWMANY").setAsFloat(F(ListQ, "HOWMANYVISIBLE").AsFloat() - F(ListQ, "DOCHOWMANYVISIBLE").AsFloat());
}

void TRevCardNewForm::DSDataChange(data::DataSource *Source)
{
    // The base class goes first, since the two refresh commands below take over the enabled state
    // RevisionBtn has at this moment.
    TTradeCardForm::DSDataChange(Source);
    const bool hasLines = ListQ->Active() && !ListQ->IsEmpty();
    // The lines' system quantities were taken for one firm, so the firm can be changed only while
    // the count has no lines.
    FirmE->setEnabled(!hasLines);
    RefreshDHMBtn->setEnabled(RevisionBtn->isEnabled());
    RefreshDHMMI->setEnabled(RevisionBtn->isEnabled());
    RefreshDHMLineBtn->setEnabled(hasLines);
    // Publishes the current line's item in the shared record, and only on a change in the lines:
    // header changes leave the last item in place.
    if (Source == ListDS && hasLines)
        GlbRec().cdMain = F(ListQ, "CDMAIN").AsInteger();
}

} // namespace documents
