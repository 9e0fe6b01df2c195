/*
 * Runs the header side of the bill card: its queries, menus and panels, a new bill's defaults, and
 * the checks on saving and closing. The constructor builds the widgets once; Init then applies
 * settings and firm options, after the base class has run its own Init. Header edits go through
 * CardQ and line edits through ListQ. The Show methods and RefreshStateMenus copy the stored
 * values back to the widgets, so a failed or refused change doesn't stay on screen. DSDataChange
 * serves both data sources and tells them apart by pointer.
 */
#include "documents/bill_card_new_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "documents/issue_documents.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/variant.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"
#include "views/kiv_sql_list.h"
#include "views/money_rate.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include <cmath>

namespace documents {

namespace {

// Written to CDSIGNDOCUM for a new bill and passed to the query for the allowed payment states.
constexpr int kBillType = 3;
constexpr int kNewBillState = 10;
// A single bit of ORDEROPTIONS, tested with & and flipped with ^. It has to stay a power of two,
// or flipping it would disturb its neighbours.
constexpr int kOptAllowOut = 8;

// Goes into both the insert and the update statement, so a header field that is missing from both
// this list and the next is not handed over for saving.
const QStringList kBillHeaderColumns{"cdSignDocum",
                                     "cdClientSelf",
                                     "cdClient",
                                     "cdClientEmployee",
                                     "cdSignState",
                                     "cdDocumParent",
                                     "cdEconomy",
                                     "DocDate",
                                     "RealDate",
                                     "DocNumber",
                                     "Document",
                                     "ReportState",
                                     "UpdateState",
                                     "DeleteState",
                                     "SummaDocum",
                                     "SummaBase",
                                     "SummaDiller",
                                     "SummaPay",
                                     "Comment",
                                     "UserNameComplete",
                                     "cdSignDetail",
                                     "cdClientDiller",
                                     "cdPaymentType",
                                     "cdMoney",
                                     "MoneyRate",
                                     "Prod_P",
                                     "cdAccountClientSelf",
                                     "cdAccountClient",
                                     "FIO",
                                     "cdGoodsOut",
                                     "cdGoodsIn",
                                     "custom_percent",
                                     "PriceNum",
                                     "cdDocumDog",
                                     "cdSignStateMoney",
                                     "cdAccountClientWill",
                                     "cdClientWill",
                                     "Options",
                                     "flTempDiffNU"};
// Passed to the statement builders separately from the header columns. OrderOptions is here, so
// the shipping permit is saved by way of this list.
const QStringList kBillDelivery{"HumanName",   "Truck",      "TimeArrive", "PlaceHowMany", "GoodsOrder",
                                "ThroughName", "DemandName", "AllowName",  "StoreMan",     "OrderOptions"};

// Dereferences without a test, so use it for columns the header is sure to have. Those that may be
// absent, such as FLTEMPDIFFNU, are fetched with FindField and checked.
data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

TBillCardNewForm::TBillCardNewForm(QWidget *parent)
    : TTradeCardForm(parent)
{
    setObjectName(QStringLiteral("BillCardNewForm"));
    // During construction this class's KindCaption answers, even if the object is of a derived
    // class.
    setWindowTitle(KindCaption());
    resize(1000, 700);
    // The header is read through a stored procedure, so saving relies on the three statements
    // below.
    CardQ->setSQL(QStringLiteral("SELECT G.* from Get_Docum(:cdDocum, '') G"));
    CardUpd->setModifySQL(HeaderModifySql(kBillHeaderColumns, kBillDelivery));
    CardUpd->setInsertSQL(HeaderInsertSql(kBillHeaderColumns, kBillDelivery));
    CardUpd->setDeleteSQL(HeaderDeleteSql());

    // The form is the parent and deletes the query with itself.
    SignStateMoneyQ = new data::Query(this);
    SignStateMoneyQ->setObjectName(QStringLiteral("SignStateMoneyQ"));
    // Without the data module the query is left unconnected and the form can still be built;
    // opening waits until CardQAfterOpen.
    if (shell::DrugDataModule)
        SignStateMoneyQ->setConnection(&shell::DrugDataModule->MainBase());
    SignStateMoneyQ->setSQL(
        QStringLiteral("select cdSignState, SignState from Select_Allowed_SignStates (:cdSignDocum, 0, 1)"));

    // Init and the Show methods use the widgets made by these three calls without testing for
    // null, so all of them must finish here.
    BuildLines();
    BuildMenus();
    BuildHeader();
}

// The calculator was built on ListQ, so it is let go while that query is still alive.
TBillCardNewForm::~TBillCardNewForm()
{
    LineCalculator.reset();
}

QString TBillCardNewForm::KindCaption() const
{
    return QStringLiteral("Счет на оплату");
}

// Returns 0 while no bill is loaded. The option lookups pass it on as the firm, so ask for it
// after the card is open.
int TBillCardNewForm::HeaderFirm() const
{
    return CardQ->Active() && !CardQ->IsEmpty() ? F(CardQ, "CDCLIENTSELF").AsInteger() : 0;
}

// Adds the bill's own entries to the menus the base class has already made, and takes over the
// calculator switch from it.
void TBillCardNewForm::BuildMenus()
{
    const auto item = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> click) {
        return AddMenuItem(menu, name, caption, std::move(click));
    };
    MainMI->addSeparator();
    CreateActMI =
        item(MainMI, "CreateActMI", QStringLiteral("Выписать новый акт на услуги"), [this] { CreateActMIClick(); });
    CreateOutMI = item(MainMI, "CreateOutMI", QStringLiteral("Выписать новый расход"), [this] { CreateOutMIClick(); });
    // Removing and adding the same action moves it to the end, below the two issue commands.
    MainMI->removeAction(SaveMI);
    MainMI->addAction(SaveMI);

    auto *refs = menuBar()->addMenu(QStringLiteral("Справочники"));
    refs->setObjectName(QStringLiteral("RefMI"));
    CurrencyMI = item(refs, "CurrencyMI", QStringLiteral("Курсы валют"), [] { views::ShowCurrencyRates(); });

    // "Разрешить отгрузку" heads "Состояние"; "Пересчет полей" only switches
    // the line calculator.
    AllowOutMI = new QAction(QStringLiteral("Разрешить отгрузку"), StateMI);
    AllowOutMI->setObjectName(QStringLiteral("AllowOutMI"));
    AllowOutMI->setCheckable(true);
    StateMI->insertAction(UpdateAbleMI, AllowOutMI);
    // A checkable action flips its mark before the handler runs. The refresh has its own guard, so
    // it still runs when the click fails and puts the mark back to what the bill holds.
    connect(AllowOutMI, &QAction::triggered, this, [this] {
        ui::guarded([this] { AllowOutMIClick(); }, this);
        ui::guarded([this] { RefreshStateMenus(); }, this);
    });
    // Cuts every link from this action to the form, including the base class's. Otherwise both
    // handlers would run on one click.
    disconnect(CalcVisibleMnu, &QAction::triggered, this, nullptr);
    connect(CalcVisibleMnu, &QAction::triggered, this, [this] {
        m_calcVisible = !m_calcVisible;
        ui::guarded([this] { RefreshStateMenus(); }, this);
    });

    PrintMI = menuBar()->addMenu(QStringLiteral("Печать"));
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    QMenu *word = PrintMI->addMenu(QStringLiteral("В Word"));
    word->setObjectName(QStringLiteral("WordMI"));
    SimpleBillMI = item(word, "SimpleBillMI", QStringLiteral("Простой счет"), [this] { SimpleBillMIClick(); });

    // Has to come before the next menu, which is inserted in front of PanelsMI.
    AddRateAndPanelsMenus();
    TemporaryDiffMI = new QMenu(QStringLiteral("Вид расходов по НУ"), this);
    TemporaryDiffMI->setObjectName(QStringLiteral("TemporaryDiffMI"));
    menuBar()->insertMenu(PanelsMI->menuAction(), TemporaryDiffMI);
    // The group is exclusive by default, so checking one of the three kinds clears the other two.
    auto *group = new QActionGroup(TemporaryDiffMI);
    const auto diff = [&](const char *name, const QString &caption, int value) {
        QAction *a = TemporaryDiffMI->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        group->addAction(a);
        // The value is captured by copy because the handler outlives this helper. ShowTempDiff
        // runs after the guard, so the mark follows the field even if the write failed or no bill
        // was open.
        connect(a, &QAction::triggered, this, [this, value] {
            ui::guarded([&] { TempDiffMIClick(value); }, this);
            ShowTempDiff();
        });
        return a;
    };
    TDiffConstMI = diff("TDiffConstMI", QStringLiteral("Прямые"), 0);
    TDiffTempMI = diff("TDiffTempMI", QStringLiteral("Косвенные"), 1);
    TDiffIgnoreMI = diff("TDiffIgnoreMI", QStringLiteral("Не учитывать НУ"), 2);
    if (HelpMI)
        HelpMI->setText(KindCaption());
}

// Builds the main panel, two additional ones and the sums in the detailed panel. Visibility and
// access that depend on settings are left to Init, so every widget is created here whatever the
// settings say.
void TBillCardNewForm::BuildHeader()
{
    const auto edit = [this](QWidget *panel, const char *name, const char *field) {
        return MakeEdit(panel, CardDS, name, field);
    };
    const auto context = [this](const char *name, const QString &fields) { return MakeContext(name, fields); };
    auto *dogovCtx = MakeContext("DogovCtx");

    HeaderPanel->setToolTip(QStringLiteral("Основная"));
    HeaderPanel->setProperty("Tag", 1);
    PanelGrid main(HeaderPanel);
    main.add(QStringLiteral("Счет №"), edit(HeaderPanel, "DocNumberE", "DOCNUMBER"));
    main.add(QStringLiteral("от"), MakeDateEdit(HeaderPanel, CardDS, "DocDateDBE", "DOCDATE", false));
    main.add(QStringLiteral("Статус счета"), MakeSignStateLookup(HeaderPanel));
    CodeE = new QLineEdit(HeaderPanel);
    CodeE->setObjectName(QStringLiteral("CodeE"));
    // Filled by DSDataChange with the bill's key. Click focus keeps it out of the Tab order while
    // its text can still be selected and copied.
    CodeE->setReadOnly(true);
    CodeE->setFocusPolicy(Qt::ClickFocus);
    main.add(QStringLiteral("Код"), CodeE);
    ClientRE = MakeReference(HeaderPanel, "ClientRE", QStringLiteral("Клиент "), "ClientRef", "Common", "CDCLIENT",
                             "CLIENT", context("AccountC", QStringLiteral("cdAccountClient=cdAccount")));
    main.addWide(ClientRE);
    ClientSelfRE =
        MakeReference(HeaderPanel, "ClientSelfRE", QStringLiteral("Фирма "), "FirmRef", "Firm", "CDCLIENTSELF",
                      "CLIENTSELF", context("AccountSelfC", QStringLiteral("cdAccountClientSelf=cdAccount")));
    main.addWide(ClientSelfRE);
    main.addWide(MakeReference(HeaderPanel, "GoodsOutRE", QStringLiteral("Грузоотправитель "), "ClientRef", "GoodsOut",
                               "CDGOODSOUT", "GOODSOUT", nullptr));
    main.addWide(MakeReference(HeaderPanel, "GoodsInRE", QStringLiteral("Грузополучатель "), "ClientRef", "GoodsIn",
                               "CDGOODSIN", "GOODSIN", nullptr));
    main.addWide(MakeReference(HeaderPanel, "DogovorE", QStringLiteral("Договор "), "DogovorRef", "", "CDDOCUMDOG",
                               "DOGOVNAMED", dogovCtx));
    SignStateMoneyCB = new QComboBox(HeaderPanel);
    SignStateMoneyCB->setObjectName(QStringLiteral("SignStateMoneyCB"));
    // activated reports the user's choice and not a change made by code, so showing another bill
    // doesn't write to it.
    connect(SignStateMoneyCB, &QComboBox::activated, this, [this](int index) {
        ui::guarded(
            [&] {
                const int state = SignStateMoneyCB->itemData(index).toInt();
                // Choosing the state the bill already has returns early, so it doesn't put the
                // bill into edit for nothing.
                if (!CardQ->Active() || CardQ->IsEmpty() || F(CardQ, "CDSIGNSTATEMONEY").AsInteger() == state)
                    return;
                if (!CardQ->isEditing())
                    CardQ->Edit();
                // The bill stays in edit; the new state is saved with the rest of the header.
                F(CardQ, "CDSIGNSTATEMONEY").setAsInteger(state);
            },
            this);
        ShowMoneyState();
    });
    main.add(QStringLiteral("Оплата"), SignStateMoneyCB);
    main.addWide(MakeReference(HeaderPanel, "PayerE", QStringLiteral("Плательщик "), "ClientRef", "", "CDCLIENTWILL",
                               "CLIENTWILL", context("PayerCtx", QStringLiteral("cdAccountClientWill=cdAccount"))));

    // The cast is unchecked: the panel's parent must have a vertical box layout.
    auto *layout = static_cast<QVBoxLayout *>(HeaderPanel->parentWidget()->layout());
    // The new panels go right below the header. With the header at 0, the first goes in at 1 and
    // the second at 2.
    int at = layout->indexOf(HeaderPanel) + 1;

    AdditionalP = ToolPanel(HeaderPanel->parentWidget(), "AdditionalP", QStringLiteral("Дополнительно"), 2);
    PanelGrid additional(AdditionalP);
    // The label and edit are made in any case; BuildCodeEdits later sets the caption and hides
    // both if no search column is configured.
    CodeFindL = new QLabel(QStringLiteral("Код"), AdditionalP);
    CodeFindE = new QLineEdit(AdditionalP);
    CodeFindE->setObjectName(QStringLiteral("CodeFindE"));
    connect(CodeFindE, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { CodeEditEnter(); }, this); });
    additional.grid()->addWidget(CodeFindL, 0, 0);
    additional.grid()->addWidget(CodeFindE, 0, 1);
    InfoL = new QLabel(QStringLiteral("Код"), AdditionalP);
    // Bound to the lines' source, so it follows the current line and not the header. OBOZN is a
    // starting field that BuildCodeEdits may replace.
    InfoE = MakeEdit(AdditionalP, ListDS, "InfoE", "OBOZN");
    InfoE->setReadOnly(true);
    additional.grid()->addWidget(InfoL, 0, 2);
    additional.grid()->addWidget(InfoE, 0, 3);
    CustomPercentDBE = edit(AdditionalP, "CustomPercentDBE", "CUSTOM_PERCENT");
    additional.grid()->addWidget(new QLabel(QStringLiteral("Скидка, %"), AdditionalP), 1, 0);
    additional.grid()->addWidget(CustomPercentDBE, 1, 1);
    layout->insertWidget(at++, AdditionalP);

    Additional2P = ToolPanel(HeaderPanel->parentWidget(), "Additional2P", QStringLiteral("Дополнительно"), 3);
    PanelGrid more(Additional2P);
    more.addWide(
        MakeReference(Additional2P, "MoneyE", QStringLiteral("Валюта "), "MoneyRef", "", "CDMONEY", "MONEY", nullptr));
    more.add(QStringLiteral("Курс"), edit(Additional2P, "MoneyRateE", "MONEYRATEOBR"));
    more.add(QStringLiteral("НСП %"), edit(Additional2P, "ProdPE", "PROD_P"));
    more.add(QStringLiteral("Примечание"), edit(Additional2P, "CommentE", "COMMENT"), true);
    more.add(QStringLiteral("Ф.И.О. "), edit(Additional2P, "FioE", "FIO"));
    more.add(QStringLiteral("Дата курса"), MakeDateEdit(Additional2P, CardDS, "RealDateDBE", "REALDATE", false));
    more.addWide(MakeReference(Additional2P, "DillerRE", QStringLiteral("Дилер "), "ClientRef", "", "CDCLIENTDILLER",
                               "CLIENTDILLER", nullptr));
    more.add(QStringLiteral("Вид опл"), edit(Additional2P, "PaymentTypeE", "CDPAYMENTTYPE"));
    layout->insertWidget(at, Additional2P);

    // "Подробно": the lines' quantities and the bill's sums.
    BuildDetailedPanel();
    // DetailedP and its layout come from BuildDetailedPanel, so this can't move above that call.
    auto *row = static_cast<QBoxLayout *>(DetailedP->layout());
    // The sums are for reading only; they sit on the header's source and change as its fields do.
    const auto sum = [&](const char *name, const char *field, const QString &label) {
        row->addWidget(new QLabel(label, DetailedP));
        controls::TDBEdit *e = MakeEdit(DetailedP, CardDS, name, field);
        e->setReadOnly(true);
        e->setDisplayFormat(QStringLiteral("#,##0.00"));
        row->addWidget(e);
    };
    sum("SummaRestToE", "SUMMARESTTO", QStringLiteral("Остаток"));
    sum("SummaDillerE", "SUMMADILLER", QStringLiteral("Отдано дил."));
}

void TBillCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    // Must be read before the base Init: that call may start a new bill, and CardQAfterInsert then
    // writes this number to PRICENUM.
    if (shell::DBIni)
        TypePriceOut = shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("TypePriceOut"), 0);
    TTradeCardForm::Init(SelectMode, Cancel);
    // Only a bill still being inserted gets its price number here; an existing one keeps what it
    // has. A client's own number wins: 4 gives 4, while 0 falls back to TypePriceOut.
    if (CardQ->State() == data::DataSetState::Insert) {
        const int own = shell::GetClientPriceNum(F(CardQ, "CDCLIENT").AsInteger());
        F(CardQ, "PRICENUM").setAsInteger(own != 0 ? own : TypePriceOut);
    }
    // The line calculator is on each time the card is set up. RefreshStateMenus passes the flag on
    // to the menu and the calculator.
    m_calcVisible = true;
    FillPriceKinds();
    RefreshSignStates();
    ShowMoneyState();
    BuildPanelsMenu();
    // The report entries are optional, so without the registered call the menu just stays as
    // built. The menu is wrapped explicitly as a QObject pointer, so that the variant holds that
    // type and not QMenu.
    const auto group = [](QMenu *menu, const QString &name) {
        views::TEntryPoints &entries = views::TEntryPoints::instance();
        if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
            entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                           {QVariant::fromValue<QObject *>(menu), name});
    };
    group(PrintMI, QStringLiteral("billCardMain"));
    group(MainMI, QStringLiteral("BillCardSBP"));
    if (views::TEntryPoints::instance().HasCall(QStringLiteral("TMenuGenerator.BuildReportPanel")))
        views::TEntryPoints::instance().Invoke(QStringLiteral("TMenuGenerator.BuildReportPanel"),
                                               {QVariant::fromValue<QObject *>(SpeedBtnPanel),
                                                QStringLiteral("BillCardSBP"), QVariant::fromValue<QObject *>(MainMI)});

    // Read after the base Init, because the options depend on the loaded bill's firm and date;
    // before that HeaderFirm would give 0.
    const int firm = HeaderFirm();
    const QString date = HeaderDateText();
    const auto option = [&](const QString &key, int fallback) {
        return shell::DBIni ? shell::DBIni->GetOptInteger(firm, 0, date, QStringLiteral("GENERAL"), key, fallback)
                            : fallback;
    };
    AllowOutMI->setEnabled(option(QStringLiteral("AllowSetOutCommand"), 1) == 1);
    // The ban is set in three places: the header's percent, the grid column and the lines' field.
    // The field covers writes that don't come through the grid, so leaving one out would keep a
    // way to change the discount.
    if (option(QStringLiteral("AllowManualDiscount"), 1) == 0) {
        CustomPercentDBE->setReadOnly(true);
        // This is a copy of the grid's columns; changing it has no effect until SetColumns hands
        // it back.
        std::vector<controls::TKivColumnDesc> cols = ListKivGrid->Columns();
        for (controls::TKivColumnDesc &c : cols)
            if (c.FieldName.compare(QLatin1String("DISCOUNT"), Qt::CaseInsensitive) == 0)
                c.ReadOnly = true;
        ListKivGrid->SetColumns(cols);
        if (data::Field *discount = ListQ->FindField(QStringLiteral("DISCOUNT")))
            discount->setReadOnly(true);
    }
    BuildCodeEdits();
    RefreshStateMenus();
    ShowTempDiff();
    // Called by hand for each source, so the buttons and the code edit match the current records
    // without waiting for the next change.
    DSDataChange(CardDS);
    DSDataChange(ListDS);
}

// Fills a new bill in an order that matters: blanket zeros first, then the firm, date, currency,
// type and client that overwrite some of them, and last the values worked out from those.
void TBillCardNewForm::CardQAfterInsert()
{
    const int firm = NewHeaderFirmAndDate();
    // Columns the query lacks are skipped. CDSIGNDOCUM and OPTIONS are zeroed here and set again
    // further down, so this loop must stay ahead of those lines.
    for (const char *zero :
         {"CDSIGNDOCUM", "CDECONOMY", "CDCLIENTEMPLOYEE", "CDSIGNDETAIL", "CDCLIENTDILLER", "CDPAYMENTTYPE",
          "UPDATESTATE", "REPORTSTATE", "DELETESTATE", "CDDOCUMPARENT", "CDDOCUMDOG", "CDGOODSIN", "CDGOODSOUT",
          "CDCLIENTWILL", "CDACCOUNTCLIENTWILL", "CDACCOUNTCLIENT", "CDSIGNSTATEMONEY", "ORDEROPTIONS", "OPTIONS"})
        if (data::Field *f = CardQ->FindField(QLatin1String(zero)))
            f->setAsInteger(0);
    for (const char *zero : {"SUMMADOCUM", "SUMMABASE", "SUMMADILLER", "SUMMAPAY", "CUSTOM_PERCENT"})
        if (data::Field *f = CardQ->FindField(QLatin1String(zero)))
            f->setAsFloat(0);
    // When the firm equals the one in StoreVars, CDCLIENTSELF keeps whatever it already holds; the
    // name and account below are written either way.
    if (!shell::StoreVars || firm != shell::StoreVars->cdClientSelf())
        F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    F(CardQ, "cdClientSelfParent").setAsInteger(shell::cdClientSelfParentGlb);
    QString firmName;
    shell::GetClientName(firm, firmName);
    F(CardQ, "CLIENTSELF").setAsString(firmName);
    F(CardQ, "cdAccountClientSelf").setValue(shell::cdAccountClientSelfGlb.toQVariant());
    ApplyDocDateRule();
    F(CardQ, "REALDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    F(CardQ, "CDMONEY").setAsInteger(shell::cdMoneyDefaultGlb);
    // The rate and its inverse are kept in step: the inverse of 1 is 1. The inverse column may be
    // absent, so it is looked up first.
    F(CardQ, "MONEYRATE").setAsFloat(1);
    if (data::Field *inverse = CardQ->FindField(QStringLiteral("MONEYRATEOBR")))
        inverse->setAsFloat(1);
    F(CardQ, "PROD_P").setAsFloat(0);
    if (data::Field *diff = CardQ->FindField(QStringLiteral("FLTEMPDIFFNU")))
        diff->setAsInteger(1);
    // An empty comment matters later: for a bill in a currency other than 1, DSDataChange fills it
    // with the payment note.
    F(CardQ, "COMMENT")
        .setAsString(shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("DefaultComments"),
                                                             QStringLiteral("BillComment"), {})
                                  : QString());
    F(CardQ, "CDSIGNDOCUM").setAsInteger(kBillType);
    F(CardQ, "CDCLIENT").setAsInteger(shell::cdClientStoreGlb);
    QString client;
    shell::GetClientName(shell::cdClientStoreGlb, client);
    F(CardQ, "CLIENT").setAsString(client);
    F(CardQ, "CDSIGNSTATE").setAsInteger(kNewBillState);
    // The flags are added, not combined bit by bit, which works because OPTIONS was zeroed above:
    // 0 + 5 gives 5, while a second addition would give 10. DOCDATE is read here, so
    // ApplyDocDateRule has to run earlier.
    F(CardQ, "OPTIONS")
        .setAsInteger(F(CardQ, "OPTIONS").AsInteger()
                      + shell::GetPriceCalcFlags(firm, F(CardQ, "DOCDATE").AsDateTime()));
    // A provisional value; Init replaces it with the client's own price number if there is one.
    F(CardQ, "PRICENUM").setAsInteger(TypePriceOut);
    RefreshStateMenus();
}

// Reloads the list of payment states and redraws everything that depends on the opened bill. An
// empty result stops after the base work and the rate binding, with the widgets left as they were.
void TBillCardNewForm::CardQAfterOpen()
{
    TTradeCardForm::CardQAfterOpen();
    BindRateField();
    if (CardQ->IsEmpty())
        return;
    // TempDiffMIClick writes this field, so a read-only mark left on it by the open has to come
    // off.
    if (data::Field *diff = CardQ->FindField(QStringLiteral("FLTEMPDIFFNU")))
        diff->setReadOnly(false);
    // Closed first, so that the new parameter takes effect and the list is read afresh.
    SignStateMoneyQ->Close();
    SignStateMoneyQ->ParamByName(QStringLiteral("cdSignDocum")).setAsInteger(kBillType);
    SignStateMoneyQ->Open();
    {
        // Silences the box while it is emptied and refilled; the block ends before ShowMoneyState
        // picks the bill's item.
        const QSignalBlocker quiet(SignStateMoneyCB);
        SignStateMoneyCB->clear();
        // State 0 is what CardQAfterInsert gives a new bill, so it gets an item of its own ahead
        // of the queried ones.
        SignStateMoneyCB->addItem(QStringLiteral("Нет"), 0);
        // Column 1 is the text and column 0 the state, as ordered in the select. The state goes in
        // as item data, which findData and the choice handler rely on.
        for (SignStateMoneyQ->First(); !SignStateMoneyQ->Eof(); SignStateMoneyQ->Next())
            SignStateMoneyCB->addItem(SignStateMoneyQ->Fields(1)->AsString(), SignStateMoneyQ->Fields(0)->AsInteger());
    }
    RefreshSignStates();
    ShowMoneyState();
    ShowTempDiff();
    RefreshStateMenus();
}

// A missing type is put right without asking, while a missing firm stops the save, since no
// default could be correct for it.
void TBillCardNewForm::CheckHeader()
{
    data::Field &type = F(CardQ, "CDSIGNDOCUM");
    if (type.IsNull() || type.AsInteger() == 0)
        type.setAsInteger(kBillType);
    // A bill without its firm belongs to nobody's books: it is not saved.
    const data::Field &firm = F(CardQ, "CDCLIENTSELF");
    if (firm.IsNull() || firm.AsInteger() == 0) {
        shell::ErrorBox(QStringLiteral("Определите \"фирму\""));
        // The user has already been told why, so the save is abandoned without a second message.
        data::abortSilently();
    }
}

void TBillCardNewForm::RefreshStateMenus()
{
    TTradeCardForm::RefreshStateMenus();
    // Done before the test for an open bill, because the switch belongs to the form and not to the
    // bill's data.
    CalcVisibleMnu->setChecked(m_calcVisible);
    if (LineCalculator)
        LineCalculator->setActive(m_calcVisible);
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    // The mark shows one bit: ORDEROPTIONS 12 & 8 gives 8 and checks it, 4 & 8 gives 0 and clears
    // it.
    AllowOutMI->setChecked(F(CardQ, "ORDEROPTIONS").AsInteger() & kOptAllowOut);
}

// Unlike the other state changes here, this one is posted at once and then carried through the
// lines.
void TBillCardNewForm::AllowOutMIClick()
{
    if (!CardQ->isEditing())
        CardQ->Edit();
    // Flips the permit and leaves the other bits alone: 5 becomes 13, and 13 becomes 5 again.
    F(CardQ, "ORDEROPTIONS").setAsInteger(F(CardQ, "ORDEROPTIONS").AsInteger() ^ kOptAllowOut);
    CardQ->Post();
    // Taken once, after the post, so that each line gets the same value.
    const int options = F(CardQ, "OPTIONS").AsInteger();
    ForEachLine([&] {
        ListQ->Edit();
        F(ListQ, "OPTIONS").setAsInteger(options);
        ListQ->Post();
    });
}

// Selects the bill's payment state in the box. It also runs after a choice has been handled, to
// show what the field really holds.
void TBillCardNewForm::ShowMoneyState()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    const int money = F(CardQ, "CDSIGNSTATEMONEY").AsInteger();
    const QSignalBlocker quiet(SignStateMoneyCB);
    int index = SignStateMoneyCB->findData(money);
    // The bill may have a state that isn't among those allowed now. It is added under its own
    // name, so the box doesn't go blank or show another state. The new item is last: with three
    // items before, the index is 3.
    if (index < 0) {
        SignStateMoneyCB->addItem(F(CardQ, "SIGNSTATEMONEY").AsString(), money);
        index = SignStateMoneyCB->count() - 1;
    }
    SignStateMoneyCB->setCurrentIndex(index);
}

// The menu is hidden if the query has no such column. With the column but no bill, it stays
// visible and its marks are not touched.
void TBillCardNewForm::ShowTempDiff()
{
    const data::Field *diff = CardQ->Active() ? CardQ->FindField(QStringLiteral("FLTEMPDIFFNU")) : nullptr;
    TemporaryDiffMI->menuAction()->setVisible(diff != nullptr);
    if (!diff || CardQ->IsEmpty())
        return;
    const int value = diff->AsInteger();
    TDiffConstMI->setChecked(value == 0);
    TDiffTempMI->setChecked(value == 1);
    TDiffIgnoreMI->setChecked(value == 2);
}

// Leaves the bill in edit, so the kind is saved or cancelled together with the other header
// changes.
void TBillCardNewForm::TempDiffMIClick(int Value)
{
    data::Field *diff = CardQ->Active() ? CardQ->FindField(QStringLiteral("FLTEMPDIFFNU")) : nullptr;
    if (!diff || CardQ->IsEmpty())
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    diff->setAsInteger(Value);
}

// Fills in what is particular to issuing goods, namely the target type, the states and the
// messages, and leaves the work to IssueFromCard, whose result it returns.
int TBillCardNewForm::CreateOutMIClick()
{
    IssueRequest r;
    r.TargetType = 2;
    r.ChildQuestion = QStringLiteral("Расход(ы) уже есть. Продолжить?");
    r.NothingLeft = QStringLiteral("По этому счету уже все отгружено !!!");
    r.StateWithRight = 100;
    r.StateWithout = 80;
    r.Failure = QStringLiteral("Ошибка создания расхода !!!  (CopyDocum returned 0)");
    return IssueFromCard(IssueCallOf(r), false);
}

// The same path as CreateOutMIClick for a services act. It differs in the target type, the second
// state, the texts and the final argument, which is true here.
int TBillCardNewForm::CreateActMIClick()
{
    IssueRequest r;
    r.TargetType = 41;
    r.ChildQuestion = QStringLiteral("Акт услуг уже существует. Продолжить?");
    r.NothingLeft = QStringLiteral("Все услуги по этому счету оказаны !!!");
    r.StateWithRight = 100;
    r.StateWithout = 10;
    r.Failure = QStringLiteral("Ошибка создания актв услуг !!!");
    return IssueFromCard(IssueCallOf(r), true);
}

// The fraction is cut off before the test: 0.5 becomes 0 and takes the plain template, 5.5 becomes
// 5 and takes the one with a discount. With no bill loaded the plain template is used.
QString TBillCardNewForm::SimpleBillTemplate() const
{
    const double discount = CardQ->Active() && !CardQ->IsEmpty() ? F(CardQ, "CUSTOM_PERCENT").AsFloat() : 0;
    return std::trunc(discount) != 0 ? QStringLiteral("SimpleBillDiscount") : QStringLiteral("SimpleBill");
}

void TBillCardNewForm::SimpleBillMIClick()
{
    PrintTemplate(SimpleBillMI, SimpleBillTemplate());
}

// With the NEEDREGION setting on, a stored bill can't be closed until its client has a region or a
// country. The base class's own checks come after that.
bool TBillCardNewForm::CanClose()
{
    const int key = DocumentKey();
    const bool needRegion =
        shell::DBIni && shell::DBIni->ReadBool(QStringLiteral("GENERAL"), QStringLiteral("NEEDREGION"), false);
    // A bill without a positive key and clients whose CDSIGNCLIENT is 1 are exempt from the check.
    if (needRegion && key > 0 && CardQ->Active() && !CardQ->IsEmpty() && F(CardQ, "CDSIGNCLIENT").AsInteger() != 1) {
        data::Query q(shell::DrugDataModule->MainBase());
        // The nulls become 0 in the query, so unset and zero are one case in the test below.
        q.setSQL(QStringLiteral("select coalesce(cdRegion, 0), coalesce(cdCountry, 0) from ClientDetailRef"
                                " where cdClient = :C"));
        q.ParamByName(QStringLiteral("C")).setAsInteger(F(CardQ, "CDCLIENT").AsInteger());
        q.Open();
        // One of the two is enough: region 0 with country 7 passes. A client without a detail row
        // fails like one with both at 0.
        if (q.IsEmpty() || (q.Fields(0)->AsInteger() == 0 && q.Fields(1)->AsInteger() == 0)) {
            shell::ErrorBox(QStringLiteral("Не задан регион (страна) клиента"));
            Refresh(true);
            return false;
        }
    }
    return TTradeCardForm::CanClose();
}

// Runs the base handling first, then the part for the source that changed.
void TBillCardNewForm::DSDataChange(data::DataSource *Source)
{
    TTradeCardForm::DSDataChange(Source);
    if (Source == ListDS) {
        const bool line = ListQ->Active() && !ListQ->IsEmpty();
        // The edit button works only on a line in state 100; with no line the state isn't read at
        // all.
        EditBtn->setEnabled(line && F(ListQ, "CDSIGNSTATE").AsInteger() == 100);
        return;
    }
    // Another source, or no loaded bill, leaves the header widgets alone.
    if (Source != CardDS || !CardQ->Active() || CardQ->IsEmpty())
        return;
    ShowSignState();
    CodeE->setText(F(CardQ, "CDDOCUM").AsString());
    // Puts the bill's type into the shared variables, so they follow the record on display.
    GlbRec().Vars.SetValue(QStringLiteral("cdSignDocum"), rtl::Variant(F(CardQ, "CDSIGNDOCUM").AsInteger()));
    // A bill in another currency says how it is to be paid.
    if (CardQ->isEditing() && F(CardQ, "CDMONEY").AsInteger() != 1 && F(CardQ, "COMMENT").AsString().isEmpty())
        F(CardQ, "COMMENT").setAsString(QStringLiteral("1 у.е. = 1$ по курсу ЦБ РФ на день перечисления (оплаты)"));
}

} // namespace documents
