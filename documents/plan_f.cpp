/*
 * Runs the card in which a plan of purchases, manufacturing, sales or money is edited. Header,
 * lines and the dates of the lines are three cached queries sharing the parameter cdDocum, so
 * edits gather in memory until Save writes them and reads the card back. Init sets that parameter,
 * opens the queries, asks for the period of a new plan and then fits the form to the class of the
 * document. Scrolling the lines refilters the dates by m_datesLine, and a change in any of the
 * three sources refreshes the save commands and the report variables.
 */
#include "documents/plan_f.h"

#include "controls/db_edit.h"
#include "controls/kiv_date_dialog.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "documents/divide_plan.h"
#include "documents/plan_document.h"
#include "documents/sign_state_lookup.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/reference_collector.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

namespace documents {

namespace {

// Every client key joins its row outer: a plan whose header names a client
// that has gone, or that has no delivery row yet (a plan made elsewhere),
// still opens as itself and never as a new plan.
const QString kPlanHeaderSelect = QStringLiteral(
    "select DR.cdDocum, DR.DocDate, DR.DocNumber, DR.cdClient, DR.cdClientSelf, DR.cdGoodsOut, DR.cdClientWill,\n"
    "  DR.cdSignDocum, CRSelf.Client ClientSelf, CR.Client Client, CRGoodsOut.Client GoodsOut,\n"
    "  CRWill.Client ClientWill, MOR.StartUnload, MOR.StopUnload, DR.cdMain cdMainAdd, MR.Obozn OboznAdd,\n"
    "  DR.Document, DR.Comment, DR.cdClientEmployee, DR.cdClientEmployeeComplete, DR.UserName,\n"
    "  DR.UserNameComplete, DR.cdSignState, CEmpl.Client Employee, MOR.OrderOptions, DR.cdGoodsIn,\n"
    "  CGoodsIn.Client GoodsIn\n"
    "from DocumRef DR\n"
    "left join ClientRef CRSelf on CRSelf.cdClient = DR.cdClientSelf\n"
    "left join ClientRef CR on CR.cdClient = DR.cdClient\n"
    "left join ClientRef CRGoodsOut on CRGoodsOut.cdClient = DR.cdGoodsOut\n"
    "left join ClientRef CRWill on CRWill.cdClient = DR.cdClientWill\n"
    "left join MoveOrderRef MOR on MOR.cdDocum = DR.cdDocum\n"
    "left join MainRef MR on MR.cdMain = DR.cdMain\n"
    "left join ClientRef CEmpl on CEmpl.cdClient = DR.cdClientEmployee\n"
    "left join ClientRef CGoodsIn on CGoodsIn.cdClient = DR.cdGoodsIn\n"
    "where DR.cdDocum = :cdDocum");

// The delivery row is written whether or not it exists yet.
const QString kPlanOrderWrite =
    QStringLiteral("update or insert into MoveOrderRef (cdDocum, StartUnLoad, StopUnLoad, OrderOptions)\n"
                   "values (:cdDocum, :StartUnLoad, :StopUnLoad, :OrderOptions) matching (cdDocum);");

// The lines are read from a stored procedure, not from MoveList itself, so ListUpd carries
// separate statements that write them back to that table.
const QString kPlanLinesSelect = QStringLiteral(
    "select cdmove, cdmain, cdmsh, cdmshmain, dochowmanyvisible, howmanyvisible, pricevisible, comment,\n"
    "  summavisible, linepos, addprm, cdclientneed, howmany_want, obozn, cdsign, cdsignsub, msh, designer,\n"
    "  articul, obozncash, cdcreateversion, price_want, summa_want, fitdate, docsumma, barcode, gamma,\n"
    "  selfsize, collection, designercountry, sign, client, versionname, cdsigndocum, factdocs,\n"
    "  howmany_rest, summa_rest, cdDocum, Options, cdManufacturer, Manufacturer\n"
    "from Select_Plan_List(:cdDocum)");

// The columns a save writes to MoveList. The others in the select, such as OBOZN or DOCSUMMA, are
// for display. A new editable grid column needs its field here, or for a look-up its key: CLIENT
// is edited in the grid, but CDCLIENTNEED is what gets stored.
const QStringList kPlanLineColumns{
    "CDMOVE",       "CDDOCUM",           "CDMAIN",         "CDMSH",        "CDCLIENTNEED",
    "CDMSHMAIN",    "DOCHOWMANYVISIBLE", "HOWMANYVISIBLE", "PRICEVISIBLE", "COMMENT",
    "SUMMAVISIBLE", "LINEPOS",           "ADDPRM",         "HOWMANY_WANT", "CDCREATEVERSION",
    "PRICE_WANT",   "SUMMA_WANT",        "FITDATE",        "OPTIONS",      "CDMANUFACTURER"};

// The dates of every line of the plan: the grid shows the current line's
// (a filter), so that dates typed for one line survive moving to another
// until the card is saved.
const QString kPlanDatesSelect = QStringLiteral("select D.ADate, D.cdMove, D.cdSignLink, D.cdMoveDate\n"
                                                "from MoveDatesList D\n"
                                                "join MoveList L on L.cdMove = D.cdMove\n"
                                                "where L.cdDocum = :cdDocum and D.cdSignLink = 1\n"
                                                "order by D.cdMove, D.ADate, D.cdMoveDate");

// The bit of ORDEROPTIONS saying that the period is still to be asked for. CardQAfterInsert sets
// it and AskPeriod takes it off, so it reaches the database only if a plan is stored with the
// question open.
constexpr int kPeriodPending = 1;

// The result is dereferenced at once, so the name has to be a column of that query's select.
data::Field &planField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// One grid column as plain literals, which BuildLines turns into a column description.
struct PlanColumn
{
    const char *field;
    // Read as UTF-8 because the captions are Cyrillic; field and format are plain Latin-1.
    const char *caption;
    const char *format;
    bool readOnly;
    // Decides both whether the column is visible at first and whether it is printed.
    bool shown;
};

// The rows stand in the order the columns are handed to the grid. The wanted quantity, price and
// sum can be typed, while the calculated and remaining ones are read-only. MANUFACTURER,
// VERSIONNAME and CLIENT are left editable because BuildLines makes them look-ups.
const PlanColumn kPlanColumns[] = {
    {"LINEPOS", "№ п/п", "", false, true},
    {"ARTICUL", "Артикул", "", true, true},
    {"OBOZN", "Наименование", "", true, true},
    {"MANUFACTURER", "Изготовитель", "", false, true},
    {"VERSIONNAME", "Версия", "", false, true},
    {"MSH", "Ед. изм.", "", true, true},
    {"CLIENT", "Клиент", "", false, true},
    {"FITDATE", "Планируемая дата", "", false, true},
    {"DOCHOWMANYVISIBLE", "Кол-во расчетное", "0.####", true, true},
    {"DOCSUMMA", "Сумма расч", "0.00", true, true},
    {"HOWMANY_WANT", "Кол-во желаемое", "0.####", false, true},
    {"PRICE_WANT", "Цена желаемая", "0.00", false, true},
    {"SUMMA_WANT", "Сумма желаемая", "0.00", false, true},
    {"HOWMANYVISIBLE", "Кол-во", "0.####", true, true},
    {"PRICEVISIBLE", "Цена", "0.00", true, true},
    {"SUMMAVISIBLE", "Сумма", "0.00", true, true},
    {"HOWMANY_REST", "Остаток(кол-во)", "0.####", true, true},
    {"SUMMA_REST", "Остаток(Сумма)", "0.00", true, true},
    {"FACTDOCS", "Фактические документы", "", true, true},
    {"CDMOVE", "Код строки", "", true, false},
    {"CDMAIN", "Код ном", "", true, false},
    {"BARCODE", "Штрих-код", "", true, false},
    {"COMMENT", "Комментарий", "", false, false},
    {"SIGN", "Группа", "", true, false},
    {"CDSIGNSUB", "Подгруппа", "", true, false},
    {"ADDPRM", "Доп. пар.", "", true, false},
};

// The date fields the period and the store's look-ups hand over as texts.
QString reportDate(const data::Field &field)
{
    // A null date gives an empty text, so a report variable shows no date at all rather than one
    // made from an empty field.
    return field.IsNull() ? QString() : rtl::dateToStr(field.AsDateTime());
}

} // namespace

// The kind follows from the class alone, never from the document type number. The five classes are
// final and none derives from another, so the order of the tests does not matter. A null view or
// another class falls through to the default kind, and ApplyKind refuses a kind whose cdKind is
// -1.
TPlanKind PlanKindOf(const views::TView *View)
{
    // "cdKind", the store edit's field, the calculator and the three report
    // groups (main menu, tool panel, lines panel) of each kind.
    if (dynamic_cast<const TInPlan *>(View))
        return {1, "cdGoodsIn", "GoodsIn", true, "InPlan", "InPlan", "InPlanList"};
    if (dynamic_cast<const TPlanCreate *>(View))
        return {2, "cdGoodsOut", "GoodsOut", true, "PlanCreate", "PlanCreate", "PlanCreateList"};
    if (dynamic_cast<const TInPlanMoney *>(View))
        return {3, nullptr, nullptr, false, "InPlanMoney", "InPlanMoney", "InPlanMoneyList"};
    // The sales plan has cdKind 0, so zero is a real kind and cannot stand for "unknown".
    if (dynamic_cast<const TOutPlan *>(View))
        return {0, "cdGoodsOut", "GoodsOut", true, "OutPlan", "OutPlan", "OutPlanList"};
    if (dynamic_cast<const TOutPlanMoney *>(View))
        return {4, nullptr, nullptr, false, "OutPlanMoney", "OutPlanMoney", "OutPlanMoneyList"};
    return {};
}

// Builds the queries and sources first, because the header and the lines bind to them, and then
// the menus. Nothing is opened here: the document's key is known only in Init.
TPlanF::TPlanF(QWidget *parent)
    : TDocumentForm(parent)
{
    setObjectName(QStringLiteral("PlanF"));
    setWindowTitle(QStringLiteral("План"));
    resize(1000, 600);
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    // Cached updates keep posted rows in memory until the card is saved. Without a data module the
    // query is made with no connection, so the form can still be constructed.
    const auto query = [&](const char *name) {
        auto *q = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
        q->setObjectName(QLatin1String(name));
        q->setCachedUpdates(true);
        return q;
    };
    CardQ = query("CardQ");
    CardQ->setSQL(kPlanHeaderSelect);
    CardUS = new shell::TScriptUpdateSQL(this);
    CardUS->setObjectName(QStringLiteral("CardUS"));
    CardUS->setDataSet(CardQ);
    // A change of the header takes two statements because the period and ORDEROPTIONS live in
    // MoveOrderRef and the rest in DocumRef. The joined names, such as ClientSelf or GoodsOut, are
    // for display and are written by neither.
    CardUS->setModifySQL(
        {QStringLiteral("update DocumRef set DocDate = :DocDate, DocNumber = :DocNumber, cdSignState = :cdSignState,\n"
                        "  cdClientSelf = :cdClientSelf, cdGoodsOut = :cdGoodsOut, cdGoodsIn = :cdGoodsIn,\n"
                        "  Comment = :Comment\n"
                        "where cdDocum = :old_cdDocum;"),
         kPlanOrderWrite});
    CardUS->setInsertSQL(
        {QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, DocNumber, cdClientSelf, cdSignState,\n"
                        "  cdGoodsOut, Comment, cdGoodsIn, cdClientEmployee, cdClientEmployeeComplete)\n"
                        "values (:cdDocum, :cdSignDocum, :DocDate, :DocNumber, :cdClientSelf, 100, :cdGoodsOut,\n"
                        "  :Comment, :cdGoodsIn, :cdClientEmployee, :cdClientEmployeeComplete);"),
         kPlanOrderWrite});
    ListQ = query("ListQ");
    ListQ->setSQL(kPlanLinesSelect);
    ListQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setObjectName(QStringLiteral("ListUpd"));
    ListUpd->setDataSet(ListQ);
    ListUpd->setDeleteSQL(QStringLiteral("delete from MoveList where CDMOVE = :OLD_CDMOVE"));
    ListUpd->setModifySQL(MoveListUpdateSql(kPlanLineColumns));
    ListUpd->setInsertSQL(MoveListInsertSql(kPlanLineColumns));
    MoveDatesQ = query("MoveDatesQ");
    MoveDatesQ->setSQL(kPlanDatesSelect);
    MoveDatesUpd = new data::UpdateSql(this);
    MoveDatesUpd->setObjectName(QStringLiteral("MoveDatesUpd"));
    MoveDatesUpd->setDataSet(MoveDatesQ);
    MoveDatesUpd->setModifySQL(
        QStringLiteral("update MoveDatesList set ADate = :ADate where cdMoveDate = :OLD_cdMoveDate"));
    // The insert leaves cdMoveDate out, and the form never fills it. The update and the delete
    // find a row by that key, so a new date has to be read back first, which RefreshData does
    // after a save.
    MoveDatesUpd->setInsertSQL(
        QStringLiteral("insert into MoveDatesList (ADate, cdMove, cdSignLink) values (:ADate, :cdMove, 1)"));
    MoveDatesUpd->setDeleteSQL(QStringLiteral("delete from MoveDatesList where cdMoveDate = :OLD_CDMOVEDate"));
    MoveDatesQ->setOnFilterRecord([this](data::DataSet &dates) {
        return m_datesLine >= 0 && dates.FieldByName(QStringLiteral("CDMOVE"))->AsInteger() == m_datesLine;
    });
    MoveDatesQ->setFiltered(true);
    // A plain query without cached updates, since it is only read, for the warning under the
    // header.
    PlanDiffQ = new data::Query(this);
    PlanDiffQ->setObjectName(QStringLiteral("PlanDiffQ"));
    if (db)
        PlanDiffQ->setConnection(db);
    PlanDiffQ->setSQL(QStringLiteral("select flDiff, Msg from Get_Plan_Diff (:cdDocum)"));
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    MoveDatesDS = new data::DataSource(MoveDatesQ, this);
    MoveDatesDS->setObjectName(QStringLiteral("MoveDatesDS"));
    // Header, lines, dates: each set holds the key of the one before it, cdDocum in the lines and
    // cdMove in the dates. Save passes them in the same order.
    DataSets() << CardQ << ListQ << MoveDatesQ;

    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    // SignState does not exist until BuildHeader runs further down, so CardQ must not be opened
    // before that.
    CardQ->AfterOpen = [this](data::DataSet &) { SignState->Reopen(); };
    CardQ->BeforeClose = [this](data::DataSet &) { SignState->Close(); };
    // A line may be inserted only while a permit is held, which NewLine takes for its own Append.
    // An insert begun elsewhere, from the grid for instance, meets this check.
    ListQ->BeforeInsert = [this](data::DataSet &) { LineInsertAllowed.Check(); };
    ListQ->BeforePost = [this](data::DataSet &) { ListQBeforePost(); };
    ListQ->AfterScroll = [this](data::DataSet &) { ListScrolled(); };
    ListQ->AfterOpen = [this](data::DataSet &) { ListScrolled(); };
    // A date belongs to a line, so with no lines the insert is dropped without a message.
    MoveDatesQ->BeforeInsert = [this](data::DataSet &) {
        if (!ListQ->Active() || ListQ->IsEmpty())
            data::abortSilently();
    };
    MoveDatesQ->BeforePost = [this](data::DataSet &) { MoveDatesQBeforePost(); };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    BuildHeader(central);
    BuildLines(central);
    setCentralWidget(central);
    // DSDataChange uses SaveBtn and SaveMI, which are created just below, so no data may change
    // between this loop and those lines.
    for (data::DataSource *source : {CardDS, ListDS, MoveDatesDS})
        OnDataChange(*this, source, [this] { DSDataChange(); });

    const SaveCommands save = AddSaveCommands(*this, [this] { SaveBtnClick(); });
    SaveBtn = save.button;
    SaveMI = save.item;
    auto *state = menuBar()->addMenu(QStringLiteral("Состояние"));
    state->setObjectName(QStringLiteral("StateMI"));
    CalcVisibleMI = state->addAction(QStringLiteral("Пересчет полей"));
    CalcVisibleMI->setObjectName(QStringLiteral("CalcVisibleMI"));
    CalcVisibleMI->setCheckable(true);
    CalcVisibleMI->setChecked(true);
    // The signal triggered comes from the user's choice and not from setChecked, so ticking the
    // item above does not run the handler.
    connect(CalcVisibleMI, &QAction::triggered, this, [this] { ui::guarded([this] { CalcVisibleMIClick(); }, this); });
    PrintMI = menuBar()->addMenu(QStringLiteral("Печать"));
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    if (HelpMainMI)
        menuBar()->addMenu(HelpMainMI); // help stays the last menu
}

TPlanF::~TPlanF()
{
    // The events and the sources' signals capture this form, whose members
    // are gone by the time its children (the queries) are destroyed.
    LineCalculator.reset();
    for (data::DataSource *source : {CardDS, ListDS, MoveDatesDS})
        disconnect(source, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->BeforePost = CardQ->AfterOpen = CardQ->BeforeClose = nullptr;
    ListQ->BeforeInsert = ListQ->BeforePost = ListQ->AfterScroll = ListQ->AfterOpen = nullptr;
    MoveDatesQ->BeforeInsert = MoveDatesQ->BeforePost = nullptr;
    MoveDatesQ->setOnFilterRecord(nullptr);
}

// Builds the header panel over CardDS. The edits follow the card by themselves, so the other
// methods set fields of CardQ and not the texts of the edits.
void TPlanF::BuildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("MainP"));
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto edit = [&](const char *name, const char *field, bool readOnly) {
        auto *e = new controls::TDBEdit(header);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        e->setReadOnly(readOnly);
        return e;
    };
    const auto date = [&](const char *name, const char *field) {
        auto *e = new controls::TKivDBDateEdit(header);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(CardDS);
        e->SetFieldName(QLatin1String(field));
        e->setMinimumWidth(120);
        return e;
    };
    // With a null key the edit is left without key and value fields, to be bound later.
    const auto reference = [&](const char *name, const QString &caption, const char *key, const char *value) {
        auto *e = new controls::TKivDBRefEdit(header);
        e->setObjectName(QLatin1String(name));
        e->SetCaption(caption);
        e->SetReferenceName(QStringLiteral("FirmRef"));
        e->SetDataSource(CardDS);
        if (key) {
            e->SetKeyField(QLatin1String(key));
            e->SetValueField(QLatin1String(value));
        }
        return e;
    };
    DocNumberE = edit("DocNumberE", "DOCNUMBER", false);
    DocDateE = date("DocDateE", "DOCDATE");
    SignState = new TSignStateLookup(*CardQ, header);
    CodeE = edit("CodeE", "CDDOCUM", true);
    CodeE->setMaximumWidth(90);
    EmployeeE = edit("EmployeeE", "EMPLOYEE", true);
    FirmRE = reference("FirmRE", QStringLiteral("Фирма "), "CDCLIENTSELF", "CLIENTSELF");
    StartUnloadE = date("StartUnloadE", "STARTUNLOAD");
    StopUnloadE = date("StopUnloadE", "STOPUNLOAD");
    // The field behind the store depends on the kind, which is unknown here. ApplyKind binds it to
    // cdGoodsIn for a purchase plan and to cdGoodsOut for manufacturing and sales, or hides it for
    // the money plans.
    cdStoreRE = reference("cdStoreRE", QStringLiteral("Склад "), nullptr, nullptr);
    CommentL = new QLabel(QStringLiteral("Примечание"), header);
    CommentL->setObjectName(QStringLiteral("CommentL"));
    CommentE = edit("CommentE", "COMMENT", false);
    WarningL = new QLabel(header);
    WarningL->setObjectName(QStringLiteral("WarningL"));
    WarningL->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // Hidden until ReopenPlanDiff finds something to report.
    WarningL->setVisible(false);

    grid->addWidget(new QLabel(QStringLiteral("Докум. №"), header), 0, 0);
    grid->addWidget(DocNumberE, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Дата"), header), 0, 2);
    grid->addWidget(DocDateE, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Статус докум."), header), 0, 4);
    grid->addWidget(SignState->Combo, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Код"), header), 0, 6);
    grid->addWidget(CodeE, 0, 7);
    grid->addWidget(EmployeeE, 0, 8);
    grid->addWidget(FirmRE, 1, 0, 1, 4);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("с"), header));
    period->addWidget(StartUnloadE);
    period->addWidget(new QLabel(QStringLiteral("по"), header));
    period->addWidget(StopUnloadE);
    period->addStretch();
    grid->addLayout(period, 1, 4, 1, 5);
    auto *store = new QHBoxLayout;
    store->addWidget(cdStoreRE, 1);
    store->addWidget(CommentL);
    store->addWidget(CommentE, 1);
    grid->addLayout(store, 2, 0, 1, 9);
    grid->addWidget(WarningL, 3, 0, 1, 9);
    // A fixed height keeps the header compact and leaves the spare height of the window to the
    // lines below it.
    header->setSizePolicy(header->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    parent->layout()->addWidget(header);
}

// Builds the bar of line commands, the contexts of the look-ups, and a splitter with the lines on
// the left and the dates of the current line on the right.
void TPlanF::BuildLines(QWidget *parent)
{
    auto *bar = new QHBoxLayout;
    ListDBN = new controls::TobDBNavigator(parent);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btAppend, B::btEditSpeed, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext,
                         B::btLast, B::btCancel, B::btRefresh});
    // btAppend is shown but missing from this list: its click goes to NewLine, which must ask for
    // an item or a client before a line exists. The other buttons act on ListQ directly.
    ListDBN->SetDoDBAction({B::btEditSpeed, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast,
                            B::btCancel, B::btRefresh});
    // A delete is not confirmed, since it stays in the cache until the card is saved.
    ListDBN->SetConfirmDelete(false);
    ListDBN->SetDataSource(ListDS);
    ListDBN->AppendClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { NewLine(); }, this); };
    bar->addWidget(ListDBN);
    // The button takes no focus, so a click leaves it where the user was working. The outer lambda
    // copies the method pointer, because it outlives this call. Errors from the handler are caught
    // by ui::guarded and do not escape into Qt's signal code.
    const auto button = [&](const char *name, const QString &caption, void (TPlanF::*click)()) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        bar->addWidget(b);
        return b;
    };
    ClientNeedBtn = button("ClientNeedBtn", QStringLiteral("Выбрать клиента"), &TPlanF::ClientNeedBtnClick);
    DividePlanBtn = button("DividePlanBtn", QStringLiteral("Разбить строку плана"), &TPlanF::DividePlanBtnClick);
    bar->addStretch();
    parent->layout()->addItem(bar);

    // The item and the version a line's look-ups ask about.
    ListCtx = new controls::TobContext(this);
    ListCtx->setObjectName(QStringLiteral("ListCtx"));
    controls::TobContextItem &main = ListCtx->Items().Add(QStringLiteral("CDMAIN"));
    main.SetDataSet(ListQ);
    main.SetExpression(QStringLiteral("CDMAIN"));
    ManufactCtx = new controls::TobContext(this);
    ManufactCtx->setObjectName(QStringLiteral("ManufactCtx"));
    controls::TobContextItem &made = ManufactCtx->Items().Add(QStringLiteral("CDMAIN"));
    made.SetDataSet(ListQ);
    made.SetExpression(QStringLiteral("CDMAIN"));
    ManufactCtx->SetFieldList({QStringLiteral("Obozn=Obozn")});

    auto *split = new QSplitter(Qt::Horizontal, parent);
    ListGr = new controls::TKivDBGrid(split);
    ListGr->setObjectName(QStringLiteral("ListGr"));
    ListGr->setQuery(ListQ);
    std::vector<controls::TKivColumnDesc> columns;
    for (const PlanColumn &c : kPlanColumns) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        d.ReadOnly = c.readOnly;
        d.Visible = c.shown;
        d.Printable = c.shown;
        // Makes the column a look-up: the grid shows the name while the choice is stored in the
        // key field. The context narrows the look-up by the line, so the versions and
        // manufacturers are asked for with the line's CDMAIN; the client has no context.
        const auto refer = [&d](const char *reference, const char *key, const char *context) {
            d.Kind = controls::ColumnKind::Reference;
            d.Reference = QLatin1String(reference);
            d.KeyFieldName = QLatin1String(key);
            d.Context = QLatin1String(context);
        };
        if (d.FieldName == QLatin1String("MANUFACTURER"))
            refer("ManufactRef", "CDMANUFACTURER", "ManufactCtx");
        else if (d.FieldName == QLatin1String("VERSIONNAME"))
            refer("SpecVersionRef", "CDCREATEVERSION", "ListCtx");
        else if (d.FieldName == QLatin1String("CLIENT"))
            refer("ClientRef", "CDCLIENTNEED", "");
        if (d.FieldName == QLatin1String("OBOZN") || d.FieldName == QLatin1String("FACTDOCS"))
            d.Width = 220; // the item's name and the documents read whole
        columns.push_back(d);
    }
    ListGr->SetColumns(columns);

    auto *datesPanel = new QWidget(split);
    auto *datesLayout = new QVBoxLayout(datesPanel);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    DatesDBN = new controls::TobDBNavigator(datesPanel);
    DatesDBN->setObjectName(QStringLiteral("DatesDBN"));
    DatesDBN->SetButtons({B::btInsert, B::btDelete, B::btPost, B::btCancel});
    // Unlike the navigator of the lines, this one carries out its insert itself, because
    // MoveDatesQBeforePost fills in the link to the line.
    DatesDBN->SetDoDBAction({B::btInsert, B::btDelete, B::btPost, B::btCancel});
    DatesDBN->SetConfirmDelete(false);
    DatesDBN->SetDataSource(MoveDatesDS);
    datesLayout->addWidget(DatesDBN);
    DatesG = new controls::TKivDBGrid(datesPanel);
    DatesG->setObjectName(QStringLiteral("DatesG"));
    DatesG->setQuery(MoveDatesQ);
    controls::TKivColumnDesc dateColumn;
    dateColumn.FieldName = QStringLiteral("ADATE");
    dateColumn.TitleCaption = QStringLiteral("Дата");
    dateColumn.Width = 100;
    DatesG->SetColumns({dateColumn});
    datesLayout->addWidget(DatesG, 1);
    // Adding a widget that is already in a splitter moves it to the end, so these two calls fix
    // the order: lines first, dates second.
    split->addWidget(ListGr);
    split->addWidget(datesPanel);
    // Extra width is shared 5 to 1 in favour of the lines.
    split->setStretchFactor(0, 5);
    split->setStretchFactor(1, 1);
    parent->layout()->addWidget(split);
}

// Read from the query's parameter and not from the field CDDOCUM, so the key can be had while the
// card is closed or empty.
int TPlanF::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

// Loads the document into the form. The order matters: the parameters come before any opening, the
// header before the period question, and the lines before the calculator that ApplyKind creates on
// them.
void TPlanF::Init(bool SelectMode, bool &Cancel)
{
    TDocumentForm::Init(SelectMode, Cancel);
    views::TDocument *document = Document();
    // A plan needs its key before the form opens, even a new one, since the queries below are all
    // tied to it.
    if (!document || document->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    for (controls::TKivQuery *q : {CardQ, ListQ, MoveDatesQ})
        q->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    PlanDiffQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    ReopenPlanDiff();
    CardQ->Close();
    CardQ->Open();
    // No header row under this key means a new plan; Append runs CardQAfterInsert, which fills in
    // the defaults.
    if (CardQ->IsEmpty())
        CardQ->Append();
    AskPeriod();
    ListQ->Close();
    ListQ->Open();
    MoveDatesQ->Close();
    MoveDatesQ->Open();
    // When the lines opened, their own event could not filter dates that were still closed. This
    // call does it now that both sets are open.
    ListScrolled();
    ApplyKind();
    GlbRec().SetcdDocum(document->ID());
    GlbRec().Vars.SetValue(QStringLiteral("CaptionForm"), windowTitle());
    SetReportHeader();
    DSDataChange();
}

// Fits the form to the kind of plan. It sets cdKind for the reports, the calculator and the store
// edit, and adds the report commands.
void TPlanF::ApplyKind()
{
    m_kind = PlanKindOf(View());
    GlbRec().Vars.SetValue(QStringLiteral("cdKind"), m_kind.cdKind);
    if (m_kind.cdKind == -1)
        throw rtl::Error(QStringLiteral("Ошибка! Неподдерживаемый тип документа плана"));
    // Made once and kept, so that a second Init does not put two calculators on the same lines.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    LineCalculator->setActive(m_kind.calculator && CalcVisibleMI->isChecked());
    CalcVisibleMI->setEnabled(m_kind.calculator);
    // The money kinds have no store fields, so the edit is hidden and the comment gets a fixed
    // width instead.
    if (m_kind.money()) {
        cdStoreRE->setVisible(false);
        CommentE->setFixedWidth(600);
    } else {
        cdStoreRE->SetKeyField(QLatin1String(m_kind.storeKey));
        cdStoreRE->SetValueField(QLatin1String(m_kind.storeValue));
    }
    // The groups add menu items and buttons, which would appear twice if Init ran again.
    if (!m_reportsBuilt) {
        m_reportsBuilt = true;
        BuildReportGroup(*this, PrintMI, QLatin1String(m_kind.mainGroup));
        (void)m_kind.toolGroup; // the tool panel shows the main group's buttons
        BuildReportGroup(*this, nullptr, QString(), ListDBN->parentWidget(), QLatin1String(m_kind.lineGroup));
    }
}

// Asks for the period of a plan that still carries the pending bit. Accepting stores both dates;
// cancelling leaves the dates as they are.
void TPlanF::AskPeriod()
{
    data::Field &options = planField(CardQ, "ORDEROPTIONS");
    // Only the lowest bit is tested: options 5 ask for the period, options 4 do not.
    if ((options.AsInteger() & kPeriodPending) == 0)
        return;
    data::Field &start = planField(CardQ, "STARTUNLOAD");
    data::Field &stop = planField(CardQ, "STOPUNLOAD");
    const double today = rtl::toDate(QDate::currentDate());
    // A missing bound starts as today in the dialog, and is stored only if the user accepts.
    double from = start.IsNull() ? today : start.AsDateTime();
    double to = stop.IsNull() ? today : stop.AsDateTime();
    const bool chosen = controls::SelectPeriod(from, to, this);
    if (!CardQ->isEditing())
        CardQ->Edit();
    if (chosen) {
        start.setAsDateTime(from);
        stop.setAsDateTime(to);
    }
    // Asked once, whatever the answer: the plan keeps the period it has.
    options.setAsInteger(options.AsInteger() - kPeriodPending);
}

// Gives a new plan its defaults: the period and own firm from the new-header context, state 100,
// no store, and the current user as author and manager.
void TPlanF::CardQAfterInsert()
{
    const views::TDocument *document = Document();
    const NewHeaderContext context = NewHeaderContextOf(*this);
    // Times are cut off to leave whole days. The document takes the last day of the period as its
    // date.
    planField(CardQ, "DOCDATE").setAsDateTime(rtl::truncDate(context.StopDate));
    planField(CardQ, "STARTUNLOAD").setAsDateTime(rtl::truncDate(context.StartDate));
    planField(CardQ, "STOPUNLOAD").setAsDateTime(rtl::truncDate(context.StopDate));
    planField(CardQ, "CDCLIENTSELF").setAsInteger(context.cdClientSelf);
    // The name columns come from joins that a new row has not been through, so the names are
    // filled in by hand beside their keys. Otherwise the edits would stay blank until the card is
    // read again.
    planField(CardQ, "CLIENTSELF").setValue(ClientName(context.cdClientSelf));
    planField(CardQ, "CDSIGNDOCUM").setAsInteger(document ? document->DocType() : 0);
    planField(CardQ, "CDSIGNSTATE").setAsInteger(100);
    planField(CardQ, "ORDEROPTIONS").setAsInteger(kPeriodPending);
    planField(CardQ, "CDGOODSIN").setAsInteger(0);
    planField(CardQ, "CDGOODSOUT").setAsInteger(0);
    planField(CardQ, "GOODSIN").setAsString(QStringLiteral("Нет"));
    planField(CardQ, "GOODSOUT").setAsString(QStringLiteral("Нет"));
    // The author manages the plan until someone else takes it over.
    planField(CardQ, "CDCLIENTEMPLOYEE").setAsInteger(shell::cdClientUserGlb);
    planField(CardQ, "CDCLIENTEMPLOYEECOMPLETE").setAsInteger(shell::cdClientUserGlb);
    planField(CardQ, "EMPLOYEE").setValue(ClientName(shell::cdClientUserGlb));
    // The look-up was last read when the card opened, still empty. It is read again now that the
    // type and state are set.
    SignState->Reopen();
}

// Settles the header's key before the row is posted and passes along the parameters that must
// agree with it.
void TPlanF::CardQBeforePost()
{
    TakeHeaderKey(*this, planField(CardQ, "CDDOCUM"),
                  {{CardQ, QStringLiteral("cdDocum")},
                   {ListQ, QStringLiteral("cdDocum")},
                   {MoveDatesQ, QStringLiteral("cdDocum")}});
    // PlanDiffQ is not in the list above. It has to be set after that call, because DocumentKey
    // reads the parameter of CardQ.
    PlanDiffQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
}

// Ties the line to the document and gives a new one its key at once, without waiting for the save,
// because its dates need a cdMove to point to. A null, zero or negative key is replaced; a key
// such as 512 is kept.
void TPlanF::ListQBeforePost()
{
    planField(ListQ, "CDDOCUM").setAsInteger(DocumentKey());
    data::Field &key = planField(ListQ, "CDMOVE");
    if (key.IsNull() || key.AsInteger() <= 0)
        key.setAsInteger(shell::NextKey(QStringLiteral("Movelist")));
}

// Links a date to the current line. A line still being edited is posted first, so that
// ListQBeforePost has given it a key by the time the key is copied here.
void TPlanF::MoveDatesQBeforePost()
{
    if (ListQ->isEditing())
        ListQ->Post();
    planField(MoveDatesQ, "CDMOVE").setAsInteger(planField(ListQ, "CDMOVE").AsInteger());
    planField(MoveDatesQ, "CDSIGNLINK").setAsInteger(1);
    // The filter must already accept this line, or the date just typed would vanish from the grid.
    m_datesLine = planField(ListQ, "CDMOVE").AsInteger();
}

// Runs when the lines open or the current line changes. It moves the dates to that line and gives
// the reports its key; with no lines the report key stays as it was.
void TPlanF::ListScrolled()
{
    ReopenDates();
    if (ListQ->Active() && !ListQ->IsEmpty())
        GlbRec().cdMove = planField(ListQ, "CDMOVE").AsInteger();
}

// Despite its name it opens nothing: it changes the line the filter accepts, which keeps unsaved
// dates in the cache.
void TPlanF::ReopenDates()
{
    // A line being inserted may have no key yet, so it counts as no line, -1, and shows no dates.
    const int line = ListQ->Active() && !ListQ->IsEmpty() && ListQ->State() != data::DataSetState::Insert
                         ? planField(ListQ, "CDMOVE").AsInteger()
                         : -1;
    // The same line needs no new filtering, and staying put also leaves the position in the dates
    // alone.
    if (line == m_datesLine || !MoveDatesQ->Active())
        return;
    // Remembered before the filter changes, since the row may be hidden afterwards. Moving from
    // the 5th of March of one line lands on the same day of the next, if that line has it.
    const QVariant at = !MoveDatesQ->IsEmpty() ? planField(MoveDatesQ, "ADATE").Value() : QVariant();
    m_datesLine = line;
    MoveDatesQ->refilter();
    if (at.isValid())
        MoveDatesQ->Locate(QStringLiteral("ADATE"), at);
}

// Asks the database again whether the plan differs and shows its message in red. No row, or a flag
// other than 1, clears the text and hides the label.
void TPlanF::ReopenPlanDiff()
{
    PlanDiffQ->Close();
    PlanDiffQ->Open();
    const bool differs = !PlanDiffQ->IsEmpty() && PlanDiffQ->FieldByName(QStringLiteral("FLDIFF"))->AsInteger() == 1;
    WarningL->setText(differs ? PlanDiffQ->FieldByName(QStringLiteral("MSG"))->AsString() : QString());
    WarningL->setVisible(differs);
}

// Copies the header into the variables the reports read. It runs on each data change, so a report
// sees values that are typed but not yet saved. With the card closed or empty the earlier values
// stay.
void TPlanF::SetReportHeader()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    shell::TVariantMap &vars = GlbRec().Vars;
    const auto text = [&](const char *name) { return planField(CardQ, name).AsString(); };
    const int store = planField(CardQ, "CDGOODSOUT").AsInteger();
    vars.SetValue(QStringLiteral("ClientSelf"), text("CLIENTSELF"));
    vars.SetValue(QStringLiteral("cdDocum"), DocumentKey());
    vars.SetValue(QStringLiteral("cdClientSelf"), planField(CardQ, "CDCLIENTSELF").AsInteger());
    vars.SetValue(QStringLiteral("cdClientStore"), store);
    vars.SetValue(QStringLiteral("cdStoreMat"), store);
    vars.SetValue(QStringLiteral("cdManagerIn"), planField(CardQ, "CDCLIENTEMPLOYEE").AsInteger());
    vars.SetValue(QStringLiteral("ManagerIn"), text("EMPLOYEE"));
    vars.SetValue(QStringLiteral("StartUnload"), reportDate(planField(CardQ, "STARTUNLOAD")));
    vars.SetValue(QStringLiteral("StopUnload"), reportDate(planField(CardQ, "STOPUNLOAD")));
    vars.SetValue(QStringLiteral("DocDate"), reportDate(planField(CardQ, "DOCDATE")));
    vars.SetValue(QStringLiteral("DocNumber"), text("DOCNUMBER"));
    vars.SetValue(QStringLiteral("cdSignDocum"), planField(CardQ, "CDSIGNDOCUM").AsInteger());
    GlbRec().cdDocum = DocumentKey();
}

// Enables the save commands when something is changed. RefreshData closes and reopens the card,
// and the test of Active covers the moments when it is closed.
void TPlanF::DSDataChange()
{
    const bool modified = CardQ->Active() && IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    SetReportHeader();
}

bool TPlanF::IsModified()
{
    return CardQ->HasChanges() || ListQ->HasChanges() || MoveDatesQ->HasChanges();
}

// Writes the three sets and reads the card again. On failure the card is not read again, and the
// false result tells the callers to stop.
bool TPlanF::Save()
{
    if (!SaveShowingError(*this, {CardQ, ListQ, MoveDatesQ})) {
        DSDataChange();
        return false;
    }
    TDocumentForm::Save();
    RefreshData();
    // Announced after the refresh, so the document type comes from the row as it was stored.
    AnnounceSaved(*this, DocumentKey(), planField(CardQ, "CDSIGNDOCUM").AsInteger());
    return true;
}

// True when there is nothing to save or the save went through. NewLine and DividePlanBtnClick go
// on only then.
bool TPlanF::SaveIfModified()
{
    return !IsModified() || Save();
}

void TPlanF::SaveBtnClick()
{
    (void)Save();
}

bool TPlanF::CanClose()
{
    return AskSaveOnClose(*this, CardQ->Active() && IsModified());
}

// Reads everything again and returns to the same line by its key. Both callers arrive with their
// changes already saved: Save itself, and the split of a line.
void TPlanF::RefreshData()
{
    const QVariant line = ListQ->Active() && !ListQ->IsEmpty() ? planField(ListQ, "CDMOVE").Value() : QVariant();
    CardQ->Close();
    CardQ->Open();
    ListQ->Close();
    ListQ->Open();
    if (line.isValid())
        ListQ->Locate(QStringLiteral("CDMOVE"), line);
    m_datesLine = -2; // the dates are read again, for whichever line
    MoveDatesQ->Close();
    MoveDatesQ->Open();
    ListScrolled();
    ReopenPlanDiff();
    DSDataChange();
}

// Adds a line from the user's choice: a client in the money plans, a goods item in the others.
// Changes are saved first, and a failed save or a cancelled choice adds nothing.
void TPlanF::NewLine()
{
    if (!SaveIfModified())
        return;
    if (CardQ->isEditing())
        CardQ->Post();
    int key = 0;
    QString text;
    bool accept = false;
    views::ReferenceCollector().InputValue(m_kind.money() ? QStringLiteral("ClientRef") : QStringLiteral("MainRef"),
                                           QString(), key, text, accept, nullptr);
    if (!accept)
        return;
    // Declared outside the try block, so the pause covers the filling, the post and also the
    // cancel after an error.
    const CalculatorPause pause(LineCalculator.get());
    try {
        // Held just for this block; it is what lets the Append below pass the BeforeInsert check.
        const InsertPermit::Scope scope(LineInsertAllowed);
        ListQ->Append();
        planField(ListQ, "DOCHOWMANYVISIBLE").setAsFloat(0);
        planField(ListQ, "HOWMANYVISIBLE").setAsFloat(0);
        planField(ListQ, "CDCREATEVERSION").setAsInteger(0);
        planField(ListQ, "CDMANUFACTURER").setAsInteger(0);
        planField(ListQ, "LINEPOS").setAsInteger(ListQ->RecordCount() + 1);
        // A money line has no goods item or unit, with keys 0 and the name "Нет"; it starts with a
        // wanted quantity of 0 and a price of 1. A goods line is the reverse: no client, the
        // item's own unit, and a wanted quantity of 1.
        if (m_kind.money()) {
            planField(ListQ, "CDMAIN").setAsInteger(0);
            planField(ListQ, "OBOZN").setAsString(QStringLiteral("Нет"));
            planField(ListQ, "CDMSH").setAsInteger(0);
            planField(ListQ, "CDMSHMAIN").setAsInteger(0);
            planField(ListQ, "CDCLIENTNEED").setAsInteger(key);
            planField(ListQ, "CLIENT").setAsString(text);
            planField(ListQ, "HOWMANY_WANT").setAsFloat(0);
            planField(ListQ, "PRICEVISIBLE").setAsFloat(1);
        } else {
            const GoodsUnit unit = GoodsUnitOf(key);
            planField(ListQ, "CDMAIN").setAsInteger(key);
            planField(ListQ, "OBOZN").setAsString(text);
            planField(ListQ, "CDMSH").setValue(unit.cdMsh);
            planField(ListQ, "CDMSHMAIN").setValue(unit.cdMsh);
            planField(ListQ, "MSH").setValue(unit.Msh);
            planField(ListQ, "CDCLIENTNEED").setAsInteger(0);
            planField(ListQ, "CLIENT").setAsString(QStringLiteral("Нет"));
            planField(ListQ, "HOWMANY_WANT").setAsFloat(1);
        }
        ListQ->Post();
    } catch (...) {
        // Drops the half-filled line so that it cannot be saved later. The error then goes on to
        // ui::guarded around the navigator's click.
        if (ListQ->isEditing())
            ListQ->Cancel();
        throw;
    }
    // The wanted quantity is what the user types next in either case.
    FocusLineField(QStringLiteral("HOWMANY_WANT"));
}

void TPlanF::FocusLineField(const QString &FieldName)
{
    FocusGridField(*ListGr, FieldName);
}

// Puts one chosen client on every line of the plan, not just the current one. The changes stay in
// the cache until the card is saved.
void TPlanF::ClientNeedBtnClick()
{
    int client = 0;
    QString name;
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("ClientRef"), QString(), client, name, accept, nullptr);
    if (!accept || !ListQ->Active())
        return;
    // Set up before the controls are switched off, so they come back on even if a post throws. A
    // line left in editing is then posted under ui::guarded, because an exception must not leave a
    // destructor.
    const auto done = qScopeGuard([this] {
        ListQ->EnableControls();
        if (ListQ->isEditing())
            ui::guarded([this] { ListQ->Post(); }, this);
        ListQ->First();
    });
    ListQ->DisableControls();
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
        ListQ->Edit();
        planField(ListQ, "CDCLIENTNEED").setAsInteger(client);
        planField(ListQ, "CLIENT").setAsString(name);
        ListQ->Post();
    }
}

void TPlanF::DividePlanBtnClick()
{
    // The dialog and the procedure work on stored rows, so unsaved changes have to be written
    // first.
    if (!SaveIfModified())
        return;
    // Zero is passed when the plan has no lines. Otherwise the dialog gets the current line's key,
    // for example "ID=345".
    const int line = ListQ->Active() && !ListQ->IsEmpty() ? planField(ListQ, "CDMOVE").AsInteger() : 0;
    auto view = views::TView::make<TDividePlan>(QStringLiteral("ID=%1").arg(line));
    if (view->ShowModal() != 1)
        return;
    // Placed before the procedure, so the card is read again even if the procedure fails.
    const auto reopen = qScopeGuard([this] { RefreshData(); });
    data::StoredProc process(shell::DrugDataModule->MainBase());
    process.setStoredProcName(QStringLiteral("PROCESS_DIVIDEPLAN"));
    controls::ExecProcInTransaction(process);
}

// Follows the menu tick, but the calculator stays off for the money plans. Before ApplyKind there
// is no calculator, and the click does nothing.
void TPlanF::CalcVisibleMIClick()
{
    if (LineCalculator)
        LineCalculator->setActive(m_kind.calculator && CalcVisibleMI->isChecked());
}

// Restores the form and the grid of lines; the grid of dates is not part of the stored settings.
void TPlanF::LoadSettings(const controls::XmlNode &Node)
{
    LoadFormAndGrids(*this, Node, {ListGr});
}

void TPlanF::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListGr});
}

// Clears the view's saved mark whenever the form is shown; a form without a view skips this.
void TPlanF::showEvent(QShowEvent *event)
{
    TDocumentForm::showEvent(event);
    if (View())
        View()->SetSaved(false);
}

} // namespace documents
