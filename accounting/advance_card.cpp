/*
 * Shows and edits an advance report: its header, its spending lines and the cash orders attached
 * to it. Opening the header query opens the lines and then three small queries keyed by the same
 * document: the attached orders, the closing order and the report's own invoice. Starting a line
 * first saves the report if it has no key or has changes, and posting the line copies the report's
 * key, person, firm and number into it. Actions on orders and invoices run stored procedures in a
 * transaction of their own and then refresh the form, so the screen shows what the database made
 * of them. Event handlers on the queries keep buttons and the cost group in step with the current
 * row.
 */
#include "accounting/advance_card.h"

#include "accounting/accounting_common.h"
#include "accounting/economy_docum.h"
#include "accounting/orders_list.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_radio_group.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/docum_visible_calculator.h"
#include "views/document.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/document_openers.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSizePolicy>
#include <QSplitter>
#include <QVBoxLayout>

namespace accounting {

namespace {

// These document types are written into CDSIGNDOCUM and handed to the document openers. The select
// texts below repeat 62 and 1 as literals, so a change here has to be made there too.
constexpr int kAdvance = 60;
constexpr int kSpending = 62;
constexpr int kIncoming = 1;
constexpr int kPayStatement = 63;

const QString kAdvCardSelect = QStringLiteral(
    "select D.cdDocum, D.cdClient, D.cdClientSelf, D.DocNumber, D.DocDate, D.cdSignDocum, D.SummaDocumVISIBLE, "
    "C.Client, Self.Client ClientSelf, D.Comment, D.SummaRestFrom, D.SummaRestTo, D.Document From DocumRef D, "
    "ClientRef C, ClientRef Self Where (D.cdDocum=:cdDocum) and (D.cdClient = C.cdClient) and "
    "(D.cdClientSelf = Self.cdClient)");

// The outer join keeps lines that have no invoice; DIN__CDDOCUM is then null, which ComInClick
// tests. EconomyRef is joined by equality, so a line with a null cdEconomy would drop out of the
// list; lineNewRecord and lineBeforePost therefore put 0 there.
const QString kAdvLinesSelect = QStringLiteral(
    "Select D.cdDocum, D.cdDocumParent, D.cdSignDocum, D.DocDate, D.Comment, D.DocNumber, D.cdClient, "
    "D.cdClientSelf, D.cdEconomy, D.SummaDocum, D.SummaDocumVisible, D.flTempDiffNU, D.SummaDocumPrevVisible, "
    "D.cdProd, D.ProdVisible, D.Prod_P, D.MoneyRate, D.NDSVisible, D.NDS_P, D.cdAccountClient, "
    "D.cdAccountClientSelf, D.cdMoney, ER.Economy, DIn.cdDocum DIn__cdDocum, DIn.DocNumber DIn__DocNumber "
    "From DocumRef D LEFT OUTER JOIN DocumRef DIn on DIn.cdDocumParent=D.cdDocum and DIn.cdSignDocum = 1, "
    "EconomyRef ER Where (D.cdDocumParent = :cdDocum) and (D.cdSignDocum = 62) and (D.cdEconomy = ER.cdEconomy) "
    "Order By D.cdDocum");

// The null test on P1 is needed because null <> '1' is not true in SQL, and unmarked orders would
// vanish without it. Orders of types 21 and 22 marked '1' are left to the closing query, so no
// order appears in both.
const QString kAdvOrdersSelect = QStringLiteral(
    "select D.cdDocum, D.DocNumber, C.Client, Self.Client ClientSelf, D.SummaDocum, D.cdSignDocum, S.Name SignDocum "
    "from DocumRef D, ClientRef C, ClientRef Self, SignDocumRef S where D.cdDocumParent = :cdDocum and "
    "D.cdSignDocum in (21, 22, 64, 65) and (D.P1 is null or D.P1 <> '1') and D.cdClient = C.cdClient and "
    "D.cdClientSelf = Self.cdClient and D.cdSignDocum = S.cdSignDocum order by D.cdDocum");

const QString kAdvClosingSelect = QStringLiteral(
    "select D.cdDocum, D.cdSignDocum, D.DocNumber, S.Name SignDocum from DocumRef D, SignDocumRef S where "
    "D.cdDocumParent = :cdDocum and D.cdSignDocum in (21, 22) and D.P1 = '1' and D.cdSignDocum = S.cdSignDocum "
    "order by D.cdDocum");

// This is the invoice whose parent is the report itself, unlike the DIn columns of the lines,
// where the parent is a single line.
const QString kAdvComInSelect = QStringLiteral("select D.cdDocum, D.cdSignDocum, D.DocNumber from DocumRef D where "
                                               "D.cdDocumParent = :cdDocum and D.cdSignDocum = 1");

// The result of FieldByName is dereferenced without a test, so use it for fields that the query's
// select is known to contain. For doubtful ones there is detail::fieldInt, which gives 0.
data::Field &advF(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Starts from the shared read-only column and then overrides that flag, so columns of this card
// are editable unless the caller passes true.
controls::TKivColumnDesc advColumn(const char *field, const char *title, int width, bool readOnly = false)
{
    controls::TKivColumnDesc c = detail::column(field, title, width);
    c.ReadOnly = readOnly;
    return c;
}

controls::TKivColumnDesc advSum(const char *field, const char *title, bool readOnly = false)
{
    controls::TKivColumnDesc c = advColumn(field, title, 90, readOnly);
    c.DisplayFormat = QStringLiteral("0.00");
    return c;
}

} // namespace

// --- the document --------------------------------------------------------------------

QString TAdvanceCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Авансовый отчёт");
}

int TAdvanceCardDoc::HelpContext() const
{
    return 1048;
}

std::unique_ptr<views::TViewForm> TAdvanceCardDoc::FormClass()
{
    return std::make_unique<TAdvanceCardForm>();
}

// Ties type 60 to this document class in the factory, so it has to run before a document of that
// type is opened through the factory.
void RegisterAdvanceCard()
{
    views::DocumentFactory().Register(kAdvance, views::documentClass<TAdvanceCardDoc>());
}

// --- the card ------------------------------------------------------------------------

TAdvanceCardForm::TAdvanceCardForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("AdvanceCardForm"));
    setWindowTitle(QStringLiteral("Авансовый отчет"));
    CardQ->setSQL(kAdvCardSelect);
    // SUMMARESTTO is selected but missing here and in the update, as are the two joined names. The
    // form may show or preset them, but it does not send them to the database.
    const QString columns = QStringLiteral("CDDOCUM, CDCLIENT, CDCLIENTSELF, DOCNUMBER, DOCDATE, CDSIGNDOCUM, "
                                           "SUMMADOCUMVISIBLE, COMMENT, SUMMARESTFROM, DOCUMENT");
    CardUpd->setModifySQL({QStringLiteral(
        "UPDATE DocumRef SET CDCLIENT = :CDCLIENT, CDCLIENTSELF = :CDCLIENTSELF, DOCNUMBER = :DOCNUMBER, "
        "DOCDATE = :DOCDATE, CDSIGNDOCUM = :CDSIGNDOCUM, SUMMADOCUMVISIBLE = :SUMMADOCUMVISIBLE, COMMENT = :COMMENT, "
        "SUMMARESTFROM = :SUMMARESTFROM, DOCUMENT = :DOCUMENT WHERE CDDOCUM = :OLD_CDDOCUM")});
    CardUpd->setInsertSQL({QStringLiteral("INSERT INTO DocumRef (") + columns
                           + QStringLiteral(") VALUES (:CDDOCUM, :CDCLIENT, :CDCLIENTSELF, :DOCNUMBER, :DOCDATE, "
                                            ":CDSIGNDOCUM, :SUMMADOCUMVISIBLE, :COMMENT, :SUMMARESTFROM, :DOCUMENT)")});
    CardUpd->setDeleteSQL({QStringLiteral("EXECUTE PROCEDURE DocumDelete (:OLD_CDDOCUM)")});
    CardUpd->CheckRowsAffected = true;

    ListQ = detail::newQuery(this, "ListQ");
    ListQ->setCachedUpdates(true);
    ListQ->setSQL(kAdvLinesSelect);
    ListUpd = new data::UpdateSql(this);
    ListUpd->setDataSet(ListQ);
    // SUMMADOCUM is not among the written columns, nor in the update below. A sum typed into it
    // reaches the table through SUMMADOCUMVISIBLE, which the change handler set in openLines
    // fills.
    ListUpd->setInsertSQL(QStringLiteral(
        "INSERT INTO DocumRef (CDDOCUM, CDDOCUMPARENT, CDSIGNDOCUM, DOCDATE, COMMENT, CDCLIENT, CDCLIENTSELF, "
        "CDECONOMY, SUMMADOCUMVISIBLE, SUMMADOCUMPREVVISIBLE, PRODVISIBLE, PROD_P, NDSVISIBLE, NDS_P, DOCNUMBER, "
        "FLTEMPDIFFNU) VALUES (:CDDOCUM, :CDDOCUMPARENT, :CDSIGNDOCUM, :DOCDATE, :COMMENT, :CDCLIENT, "
        ":CDCLIENTSELF, :CDECONOMY, :SUMMADOCUMVISIBLE, :SUMMADOCUMPREVVISIBLE, :PRODVISIBLE, :PROD_P, "
        ":NDSVISIBLE, :NDS_P, :DOCNUMBER, :FLTEMPDIFFNU)"));
    ListUpd->setModifySQL(QStringLiteral(
        "UPDATE DocumRef SET CDDOCUMPARENT = :CDDOCUMPARENT, CDSIGNDOCUM = :CDSIGNDOCUM, DOCDATE = :DOCDATE, "
        "COMMENT = :COMMENT, CDCLIENT = :CDCLIENT, CDCLIENTSELF = :CDCLIENTSELF, CDECONOMY = :CDECONOMY, "
        "SUMMADOCUMVISIBLE = :SUMMADOCUMVISIBLE, SUMMADOCUMPREVVISIBLE = :SUMMADOCUMPREVVISIBLE, "
        "PRODVISIBLE = :PRODVISIBLE, PROD_P = :PROD_P, NDSVISIBLE = :NDSVISIBLE, NDS_P = :NDS_P, "
        "DOCNUMBER = :DOCNUMBER, FLTEMPDIFFNU = :FLTEMPDIFFNU WHERE CDDOCUM = :OLD_CDDOCUM"));
    // A line goes as documents go: its invoice let go, its postings with it.
    ListUpd->setDeleteSQL(QStringLiteral("EXECUTE PROCEDURE DocumDelete (:OLD_CDDOCUM)"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << ListQ;
    // These handlers capture the form, and the destructor has to clear them. BeforeInsert and
    // BeforeEdit share one method because both need a saved report first.
    ListQ->BeforeInsert = [this](data::DataSet &) { lineBeforeInsertOrEdit(); };
    ListQ->BeforeEdit = [this](data::DataSet &) { lineBeforeInsertOrEdit(); };
    ListQ->OnNewRecord = [this](data::DataSet &) { lineNewRecord(); };
    ListQ->BeforePost = [this](data::DataSet &) { lineBeforePost(); };
    // Moving to another line brings the cost group to that line's value.
    ListQ->AfterScroll = [this](data::DataSet &) { followTempDiff(); };
    WatchDataSource(ListDS);

    OrderQ = detail::newQuery(this, "OrderQ");
    OrderQ->setSQL(kAdvOrdersSelect);
    OtOrderQ = detail::newQuery(this, "OtOrderQ");
    OtOrderQ->setSQL(kAdvClosingSelect);
    // Each opening of the closing order query resets the order buttons, so openDetails needs no
    // call of its own for that.
    OtOrderQ->AfterOpen = [this](data::DataSet &) { followClosingOrder(); };
    ComInQ = detail::newQuery(this, "ComInQ");
    ComInQ->setSQL(kAdvComInSelect);

    auto *central = new QWidget(this);
    // The three build methods fetch this layout back from central and append to it, so it must
    // exist before them, and their order is the order on screen. They also use ListQ, ListDS and
    // OrderQ, which is why the queries are made first.
    auto *layout = new QVBoxLayout(central);
    buildHeader(central);
    buildLines(central);
    buildOrders(central);
    setCentralWidget(central);
    HelpMI->setText(QStringLiteral("Авансовый отчет"));
    resize(820, 640);
    (void)layout;
}

TAdvanceCardForm::~TAdvanceCardForm()
{
    // The queries are children of the form and are destroyed after this body, when the form's own
    // part is already gone. A handler fired then would run on a dead object. The calculator holds
    // a reference to ListQ and so is released while the query still exists.
    ListQ->BeforeInsert = ListQ->BeforeEdit = ListQ->OnNewRecord = ListQ->BeforePost = ListQ->AfterScroll = nullptr;
    OtOrderQ->AfterOpen = nullptr;
    if (TempDiffRG)
        TempDiffRG->OnClick = nullptr;
    m_linesCalc.reset();
}

// Requires central to have a QVBoxLayout already, as the static cast does not check it. The pairs
// of label and editor start at columns 0, 2 and 4, and the two reference edits and the invoice
// label span all six.
void TAdvanceCardForm::buildHeader(QWidget *central)
{
    auto *layout = static_cast<QVBoxLayout *>(central->layout());
    auto *grid = new QGridLayout();
    layout->addLayout(grid);
    NumberE = HeaderEdit(central, "NumberE", "DOCNUMBER");
    AddLabelled(grid, QStringLiteral("Номер"), NumberE, 0, 0);
    AddLabelled(grid, QStringLiteral("Код"), HeaderEdit(central, "CodeE", "CDDOCUM", true), 0, 2);
    DateE = new controls::TKivDBDateEdit(central);
    DateE->setObjectName(QStringLiteral("DateE"));
    DateE->SetDataSource(CardDS);
    DateE->SetFieldName(QStringLiteral("DOCDATE"));
    AddLabelled(grid, QStringLiteral("Дата"), DateE, 0, 4);
    // The database keeps the lines' total and the rest.
    SummaE = HeaderEdit(central, "SummaE", "SUMMADOCUMVISIBLE", true);
    SummaE->setDisplayFormat(QStringLiteral("0.00"));
    AddLabelled(grid, QStringLiteral("Отч.сумма"), SummaE, 1, 0);
    RestFromE = HeaderEdit(central, "RestFromE", "SUMMARESTFROM");
    RestFromE->setDisplayFormat(QStringLiteral("0.00"));
    AddLabelled(grid, QStringLiteral("Остаток пред. аванса"), RestFromE, 1, 2);
    RestToE = HeaderEdit(central, "RestToE", "SUMMARESTTO", true);
    RestToE->setDisplayFormat(QStringLiteral("0.00"));
    AddLabelled(grid, QStringLiteral("Текущ.остаток"), RestToE, 1, 4);
    AddLabelled(grid, QStringLiteral("Назначение"), HeaderEdit(central, "CommentE", "COMMENT"), 2, 0, 3);
    DocumentE = HeaderEdit(central, "DocumentE", "DOCUMENT");
    AddLabelled(grid, QStringLiteral("Документов в приложении"), DocumentE, 2, 4);
    ClientE = HeaderRefEdit(central, "ClientE", QStringLiteral("Подотчетное лицо "), "EmployeeRef", "CDCLIENT",
                            "CLIENT", nullptr);
    grid->addWidget(ClientE, 3, 0, 1, 6);
    RekvizE =
        HeaderRefEdit(central, "RekvizE", QStringLiteral("Фирма "), "FirmRef", "CDCLIENTSELF", "CLIENTSELF", nullptr);
    grid->addWidget(RekvizE, 4, 0, 1, 6);
    ComInL = new QLabel(central);
    ComInL->setObjectName(QStringLiteral("ComInL"));
    grid->addWidget(ComInL, 5, 0, 1, 6);

    // The buttons are returned because followClosingOrder later changes the tooltip and glyph of
    // one and the enabled state of another. The hint is Russian and so read as UTF-8, the name and
    // glyph as Latin-1.
    const auto button = [this](const char *name, const char *hint, const char *glyph) {
        QAbstractButton *b =
            makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph));
        addSpeedButton(b);
        return b;
    };
    CreateOrderBtn = button("CreateOrderBtn", "Создать отч. касс. ордер", "New");
    DeleteOrderBtn = button("DeleteOrderBtn", "Удалить отч. касс. ордер", "Delete");
    RestBtn = button("RestBtn", "Пересчитать отстаток пред.аванса", "Refresh");
    detail::onGuarded(this, CreateOrderBtn, &QAbstractButton::clicked, &TAdvanceCardForm::CreateOrderClick);
    detail::onGuarded(this, DeleteOrderBtn, &QAbstractButton::clicked, &TAdvanceCardForm::DeleteOrderClick);
    detail::onGuarded(this, RestBtn, &QAbstractButton::clicked, &TAdvanceCardForm::RestClick);
}

// The bar and grid sit in ListP, a widget of its own, so that the height of the whole block can be
// stored and restored by SaveSettings and LoadSettings.
void TAdvanceCardForm::buildLines(QWidget *central)
{
    auto *layout = static_cast<QVBoxLayout *>(central->layout());
    ListP = new QWidget(central);
    ListP->setObjectName(QStringLiteral("ListP"));
    auto *lines = new QVBoxLayout(ListP);
    lines->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout();
    LineEconomyBtn = new QPushButton(QStringLiteral("Окно хозяйственных операций"), ListP);
    LineEconomyBtn->setObjectName(QStringLiteral("LineEconomyBtn"));
    ComInBtn = new QPushButton(QStringLiteral("Приход"), ListP);
    ComInBtn->setObjectName(QStringLiteral("ComInBtn"));
    ComInPM = new QMenu(this);
    ComInPM->setObjectName(QStringLiteral("ComInPM"));
    SelectComInMI = ComInPM->addAction(QStringLiteral("Выбрать"));
    SelectComInMI->setObjectName(QStringLiteral("SelectComInMI"));
    ClearComInMI = ComInPM->addAction(QStringLiteral("Обнулить"));
    ClearComInMI->setObjectName(QStringLiteral("ClearComInMI"));
    EditComInMI = ComInPM->addAction(QStringLiteral("Редактировать"));
    EditComInMI->setObjectName(QStringLiteral("EditComInMI"));
    // The separator is kept in a member so that ComInClick can hide it together with the refresh
    // item; otherwise a lone line would close the menu.
    RefreshComInSep = ComInPM->addSeparator();
    RefreshComInMI = ComInPM->addAction(QStringLiteral("Обновить информацию"));
    RefreshComInMI->setObjectName(QStringLiteral("RefreshComInMI"));
    using F = TAdvanceCardForm;
    detail::onGuarded(this, LineEconomyBtn, &QPushButton::clicked, &F::LineEconomyClick);
    detail::onGuarded(this, ComInBtn, &QPushButton::clicked, &F::ComInClick);
    detail::onGuarded(this, SelectComInMI, &QAction::triggered, &F::SelectComInClick);
    detail::onGuarded(this, ClearComInMI, &QAction::triggered, &F::ClearComInClick);
    detail::onGuarded(this, EditComInMI, &QAction::triggered, &F::EditComInClick);
    detail::onGuarded(this, RefreshComInMI, &QAction::triggered, &F::RefreshComInClick);
    bar->addWidget(LineEconomyBtn);
    bar->addWidget(ComInBtn);
    TempDiffRG = new controls::TobRadioGroup(ListP);
    TempDiffRG->setObjectName(QStringLiteral("TempDiffRG"));
    TempDiffRG->setTitle(QStringLiteral("Вид затрат по НУ"));
    // The position of an item is the value stored in FLTEMPDIFFNU: 0, 1 or 2. Reordering the texts
    // would change the meaning of stored lines.
    TempDiffRG->SetItems({QStringLiteral("Прямые"), QStringLiteral("Косв."), QStringLiteral("Не учит.")});
    TempDiffRG->OnClick = [this] { ui::guarded([this] { tempDiffClicked(); }, this); };
    bar->addWidget(TempDiffRG);
    bar->addStretch();
    ListNav = new controls::TobDBNavigator(ListP);
    ListNav->setObjectName(QStringLiteral("ListNav"));
    ListNav->SetDataSource(ListDS);
    using B = controls::TobNavigateBtn;
    ListNav->SetButtons({B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btCancel});
    // Asking first matters here because deleting a line runs DocumDelete, which takes more with it
    // than the one row.
    ListNav->SetConfirmDelete(true);
    bar->addWidget(ListNav);
    lines->addLayout(bar);

    // Supplies the operation reference with the current line's firm, type and date. The economy
    // column below finds it by the object name "EconomyC", so the two texts must stay equal.
    EconomyC = new controls::TobContext(this);
    EconomyC->setObjectName(QStringLiteral("EconomyC"));
    for (const char *field : {"CDCLIENTSELF", "CDSIGNDOCUM", "DOCDATE"}) {
        controls::TobContextItem &item = EconomyC->Items().Add(QLatin1String(field));
        item.SetDataSet(ListQ);
        item.SetExpression(QLatin1String(field));
    }
    ListG = new controls::TKivDBGrid(ListP);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    controls::TKivColumnDesc economy = advColumn("ECONOMY", "Хоз. операция", 180, true);
    economy.Kind = controls::ColumnKind::Reference;
    economy.Reference = QStringLiteral("EconomyRef");
    economy.KeyFieldName = QStringLiteral("cdEconomy");
    economy.Context = QStringLiteral("EconomyC");
    economy.ReadOnly = false;
    // The code is read-only because lineBeforePost assigns it, and the invoice number because it
    // comes from the join and is set through the invoice menu.
    ListG->SetColumns({advColumn("CDDOCUM", "Код", 60, true), advColumn("DOCDATE", "Дата", 80),
                       advColumn("COMMENT", "Кому, за что и по какому документу уплачено", 260),
                       advSum("SUMMADOCUMVISIBLE", "Общая сумма"), economy, advSum("NDS_P", "НДС %"),
                       advSum("NDSVISIBLE", "НДС"), advColumn("DIN__DOCNUMBER", "Код прихода", 90, true)});
    lines->addWidget(ListG, 1);
    ListP->setMinimumHeight(150);
    layout->addWidget(ListP, 2);
}

// Adds the orders block below the lines. Its grid does not edit in place: a double click does the
// same as the edit button and opens the order's own document.
void TAdvanceCardForm::buildOrders(QWidget *central)
{
    auto *layout = static_cast<QVBoxLayout *>(central->layout());
    auto *bar = new QHBoxLayout();
    bar->addWidget(new QLabel(QStringLiteral("Кассовые ордера"), central));
    bar->addStretch();
    OrdersBtn = new QPushButton(QStringLiteral("Добавить/удалить"), central);
    OrdersBtn->setObjectName(QStringLiteral("OrdersBtn"));
    EditOrderBtn = new QPushButton(QStringLiteral("Редактировать"), central);
    EditOrderBtn->setObjectName(QStringLiteral("EditOrderBtn"));
    detail::onGuarded(this, OrdersBtn, &QPushButton::clicked, &TAdvanceCardForm::OrdersClick);
    detail::onGuarded(this, EditOrderBtn, &QPushButton::clicked, &TAdvanceCardForm::EditOrderClick);
    bar->addWidget(OrdersBtn);
    bar->addWidget(EditOrderBtn);
    layout->addLayout(bar);
    OrderG = new controls::TKivDBGrid(central);
    OrderG->setObjectName(QStringLiteral("OrderG"));
    OrderG->setQuery(OrderQ);
    OrderG->SetEditByDefault(false);
    OrderG->SetColumns({advColumn("CDDOCUM", "Код", 60, true), advColumn("DOCNUMBER", "Номер", 70, true),
                        advColumn("SIGNDOCUM", "Тип", 160, true), advColumn("CLIENT", "Клиент", 180, true),
                        advColumn("CLIENTSELF", "Фирма", 140, true), advSum("SUMMADOCUM", "Сумма", true)});
    OrderG->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { EditOrderClick(); }, this); };
    // The orders are a handful; their grid's own size hint would otherwise
    // take the height the spending lines need, leaving those one row.
    OrderG->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    OrderG->setMinimumHeight(90);
    layout->addWidget(OrderG, 1);
}

QString TAdvanceCardForm::ReportGroup() const
{
    return QStringLiteral("AdvCardMain");
}

// The details are opened only for a report that already has a key. The last call is made in either
// case: on a new card the closing order query may not have been opened, and the buttons still have
// to show that there is no order.
void TAdvanceCardForm::Init(bool SelectMode, bool &Cancel)
{
    TMoneyCardForm::Init(SelectMode, Cancel);
    if (!CardQ->IsEmpty() && DocumentKey() > 0)
        openDetails();
    followClosingOrder();
}

bool TAdvanceCardForm::Save()
{
    return SaveCard();
}

// The lines are opened even when the header is empty, so that ListQ is active for the handlers and
// the grid. The details need a header row.
void TAdvanceCardForm::CardQAfterOpen()
{
    openLines(0);
    if (!CardQ->IsEmpty())
        openDetails();
}

// Each query is closed before its parameter changes and reopened with the current key, which makes
// this usable as a refresh. The invoice label is taken from ComInQ afterwards and cleared when the
// report has no invoice.
void TAdvanceCardForm::openDetails()
{
    const int key = DocumentKey();
    for (controls::TKivQuery *q : {OrderQ, OtOrderQ, ComInQ}) {
        q->Close();
        q->ParamByName(QStringLiteral("cdDocum")).setAsInteger(key);
        q->Open();
    }
    const QString invoice = detail::fieldText(*ComInQ, "DOCNUMBER").trimmed();
    ComInL->setText(ComInQ->IsEmpty() ? QString() : QStringLiteral("Приход № ") + invoice);
}

// Reopens the lines under the current report key. The calculator is dropped before the close and
// made anew after the reopen and the move, so it does not work on the set in between. A keepLine
// of 0 means no line to return to.
void TAdvanceCardForm::openLines(int keepLine)
{
    m_linesCalc.reset();
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    ListQ->Open();
    if (keepLine != 0)
        ListQ->Locate(QStringLiteral("CDDOCUM"), keepLine);
    m_linesCalc = std::make_unique<views::TDocumVisibleCalculator>(*ListQ);
    // The fields outlive a reopen: their handler is added once. The shown sum
    // follows the national one a line's sum is typed into.
    if (!m_lineFieldsWatched) {
        m_lineFieldsWatched = true;
        advF(ListQ, "SUMMADOCUM").addChangeHandler([this](data::Field &field) {
            // Copying only in edit state keeps the handler from writing to a row that is merely
            // being shown. Typing 120.50 into SUMMADOCUM puts 120.50 into SUMMADOCUMVISIBLE, the
            // sum that is saved.
            if (ListQ->isEditing())
                advF(ListQ, "SUMMADOCUMVISIBLE").setValue(field.Value());
        });
    }
    followTempDiff();
}

// Fills a new report with today's date, its type and the session's firm. The firm's key and its
// shown name are set separately, since the joined name is not there before the row is saved and
// read back.
void TAdvanceCardForm::CardQAfterInsert()
{
    advF(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    advF(CardQ, "CDSIGNDOCUM").setAsInteger(kAdvance);
    advF(CardQ, "CDCLIENTSELF").setAsInteger(detail::sessionFirm());
    advF(CardQ, "CLIENTSELF").setAsString(shell::ClientSelfGlb);
    advF(CardQ, "DOCUMENT").setAsString(QStringLiteral("0"));
    // Nothing is spent or received yet: the sum and both rests read 0 until
    // the database counts them on the first save.
    for (const char *sum : {"SUMMADOCUMVISIBLE", "SUMMARESTFROM", "SUMMARESTTO"})
        advF(CardQ, sum).setAsFloat(0);
}

// Repeats two defaults for rows where they were cleared: a null type becomes 60, and a blank count
// of attached documents, spaces included, becomes "0".
void TAdvanceCardForm::CardQBeforePost()
{
    if (data::Field &type = advF(CardQ, "CDSIGNDOCUM"); type.IsNull())
        type.setAsInteger(kAdvance);
    if (data::Field &attached = advF(CardQ, "DOCUMENT"); attached.AsString().trimmed().isEmpty())
        attached.setAsString(QStringLiteral("0"));
}

void TAdvanceCardForm::lineBeforeInsertOrEdit()
{
    // Saving the report can itself touch the lines and come back here; the flag ends that second
    // call at once instead of starting another save.
    if (m_lineSaving)
        return;
    // A line names its report: the report is saved first, so that it has
    // its key; the lines then reopen under it.
    if (DocumentKey() > 0 && !CardQ->HasChanges())
        return;
    m_lineSaving = true;
    // The flag is lowered however the method is left, including by the abort below. Left raised,
    // it would let later lines start without a saved report.
    const auto done = qScopeGuard([this] { m_lineSaving = false; });
    // A report that could not be saved has no dependable key, so the insert or edit is stopped
    // here.
    if (!SaveCard())
        data::abortSilently();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
}

// Presets a line while it is being created. The date is copied from the report only at this point
// and may then be changed per line, while person, firm and number are taken again at posting. Cost
// kind 1 is the second item, "Косв.", and the group is set to match.
void TAdvanceCardForm::lineNewRecord()
{
    advF(ListQ, "CDSIGNDOCUM").setAsInteger(kSpending);
    advF(ListQ, "CDDOCUMPARENT").setAsInteger(DocumentKey());
    advF(ListQ, "DOCDATE").setValue(advF(CardQ, "DOCDATE").Value());
    advF(ListQ, "FLTEMPDIFFNU").setAsInteger(1);
    advF(ListQ, "CDECONOMY").setAsInteger(0);
    for (const char *sum :
         {"SUMMADOCUMVISIBLE", "SUMMADOCUMPREVVISIBLE", "NDSVISIBLE", "NDS_P", "PRODVISIBLE", "PROD_P"})
        advF(ListQ, sum).setAsFloat(0);
    TempDiffRG->SetItemIndex(1);
}

// Copies from the header what a line must share with its report. The copy happens when the line is
// posted, so later header changes do not alter lines already posted here.
void TAdvanceCardForm::lineBeforePost()
{
    advF(ListQ, "CDDOCUMPARENT").setAsInteger(DocumentKey());
    // A null, 0 or negative key gets the next DocumRef key; a line that already has one, say 5012,
    // keeps it when edited.
    if (data::Field &key = advF(ListQ, "CDDOCUM"); key.IsNull() || key.AsInteger() <= 0)
        key.setAsInteger(shell::NextKey(QStringLiteral("DocumRef")));
    advF(ListQ, "CDCLIENT").setAsInteger(advF(CardQ, "CDCLIENT").AsInteger());
    advF(ListQ, "CDCLIENTSELF").setAsInteger(advF(CardQ, "CDCLIENTSELF").AsInteger());
    advF(ListQ, "DOCNUMBER").setValue(advF(CardQ, "DOCNUMBER").Value());
    if (data::Field &economy = advF(ListQ, "CDECONOMY"); economy.IsNull())
        economy.setAsInteger(0);
}

// Gives 0 when there is no row or the line has no key yet, which is so for a new line until it is
// posted. Callers treat values up to 0 as no line.
int TAdvanceCardForm::currentLine() const
{
    return detail::fieldInt(*ListQ, "CDDOCUM");
}

int TAdvanceCardForm::reportInvoice() const
{
    return detail::fieldInt(*ComInQ, "CDDOCUM");
}

// If the report has several closing orders this is the one the query stands on, the lowest key
// right after opening; DeleteOrderClick removes them all.
int TAdvanceCardForm::ClosingOrder() const
{
    return detail::fieldInt(*OtOrderQ, "CDDOCUM");
}

// Shows the current line's cost kind. Without rows the group is disabled and index -1 leaves
// nothing chosen; a null value on an existing line reads as 0 and shows "Прямые".
void TAdvanceCardForm::followTempDiff()
{
    if (!TempDiffRG)
        return;
    const bool rows = ListQ->Active() && !ListQ->IsEmpty();
    TempDiffRG->setEnabled(rows);
    TempDiffRG->SetItemIndex(rows ? detail::fieldInt(*ListQ, "FLTEMPDIFFNU") : -1);
}

void TAdvanceCardForm::tempDiffClicked()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // Read the choice before Edit: that fires lineBeforeInsertOrEdit, which may save the report
    // and reopen the lines, and followTempDiff would then put the group back to the stored value.
    const int value = TempDiffRG->ItemIndex();
    if (!ListQ->isEditing())
        ListQ->Edit();
    // No choice, index -1, is stored as 0.
    advF(ListQ, "FLTEMPDIFFNU").setAsInteger(value < 0 ? 0 : value);
}

// One button serves two purposes: with a closing order present it shows the order's number and the
// edit glyph, without one it offers to create it. CreateOrderClick is the handler in both states.
// Deleting is enabled only when there is an order.
void TAdvanceCardForm::followClosingOrder()
{
    const bool exists = OtOrderQ->Active() && !OtOrderQ->IsEmpty();
    DeleteOrderBtn->setEnabled(exists);
    CreateOrderBtn->setToolTip(exists ? QStringLiteral("Отч. касс. ордер № ")
                                            + detail::fieldText(*OtOrderQ, "DOCNUMBER").trimmed()
                                      : QStringLiteral("Создать отч. касс. ордер"));
    if (auto *button = qobject_cast<controls::TobSpeedButton *>(CreateOrderBtn))
        button->GlyphParams().SetBmpName(exists ? QStringLiteral("Edit") : QStringLiteral("New"));
}

void TAdvanceCardForm::DSDataChange(data::DataSource *Source)
{
    TMoneyCardForm::DSDataChange(Source);
    // Data changes can arrive from the base class before buildHeader has made the editors.
    if (!ClientE)
        return;
    // The person's orders are attached to the report: another person would
    // not match them.
    ClientE->setEnabled(!(OrderQ->Active() && !OrderQ->IsEmpty()));
    // Publishes the current line's key in the form's shared record, 0 when there is no line; it
    // follows the lines because ListDS is watched as well.
    GlbRec().cdDocumList = currentLine();
}

// Saves the report first, because the procedure works from the stored document and needs its key.
// The order's key and type are carried out of the transaction in local variables, so the order's
// window opens after the commit and the refresh and does not hold the transaction open. If no row
// comes back, order stays 0 and nothing is opened.
void TAdvanceCardForm::CreateOrderClick()
{
    if (!SaveCard())
        return;
    const int key = DocumentKey();
    if (key <= 0)
        return;
    int order = 0;
    int type = 0;
    data::Connection &db = *CardQ->connection();
    detail::inTransaction(db, [&] {
        data::Query q(db);
        q.setSQL(QStringLiteral("select cdDocum, cdSignDocum from adv_order_get (:cdDocum)"));
        q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(key);
        q.Open();
        if (!q.IsEmpty()) {
            order = q.Fields(0)->AsInteger();
            type = q.Fields(1)->AsInteger();
        }
    });
    RefreshData();
    if (order > 0)
        views::OpenDocument(order, type, 0, false);
}

void TAdvanceCardForm::DeleteOrderClick()
{
    const int key = DocumentKey();
    if (key <= 0)
        return;
    data::Connection &db = *CardQ->connection();
    // All closing orders go in one transaction: if deleting the second fails, the first is
    // restored too. The filter must agree with kAdvClosingSelect, or the buttons would speak of
    // other orders than those removed.
    detail::inTransaction(db, [&] {
        data::Query list(db);
        list.setSQL(QStringLiteral("select cdDocum from DocumRef where cdDocumParent = :cdDocum and "
                                   "cdSignDocum in (21, 22) and P1 = '1'"));
        list.ParamByName(QStringLiteral("cdDocum")).setAsInteger(key);
        list.Open();
        QList<int> orders;
        for (; !list.Eof(); list.Next())
            orders << list.Fields(0)->AsInteger();
        // The keys are collected and the select closed before the first delete, so rows are not
        // removed from under an open cursor.
        list.Close();
        data::Query remove(db);
        remove.setSQL(QStringLiteral("EXECUTE PROCEDURE DocumDelete (:cdDocum)"));
        for (const int order : orders) {
            remove.ParamByName(QStringLiteral("cdDocum")).setAsInteger(order);
            remove.ExecSQL();
        }
    });
    RefreshData();
}

// Asks the database for the rest left by the person's last report with this firm, passing this
// document's key and date, and writes it as the opening rest. If the first field of the result is
// 350, SUMMARESTFROM becomes 350.00.
void TAdvanceCardForm::RestClick()
{
    if (!CardQ->IsEmpty()) {
        data::Query q(*CardQ->connection());
        q.setSQL(QStringLiteral("select * from adv_get_last (:cdClientSelf, :cdClient, :cdDocum, :DocDate)"));
        q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(advF(CardQ, "CDCLIENTSELF").AsInteger());
        q.ParamByName(QStringLiteral("cdClient")).setAsInteger(advF(CardQ, "CDCLIENT").AsInteger());
        q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
        const data::Field &date = advF(CardQ, "DOCDATE");
        // The time of day is dropped so that the procedure gets a plain date; a report without a
        // date is treated as today's.
        q.ParamByName(QStringLiteral("DocDate"))
            .setValue(date.IsNull() ? QVariant(QDate::currentDate()) : QVariant(rtl::dateOf(date.AsDateTime())));
        q.Open();
        // No earlier report: nothing was left before this one.
        const double rest = q.IsEmpty() || q.Fields(0)->IsNull() ? 0.0 : q.Fields(0)->AsFloat();
        q.Close();
        if (!CardQ->isEditing())
            CardQ->Edit();
        advF(CardQ, "SUMMARESTFROM").setAsFloat(rest);
        RestFromE->setFocus();
    }
    // The refresh is needed as well as the save: the current rest is kept by the database and not
    // written by the form, so a new opening rest shows in it only after reading back.
    SaveAndRefresh();
}

void TAdvanceCardForm::LineEconomyClick()
{
    // A line that has not been posted has no key yet, and its operations window cannot be opened.
    if (!ListQ->Active() || ListQ->IsEmpty() || currentLine() <= 0)
        return;
    ShowEconomyDocum(currentLine());
}

void TAdvanceCardForm::ComInClick()
{
    SaveCard();
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // The refresh item makes sense only when the report has an invoice of its own to pass to the
    // line; the edit item appears only when the current line already has one.
    const bool reportHas = ComInQ->Active() && !ComInQ->IsEmpty();
    RefreshComInSep->setVisible(reportHas);
    RefreshComInMI->setVisible(reportHas);
    EditComInMI->setVisible(!advF(ListQ, "DIN__CDDOCUM").IsNull());
    ComInPM->popup(QCursor::pos());
}

// Hands the current line and an invoice key to the procedure; ClearComInClick passes 0 to detach.
// It does not refresh, so callers remember the line, refresh and return to it.
void TAdvanceCardForm::setComIn(int invoice)
{
    const int line = currentLine();
    if (line <= 0)
        return;
    data::Connection &db = *CardQ->connection();
    detail::inTransaction(db, [&] {
        data::Query q(db);
        q.setSQL(QStringLiteral("EXECUTE PROCEDURE SET_ADV_COMIN (:cdDocum, :cdDocumComIn)"));
        q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(line);
        q.ParamByName(QStringLiteral("cdDocumComIn")).setAsInteger(invoice);
        q.ExecSQL();
    });
}

void TAdvanceCardForm::SelectComInClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    views::ViewPtr<views::TDocumentList> journal =
        views::TView::make<views::TDocumentList>(QStringLiteral("ID=0"), kIncoming, QString());
    // Both a journal that could not be made and a selection that was cancelled leave the line as
    // it is.
    if (!journal || !journal->Execute())
        return;
    const int invoice = journal->Values().GetValue(QStringLiteral("cdDocum")).toQVariant().toInt();
    if (invoice <= 0)
        return;
    // The key is taken before the refresh because reopening the header calls openLines(0), which
    // does not return to the line; Locate does that afterwards.
    const int line = currentLine();
    setComIn(invoice);
    RefreshData();
    ListQ->Locate(QStringLiteral("CDDOCUM"), line);
}

void TAdvanceCardForm::ClearComInClick()
{
    if (!SaveCard() || !ListQ->Active() || ListQ->IsEmpty())
        return;
    const int line = currentLine();
    setComIn(0);
    RefreshData();
    ListQ->Locate(QStringLiteral("CDDOCUM"), line);
}

// Sends the report's own invoice through the same procedure as a picked one, for the current line.
// Without such an invoice there is nothing to pass, and 0 would mean detaching.
void TAdvanceCardForm::RefreshComInClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty() || reportInvoice() <= 0)
        return;
    const int line = currentLine();
    setComIn(reportInvoice());
    RefreshData();
    ListQ->Locate(QStringLiteral("CDDOCUM"), line);
}

void TAdvanceCardForm::EditComInClick()
{
    const int invoice = detail::fieldInt(*ListQ, "DIN__CDDOCUM");
    if (invoice <= 0)
        return;
    QVariant type;
    // The line select brings the invoice's key and number but not its type, which OpenDocument
    // needs to choose the window.
    shell::SelectValue(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = :cdDocum"), type,
                       {{QStringLiteral("cdDocum"), invoice}});
    views::OpenDocument(invoice, type.toInt(), 0, false);
}

void TAdvanceCardForm::EditOrderClick()
{
    if (!OrderQ->Active() || OrderQ->IsEmpty())
        return;
    const int order = detail::fieldInt(*OrderQ, "CDDOCUM");
    const int type = detail::fieldInt(*OrderQ, "CDSIGNDOCUM");
    // Orders of types 64 and 65 are shown through the pay statement linked to them, not on their
    // own. An order 900 of type 64 linked to statement 950 opens 950 as type 63; an order 901 of
    // type 21 opens itself. Without a linked statement the method returns and opens nothing.
    if (type == 64 || type == 65) {
        QVariant statement;
        if (shell::SelectValue(QStringLiteral("select DL.cdDocumTo from DocumLink DL, DocumRef DR where "
                                              "DL.cdDocumFrom = :cdDocum and DL.cdDocumTo = DR.cdDocum and "
                                              "DR.cdSignDocum = :cdSignDocum"),
                               statement,
                               {{QStringLiteral("cdDocum"), order}, {QStringLiteral("cdSignDocum"), kPayStatement}})
            && statement.toInt() > 0)
            views::OpenDocument(statement.toInt(), kPayStatement, 0, false);
        return;
    }
    views::OpenDocument(order, type, 0, false);
}

// Opens the list for attaching and detaching orders, limited to the report's firm and person. The
// period is the session's; without a session both ends are today. The current order's key goes
// along, 0 when there is none.
void TAdvanceCardForm::OrdersClick()
{
    SaveCard();
    const int key = DocumentKey();
    if (key <= 0)
        return;
    QDate start = QDate::currentDate();
    QDate stop = start;
    if (shell::StoreVars) {
        start = detail::sessionDate(shell::StoreVars->StartDate()).toDate();
        stop = detail::sessionDate(shell::StoreVars->StopDate()).toDate();
    }
    ShowOrdersList(key, advF(CardQ, "CDCLIENTSELF").AsInteger(), advF(CardQ, "CDCLIENT").AsInteger(),
                   detail::fieldInt(*OrderQ, "CDDOCUM"), start, stop);
}

void TAdvanceCardForm::LoadSettings(const controls::XmlNode &Node)
{
    TMoneyCardForm::LoadSettings(Node);
    controls::GridLayoutDesc lines = ListG->layoutDesc();
    // The lines' layout lies directly in the node, the orders' in a child named "OrderG". Settings
    // without that child leave the order grid as it was built.
    controls::LoadGridLayout(Node, lines, ListQ);
    ListG->applyLayoutDesc(lines);
    if (Node.find(QStringLiteral("OrderG"))) {
        controls::GridLayoutDesc orders = OrderG->layoutDesc();
        controls::LoadGridLayoutNode(Node, orders, OrderQ, QStringLiteral("OrderG"));
        OrderG->applyLayoutDesc(orders);
    }
    // The stored height is applied as a minimum, so 240 saved means at least 240 on the next
    // opening; 150 is the same default that buildLines sets.
    ListP->setMinimumHeight(controls::ReadXmlInt(Node, QStringLiteral("ListPHeight"), 150));
}

void TAdvanceCardForm::SaveSettings(controls::XmlNode &Node)
{
    // Clearing has to come first, as it removes all children: placed later it would wipe the grid
    // layouts, or what the base class writes into the same node.
    Node.clearChildren();
    controls::SaveGridLayout(Node, ListG->layoutDesc(), ListQ);
    controls::SaveGridLayoutNode(Node, OrderG->layoutDesc(), OrderQ, QStringLiteral("OrderG"));
    TMoneyCardForm::SaveSettings(Node);
    controls::WriteXmlInt(Node, QStringLiteral("ListPHeight"), ListP->height());
}

} // namespace accounting
