/*
 * Edits a cash receipt or expense order, which Get_Docum reads and plain statements on DocumRef
 * write. The constructor builds the SQL, header and menus. Opening the card sets m_kind, on which
 * the title, the visible fields and the report groups depend, so Init applies the kind after the
 * base has opened the row. The change handlers attached at the first opening keep the currency
 * sum, the rouble sum and the rate in step while recalculation is switched on. Saving goes through
 * SaveBtnClick, which stores the order, reloads it and tells a credit contract above it.
 */
#include "accounting/war_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/variant.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/docum_visible_calculator.h"
#include "views/document.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/money_rate.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace accounting {

namespace {

// m_kind holds one of these two. Most tests compare with kReceipt alone, so a type other than 21
// gets the expense order's title and reports.
constexpr int kReceipt = 21;
constexpr int kExpense = 22;
// Bit 9 of Options: the order is an additional expense.
constexpr int kAddExpensesBit = 512;
// A second parent of this type (a credit contract) is told of the save.
constexpr int kCreditContract = 131;

// The procedure returns keys together with their names, so no joins are needed here. The aliases
// are part of the contract: the widgets and F ask for REKVIZ, not ClientSelf.
const QString kCardSelect = QStringLiteral(
    "select cdDocum, cdSignDocum, cdClientSelf, cdClient, cdEconomy, cdDocumParent, DocNumber, DocDate,\n"
    "  RealDate, Document, Comment, SummaDocum, SummaDocumVisible, SummaDocumPrev, SummaDocumPrevVisible,\n"
    "  cdProd, Prod, ProdVisible, Prod_P, MoneyRate, MoneyRateObr, NDS, NDSVisible, NDS_P, cdAccountClient,\n"
    "  cdAccountClientSelf, cdMoney, Money, Client, ClientSelf Rekviz, Economy, NameDocP, DocNumberP, DocDateP,\n"
    "  AccountSelf, BankSelf, BankSelf2, UserName, cdClientEmployee, ClientEmployee, CD1, cdDocumDog,\n"
    "  DogovNamed, cdDocumParent2, cdSignDocumParent2, cdGoodsIn, GoodsIn, cdGoodsOut, GoodsOut, cdMainAdd,\n"
    "  MainAdd, Options\n"
    "from Get_Docum(:cdDocum, '')");

// The SET list of the UPDATE; kInsert repeats these columns and has to be changed along with it.
// The table's CDMAIN is filled from the field CDMAINADD, the name Get_Docum gives it. SUMMADOCUM
// and MONEYRATEOBR are not written: the currency sum and the direct rate are what is stored.
const QString kColumns = QStringLiteral(
    "CDSIGNDOCUM = :CDSIGNDOCUM, CDCLIENTSELF = :CDCLIENTSELF, CDCLIENT = :CDCLIENT, CDECONOMY = :CDECONOMY,\n"
    "  CDDOCUMPARENT = :CDDOCUMPARENT, DOCNUMBER = :DOCNUMBER, DOCDATE = :DOCDATE, REALDATE = :REALDATE,\n"
    "  DOCUMENT = :DOCUMENT, COMMENT = :COMMENT, SUMMADOCUMVISIBLE = :SUMMADOCUMVISIBLE,\n"
    "  SUMMADOCUMPREVVISIBLE = :SUMMADOCUMPREVVISIBLE, CDPROD = :CDPROD, PRODVISIBLE = :PRODVISIBLE,\n"
    "  PROD_P = :PROD_P, NDSVISIBLE = :NDSVISIBLE, NDS_P = :NDS_P, CDACCOUNTCLIENT = :CDACCOUNTCLIENT,\n"
    "  CDACCOUNTCLIENTSELF = :CDACCOUNTCLIENTSELF, CDMONEY = :CDMONEY, MONEYRATE = :MONEYRATE, CD1 = :CD1,\n"
    "  CDDOCUMDOG = :CDDOCUMDOG, CDMAIN = :CDMAINADD, OPTIONS = :OPTIONS");

// Columns and parameters are paired by position, so a new one must be added at the same place in
// both lists. The last pair but one is CDMAIN with :CDMAINADD.
const QString kInsert = QStringLiteral(
    "INSERT INTO DocumRef (CDDOCUM, CDSIGNDOCUM, CDCLIENTSELF, CDCLIENT, CDECONOMY, CDDOCUMPARENT, DOCNUMBER,\n"
    "  DOCDATE, REALDATE, DOCUMENT, COMMENT, SUMMADOCUMVISIBLE, SUMMADOCUMPREVVISIBLE, CDPROD, PRODVISIBLE,\n"
    "  PROD_P, NDSVISIBLE, NDS_P, CDACCOUNTCLIENT, CDACCOUNTCLIENTSELF, CDMONEY, MONEYRATE, CD1, CDDOCUMDOG,\n"
    "  CDMAIN, OPTIONS)\n"
    "VALUES (:CDDOCUM, :CDSIGNDOCUM, :CDCLIENTSELF, :CDCLIENT, :CDECONOMY, :CDDOCUMPARENT, :DOCNUMBER,\n"
    "  :DOCDATE, :REALDATE, :DOCUMENT, :COMMENT, :SUMMADOCUMVISIBLE, :SUMMADOCUMPREVVISIBLE, :CDPROD,\n"
    "  :PRODVISIBLE, :PROD_P, :NDSVISIBLE, :NDS_P, :CDACCOUNTCLIENT, :CDACCOUNTCLIENTSELF, :CDMONEY,\n"
    "  :MONEYRATE, :CD1, :CDDOCUMDOG, :CDMAINADD, :OPTIONS)");

// The name must be a field of kCardSelect or a calculated one, as the result is dereferenced
// without a test.
data::Field &F(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// A rate of 0 or none counts as 1: a division by it would lose the sum.
double rateOf(const data::Field &rate)
{
    return rate.IsNull() || rate.AsFloat() == 0 ? 1.0 : rate.AsFloat();
}

// An empty date gives an empty text. CardQAfterInsert also uses this form of the date to ask for
// the VAT constant.
QString dateText(const data::Field &field)
{
    return field.IsNull() ? QString() : rtl::dateToStr(field.AsDateTime());
}

} // namespace

TWarCardForm::TWarCardForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("WarCardForm"));
    setWindowTitle(QStringLiteral("Карточка ордера"));
    // The select comes first and the two calculated fields are added to it. They exist in the
    // dataset alone, and neither statement below names them.
    CardQ->setSQL(kCardSelect);
    CardQ->AddField(QStringLiteral("FROMNAME"), data::FieldType::String, data::FieldKind::Calculated, 150);
    CardQ->AddField(QStringLiteral("REASON"), data::FieldType::String, data::FieldKind::Calculated, 400);
    CardQ->OnCalcFields = [this](data::DataSet &) { calcFields(); };
    // The statement is handed over as a list of lines, so the text is cut at the line feeds
    // written into the constants. A line feed must therefore stand between words, never within
    // one.
    CardUpd->setModifySQL(
        (QStringLiteral("UPDATE DocumRef SET ") + kColumns + QStringLiteral("\nWHERE CDDOCUM = :OLD_CDDOCUM"))
            .split(QLatin1Char('\n')));
    CardUpd->setInsertSQL(kInsert.split(QLatin1Char('\n')));
    CardUpd->setDeleteSQL({QStringLiteral("DELETE FROM DocumRef WHERE CDDOCUM = :OLD_CDDOCUM")});
    CardUpd->CheckRowsAffected = true;

    // Without the data module the query is made with no connection, so the form can still be
    // constructed.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    DCQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    DCQ->setObjectName(QStringLiteral("DCQ"));
    // A template may have several pairs of accounts and openAccounts shows the first row, so the
    // order makes that the same pair each time.
    DCQ->setSQL(QStringLiteral("select E.Debet, E.Credit From EconomySingleList E Where (E.cdEconomy = :cdEconomy) "
                               "order by E.cdEconomySingleList"));
    buildHeader();
    buildMenu();
    HelpMI->setText(QStringLiteral("Карточка ордера"));
    setWidthMin(720);
    // The minimum height is taken from the finished header, so buildHeader has to run first. A
    // header that wants 500 gives a minimum of 560 and an opening height of 580.
    setHeightMin(centralWidget()->sizeHint().height() + 60);
    resize(780, HeightMin() + 20);
}

TWarCardForm::~TWarCardForm()
{
    // The query is the base's and is still alive after this destructor. Its handler calls
    // calcFields on this form, so it has to be removed while the form is still whole.
    CardQ->OnCalcFields = nullptr;
}

void TWarCardForm::buildHeader()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout();
    layout->addLayout(grid);
    // The grid row shared by the helpers below. labelled places a widget in the current row and
    // leaves it there, so several can stand side by side and ++row ends the line; reference takes
    // a whole row and moves on by itself.
    int row = 0;
    const auto edit = [&](const char *name, const char *field, bool readOnly = false) {
        return HeaderEdit(central, name, field, readOnly);
    };
    const auto labelled = [&](const QString &caption, QWidget *w, int column, int span = 1) {
        return AddLabelled(grid, caption, w, row, column, span);
    };
    // Each pair is a parameter name and the CardQ field that supplies it, so a picker given the
    // context works with the values of the order on screen. With no pairs the context only carries
    // a field list.
    const auto context = [this](const char *name, std::initializer_list<std::pair<const char *, const char *>> items) {
        auto *c = new controls::TobContext(this);
        c->setObjectName(QLatin1String(name));
        for (const auto &[param, field] : items) {
            controls::TobContextItem &item = c->Items().Add(QLatin1String(param));
            item.SetDataSet(CardQ);
            item.SetExpression(QLatin1String(field));
        }
        return c;
    };
    // Makes a picker across the six columns and advances row, so no ++row may follow a call to it.
    const auto reference = [&](const char *name, const QString &caption, const char *refName, const char *key,
                               const char *value, controls::TobContext *ctx) {
        controls::TKivDBRefEdit *e = HeaderRefEdit(central, name, caption, refName, key, value, ctx);
        e->setMinimumWidth(372);
        grid->addWidget(e, row, 0, 1, 6);
        ++row;
        return e;
    };

    NumberE = edit("NumberE", "DOCNUMBER");
    NumberE->setMaxLength(20);
    labelled(QStringLiteral("Ордер №"), NumberE, 0);
    DateE = new controls::TKivDBDateEdit(central);
    DateE->setObjectName(QStringLiteral("DateE"));
    DateE->SetDataSource(CardDS);
    DateE->SetFieldName(QStringLiteral("DOCDATE"));
    labelled(QStringLiteral("Дата"), DateE, 2);
    // A plain edit and not a date editor, since REALDATE carries a time too. Sixteen characters
    // are just enough for a text such as "05.03.2024 18:30".
    RealDateE = edit("RealDateE", "REALDATE");
    RealDateE->setMaxLength(16);
    // The label is kept because applyKind rewords it for the kind and hides it together with the
    // edit.
    RealDateL = labelled(QStringLiteral("Дата опл"), RealDateE, 4);
    ++row;

    // A client chosen brings its account along, a firm its own.
    ClientC = context("ClientC", {});
    // To the left of the equals sign stands the card's field, to the right the field of the chosen
    // client.
    ClientC->SetFieldList({QStringLiteral("cdAccountClient=cdAccount")});
    RekvizC = context("RekvizC", {});
    RekvizC->SetFieldList({QStringLiteral("cdAccountClientSelf=cdAccount")});
    // FROMDATE and TODATE are both the order's date, so templates are asked for that one day.
    EconomyC = context("EconomyC", {{"CDCLIENTSELF", "CDCLIENTSELF"},
                                    {"CDSIGNDOCUM", "CDSIGNDOCUM"},
                                    {"FROMDATE", "DOCDATE"},
                                    {"TODATE", "DOCDATE"}});
    // Contracts are looked up for the order's type, date, client and firm, so these are best
    // filled in before a contract is picked.
    DogovorC = context("DogovorC", {{"CDSIGNDOCUM", "CDSIGNDOCUM"},
                                    {"DOCDATE", "DOCDATE"},
                                    {"CDCLIENT", "CDCLIENT"},
                                    {"CDCLIENTSELF", "CDCLIENTSELF"}});
    ClientE = reference("ClientE", QStringLiteral("Клиент "), "ClientRef", "CDCLIENT", "CLIENT", ClientC);
    RekvizE = reference("RekvizE", QStringLiteral("Реквиз. "), "FirmRef", "CDCLIENTSELF", "REKVIZ", RekvizC);

    SummaE = edit("SummaE", "SUMMADOCUMVISIBLE");
    SummaE->setDisplayFormat(QStringLiteral("#0.00"));
    labelled(QStringLiteral("Сумма"), SummaE, 0);
    // Can be typed into, unlike on the promissory note: nationalSumChanged turns the roubles
    // entered here into the currency sum that is stored.
    SummaRE = edit("SummaRE", "SUMMADOCUM");
    SummaRE->setDisplayFormat(QStringLiteral("#0.00"));
    labelled(QStringLiteral("р."), SummaRE, 2);
    SummaPrevE = edit("SummaPrevE", "SUMMADOCUMPREVVISIBLE");
    SummaPrevE->setDisplayFormat(QStringLiteral("#0.00"));
    labelled(QStringLiteral("Без НДС"), SummaPrevE, 4);
    ++row;
    NDSPE = edit("NDSPE", "NDS_P");
    labelled(QStringLiteral("НДС %"), NDSPE, 0);
    NDSE = edit("NDSE", "NDSVISIBLE");
    NDSE->setDisplayFormat(QStringLiteral("#0.00"));
    labelled(QStringLiteral("НДС"), NDSE, 2);
    // The mark for a non-cash payment is kept in CD1. applyKind shows it only on receipts and only
    // if the settings ask for it.
    BeznalCB = new controls::TDBCheckBox(central);
    BeznalCB->setObjectName(QStringLiteral("BeznalCB"));
    BeznalCB->setText(QStringLiteral("б/нал."));
    BeznalCB->setDataSource(CardDS);
    BeznalCB->setDataField(QStringLiteral("CD1"));
    grid->addWidget(BeznalCB, row, 4, 1, 2);
    ++row;
    MoneyCB = new controls::TDBLookupCombo(central);
    MoneyCB->setObjectName(QStringLiteral("MoneyCB"));
    MoneyCB->setDataSource(CardDS);
    MoneyCB->setDataField(QStringLiteral("CDMONEY"));
    labelled(QStringLiteral("Валюта"), MoneyCB, 0);
    // The rate on screen is the inverse one, MONEYRATEOBR. Typing it runs ApplyInverseRate,
    // whereas the sums below are calculated from MONEYRATE.
    MoneyRateObrE = edit("MoneyRateObrE", "MONEYRATEOBR");
    labelled(QStringLiteral("Курс"), MoneyRateObrE, 2);
    ++row;

    EconomyE = reference("EconomyE", QStringLiteral("Хоз.операция "), "EconomyRef", "CDECONOMY", "ECONOMY", EconomyC);
    auto *accounts = new QHBoxLayout();
    accounts->addWidget(new QLabel(QStringLiteral("Дебет"), central));
    DebetL = new QLabel(central);
    DebetL->setObjectName(QStringLiteral("DebetL"));
    accounts->addWidget(DebetL);
    accounts->addSpacing(24);
    accounts->addWidget(new QLabel(QStringLiteral("Кредит"), central));
    CreditL = new QLabel(central);
    CreditL->setObjectName(QStringLiteral("CreditL"));
    accounts->addWidget(CreditL);
    accounts->addStretch();
    // This line is placed without the helpers, so the row is advanced here by hand.
    grid->addLayout(accounts, row++, 1, 1, 5);
    DogovorE = reference("DogovorE", QStringLiteral("Договор "), "DogovorRef", "CDDOCUMDOG", "DOGOVNAMED", DogovorC);
    MainAddE = reference("MainAddE", QStringLiteral("Оплата за "), "MainRef", "CDMAINADD", "MAINADD", nullptr);
    GoodsOutE = reference("GoodsOutE", QStringLiteral("Номер "), "FirmRef", "CDGOODSOUT", "GOODSOUT", nullptr);
    GoodsOutE->setEnabled(false);
    // Shown only by another program of the suite, never by this one.
    MainAddE->setVisible(false);
    GoodsOutE->setVisible(false);

    DocumentE = edit("DocumentE", "DOCUMENT");
    DocumentE->setMaxLength(60);
    labelled(QStringLiteral("Приложение"), DocumentE, 0, 5);
    ++row;
    CommentM = new controls::TDBMemo(central);
    CommentM->setObjectName(QStringLiteral("CommentM"));
    CommentM->setDataSource(CardDS);
    CommentM->setDataField(QStringLiteral("COMMENT"));
    CommentM->setFixedHeight(56);
    labelled(QStringLiteral("Комментарий"), CommentM, 0, 5);
    ++row;

    auto *parent = new QHBoxLayout();
    auto *parentCaption = new QLabel(QStringLiteral("Основание:"), central);
    parent->addWidget(parentCaption);
    ParentL = new QLabel(central);
    ParentL->setObjectName(QStringLiteral("ParentL"));
    parent->addWidget(ParentL, 1);
    ParentBtn = new QPushButton(QStringLiteral("Основание"), central);
    ParentBtn->setObjectName(QStringLiteral("ParentBtn"));
    // Stays off until DSDataChange sees an order with a parent document.
    ParentBtn->setEnabled(false);
    connect(ParentBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { ParentBtnClick(); }, this); });
    parent->addWidget(ParentBtn);
    layout->addLayout(parent);

    auto *author = new QHBoxLayout();
    auto *authorL = new QLabel(QStringLiteral("Создал"), central);
    auto *authorE = edit("ClientEmployeeE", "CLIENTEMPLOYEE", true);
    authorL->setBuddy(authorE);
    author->addWidget(authorL);
    author->addWidget(authorE, 1);
    layout->addLayout(author);
    layout->addStretch();
    setCentralWidget(central);

    // A second way to the base's EconomyMIClick, from the speed panel.
    EconomyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EconomyBtn"), QStringLiteral("Хозяйственные операции"),
                                 QStringLiteral("reports"));
    addSpeedButton(EconomyBtn);
    connect(EconomyBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { EconomyMIClick(); }, this); });
}

void TWarCardForm::buildMenu()
{
    auto *refs = menuBar()->addMenu(QStringLiteral("Справочники"));
    refs->setObjectName(QStringLiteral("RefsMI"));
    CurrencyRatesMI = refs->addAction(QStringLiteral("Курсы валют"));
    CurrencyRatesMI->setObjectName(QStringLiteral("CurrencyRatesMI"));
    connect(CurrencyRatesMI, &QAction::triggered, this,
            [this] { ui::guarded([] { views::ShowCurrencyRates(); }, this); });
    auto *state = menuBar()->addMenu(QStringLiteral("Состояние"));
    state->setObjectName(QStringLiteral("StateMI"));
    // Switches the header calculator and both sum handlers. It starts checked, and CardQAfterOpen
    // copies that state to the calculator when it creates it.
    RecalcMI = state->addAction(QStringLiteral("Пересчет полей"));
    RecalcMI->setObjectName(QStringLiteral("RecalcMI"));
    RecalcMI->setCheckable(true);
    RecalcMI->setChecked(true);
    connect(RecalcMI, &QAction::triggered, this, [this] { ui::guarded([this] { RecalcMIClick(); }, this); });
    AnormalCalcMI = state->addAction(QStringLiteral("При изменении НСП общая сумма не меняется"));
    AnormalCalcMI->setObjectName(QStringLiteral("AnormalCalcMI"));
    AnormalCalcMI->setCheckable(true);
    // Never shown by this form: the item merely carries a check that Init reads from the settings.
    AnormalCalcMI->setVisible(false);
    // Mirrors bit 512 of OPTIONS. Init sets the check from the row, a click writes it back, and
    // applyKind hides the item on receipts.
    AddExpensesMI = state->addAction(QStringLiteral("Дополнительные расходы"));
    AddExpensesMI->setObjectName(QStringLiteral("AddExpensesMI"));
    AddExpensesMI->setCheckable(true);
    connect(AddExpensesMI, &QAction::triggered, this, [this] { ui::guarded([this] { AddExpensesMIClick(); }, this); });
    // The menu the base made is the document's; its own "Сохранить" runs the
    // order's save.
    disconnect(SaveBtn, &QAbstractButton::clicked, this, nullptr);
    // A null slot removes whatever connections these signals have to this form. If the base's
    // handler were left in place, one click would save twice, once past SaveBtnClick.
    disconnect(SaveMI, &QAction::triggered, this, nullptr);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
}

// Depends on m_kind, so the answer is settled only once the card has been opened.
QString TWarCardForm::ReportGroup() const
{
    return m_kind == kReceipt ? QStringLiteral("WarCardInMain") : QStringLiteral("WarCardOutMain");
}

// Empty until Init has put the groups together.
QStringList TWarCardForm::ReportGroups() const
{
    return m_reportGroups;
}

QWidget *TWarCardForm::FocusOnShow() const
{
    return NumberE;
}

// The currency list is filled first, then the base opens the card, and through CardQAfterOpen that
// sets m_kind. The title, the visible fields, the report groups and the check from OPTIONS come
// after it, since they all read the opened row or its kind.
void TWarCardForm::Init(bool SelectMode, bool &Cancel)
{
    if (data::Connection *db = CardQ->connection())
        MoneyCB->setList(*db, QStringLiteral("select * From MoneyRef"), QStringLiteral("CDMONEY"),
                         QStringLiteral("MONEY"));
    TMoneyCardForm::Init(SelectMode, Cancel);
    applyKind();
    if (shell::DBIni)
        AnormalCalcMI->setChecked(
            shell::DBIni->ReadBool(QStringLiteral("General"), QStringLiteral("AnormalCalcFromProd"), false));
    // The kind's reports first, then those of every cash order and of every
    // document.
    m_reportGroups = {ReportGroup(), QStringLiteral("WarCardMain"), QStringLiteral("DocCardMain")};
    // Report menus and panels are built through named entry points, and each name is tested first,
    // so the card also works where no generator is registered.
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    // mid(1) passes over the kind's own group and adds the two shared ones, "WarCardMain" and
    // "DocCardMain".
    if (PrintMI && entries.HasCall(menuEntry))
        for (const QString &group : m_reportGroups.mid(1))
            entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(PrintMI), group});
    if (entries.HasCall(panelEntry))
        for (const QString &panel :
             {m_kind == kReceipt ? QStringLiteral("WarCardInSBP") : QStringLiteral("WarCardOutSBP"),
              QStringLiteral("WarCardSBP")})
            entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), panel,
                                        QVariant::fromValue<QObject *>(PrintMI)});
    // The other bits do not matter here: OPTIONS 515 is 512 + 3 and sets the check, 3 alone clears
    // it.
    AddExpensesMI->setChecked((F(CardQ, "OPTIONS").AsInteger() & kAddExpensesBit) != 0);
}

// Adjusts what is shown to m_kind and to the settings and changes nothing in the row.
void TWarCardForm::applyKind()
{
    const bool receipt = m_kind == kReceipt;
    setWindowTitle(receipt ? QStringLiteral("Карточка приходного ордера")
                           : QStringLiteral("Карточка расходного ордера"));
    // Receipts always show the second date. On an expense order it needs a setting, which is off
    // by default and is also off when there are no settings to read.
    bool showRealDate = receipt;
    bool beznal = false;
    if (shell::DBIni) {
        if (m_kind == kExpense)
            showRealDate =
                shell::DBIni->ReadBool(QStringLiteral("VELNOR"), QStringLiteral("KASSAOUTSHOWREALDATE"), false);
        if (receipt)
            beznal =
                shell::DBIni->ReadBool(QStringLiteral("WARCARDFORM"), QStringLiteral("KASSAINBEZNALVISIBLE"), false);
    }
    RealDateL->setText(receipt ? QStringLiteral("Дата опл") : QStringLiteral("Дата возвр"));
    RealDateL->setVisible(showRealDate);
    RealDateE->setVisible(showRealDate);
    BeznalCB->setVisible(beznal);
    AddExpensesMI->setVisible(!receipt);
}

// Runs at each opening, a refresh included, so the kind, the parent and the accounts are renewed
// here while the handlers are attached only once.
void TWarCardForm::CardQAfterOpen()
{
    views::TDocument *document = Document();
    // The type stored in the row decides. A row without one falls back on the document's type, and
    // without a document the order counts as a receipt.
    if (!CardQ->IsEmpty() && !F(CardQ, "CDSIGNDOCUM").IsNull() && F(CardQ, "CDSIGNDOCUM").AsInteger() != 0)
        m_kind = F(CardQ, "CDSIGNDOCUM").AsInteger();
    else
        m_kind = document ? document->DocType() : kReceipt;
    // The missing calculator marks the first opening. Without this test each refresh would add the
    // handlers again, and a single change would be worked out several times.
    if (!HeaderCalculator) {
        SetDateFieldFormat(F(CardQ, "REALDATE"));
        CreateHeaderCalculator();
        HeaderCalculator->setActive(RecalcMI->isChecked());
        F(CardQ, "CDMONEY").addChangeHandler([this](data::Field &) { ApplyMoneyRate(MoneyCB->currentText()); });
        F(CardQ, "MONEYRATEOBR").addChangeHandler([this](data::Field &) { ApplyInverseRate(); });
        F(CardQ, "SUMMADOCUM").addChangeHandler([this](data::Field &) { nationalSumChanged(); });
        F(CardQ, "SUMMADOCUMVISIBLE").addChangeHandler([this](data::Field &) { visibleSumChanged(); });
        // A new rate keeps the currency sum and recalculates the roubles: 100 at 90 is 9000, and a
        // change of the rate to 92 makes it 9200.
        F(CardQ, "MONEYRATE").addChangeHandler([this](data::Field &) { visibleSumChanged(); });
        F(CardQ, "CDECONOMY").addChangeHandler([this](data::Field &) { openAccounts(); });
    }
    // The document keeps its parent's key as well, so it is brought into line with the row just
    // read.
    if (document && !CardQ->IsEmpty())
        document->setParentID(F(CardQ, "CDDOCUMPARENT").AsInteger());
    openAccounts();
}

// Runs again for each new template, because the parameter counts only at opening. Template 0 is
// asked for when the card has no row, and an empty result shows stars.
void TWarCardForm::openAccounts()
{
    DCQ->Close();
    const int economy = CardQ->Active() && !CardQ->IsEmpty() ? F(CardQ, "CDECONOMY").AsInteger() : 0;
    DCQ->ParamByName(QStringLiteral("cdEconomy")).setAsInteger(economy);
    DCQ->Open();
    const bool none = DCQ->IsEmpty();
    DebetL->setText(none ? QStringLiteral("***") : DCQ->FieldByName(QStringLiteral("Debet"))->AsString().trimmed());
    CreditL->setText(none ? QStringLiteral("***") : DCQ->FieldByName(QStringLiteral("Credit"))->AsString().trimmed());
}

// Fills the two calculated fields from the row. With parent "Счет", number 7, date 01.02.2024 and
// the attachment "чек", REASON is the parent's type, " № 7", " от " with the date, and then "чек";
// with no parent it is just "чек". DSDataChange shows this text beside the parent button.
void TWarCardForm::calcFields()
{
    F(CardQ, "FROMNAME").setAsString(F(CardQ, "CLIENT").AsString().trimmed());
    QString reason;
    if (F(CardQ, "CDDOCUMPARENT").AsInteger() != 0)
        reason = F(CardQ, "NAMEDOCP").AsString().trimmed() + QStringLiteral(" № ")
                 + F(CardQ, "DOCNUMBERP").AsString().trimmed() + QStringLiteral(" от ")
                 + dateText(F(CardQ, "DOCDATEP"));
    F(CardQ, "REASON").setAsString((reason + QLatin1Char(' ') + F(CardQ, "DOCUMENT").AsString()).trimmed());
}

void TWarCardForm::CardQAfterInsert()
{
    // Date and time together, while DOCDATE further down gets the date alone.
    F(CardQ, "REALDATE").setAsDateTime(rtl::toDateTime(QDateTime::currentDateTime()));
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // For a row not yet stored no name has been read from the database, so it is written beside
    // the key.
    F(CardQ, "REKVIZ").setAsString(shell::ClientSelfGlb);
    views::TDocument *document = Document();
    if (document && document->OwnerList()) {
        F(CardQ, "CDSIGNDOCUM").setAsInteger(document->DocType());
        if (document->DocType() == kExpense)
            F(CardQ, "NDS_P").setAsFloat(0);
    }
    // The currency is set before its rates: changing it calls ApplyMoneyRate, and the two ones
    // written afterwards are what a new order must start with.
    F(CardQ, "CDMONEY").setAsInteger(1);
    F(CardQ, "MONEYRATE").setAsFloat(1);
    F(CardQ, "MONEYRATEOBR").setAsFloat(1);
    // A date that has already been filled in is kept.
    if (F(CardQ, "DOCDATE").IsNull())
        F(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    // Must come after the firm and the date, as the VAT constant is looked up for both. Null and 0
    // alike are replaced by it, or by 0 where there are no settings.
    data::Field &rate = F(CardQ, "NDS_P");
    if (rate.IsNull() || rate.AsFloat() == 0) {
        double vat = 0;
        if (shell::DBIni)
            vat = shell::DBIni->GetOptFloat(F(CardQ, "CDCLIENTSELF").AsInteger(), 1, dateText(F(CardQ, "DOCDATE")),
                                            QStringLiteral("constants"), QStringLiteral("nds"), 0);
        rate.setAsFloat(vat);
    }
    F(CardQ, "SUMMADOCUMPREVVISIBLE").setAsFloat(0);
    // Zero is the empty key. OPTIONS and CD1 start at 0 as well, so neither the additional expense
    // nor the non-cash mark is set.
    for (const char *key : {"CDCLIENT", "CDACCOUNTCLIENT", "CDACCOUNTCLIENTSELF", "CDECONOMY", "CDDOCUMPARENT",
                            "CDDOCUMDOG", "CDMAINADD", "OPTIONS", "CD1"})
        F(CardQ, key).setAsInteger(0);
    // Puts the current user on the new order; the name is what the author line shows before the
    // row has been read back.
    F(CardQ, "CDCLIENTEMPLOYEE").setAsInteger(shell::cdClientUserGlb);
    F(CardQ, "CLIENTEMPLOYEE").setAsString(shell::UserFIOGlb);
}

// Fills the gaps just before writing. For the firm and the client 0 counts as missing too and
// becomes the session's firm, so an order without a client is made out to the firm itself. The
// other keys change only from null to 0.
void TWarCardForm::CardQBeforePost()
{
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    for (const char *key : {"CDCLIENTSELF", "CDCLIENT"})
        if (data::Field &f = F(CardQ, key); f.IsNull() || f.AsInteger() == 0)
            f.setAsInteger(firm);
    for (const char *key : {"CDDOCUMPARENT", "CDDOCUMDOG", "CDMAINADD", "OPTIONS", "CD1"})
        if (data::Field &f = F(CardQ, key); f.IsNull())
            f.setAsInteger(0);
    // An order started without a journal has no type yet and gets the one the card has been
    // showing.
    if (data::Field &type = F(CardQ, "CDSIGNDOCUM"); type.IsNull() || type.AsInteger() == 0)
        type.setAsInteger(m_kind);
}

void TWarCardForm::nationalSumChanged()
{
    // The roubles typed are what the database keeps: the shown sum is they
    // divided by the rate, which the database multiplies back.
    if (m_settingSum || !CardQ->isEditing() || !RecalcMI->isChecked())
        return;
    // Writing the currency sum would call visibleSumChanged, which would work the roubles out
    // again and could replace the typed amount with a rounded one. The flag stops that, and the
    // guard lowers it on leaving, by an exception too. Roubles 9000 at rate 90 give 100; at rate 0
    // they stay 9000.
    m_settingSum = true;
    const auto done = qScopeGuard([this] { m_settingSum = false; });
    F(CardQ, "SUMMADOCUMVISIBLE").setAsFloat(F(CardQ, "SUMMADOCUM").AsFloat() / rateOf(F(CardQ, "MONEYRATE")));
}

// The opposite direction, called for a new currency sum and for a new rate. It does nothing while
// a row is merely loaded, with recalculation off, or while nationalSumChanged is writing.
void TWarCardForm::visibleSumChanged()
{
    if (m_settingSum || !CardQ->isEditing() || !RecalcMI->isChecked())
        return;
    m_settingSum = true;
    const auto done = qScopeGuard([this] { m_settingSum = false; });
    // An empty rate counts as 1, so the roubles then equal the currency sum and do not become 0.
    F(CardQ, "SUMMADOCUM").setAsFloat(F(CardQ, "SUMMADOCUMVISIBLE").AsFloat() * rateOf(F(CardQ, "MONEYRATE")));
}

// Passes the current keys to the form's shared record and sets the parent line. With no row open
// the firm and the parent are 0, the button is off and the text is empty, so nothing of an earlier
// order remains.
void TWarCardForm::DSDataChange(data::DataSource *Source)
{
    TMoneyCardForm::DSDataChange(Source);
    const bool open = CardQ->Active() && !CardQ->IsEmpty();
    GlbRec().cdMove = 0;
    GlbRec().Vars.SetValue(QStringLiteral("cdDocum"), rtl::Variant(DocumentKey()));
    GlbRec().Vars.SetValue(QStringLiteral("cdClientSelf"),
                           rtl::Variant(open ? F(CardQ, "CDCLIENTSELF").AsInteger() : 0));
    GlbRec().Vars.SetValue(QStringLiteral("cdMovePost"), rtl::Variant(0));
    const int parent = open ? F(CardQ, "CDDOCUMPARENT").AsInteger() : 0;
    ParentBtn->setEnabled(parent != 0);
    ParentL->setText(open ? F(CardQ, "REASON").AsString() : QString());
}

// The general document save follows only if SaveCard succeeded. The caller gets SaveCard's result,
// so a false means the order itself was not stored.
bool TWarCardForm::Save()
{
    const bool saved = SaveCard();
    if (saved)
        TDocumentForm::Save();
    return saved;
}

void TWarCardForm::SaveBtnClick()
{
    if (!Save())
        return;
    // Read before the refresh, which loads the row anew; the notice below is about the parent the
    // order was saved with.
    const int parent2 = F(CardQ, "CDDOCUMPARENT2").AsInteger();
    const int parent2Type = F(CardQ, "CDSIGNDOCUMPARENT2").AsInteger();
    Refresh(true);
    // Only a credit contract is notified, and key 0 means there is no second parent. After a
    // failed save this point is not reached.
    if (parent2Type == kCreditContract && parent2 != 0)
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifyParentSaved, parent2);
}

void TWarCardForm::RecalcMIClick()
{
    // The action's own toggle already flipped the check.
    if (HeaderCalculator)
        HeaderCalculator->setActive(RecalcMI->isChecked());
}

void TWarCardForm::AddExpensesMIClick()
{
    // Changes one bit and is meant to leave the others: with OPTIONS at 3, checking the item makes
    // 515 and unchecking it gives 3 again.
    SetOptionsBitByCheck(AddExpensesMI, kAddExpensesBit);
}

void TWarCardForm::ParentBtnClick()
{
    // The key is read at the moment of the click and tested again, so a click without a parent
    // opens nothing.
    const int parent = F(CardQ, "CDDOCUMPARENT").AsInteger();
    if (parent != 0)
        views::OpenDocument(parent, 0, 0, false);
}

} // namespace accounting
