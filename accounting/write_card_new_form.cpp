/*
 * Shows and edits one bank statement: the header row in CardQ, its lines in ListQ and the current
 * line's operations in EconomyQ, with balances and turnovers below. Edits wait in cached updates
 * until the card is saved; the commands that load payment orders or open another card save first
 * and then read again, because they work on stored rows. Change handlers on the line fields keep
 * type, sums, client account and currency rate in step, and the flags m_settingSums, m_settingType
 * and m_settingRate stop them from answering their own writes. The header must be open before the
 * lines, and the lines before the operations, since each takes its key from the one before.
 */
#include "accounting/write_card_new_form.h"

#include "accounting/economy_docum.h"
#include "accounting/write_card.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/docum_visible_calculator.h"
#include "views/document.h"
#include "views/document_factory.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/money_rate.h"
#include "views/tool_panels.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace accounting {

namespace {

// The two line types. The same numbers stand as literals in the grid's draw conditions in
// buildLines, so a change here has to be made there too.
constexpr int kIncome = 24;
constexpr int kExpense = 25;

// Thrown wherever a line that already has an operation template (CDECONOMY not 0) would have its
// type changed by hand.
const QString kTypeFixed = QStringLiteral("Ошибка! Нельзя изменять тип проведенной строки");

// Left joins keep the statement readable when it has no account, firm or employee; the joined
// names are for display and do not appear in the update statements of CardUpd.
const QString kHeaderSelect = QStringLiteral(
    "Select D.cdDocum, D.DocNumber, D.DocDate, D.cdClientSelf, D.cdAccountClientSelf, D.cdSignDocum, A.Bank,\n"
    "  A.Account, C.Client ClientSelf, D.UserName, D.cdClientEmployee, E.Client ClientEmployee\n"
    "From DocumRef D\n"
    "  left join Account A on A.cdAccount = D.cdAccountClientSelf\n"
    "  left join ClientRef C on C.cdClient = D.cdClientSelf\n"
    "  left join ClientRef E on E.cdClient = D.cdClientEmployee\n"
    "Where D.cdDocum = :cdDocum");

// The lines come from a stored procedure, not a table, which is why ListUpd spells out its own
// statements. The aliases at the end matter: SumVisDebet becomes SummaVisDebet, and the grid, the
// totals and the change handlers use the alias.
const QString kLinesSelect = QStringLiteral(
    "select cdDocum, DocDate, cdClient, cdClientSelf, SummaDocumVisible, NDSVisible, NDS_P, cdDocumParent,\n"
    "  cdSignDocum, DocNumber, cdEconomy, cdAccountClient, cdAccountClientSelf, Client, Economy, Comment, Prod_P,\n"
    "  ProdVisible, SummaDocumPrevVisible, cdClientWill, ClientWill, BIK, Account, SummaDocum, cdMoney, MoneyRate,\n"
    "  Money, MoneyRateObr, NDS, PROD, SummaDocumPrev, Debet, Credit, fl_Wrong_EP, SumDebetEP, SumVisDebetEP,\n"
    "  SumCreditEP, SumVisCreditEP, Error_Msg, SumDebet as SummaDebet, SumCredit as SummaCredit,\n"
    "  SumVisDebet as SummaVisDebet, SumVisCredit as SummaVisCredit, Document, cdDocumDog, DogovNamed\n"
    "from Select_BankWrite_List (:cdDocum)");

// One list serves twice: as the insert's column list and, through lineValues, as the arguments of
// writebankline_update. Procedure arguments go by position, so the order here must stay that of
// the procedure's parameters.
const QString kLineColumns = QStringLiteral(
    "CDDOCUM, CDSIGNDOCUM, CDDOCUMPARENT, CDCLIENTSELF, CDCLIENT, DOCNUMBER, DOCDATE, COMMENT, CDECONOMY, NDS_P, "
    "CDACCOUNTCLIENT, CDACCOUNTCLIENTSELF, SUMMADOCUMVISIBLE, NDSVISIBLE, PRODVISIBLE, PROD_P, CDCLIENTWILL, "
    "SUMMADOCUMPREVVISIBLE, cdMoney, MoneyRate, NDS, PROD, SUMMADOCUMPREV, SummaDocum, Document");

// Turns the column list into bind parameters in the same order: "CDDOCUM, CDSIGNDOCUM" gives
// ":CDDOCUM, :CDSIGNDOCUM". The split is on a comma with one space, so the list must keep that
// form.
QString lineValues()
{
    QStringList values;
    for (const QString &name : kLineColumns.split(QStringLiteral(", ")))
        values << QLatin1Char(':') + name.trimmed();
    return values.join(QStringLiteral(", "));
}

// Shorthand for a field of an open query. The result is dereferenced without a test, so the name
// must be one of the query's fields.
data::Field &F(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Looks at the beginning of the trimmed number: " 51.1" counts, "60.51" does not. templateChanged
// uses it to tell which side of a posting is the bank's.
bool startsWithMoneyAccount(const QString &account)
{
    const QString a = account.trimmed();
    return a.startsWith(QLatin1String("51")) || a.startsWith(QLatin1String("52"));
}

// As the lines' grid writes its sums: the session's decimal separator.
QString money(double value)
{
    return rtl::formatFloat(u"0.00", value);
}

// One row of the grid's column table. The text members default to "" and not to null, because
// buildLines reads their first character to see whether a reference is set.
struct LineColumn
{
    const char *field;
    const char *caption;
    bool shown;
    bool readOnly;
    const char *reference = "";
    const char *key = "";
    const char *context = "";
    const char *format = "";
    bool check = false;
};

// The order is the default column order. The two editable sums, SUMMAVISDEBET and SUMMAVISCREDIT,
// are what the user types into; the stored SUMMADOCUMVISIBLE is hidden and follows them through
// sumColumnChanged. Names in the context position repeat the object names buildLines gives to its
// TobContext objects, so they must be changed together.
const LineColumn kLineGridColumns[] = {
    {"SUMMAVISDEBET", "Приход", true, false, "", "", "", "0.00"},
    {"SUMMAVISCREDIT", "Расход", true, false, "", "", "", "0.00"},
    {"CLIENT", "Клиент", true, false, "ClientRef", "cdClient", "ClientContext"},
    {"MONEY", "Валюта", true, false, "MoneyRef", "cdMoney"},
    {"MONEYRATEOBR", "Курс", true, false},
    {"DOCNUMBER", "Номер", true, false},
    {"NDS_P", "НДС %", true, false},
    {"NDSVISIBLE", "НДС", true, false, "", "", "", "0.00"},
    {"ECONOMY", "Хоз. операция", true, false, "EconomyRef", "cdEconomy", "EconomyContext"},
    {"ACCOUNT", "Счет", true, true},
    {"COMMENT", "Примечание", true, false},
    {"DOCUMENT", "Документ", true, false},
    {"CLIENTWILL", "Инициатор", true, false, "ClientRef", "cdClientWill"},
    {"DEBET", "Дебет", true, true},
    {"CREDIT", "Кредит", true, true},
    {"FL_WRONG_EP", "Ошибка", true, true, "", "", "", "", true},
    {"SUMVISDEBETEP", "Приход по проводкам", true, true, "", "", "", "0.00"},
    {"SUMVISCREDITEP", "Расход по проводкам", true, true, "", "", "", "0.00"},
    {"ERROR_MSG", "Описание ошибки", true, true},
    {"DOGOVNAMED", "Наименование договора", true, false, "DogovorRef", "cdDocumDog", "DogovCtx"},
    {"SUMMADEBET", "Приход руб.", false, true, "", "", "", "0.00"},
    {"SUMMACREDIT", "Расход руб.", false, true, "", "", "", "0.00"},
    {"CDDOCUM", "Код", false, true},
    {"SIGNDOCUM", "Тип. документа", false, true},
    {"DOCDATE", "Дата", false, true},
    {"SUMMADOCUMVISIBLE", "Сумма", false, true, "", "", "", "0.00"},
    {"SUMMADOCUM", "Сумма руб.", false, true, "", "", "", "0.00"},
    {"NDS", "НДС руб.", false, true, "", "", "", "0.00"},
    {"PROD_P", "НСП %", false, false},
    {"PRODVISIBLE", "НСП", false, false, "", "", "", "0.00"},
    {"PROD", "НСП руб.", false, true, "", "", "", "0.00"},
    {"SUMMADOCUMPREV", "Сумма прв. руб.", false, true, "", "", "", "0.00"},
};

// The grid's colours: the original's $00BBGGRR values.
constexpr int kGreen = 0x008000;
// Blue is the high byte in this order: 0x800000 is a dark blue here, where a reading as RRGGBB
// would make it dark red.
constexpr int kNavy = 0x800000;
constexpr int kBlue = 0xFF0000;
constexpr int kWhite = 0xFFFFFF;

// Coloured bold text on the normal background, used for lines whose postings agree and for the
// posting columns.
controls::TKivDrawConditionDesc fontRule(const QString &condition, int color, const QString &comment)
{
    controls::TKivDrawConditionDesc rule;
    rule.Condition = condition;
    rule.DefaultFont = false;
    rule.Font.color = color;
    rule.Font.bold = true;
    rule.Comment = comment;
    return rule;
}

// The stronger mark: the line's type colour moves from the text to the background and the text
// turns white, so income and expense can still be told apart on a line with wrong postings.
controls::TKivDrawConditionDesc backgroundRule(const QString &condition, int background, const QString &comment)
{
    controls::TKivDrawConditionDesc rule;
    rule.Condition = condition;
    rule.DefaultBackGround = false;
    rule.BackGround = background;
    rule.DefaultFont = false;
    rule.Font.color = kWhite;
    rule.Comment = comment;
    return rule;
}

// The object name identifies the panel, and the hint, which describes it, becomes its tooltip.
QWidget *toolPanel(QWidget *parent, const char *name, const QString &hint)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setToolTip(hint);
    return panel;
}

// Read-only box for a total. It starts at a formatted zero, so nothing looks empty before the
// first balances and totals arrive.
QLineEdit *totalEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(130);
    e->setText(money(0));
    return e;
}

} // namespace

// Builds queries, handlers and widgets but reads no data; Init does that. Without a data module
// the queries are made with no connection, so the window can still be constructed. Queries, data
// sources and widgets are children of the window and are deleted with it.
TWriteCardNewForm::TWriteCardNewForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("WriteCardNewForm"));
    setWindowTitle(QStringLiteral("Банковская выписка"));
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    const auto query = [&](const char *name) {
        auto *q = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
        q->setObjectName(QLatin1String(name));
        return q;
    };

    CardQ->setSQL(kHeaderSelect);
    // Only DocumRef's own columns are written. BANK, ACCOUNT and CLIENTSELF come from joins and
    // would have no column to go to. The row is found by its old key.
    CardUpd->setModifySQL({QStringLiteral(
        "update DocumRef set CDDOCUM = :CDDOCUM, CDSIGNDOCUM = :CDSIGNDOCUM, CDCLIENTSELF = :CDCLIENTSELF, "
        "DOCNUMBER = :DOCNUMBER, DOCDATE = :DOCDATE, USERNAME = :USERNAME, "
        "CDACCOUNTCLIENTSELF = :CDACCOUNTCLIENTSELF where CDDOCUM = :OLD_CDDOCUM")});
    CardUpd->setInsertSQL({QStringLiteral(
        "insert into DocumRef (CDDOCUM, CDSIGNDOCUM, CDCLIENTSELF, DOCNUMBER, DOCDATE, USERNAME, CDACCOUNTCLIENTSELF) "
        "values (:CDDOCUM, :CDSIGNDOCUM, :CDCLIENTSELF, :DOCNUMBER, :DOCDATE, :USERNAME, :CDACCOUNTCLIENTSELF)")});
    CardUpd->setDeleteSQL({QStringLiteral("delete from DocumRef where CDDOCUM = :OLD_CDDOCUM")});

    ListQ = query("ListQ");
    // Line edits stay in memory until the card is saved, so a statement can be corrected freely
    // and written as a whole.
    ListQ->setCachedUpdates(true);
    ListQ->setSQL(kLinesSelect);
    ListUpd = new data::UpdateSql(this);
    ListUpd->setDataSet(ListQ);
    // Three different routes for a line: a change goes through writebankline_update, a new line
    // straight into DocumRef, and a deletion through writebankline_delete. A new stored column has
    // to be considered in all of them.
    ListUpd->setModifySQL(QStringLiteral("execute procedure writebankline_update (") + lineValues() + QLatin1Char(')'));
    ListUpd->setInsertSQL(QStringLiteral("insert into DocumRef (") + kLineColumns + QStringLiteral(") values (")
                          + lineValues() + QLatin1Char(')'));
    ListUpd->setDeleteSQL(QStringLiteral("execute procedure writebankline_delete (:OLD_CDDOCUM)"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    // The select has no such column; it is worked out for display from CDSIGNDOCUM: 24 reads
    // "Приход", 25 reads "Расход", and another number leaves it blank. ListGDblClick recognises
    // the type column by this name.
    ListQ->AddField(QStringLiteral("SIGNDOCUM"), data::FieldType::String, data::FieldKind::Calculated, 20);
    ListQ->OnCalcFields = [this](data::DataSet &) {
        const int type = F(ListQ, "CDSIGNDOCUM").AsInteger();
        F(ListQ, "SIGNDOCUM")
            .setAsString(type == kIncome    ? QStringLiteral("Приход")
                         : type == kExpense ? QStringLiteral("Расход")
                                            : QString());
    };
    // showTotals looks these sums up by the same names; one that is not registered here would be
    // shown as 0.00.
    for (const char *total :
         {"SUMMADEBET", "SUMMACREDIT", "SUMDEBETEP", "SUMVISDEBETEP", "SUMCREDITEP", "SUMVISCREDITEP"})
        ListQ->Aggregates().Add(QLatin1String(total));

    EconomyQ = query("EconomyQ");
    EconomyQ->setCachedUpdates(true);
    EconomyQ->setSQL(
        QStringLiteral("select ed.cdEconomyDocum, ed.cdEconomy, e.Economy, ed.cdThingGroup, t.ThingGroup, ED.Summa\n"
                       "from economydocum ed join economyref e on ed.cdEconomy = e.cdEconomy\n"
                       "  left join thinggroupref t on ed.cdThingGroup = t.cdThingGroup\n"
                       "where ed.cdDocum = :cdDocum and ed.cdEconomyDocumSign in (0, 1)"));
    // The operations follow the line cursor: :cdDocum is filled from the current row of ListQ
    // through ListDS, so no method here sets it by hand.
    EconomyQ->setDataSource(ListDS);
    EconomyUpd = new data::UpdateSql(this);
    EconomyUpd->setDataSet(EconomyQ);
    EconomyUpd->setModifySQL(
        QStringLiteral("update EconomyDocum set cdThingGroup = :cdThingGroup where cdEconomyDocum = :cdEconomyDocum"));
    EconomyDS = new data::DataSource(EconomyQ, this);
    EconomyDS->setObjectName(QStringLiteral("EconomyDS"));

    DebCredQ = query("DebCredQ");
    // Fetches the template's postings that touch an account starting with 51 or 52 on either side;
    // templateChanged then decides from the side whether money comes in or goes out.
    DebCredQ->setSQL(QStringLiteral(
        "select debet, credit from economysinglelist where cdeconomy = :cdeconomy and (debet starting with '51' or "
        "debet starting with '52' or credit starting with '51' or credit starting with '52')"));
    InRestQ = query("InRestQ");
    OutRestQ = query("OutRestQ");
    // Both balances use one statement and differ only in the date that openBalances binds.
    for (controls::TKivQuery *q : {InRestQ, OutRestQ})
        q->setSQL(QStringLiteral("select SummaDoc, SummaBln from SELECT_SALDO (:cdAccount, :DocDate, 0, 1)"));

    // Operations, header, lines: the save order of the card.
    DataSets().clear();
    DataSets() << EconomyQ << CardQ << ListQ;
    WatchDataSource(ListDS);
    WatchDataSource(EconomyDS);

    ListQ->BeforeInsert = [this](data::DataSet &) { listBeforeInsert(); };
    ListQ->AfterInsert = [this](data::DataSet &) { listAfterInsert(); };
    // Refuses the edit before the row changes, so a read-only statement has no half-made change to
    // undo.
    ListQ->BeforeEdit = [this](data::DataSet &) {
        if (ReadOnly())
            data::abortSilently();
    };
    // Takes a copy of the handler above and therefore has to come after its assignment.
    ListQ->BeforeDelete = ListQ->BeforeEdit;
    ListQ->BeforePost = [this](data::DataSet &) { listBeforePost(); };
    ListQ->AfterOpen = [this](data::DataSet &) { showTotals(); };
    // A save applies many lines with the same few statements: each is
    // prepared once, on its first line, not again for every line.
    ListQ->OnUpdateRecord = [this](data::DataSet &, data::UpdateKind kind, data::DataAction &) {
        data::Query &statement = ListUpd->query(kind);
        if (!statement.Prepared())
            statement.Prepare();
    };
    // The operations are the database's: only a row's group may change.
    EconomyQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    EconomyQ->BeforeDelete = EconomyQ->BeforeInsert;
    EconomyQ->BeforeEdit = [this](data::DataSet &) {
        if (ReadOnly())
            data::abortSilently();
    };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    // Each build method creates the panels that the next addWidget needs, so a panel cannot be
    // placed before its method has run.
    buildHeader(central);
    layout->addWidget(HeaderP);
    buildLines(central);
    layout->addWidget(LineBtnP);
    auto *splitter = new QSplitter(Qt::Vertical, central);
    splitter->setObjectName(QStringLiteral("LinesSplitter"));
    splitter->addWidget(ListG);
    buildPanels(central);
    splitter->addWidget(EconomyP);
    // The lines take the height gained when the window grows; the operations keep theirs.
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter, 1);
    auto *rests = new QHBoxLayout();
    rests->addWidget(InRestP);
    rests->addWidget(TurnoverP);
    rests->addWidget(OutRestP);
    layout->addLayout(rests);
    setCentralWidget(central);
    // Comes last because the panels menu and ShowPostingTotals work on panels that the three
    // methods before it have created.
    buildCommands();
    HelpMI->setText(QStringLiteral("Банковская выписка"));
    setWidthMin(800);
    setHeightMin(520);
    resize(1280, 760);
}

TWriteCardNewForm::~TWriteCardNewForm()
{
    // The queries are children of the window and are destroyed after this body has run. Their
    // handlers capture this, so those that closing or deleting a query could still call are
    // dropped first.
    for (controls::TKivQuery *q : {ListQ, EconomyQ}) {
        q->BeforeInsert = q->AfterInsert = q->BeforeEdit = q->BeforeDelete = q->BeforePost = q->AfterOpen = nullptr;
        q->OnCalcFields = nullptr;
    }
    // Both calculators hold a reference to ListQ and have to go before the query does.
    m_visibleCalc.reset();
    m_roubleCalc.reset();
}

// Also handed to the report panel builder in Init for the main button panel; the lines' panel asks
// for its own group, WriteCardList.
QString TWriteCardNewForm::ReportGroup() const
{
    return QStringLiteral("WriteCardMain");
}

// The fields are bound to CardDS, so they show whatever row CardQ holds and need no code to load
// or store them.
void TWriteCardNewForm::buildHeader(QWidget *parent)
{
    HeaderP = toolPanel(parent, "HeaderP", QStringLiteral("Шапка выписки"));
    auto *grid = new QGridLayout(HeaderP);
    grid->setContentsMargins(2, 2, 2, 2);
    NumberE = new controls::TDBEdit(HeaderP);
    NumberE->setObjectName(QStringLiteral("NumberE"));
    NumberE->setDataSource(CardDS);
    NumberE->setDataField(QStringLiteral("DOCNUMBER"));
    auto *numberL = new QLabel(QStringLiteral("Номер"), HeaderP);
    numberL->setBuddy(NumberE);
    DateE = new controls::TKivDBDateEdit(HeaderP);
    DateE->setObjectName(QStringLiteral("DateE"));
    DateE->SetDataSource(CardDS);
    DateE->SetFieldName(QStringLiteral("DOCDATE"));
    auto *dateL = new QLabel(QStringLiteral("Дата"), HeaderP);
    dateL->setBuddy(DateE);
    grid->addWidget(numberL, 0, 0);
    grid->addWidget(NumberE, 0, 1);
    grid->addWidget(dateL, 0, 2);
    grid->addWidget(DateE, 0, 3);

    AccountContext = new controls::TobContext(this);
    AccountContext->setObjectName(QStringLiteral("AccountContext"));
    {
        // Hands the header's firm to the account reference under the name CDCLIENT: on the
        // account's side the owner is simply a client.
        controls::TobContextItem &item = AccountContext->Items().Add(QStringLiteral("CDCLIENT"));
        item.SetDataSet(CardQ);
        item.SetExpression(QStringLiteral("CDCLIENTSELF"));
    }
    // Pairs of target field and source field: the chosen account also brings its bank and number
    // into the header, where the select's joins would have put them after a save.
    AccountContext->SetFieldList({QStringLiteral("Bank=Bank"), QStringLiteral("Account=Account")});
    const auto reference = [&](const char *name, const QString &caption, const char *refName, const char *key,
                               const char *value, controls::TobContext *context) {
        controls::TKivDBRefEdit *e = HeaderRefEdit(HeaderP, name, caption, refName, key, value, context);
        e->setMinimumWidth(300);
        return e;
    };
    FirmE = reference("FirmE", QStringLiteral("Фирма "), "FirmRef", "CDCLIENTSELF", "CLIENTSELF", nullptr);
    AccountE =
        reference("AccountE", QStringLiteral("Счет "), "AccountRef", "CDACCOUNTCLIENTSELF", "ACCOUNT", AccountContext);
    grid->addWidget(FirmE, 1, 0, 1, 4);
    grid->addWidget(AccountE, 2, 0, 1, 3);
    auto *bank = new controls::TDBEdit(HeaderP);
    bank->setObjectName(QStringLiteral("BankE"));
    bank->setDataSource(CardDS);
    bank->setDataField(QStringLiteral("BANK"));
    // Display only: the bank changes with the account, by choice or through firmChanged, and is
    // not typed.
    bank->setEnabled(false);
    // The bank's whole name: the box reaches into the free column beside it.
    bank->setMinimumWidth(bank->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    grid->addWidget(bank, 2, 3, 1, 2);
    ReadOnlyL = new QLabel(QStringLiteral("Нет прав на изменение чужой выписки"), HeaderP);
    ReadOnlyL->setObjectName(QStringLiteral("ReadOnlyL"));
    ReadOnlyL->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // Hidden until openStatement or RefreshData has found out whether the statement is read-only.
    ReadOnlyL->setVisible(false);
    grid->addWidget(ReadOnlyL, 0, 4);
    grid->setColumnStretch(4, 1);
    HeaderP->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TWriteCardNewForm::buildLines(QWidget *parent)
{
    LineBtnP = toolPanel(parent, "LineBtnP", QStringLiteral("Управление банк приходами/расходами"));
    // Two rows: the seven captions in one row need more than a screen's width
    // and were cut off.
    auto *bar = new QGridLayout(LineBtnP);
    bar->setContentsMargins(0, 0, 0, 0);
    int placed = 0;
    // Makes a button and places it four to a row: the fifth, with placed at 4, lands in row 1,
    // column 0. A button added in the middle shifts those after it.
    const auto button = [&](const char *name, const QString &caption, auto click) {
        auto *b = new QPushButton(caption, LineBtnP);
        b->setObjectName(QLatin1String(name));
        // A click leaves the keyboard focus where it was, so the user's place in the grid is not
        // lost to the button.
        b->setFocusPolicy(Qt::NoFocus);
        // The click is captured by value because it outlives this call. It runs through
        // ui::guarded because the commands throw, for example for a fixed type, and Qt does not
        // support exceptions passing out of a slot through its event loop.
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { click(); }, this); });
        bar->addWidget(b, placed / 4, placed % 4);
        ++placed;
        return b;
    };
    // Append runs listBeforeInsert and listAfterInsert, which fill the new line; the focus then
    // moves to the grid for typing.
    AddLineBtn = button("AddLineBtn", QStringLiteral("Добавить строчку выписки"), [this] {
        ListQ->Append();
        ListG->setFocus();
    });
    DeleteLineBtn = button("DeleteLineBtn", QStringLiteral("Удалить строчку выписки"), [this] {
        if (ListQ->Active() && !ListQ->IsEmpty())
            ListQ->Delete();
    });
    ChangeTypeBtn = button("ChangeTypeBtn", QStringLiteral("Поменять тип документа"), [this] { ListGDblClick(); });
    // A switch with nothing to do on click: listAfterInsert reads its state when a line is added,
    // and the settings keep it between sessions.
    CopyPrevBtn = button("CopyPrevBtn", QStringLiteral("Копировать данные с предыдущей строки при вставке..."), [] {});
    CopyPrevBtn->setCheckable(true);
    button("LineCardBtn", QStringLiteral("Карточка строчки выписки <F4>"), [this] { LineCardMIClick(); });
    button("EconomyCardBtn", QStringLiteral("Хозяйственные операции на строчке выписки <F8>"),
           [this] { EconomyCardMIClick(); });
    button("SetMoneyRateBtn", QStringLiteral("Проставить курс на текущей строке <F9>"),
           [this] { SetMoneyRateMIClick(); });
    bar->setColumnStretch(4, 1);

    EconomyContext = new controls::TobContext(this);
    EconomyContext->setObjectName(QStringLiteral("EconomyContext"));
    // Adds a context item whose name and expression are the same field, read from the given data
    // set.
    const auto item = [](controls::TobContext *c, const char *name, data::DataSet *set) {
        controls::TobContextItem &i = c->Items().Add(QLatin1String(name));
        i.SetDataSet(set);
        i.SetExpression(QLatin1String(name));
    };
    // The template reference receives the type from the line but the firm from the header.
    item(EconomyContext, "CDSIGNDOCUM", ListQ);
    item(EconomyContext, "CDCLIENTSELF", CardQ);
    DogovCtx = new controls::TobContext(this);
    DogovCtx->setObjectName(QStringLiteral("DogovCtx"));
    // The contract reference gets its four values from the line itself, its own date and firm
    // included.
    for (const char *name : {"CDSIGNDOCUM", "DOCDATE", "CDCLIENT", "CDCLIENTSELF"})
        item(DogovCtx, name, ListQ);
    // A client's choice brings its account along: the one chosen, checked
    // to be that client's when the client changes.
    ClientContext = new controls::TobContext(this);
    ClientContext->setObjectName(QStringLiteral("ClientContext"));
    ClientContext->SetFieldList({QStringLiteral("cdAccountClient=cdAccount")});

    ListG = new controls::TKivDBGrid(parent);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    std::vector<controls::TKivColumnDesc> columns;
    for (const LineColumn &c : kLineGridColumns) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.Visible = c.shown;
        d.ReadOnly = c.readOnly;
        d.DisplayFormat = QLatin1String(c.format);
        // An empty reference name means a plain column; otherwise the key field, which is what
        // gets stored, goes along with the text that is shown.
        if (*c.reference) {
            d.Kind = controls::ColumnKind::Reference;
            d.Reference = QLatin1String(c.reference);
            d.KeyFieldName = QLatin1String(c.key);
            d.Context = QLatin1String(c.context);
        }
        if (c.check)
            d.Kind = controls::ColumnKind::Boolean;
        columns.push_back(d);
    }
    ListG->SetColumns(columns);
    // The draw conditions compare the column's title, not its field name. The two words must
    // therefore equal the captions of DEBET and CREDIT in kLineGridColumns; renaming a caption
    // there would change which cells are coloured.
    const QString notPosting = QStringLiteral("(Заголовок <> 'Дебет') and (Заголовок <> 'Кредит')");
    // For the ordinary columns the conditions exclude one another: the type picks green or navy,
    // and fl_Wrong_EP picks text colour at 0 or background at 1. The posting columns have their
    // own rule and stay out of the other four.
    ListG->SetDrawConditions({
        fontRule(QStringLiteral("(Поле_Целое('cdsigndocum') = 24) and ") + notPosting
                     + QStringLiteral(" and (Поле_Целое('fl_Wrong_EP') = 0)"),
                 kGreen, QStringLiteral("Тип документа: Банк приход")),
        fontRule(QStringLiteral("(Поле_Целое('cdsigndocum') = 25) and ") + notPosting
                     + QStringLiteral(" and (Поле_Целое('fl_Wrong_EP') = 0)"),
                 kNavy, QStringLiteral("Тип документа: Банк расход")),
        // Stored as it was meant: the posting columns of a line with a template.
        fontRule(QStringLiteral("(Поле_Целое('cdEconomy') = 1) and ((Заголовок = 'Дебет') or (Заголовок = 'Кредит'))"),
                 kBlue, QStringLiteral("Проводка на связанном документе")),
        backgroundRule(QStringLiteral("(Поле_Целое('cdsigndocum') = 24) and ") + notPosting
                           + QStringLiteral(" and (Поле_Целое('fl_Wrong_EP') = 1)"),
                       kGreen, QStringLiteral("Ошибочные проводки - приход")),
        backgroundRule(QStringLiteral("(Поле_Целое('cdsigndocum') = 25) and ") + notPosting
                           + QStringLiteral(" and (Поле_Целое('fl_Wrong_EP') = 1)"),
                       kNavy, QStringLiteral("Ошибочные проводки - расход")),
    });
    ListG->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ListGDblClick(); }, this); };
}

void TWriteCardNewForm::buildPanels(QWidget *parent)
{
    // The operations sit under the grid in the splitter; only the group column can be edited,
    // which matches the single column that EconomyUpd writes.
    EconomyP = toolPanel(parent, "EconomyP", QStringLiteral("Хозяйственные операции на строчке"));
    auto *economy = new QVBoxLayout(EconomyP);
    economy->setContentsMargins(0, 0, 0, 0);
    EconomyG = new controls::TKivDBGrid(EconomyP);
    EconomyG->setObjectName(QStringLiteral("EconomyG"));
    EconomyG->setQuery(EconomyQ);
    std::vector<controls::TKivColumnDesc> columns;
    // The returned pointer leads into the vector and holds only until the next call, which may
    // move the elements. That is why the group column is completed before SUMMA is added.
    const auto column = [&](const char *field, const char *caption, bool readOnly, const char *format = "") {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(field);
        d.TitleCaption = QString::fromUtf8(caption);
        d.ReadOnly = readOnly;
        d.DisplayFormat = QLatin1String(format);
        columns.push_back(d);
        return &columns.back();
    };
    column("CDECONOMY", "Код х. о.", true);
    column("ECONOMY", "Хоз. операция", true);
    controls::TKivColumnDesc *group = column("THINGGROUP", "ШАУ", false);
    group->Kind = controls::ColumnKind::Reference;
    group->Reference = QStringLiteral("ThingGroupRef");
    group->KeyFieldName = QStringLiteral("cdThingGroup");
    column("SUMMA", "Сумма", true, "#0.00");
    EconomyG->SetColumns(columns);
    EconomyG->setMinimumHeight(60);
    economy->addWidget(EconomyG);

    // Builds a balance panel with the document balance above and the posting balance below. The
    // two edits are passed as references to pointers, so the window's own members are set from
    // here.
    const auto restPanel = [&](const char *name, const QString &hint, const QString &title, QLineEdit *&docs,
                               QLineEdit *&posts, const char *docsName, const char *postsName) {
        QWidget *panel = toolPanel(parent, name, hint);
        auto *g = new QGridLayout(panel);
        g->setContentsMargins(4, 2, 4, 2);
        g->addWidget(new QLabel(title, panel), 0, 0, 1, 2);
        docs = totalEdit(panel, docsName);
        posts = totalEdit(panel, postsName);
        g->addWidget(docs, 1, 0);
        auto *control = new QLabel(QStringLiteral("По проводкам (контроль)"), panel);
        g->addWidget(control, 2, 0);
        g->addWidget(posts, 3, 0);
        // The label and the box are collected together, so ShowPostingTotals can hide the whole
        // control row and not leave a caption without its number.
        PostingControls << control << posts;
        return panel;
    };
    InRestP = restPanel("InRestP", QStringLiteral("Остатки входящие"), QStringLiteral("Входящий остаток"), InRestE,
                        InRestBlnE, "InRestE", "InRestBlnE");
    OutRestP = restPanel("OutRestP", QStringLiteral("Остатки исходящие"), QStringLiteral("Исходящий остаток"), OutRestE,
                         OutRestBlnE, "OutRestE", "OutRestBlnE");
    TurnoverP = toolPanel(parent, "TurnoverP", QStringLiteral("Обороты"));
    auto *t = new QGridLayout(TurnoverP);
    t->setContentsMargins(4, 2, 4, 2);
    t->addWidget(new QLabel(QStringLiteral("Приход"), TurnoverP), 0, 0);
    t->addWidget(new QLabel(QStringLiteral("Расход"), TurnoverP), 0, 1);
    SummaDebetE = totalEdit(TurnoverP, "SummaDebetE");
    SummaCreditE = totalEdit(TurnoverP, "SummaCreditE");
    t->addWidget(SummaDebetE, 1, 0);
    t->addWidget(SummaCreditE, 1, 1);
    // The caption spans both columns because one control row serves income and expense alike.
    auto *control = new QLabel(QStringLiteral("По проводкам (контроль)"), TurnoverP);
    t->addWidget(control, 2, 0, 1, 2);
    SumDebetEPE = totalEdit(TurnoverP, "SumDebetEPE");
    SumCreditEPE = totalEdit(TurnoverP, "SumCreditEPE");
    t->addWidget(SumDebetEPE, 3, 0);
    t->addWidget(SumCreditEPE, 3, 1);
    PostingControls << control << SumDebetEPE << SumCreditEPE;
    // A fixed height keeps the three panels from taking a share of the window's growth, which
    // belongs to the lines.
    for (QWidget *panel : {InRestP, TurnoverP, OutRestP})
        panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TWriteCardNewForm::buildCommands()
{
    // The document's operations are the lines' here.
    EconomyMI->setVisible(false);
    EconomyMI->setShortcut(QKeySequence());
    ServiceMI = menuBar()->addMenu(QStringLiteral("Сервис"));
    ServiceMI->setObjectName(QStringLiteral("ServiceMI"));
    LoadPlatMI = ServiceMI->addMenu(QStringLiteral("Загрузить с платежки"));
    LoadPlatMI->setObjectName(QStringLiteral("LoadPlatMI"));
    // Takes the command as a pointer to a member and captures it by value, since the connection
    // outlives this call. As with the buttons, the command runs through ui::guarded because it may
    // throw.
    const auto action = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                               void (TWriteCardNewForm::*click)()) {
        auto *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        return a;
    };
    LoadPlatByNumMI = action(LoadPlatMI, "LoadPlatByNumMI", QStringLiteral("По номеру платежки"),
                             QKeySequence(Qt::CTRL | Qt::Key_N), &TWriteCardNewForm::LoadPlatByNumMIClick);
    LoadPlatByDateMI = action(LoadPlatMI, "LoadPlatByDateMI", QStringLiteral("По дате"),
                              QKeySequence(Qt::CTRL | Qt::Key_D), &TWriteCardNewForm::LoadPlatByDateMIClick);
    LineCardMI = action(ServiceMI, "LineCardMI", QStringLiteral("Карточка"), QKeySequence(Qt::Key_F4),
                        &TWriteCardNewForm::LineCardMIClick);
    EconomyCardMI = action(ServiceMI, "EconomyCardMI", QStringLiteral("Хоз. операции"), QKeySequence(Qt::Key_F8),
                           &TWriteCardNewForm::EconomyCardMIClick);
    QMenu *moneyMI = ServiceMI->addMenu(QStringLiteral("Валюта"));
    moneyMI->setObjectName(QStringLiteral("MoneyMI"));
    SetMoneyRateMI = action(moneyMI, "SetMoneyRateMI", QStringLiteral("Проставить курс на тек. строчке"),
                            QKeySequence(Qt::Key_F9), &TWriteCardNewForm::SetMoneyRateMIClick);
    ShowEPSumsMI = action(ServiceMI, "ShowEPSumsMI", QStringLiteral("Показывать суммы по проводкам (контроль)"),
                          QKeySequence(), &TWriteCardNewForm::ShowEPSumsMIClick);
    // Qt flips a checkable action before it emits triggered, so ShowEPSumsMIClick already sees the
    // new state.
    ShowEPSumsMI->setCheckable(true);
    PanelsMI = menuBar()->addMenu(QStringLiteral("Панели"));
    PanelsMI->setObjectName(QStringLiteral("PanelsMI"));
    int tag = 0;
    // Numbers the panels 1 to 6 in this order, from HeaderP to EconomyP, before the menu is built
    // from them. A panel inserted in the middle would renumber all that follow it.
    for (QWidget *panel : {HeaderP, LineBtnP, InRestP, TurnoverP, OutRestP, EconomyP})
        panel->setProperty(views::kPanelTagProperty, ++tag);
    views::BuildPanelsMenu(this, menuBar(), true, nullptr);
    // Starts with the control sums hidden; Init sets them again from the menu item's check mark.
    ShowPostingTotals(false);
}

// The base opens the header first, since the lines need its key. The posting totals are set at the
// end from the check mark itself, because setChecked in LoadSettings does not emit triggered and
// so runs no command.
void TWriteCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    TMoneyCardForm::Init(SelectMode, Cancel);
    m_settingType = false;
    UpdateCaption();
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    // The report panels are optional: when no such entry point is registered, the window opens
    // without them.
    if (entries.HasCall(panelEntry)) {
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), ReportGroup(),
                                    QVariant::fromValue<QObject *>(menuBar())});
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(LineBtnP), QStringLiteral("WriteCardList"),
                                    QVariant::fromValue<QObject *>(nullptr)});
    }
    openStatement();
    ShowPostingTotals(ShowEPSumsMI->isChecked());
}

void TWriteCardNewForm::openStatement()
{
    // The header is open (the pattern's opening); the lines and their
    // operations follow it.
    ReadOnlyL->setVisible(ReadOnly());
    updateCommands();
    ListQ->Close();
    // The key is bound while the query is closed; the open that follows then reads this
    // statement's lines.
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    ListQ->Open();
    // Made once, after the first opening, when the query's fields are there to attach to.
    // Attaching again on a later opening would run every handler twice for one change.
    if (!m_visibleCalc) {
        m_visibleCalc = std::make_unique<views::TDocumVisibleCalculator>(*ListQ);
        m_roubleCalc = std::make_unique<views::TDocumVisibleCalculator>(*ListQ);
        // The second calculator does for the rouble sums what the first does for the visible ones,
        // over the same rows; only the names of the sum and VAT fields differ.
        m_roubleCalc->SetFieldName(views::TDocumVisibleCalculator::SummaDocumVisible, QStringLiteral("SummaDocum"));
        m_roubleCalc->SetFieldName(views::TDocumVisibleCalculator::NDSVisible, QStringLiteral("NDS"));
        // One handler serves both sum columns; the flag tells it which of them was typed into.
        F(ListQ, "SUMMAVISDEBET").addChangeHandler([this](data::Field &) { sumColumnChanged(true); });
        F(ListQ, "SUMMAVISCREDIT").addChangeHandler([this](data::Field &) { sumColumnChanged(false); });
        F(ListQ, "CDECONOMY").addChangeHandler([this](data::Field &) { templateChanged(); });
        F(ListQ, "CDCLIENT").addChangeHandler([this](data::Field &) { clientChanged(); });
        F(ListQ, "CDMONEY").addChangeHandler([this](data::Field &) { moneyChanged(); });
        F(ListQ, "MONEYRATEOBR").addChangeHandler([this](data::Field &) { inverseRateChanged(); });
    }
    // Opened again after the lines, so that its key comes from the line now current.
    EconomyQ->Close();
    EconomyQ->Open();
}

void TWriteCardNewForm::updateCommands()
{
    // Repeated whenever the statement is opened or refreshed, because the right to edit may come
    // out differently after a new read.
    for (QAction *a : {LoadPlatMI->menuAction(), LineCardMI, EconomyCardMI, SetMoneyRateMI})
        a->setEnabled(!ReadOnly());
    // The line buttons of a read-only statement would do nothing: they look
    // it. The copy switch is the window's setting, not an edit.
    for (QPushButton *b : LineBtnP->findChildren<QPushButton *>())
        if (b != CopyPrevBtn)
            b->setEnabled(!ReadOnly());
}

void TWriteCardNewForm::RefuseReadOnlyEdit() const
{
    // The statement says so once, in its red label; edits are refused quietly.
    data::abortSilently();
}

// Fills a new header: type 23, the firm the document remembers, today's date, and then the firm's
// main account.
void TWriteCardNewForm::CardQAfterInsert()
{
    F(CardQ, "CDSIGNDOCUM").setAsInteger(23);
    const auto *statement = dynamic_cast<const TWriteCard *>(Document());
    // The firm kept by the document wins over the session's, which may have changed since the
    // document was created. Without a TWriteCard the session's firm is used, and 0 when there is
    // no session data.
    const int firm = statement ? statement->cdClientSelf() : (shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    F(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    QString name;
    int sign = 0;
    int parent = 0;
    // The name is written for display because the join that normally supplies it has not been run
    // for an unsaved row.
    if (shell::GetClientInfo(firm, name, sign, parent))
        F(CardQ, "CLIENTSELF").setAsString(name);
    // Called directly, so the account is filled without depending on the change handler that
    // CardQAfterOpen attaches.
    firmChanged();
}

// Puts the firm's main account, with its number and bank, into the header. When none is found the
// three fields are left as they are.
void TWriteCardNewForm::firmChanged()
{
    QVariant account;
    QString number;
    QString bank;
    if (!shell::GetMainAccount(F(CardQ, "CDCLIENTSELF").AsInteger(), account, number, bank))
        return;
    // Key, number and bank are written together: the number and bank on screen come from a join
    // and would otherwise still show the previous account until the next read.
    F(CardQ, "CDACCOUNTCLIENTSELF").setValue(account);
    F(CardQ, "ACCOUNT").setAsString(number);
    F(CardQ, "BANK").setAsString(bank);
}

void TWriteCardNewForm::CardQAfterOpen()
{
    // This runs at each opening of the header, refreshes included; the flag keeps the handler from
    // being attached more than once.
    if (!m_firmWatched) {
        // A firm set by hand brings its main account.
        F(CardQ, "CDCLIENTSELF").addChangeHandler([this](data::Field &) { firmChanged(); });
        m_firmWatched = true;
    }
    // The balances depend on the header's account and date, so they are read again with it.
    openBalances();
}

// Gives ListQ the header's final key as well, so that the lines of a new statement are looked up
// under the key they are saved with.
void TWriteCardNewForm::CardQBeforePost()
{
    F(CardQ, "CDSIGNDOCUM").setAsInteger(23);
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(F(CardQ, "CDDOCUM").AsInteger());
}

void TWriteCardNewForm::AfterSaveCard()
{
    // The lines' statements, prepared for the save, are not held after it.
    for (const data::UpdateKind kind : {data::UpdateKind::Modify, data::UpdateKind::Insert, data::UpdateKind::Delete})
        ListUpd->query(kind).UnPrepare();
}

// Reads the account's balance at the end of the day before and at the end of the statement's day,
// each as a document sum and a posting sum.
void TWriteCardNewForm::openBalances()
{
    InRestQ->Close();
    OutRestQ->Close();
    const data::Field &date = F(CardQ, "DOCDATE");
    const int account = F(CardQ, "CDACCOUNTCLIENTSELF").AsInteger();
    // The whole part of a date value is the day and the fraction the time. A date of 45000.75
    // gives day 45000, so the incoming balance is asked for 44999 and the outgoing one for 45000.
    // A header with no date is taken as today.
    const double day = date.IsNull() ? rtl::toDate(QDate::currentDate()) : std::floor(date.AsDateTime());
    // The incoming balance is the day before's closing one, the date bound
    // as a date and never pasted as text.
    const std::pair<controls::TKivQuery *, double> balances[] = {{InRestQ, day - 1}, {OutRestQ, day}};
    for (const auto &[q, onDate] : balances) {
        q->ParamByName(QStringLiteral("cdAccount")).setAsInteger(account);
        q->ParamByName(QStringLiteral("DocDate")).setValue(onDate, data::FieldType::DateTime);
        q->Open();
    }
    InRestE->setText(money(InRestQ->FieldByName(QStringLiteral("SummaDoc"))->AsFloat()));
    InRestBlnE->setText(money(InRestQ->FieldByName(QStringLiteral("SummaBln"))->AsFloat()));
    OutRestE->setText(money(OutRestQ->FieldByName(QStringLiteral("SummaDoc"))->AsFloat()));
    OutRestBlnE->setText(money(OutRestQ->FieldByName(QStringLiteral("SummaBln"))->AsFloat()));
}

// Runs as ListQ's AfterOpen handler, so the turnover boxes show the sums of the lines as they were
// last read.
void TWriteCardNewForm::showTotals()
{
    // The lines' query has summed its totals on opening, just before this.
    const auto total = [this](const char *name) {
        const int index = ListQ->Aggregates().IndexOf(QLatin1String(name));
        return money(index >= 0 ? ListQ->GetAggregateValue(index) : 0);
    };
    SummaDebetE->setText(total("SUMMADEBET"));
    SummaCreditE->setText(total("SUMMACREDIT"));
    SumDebetEPE->setText(total("SUMDEBETEP"));
    SumCreditEPE->setText(total("SUMCREDITEP"));
}

// Hides or shows the control rows. The turnover panel has two rows without them and four with
// them, hence the two heights.
void TWriteCardNewForm::ShowPostingTotals(bool Shown)
{
    for (QWidget *w : PostingControls)
        w->setVisible(Shown);
    TurnoverP->setFixedHeight(Shown ? 90 : 45);
}

void TWriteCardNewForm::ShowEPSumsMIClick()
{
    ShowPostingTotals(ShowEPSumsMI->isChecked());
}

// The key of the line under the cursor, or 0 when the lines are closed or empty; callers treat 0
// as no line.
int TWriteCardNewForm::currentLine() const
{
    return ListQ->Active() && !ListQ->IsEmpty() ? F(ListQ, "CDDOCUM").AsInteger() : 0;
}

// Reads again only after a successful save: a refresh after a failed one would replace the edits
// the user still has to correct.
void TWriteCardNewForm::saveAndRefresh()
{
    if (SaveCard())
        Refresh(true);
}

void TWriteCardNewForm::RefreshData()
{
    // Remembered before anything is closed, because reopening puts the cursor back on the first
    // line.
    const int line = currentLine();
    TMoneyCardForm::RefreshData();
    ReadOnlyL->setVisible(ReadOnly());
    updateCommands();
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    ListQ->Open();
    // Returns to the same line by its key. Commands that save first and then act on the current
    // line depend on this.
    if (line != 0)
        ListQ->Locate(QStringLiteral("CDDOCUM"), line);
    // Reopened after the cursor is back in place, so the operations shown belong to the line that
    // was found.
    EconomyQ->Close();
    EconomyQ->Open();
}

// Another window on the same document has changed it, so this one reads again. The notice this
// window sends itself is ignored.
void TWriteCardNewForm::ViewChanged(views::TViewForm *Sender)
{
    if (Sender && Sender != this && Sender->Identity().ID == DocumentKey())
        Refresh(false);
}

// Publishes the current line and the header's firm in GlbRec and its variables whenever a watched
// source changes, with 0 where there is no line or no open header.
void TWriteCardNewForm::DSDataChange(data::DataSource *Source)
{
    TMoneyCardForm::DSDataChange(Source);
    const int line = ListQ && ListQ->Active() ? currentLine() : 0;
    // The line's key is stored twice, in the record and among the named variables; both have to be
    // set for them to agree.
    GlbRec().cdDocumList = line;
    GlbRec().cdMove = 0;
    GlbRec().Vars.SetValue(QStringLiteral("cdDocum"), rtl::Variant(line));
    GlbRec().Vars.SetValue(QStringLiteral("cdClientSelf"),
                           rtl::Variant(CardQ->Active() ? F(CardQ, "CDCLIENTSELF").AsInteger() : 0));
    GlbRec().Vars.SetValue(QStringLiteral("cdMovePost"), rtl::Variant(0));
}

// --- lines ---------------------------------------------------------------------

void TWriteCardNewForm::listBeforeInsert()
{
    // Stops the insert before a row exists, so there is nothing to cancel afterwards.
    if (ReadOnly())
        data::abortSilently();
    // A new statement takes its key before its first line.
    if (IsModified() && CardQ->HasChanges())
        saveAndRefresh();
    if (ListQ->IsEmpty()) {
        double vat = 0;
        // The VAT rate for a first line comes from the options, looked up for the header's firm
        // and date, and is 0 when no option is set or no options are available.
        if (shell::DBIni)
            vat = shell::DBIni->GetOptFloat(F(CardQ, "CDCLIENTSELF").AsInteger(), 1,
                                            rtl::dateToStr(F(CardQ, "DOCDATE").AsDateTime()),
                                            QStringLiteral("constants"), QStringLiteral("nds"), 0);
        // Reset first, so that values left from an earlier insert do not get into an empty
        // statement. The line starts as income.
        m_lastLine = LastLineValues{};
        m_lastLine.NDS_P = vat;
        m_lastLine.cdSignDocum = kIncome;
        // An empty statement's first line, with the switch down, takes the
        // header's account too: nothing else is there to copy.
        m_lastLine.cdAccountClientSelf = F(CardQ, "CDACCOUNTCLIENTSELF").Value();
        return;
    }
    // Taken from the line under the cursor, which need not be the last one. It has to happen
    // before the insert, because afterwards the current row is the new, empty one.
    const auto v = [this](const char *name) { return F(ListQ, name).Value(); };
    // The values are given by position, so their order must match the members of LastLineValues.
    m_lastLine = LastLineValues{v("NDS_P"),
                                v("CDACCOUNTCLIENTSELF"),
                                v("CDECONOMY"),
                                v("ECONOMY"),
                                v("COMMENT"),
                                v("CDCLIENTWILL"),
                                v("CLIENTWILL"),
                                v("CDSIGNDOCUM"),
                                v("SUMMADOCUMVISIBLE"),
                                v("CDCLIENT"),
                                v("CLIENT"),
                                v("DOCNUMBER")};
}

// Fills a new line in two stages: the key, parent, firm, date, currency and zero references first,
// then, with the copy switch down, the values that listBeforeInsert kept.
void TWriteCardNewForm::listAfterInsert()
{
    // Raised so that setting the type and template of a line still being filled is not refused as
    // a change of a fixed type.
    m_settingType = true;
    const auto done = qScopeGuard([this] { m_settingType = false; });
    // The key is taken now and not at saving, so the line can be found by CDDOCUM from the start.
    F(ListQ, "CDDOCUM").setAsInteger(shell::NextKey(QStringLiteral("DocumRef")));
    F(ListQ, "CDDOCUMPARENT").setAsInteger(F(CardQ, "CDDOCUM").AsInteger());
    F(ListQ, "CDCLIENTSELF").setAsInteger(F(CardQ, "CDCLIENTSELF").AsInteger());
    // Type and VAT rate carry over from the remembered line whether or not the copy switch is
    // down; they are set before the switch is tested.
    F(ListQ, "CDSIGNDOCUM").setValue(m_lastLine.cdSignDocum.isValid() ? m_lastLine.cdSignDocum : kIncome);
    F(ListQ, "NDS_P").setValue(m_lastLine.NDS_P);
    F(ListQ, "DOCDATE").setValue(F(CardQ, "DOCDATE").Value());
    F(ListQ, "CDMONEY").setAsInteger(shell::cdMoneyDefaultGlb ? shell::cdMoneyDefaultGlb : 1);
    // Written after CDMONEY, because that field's handler may already have put a rate here.
    F(ListQ, "MONEYRATE").setAsFloat(1);
    // 0 stands for "none" in these keys, and the checks on CDECONOMY compare with 0.
    for (const char *key : {"CDCLIENT", "CDECONOMY", "CDCLIENTWILL", "CDACCOUNTCLIENT", "CDDOCUMDOG"})
        F(ListQ, key).setAsInteger(0);
    // The switch up (not pressed) copies nothing but the header's account.
    if (!CopyPrevBtn->isChecked()) {
        F(ListQ, "CDACCOUNTCLIENTSELF").setValue(F(CardQ, "CDACCOUNTCLIENTSELF").Value());
        return;
    }
    // The copied sums are to be taken as they are; without the flag sumColumnChanged would treat
    // them as typed input.
    m_settingSums = true;
    const auto sums = qScopeGuard([this] { m_settingSums = false; });
    F(ListQ, "CDACCOUNTCLIENTSELF").setValue(m_lastLine.cdAccountClientSelf);
    F(ListQ, "SUMMADOCUMVISIBLE").setValue(m_lastLine.SummaDocumVisible);
    // An unset value becomes 0 here too, so the copy does not bring back the nulls that were just
    // replaced.
    F(ListQ, "CDECONOMY").setValue(m_lastLine.cdEconomy.isValid() ? m_lastLine.cdEconomy : QVariant(0));
    F(ListQ, "ECONOMY").setValue(m_lastLine.Economy);
    F(ListQ, "CDCLIENTWILL").setValue(m_lastLine.cdClientWill.isValid() ? m_lastLine.cdClientWill : QVariant(0));
    F(ListQ, "CLIENTWILL").setValue(m_lastLine.ClientWill);
    F(ListQ, "COMMENT").setValue(m_lastLine.Comment);
    F(ListQ, "CDCLIENT").setValue(m_lastLine.cdClient.isValid() ? m_lastLine.cdClient : QVariant(0));
    F(ListQ, "CLIENT").setValue(m_lastLine.Client);
    F(ListQ, "DOCNUMBER").setValue(m_lastLine.DocNumber);
    const double sum = F(ListQ, "SUMMADOCUMVISIBLE").AsFloat();
    // The type is read from the row again, not from the remembered line, because the template set
    // above may have changed it. A sum of 150 then goes to SUMMAVISDEBET for income, with 0 in the
    // other column, and the other way round for expense.
    const bool income = F(ListQ, "CDSIGNDOCUM").AsInteger() == kIncome;
    F(ListQ, "SUMMAVISDEBET").setAsFloat(income ? sum : 0);
    F(ListQ, "SUMMAVISCREDIT").setAsFloat(income ? 0 : sum);
}

void TWriteCardNewForm::listBeforePost()
{
    // The header is posted first, so the line refers to a header row that is complete and no
    // longer being edited.
    if (CardQ->isEditing())
        CardQ->Post();
    // Covers a line that got no key on insertion; a key already above zero is kept.
    if (F(ListQ, "CDDOCUM").IsNull() || F(ListQ, "CDDOCUM").AsInteger() <= 0)
        F(ListQ, "CDDOCUM").setAsInteger(shell::NextKey(QStringLiteral("DocumRef")));
    F(ListQ, "CDDOCUMPARENT").setAsInteger(F(CardQ, "CDDOCUM").AsInteger());
    // Missing references are stored as 0, the same value listAfterInsert gives them, so a line has
    // one way of saying "none".
    for (const char *key : {"CDCLIENT", "CDECONOMY", "CDCLIENTWILL", "CDACCOUNTCLIENT", "CDACCOUNTCLIENTSELF"})
        if (F(ListQ, key).IsNull())
            F(ListQ, key).setAsInteger(0);
    // Missing sums and rates become 0, since the update hands all these columns to a procedure as
    // arguments.
    for (const char *sum : {"SUMMADOCUMVISIBLE", "NDSVISIBLE", "NDS_P", "PRODVISIBLE", "PROD_P",
                            "SUMMADOCUMPREVVISIBLE", "SUMMADOCUM", "NDS", "PROD", "SUMMADOCUMPREV"})
        if (F(ListQ, sum).IsNull())
            F(ListQ, sum).setAsFloat(0);
    // A missing rate becomes 1 and not 0: it is a factor, and 1 leaves a sum unchanged.
    if (F(ListQ, "MONEYRATE").IsNull())
        F(ListQ, "MONEYRATE").setAsFloat(1);
}

// The one place where an existing line's type changes. Setting the same type does nothing, even on
// a line with a template; a different type on such a line throws, unless templateChanged or the
// insert has raised m_settingType.
void TWriteCardNewForm::setLineType(int Type)
{
    data::Field &type = F(ListQ, "CDSIGNDOCUM");
    if (type.AsInteger() == Type)
        return;
    if (F(ListQ, "CDECONOMY").AsInteger() != 0 && !m_settingType)
        throw rtl::Error(kTypeFixed);
    type.setAsInteger(Type);
    // The colour of the whole row depends on the type, so the grid is repainted and not just the
    // changed cell.
    ListG->viewport()->update();
}

// Keeps the two sum columns, the type and the stored sum in step. Typing 500 into SUMMAVISCREDIT
// of an income line makes it type 25, clears SUMMAVISDEBET and SUMMADEBET and sets
// SUMMADOCUMVISIBLE to 500.
void TWriteCardNewForm::sumColumnChanged(bool Income)
{
    // The writes below fire the same handlers; without this test clearing one column would start
    // the work again for the other.
    if (m_settingSums)
        return;
    m_settingSums = true;
    const auto done = qScopeGuard([this] { m_settingSums = false; });
    data::Field &entered = F(ListQ, Income ? "SUMMAVISDEBET" : "SUMMAVISCREDIT");
    data::Field &other = F(ListQ, Income ? "SUMMAVISCREDIT" : "SUMMAVISDEBET");
    const double value = entered.AsFloat();
    if (value != 0) {
        // On a line with a template the other type is refused. The typed value is taken back
        // before the error goes on, so no sum is left in a column that does not fit the type.
        try {
            setLineType(Income ? kIncome : kExpense);
        } catch (...) {
            // The column of the other type was 0 for this line: it is again.
            entered.setAsFloat(0);
            throw;
        }
        other.setAsFloat(0);
        F(ListQ, Income ? "SUMMACREDIT" : "SUMMADEBET").setAsFloat(0);
        F(ListQ, "SUMMADOCUMVISIBLE").setAsFloat(value);
        return;
    }
    // A zero clears the stored sum only when the other column is empty as well: a 0 typed beside
    // an income of 500 leaves the 500 in place.
    if (other.AsFloat() == 0)
        F(ListQ, "SUMMADOCUMVISIBLE").setAsFloat(0);
}

// Derives the line's type from the chosen template: an account starting with 51 or 52 on the debit
// side means income, on the credit side expense. A debit of 51 against a credit of 62 gives type
// 24.
void TWriteCardNewForm::templateChanged()
{
    // CDECONOMY already holds the new template at this point, so setLineType would refuse the
    // change without this flag.
    m_settingType = true;
    // Resets the flag and closes the query on each way out, the early returns and an exception
    // included.
    const auto done = qScopeGuard([this] {
        m_settingType = false;
        DebCredQ->Close();
    });
    DebCredQ->Close();
    DebCredQ->ParamByName(QStringLiteral("cdeconomy")).setAsInteger(F(ListQ, "CDECONOMY").AsInteger());
    DebCredQ->Open();
    bool income = false;
    bool expense = false;
    for (; !DebCredQ->Eof(); DebCredQ->Next()) {
        // A template can have several postings; one that matches is enough to set its side.
        income = income || startsWithMoneyAccount(DebCredQ->FieldByName(QStringLiteral("debet"))->AsString());
        expense = expense || startsWithMoneyAccount(DebCredQ->FieldByName(QStringLiteral("credit"))->AsString());
    }
    // Equal means both sides or neither: a transfer from 51 to 52 does not say which statement it
    // belongs to, so the line keeps its type.
    if (income == expense)
        return;
    const int type = income ? kIncome : kExpense;
    if (F(ListQ, "CDSIGNDOCUM").AsInteger() == type)
        return;
    // The amount stays the same and only changes column: an income of 300 becomes an expense of
    // 300. Both columns are written under m_settingSums so that sumColumnChanged does not act
    // between the two.
    const double sum = F(ListQ, "SUMMADOCUMVISIBLE").AsFloat();
    setLineType(type);
    m_settingSums = true;
    const auto sums = qScopeGuard([this] { m_settingSums = false; });
    F(ListQ, "SUMMAVISDEBET").setAsFloat(income ? sum : 0);
    F(ListQ, "SUMMAVISCREDIT").setAsFloat(income ? 0 : sum);
}

void TWriteCardNewForm::clientChanged()
{
    // The account must be the line's client's own: the one its choice
    // returned, else the one chosen last in the session, else its main one.
    const int client = F(ListQ, "CDCLIENT").AsInteger();
    data::Field &account = F(ListQ, "CDACCOUNTCLIENT");
    data::Connection *db = ListQ->connection();
    // Ownership cannot be checked without a connection, so the account is left alone.
    if (!db)
        return;
    // Tells whether the account belongs to the line's client and, when it does, also writes its
    // number and BIK into the line. Callers therefore have only the key left to set. Keys of 0 or
    // less are refused without a query.
    const auto own = [&](int key) {
        if (key <= 0)
            return false;
        data::Query q(*db);
        q.setSQL(QStringLiteral("select Account, BIK from Account where cdAccount = :A and cdClient = :C"));
        q.ParamByName(QStringLiteral("A")).setAsInteger(key);
        q.ParamByName(QStringLiteral("C")).setAsInteger(client);
        q.Open();
        if (q.IsEmpty())
            return false;
        F(ListQ, "ACCOUNT").setAsString(q.FieldByName(QStringLiteral("Account"))->AsString());
        F(ListQ, "BIK").setAsString(q.FieldByName(QStringLiteral("BIK"))->AsString());
        return true;
    };
    // An account that is already the client's stays, so a deliberate choice among several accounts
    // is not replaced by the main one.
    if (own(account.AsInteger()))
        return;
    const int last = shell::cdAccountClientGlb.isNull() ? 0 : shell::cdAccountClientGlb.toInt();
    if (own(last)) {
        account.setAsInteger(last);
        return;
    }
    QVariant main;
    QString number;
    QString bank;
    // The main account passes the same test, which also fills its number and BIK.
    if (shell::GetMainAccount(client, main, number, bank) && own(main.toInt())) {
        account.setValue(main);
        return;
    }
    // With no account found, key, number and BIK are all cleared; otherwise the line would keep
    // the previous client's account under the new client's name.
    account.setAsInteger(0);
    F(ListQ, "ACCOUNT").setAsString(QString());
    F(ListQ, "BIK").setAsString(QString());
}

// Puts the rate for the line's currency and date into both rate fields. It runs when the currency
// changes and from the F9 command.
void TWriteCardNewForm::moneyChanged()
{
    if (m_settingRate)
        return;
    const data::Field &date = F(ListQ, "DOCDATE");
    // A line without a date uses the header's. When no rate comes back, both fields keep what they
    // had.
    const std::optional<double> rate = views::RateOnDate(
        F(ListQ, "CDMONEY").AsInteger(), date.IsNull() ? F(CardQ, "DOCDATE").AsDateTime() : date.AsDateTime(),
        F(ListQ, "MONEY").AsString());
    if (!rate)
        return;
    // Writing MONEYRATEOBR would otherwise run inverseRateChanged, which would compute MONEYRATE
    // back from the inverse and replace the rate just found.
    m_settingRate = true;
    const auto done = qScopeGuard([this] { m_settingRate = false; });
    F(ListQ, "MONEYRATE").setAsFloat(*rate);
    F(ListQ, "MONEYRATEOBR").setAsFloat(views::InverseRate(*rate));
}

// The grid shows and takes the inverse rate; the rate itself follows from it here. The value is
// passed on as it stands, so an emptied cell reaches InverseRate as empty and not as 0.
void TWriteCardNewForm::inverseRateChanged()
{
    if (m_settingRate)
        return;
    m_settingRate = true;
    const auto done = qScopeGuard([this] { m_settingRate = false; });
    F(ListQ, "MONEYRATE").setAsFloat(views::InverseRate(F(ListQ, "MONEYRATEOBR").Value()));
}

// Switches the line between income and expense, from a double click or the button. It does nothing
// unless the selected column is the calculated SIGNDOCUM and there is a line.
void TWriteCardNewForm::ListGDblClick()
{
    const int column = ListG->selectedColumn();
    if (column < 0 || column >= static_cast<int>(ListG->Columns().size())
        || ListG->Columns()[static_cast<size_t>(column)].FieldName.compare(QLatin1String("SIGNDOCUM"),
                                                                           Qt::CaseInsensitive)
               != 0
        || ListQ->IsEmpty())
        return;
    // Moves the focus out of the grid and back on each exit from here on, the thrown refusal
    // included.
    const auto refocus = qScopeGuard([this] {
        NumberE->setFocus();
        ListG->setFocus();
    });
    // Tested before Edit, so a refused line is not left in editing state.
    if (F(ListQ, "CDECONOMY").AsInteger() != 0)
        throw rtl::Error(kTypeFixed);
    if (!ListQ->isEditing())
        ListQ->Edit();
    // A type other than 24 becomes 24, so a line with no valid type turns into income at the first
    // switch.
    const int type = F(ListQ, "CDSIGNDOCUM").AsInteger() == kIncome ? kExpense : kIncome;
    const double sum = F(ListQ, "SUMMADOCUMVISIBLE").AsFloat();
    setLineType(type);
    m_settingSums = true;
    const auto sums = qScopeGuard([this] { m_settingSums = false; });
    // Moves the unchanged sum to the column of the new type: 200 under SUMMAVISDEBET becomes 200
    // under SUMMAVISCREDIT.
    F(ListQ, "SUMMAVISDEBET").setAsFloat(type == kIncome ? sum : 0);
    F(ListQ, "SUMMAVISCREDIT").setAsFloat(type == kIncome ? 0 : sum);
}

// --- commands ------------------------------------------------------------------

void TWriteCardNewForm::LoadPlatByNumMIClick()
{
    if (ReadOnly())
        return;
    // The copy is made for the stored statement, by its key, so header and lines are saved before
    // it.
    saveAndRefresh();
    QString number;
    // number is filled by the call; false means nothing was copied, and the lines are left as they
    // are.
    if (!views::CopyPaymentOrderByNumber(DocumentKey(), number))
        return;
    Refresh(false);
    // Puts the cursor on a line with the loaded number, which the refresh alone would not do.
    ListQ->Locate(QStringLiteral("DOCNUMBER"), number);
}

void TWriteCardNewForm::LoadPlatByDateMIClick()
{
    if (ReadOnly())
        return;
    saveAndRefresh();
    // A date can bring several lines, so no single one is looked up afterwards.
    if (views::CopyPaymentOrderByDate(DocumentKey()))
        Refresh(false);
}

void TWriteCardNewForm::LineCardMIClick()
{
    if (ReadOnly() || !ListQ->Active() || ListQ->IsEmpty())
        return;
    saveAndRefresh();
    // Read after the save, when the refresh has put the cursor back on the line by its key.
    const int type = F(ListQ, "CDSIGNDOCUM").AsInteger();
    // The line's own card comes with the payment statement's issue.
    if (!views::DocumentFactory().IsRegistered(type))
        throw rtl::Error(QStringLiteral("Недоступно в этой версии"));
    views::OpenDocument(currentLine(), type, 0, false);
}

void TWriteCardNewForm::EconomyCardMIClick()
{
    if (ReadOnly() || !ListQ->Active() || ListQ->IsEmpty())
        return;
    saveAndRefresh();
    // The line is itself a document, and its operations are shown under its own key, not the
    // statement's. The save beforehand makes sure that key exists in the database.
    ShowEconomyDocum(currentLine());
}

void TWriteCardNewForm::SetMoneyRateMIClick()
{
    if (ReadOnly() || !ListQ->Active() || ListQ->IsEmpty())
        return;
    // Fields can be written only while the row is being edited; Edit also runs the read-only test.
    if (!ListQ->isEditing())
        ListQ->Edit();
    moneyChanged();
}

// --- layout --------------------------------------------------------------------

void TWriteCardNewForm::LoadSettings(const controls::XmlNode &Node)
{
    TMoneyCardForm::LoadSettings(Node);
    // Starts from the present layout and lets the stored one change it, so the built-in columns
    // remain the base.
    controls::GridLayoutDesc lines = ListG->layoutDesc();
    controls::LoadGridLayout(Node, lines, ListQ);
    ListG->applyLayoutDesc(lines);
    // Settings without an EconomyG node leave the operations grid at its default layout.
    if (Node.find(QStringLiteral("EconomyG"))) {
        controls::GridLayoutDesc operations = EconomyG->layoutDesc();
        controls::LoadGridLayoutNode(Node, operations, EconomyQ, QStringLiteral("EconomyG"));
        EconomyG->applyLayoutDesc(operations);
    }
    // The stored height comes back as a minimum; without one the present height is used.
    EconomyG->setMinimumHeight(controls::ReadXmlInt(Node, QStringLiteral("EconomyG_Height"), EconomyG->height()));
    // Both switches are off unless 1 was stored.
    CopyPrevBtn->setChecked(controls::ReadXmlInt(Node, QStringLiteral("CopyPrevBtn_Down"), 0) == 1);
    ShowEPSumsMI->setChecked(controls::ReadXmlInt(Node, QStringLiteral("ShowEPSumsMI_Checked"), 0) == 1);
    views::LoadPanelsState(this, Node);
}

void TWriteCardNewForm::SaveSettings(controls::XmlNode &Node)
{
    // Old nodes are removed before anything is written. Later in the method this would also delete
    // what the base class or the grids had saved.
    Node.clearChildren();
    controls::SaveGridLayout(Node, ListG->layoutDesc(), ListQ);
    controls::SaveGridLayoutNode(Node, EconomyG->layoutDesc(), EconomyQ, QStringLiteral("EconomyG"));
    TMoneyCardForm::SaveSettings(Node);
    // These names are read back in LoadSettings and must be the same there; a renamed one would
    // quietly fall back to its default.
    controls::WriteXmlInt(Node, QStringLiteral("EconomyG_Height"), EconomyG->height());
    controls::WriteXmlInt(Node, QStringLiteral("CopyPrevBtn_Down"), CopyPrevBtn->isChecked() ? 1 : 0);
    controls::WriteXmlInt(Node, QStringLiteral("ShowEPSumsMI_Checked"), ShowEPSumsMI->isChecked() ? 1 : 0);
    views::SavePanelsState(this, Node);
}

} // namespace accounting
