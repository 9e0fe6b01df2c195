/*
 * Builds the editing window over the base form's CardQ and CardDS and gives CardUpd the scripts
 * that save a card to two tables, DocumRef and Plat. The constructor sets the SQL and lays out the
 * edits, Init loads the currency list, and the first CardQAfterOpen hooks change handlers onto the
 * party and account fields. After that a new party or account reaches fillBankDetails through
 * those handlers, whether it comes from a chooser, from SenderEChange or from the defaults of
 * CardQAfterInsert. The flag m_fillingBank keeps that path from calling itself.
 */
#include "accounting/pay_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/variant.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/store_vars.h"
#include "views/document.h"

#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace accounting {

namespace {

// The header: the document, its payment order row, the initiator, the
// author, the group and the template by outer joins, so that a saved order
// missing one of them still opens as itself; the bank details of both
// parties from Docum_Rekviz_Info.
const QString kCardSelect = QStringLiteral(
    "select D.cdDocum, D.cdSignDocum, D.DocNumber, D.DocDate, D.cdClientSelf, D.cdClient, D.cdAccountClient,\n"
    "  D.cdAccountClientSelf, D.cdClientWill, D.cdEconomy, D.SummaDocumVisible, D.SummaDocumPrevVisible, D.NDS_P,\n"
    "  D.NDSVisible, D.cdMoney, D.MoneyRate, D.ProdVisible, D.Prod_P, D.cdThingGroup, D.cdClientEmployee,\n"
    "  C1.Client ClientWiil, C2.Client ClientEmployee, P.DateServis, P.DatePay, P.OrderPay, P.Reason, P.SignPlat,\n"
    "  P.KBK, P.OKATO, P.Pay_Reason, P.Nalog_Period, P.Docum_Number, P.Docum_Date, P.Pay_Type, P.Pay_Kind,\n"
    "  T.ThingGroup, ER.Economy,\n"
    "  DRI.ClientSelf Sender, DRI.INNSelf SendINN, DRI.KPPSelf SendKPP, DRI.BankSelf SendBank,\n"
    "  DRI.BankCitySelf SendBankCity, DRI.AccountSelf SendRasAccount, DRI.CorAccountSelf SendCorAccount,\n"
    "  DRI.BIKSelf SendBIK, DRI.Client Receiver, DRI.INN RecvINN, DRI.KPP RecvKPP, DRI.Bank RecvBank,\n"
    "  DRI.BankCity RecvBankCity, DRI.Account RecvRasAccount, DRI.CorAccount RecvCorAccount, DRI.BIK RecvBIK\n"
    "from DocumRef D\n"
    "  left join Plat P on P.cdDocum = D.cdDocum\n"
    "  left join ClientRef C1 on C1.cdClient = D.cdClientWill\n"
    "  left join ClientRef C2 on C2.cdClient = D.cdClientEmployee\n"
    "  left join ThingGroupRef T on T.cdThingGroup = D.cdThingGroup\n"
    "  left join EconomyRef ER on ER.cdEconomy = D.cdEconomy\n"
    "  left join Docum_Rekviz_Info DRI on DRI.cdDocum = D.cdDocum\n"
    "where D.cdDocum = :cdDocum");

// The column list and the parameter list below must stay in the same order and of the same length:
// both statements that write Plat pair them by position. A new Plat field needs an entry in each,
// and one in kCardSelect to be read back.
const QString kPlatColumns = QStringLiteral("DateServis, DatePay, OrderPay, Reason, SignPlat, KBK, OKATO, Pay_Reason, "
                                            "Nalog_Period, Docum_Number, Docum_Date, Pay_Type, Pay_Kind");
const QString kPlatValues = QStringLiteral(":DateServis, :DatePay, :OrderPay, :Reason, :SignPlat, :KBK, :OKATO, "
                                           ":Pay_Reason, :Nalog_Period, :Docum_Number, :Docum_Date, :Pay_Type, "
                                           ":Pay_Kind");

// The order's own row is written by update or insert: an order saved before
// it had one gets it on its next save.
QString platUpsert(const QString &key)
{
    // The key is the parameter that supplies cdDocum, so the caller decides which value identifies
    // the row. MATCHING (cdDocum) makes the engine look for an existing row by that column alone:
    // found, the row is updated; not found, a new one is inserted.
    return QStringLiteral("UPDATE OR INSERT INTO Plat (cdDocum, ") + kPlatColumns + QStringLiteral(") VALUES (") + key
           + QStringLiteral(", ") + kPlatValues + QStringLiteral(") MATCHING (cdDocum)");
}

// The update leaves cdSignDocum and cdClientEmployee as they were stored, so saving an existing
// order changes neither its type nor its author. The row is found by the old key, not by the one
// now on the card.
const QString kDocumModify = QStringLiteral(
    "UPDATE DocumRef SET DocNumber = :DocNumber, DocDate = :DocDate, cdClientSelf = :cdClientSelf,\n"
    "  cdClient = :cdClient, cdAccountClient = :cdAccountClient, cdAccountClientSelf = :cdAccountClientSelf,\n"
    "  cdClientWill = :cdClientWill, SummaDocumVisible = :SummaDocumVisible,\n"
    "  SummaDocumPrevVisible = :SummaDocumPrevVisible, NDS_P = :NDS_P, NDSVisible = :NDSVisible,\n"
    "  cdMoney = :cdMoney, MoneyRate = :MoneyRate, cdThingGroup = :cdThingGroup, cdEconomy = :cdEconomy\n"
    "WHERE cdDocum = :OLD_cdDocum");
// Whatever type the journal passed, the row is a payment order.
const QString kDocumInsert = QStringLiteral(
    "INSERT INTO DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, cdAccountClient,\n"
    "  cdAccountClientSelf, cdClientWill, SummaDocumVisible, SummaDocumPrevVisible, NDS_P, NDSVisible, cdMoney,\n"
    "  MoneyRate, cdThingGroup, cdEconomy)\n"
    "VALUES (:cdDocum, 5, :DocNumber, :DocDate, :cdClientSelf, :cdClient, :cdAccountClient,\n"
    "  :cdAccountClientSelf, :cdClientWill, :SummaDocumVisible, :SummaDocumPrevVisible, :NDS_P, :NDSVisible,\n"
    "  :cdMoney, :MoneyRate, :cdThingGroup, :cdEconomy)");

// Returns a reference so that reads and writes can be chained. The lookup result is dereferenced
// unchecked, so the name has to be a column or an alias of the query's select.
data::Field &F(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

TPayCardForm::TPayCardForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("PayCardForm"));
    setWindowTitle(QStringLiteral("Платёжное поручение"));
    CardQ->setSQL(kCardSelect);
    // A line holding only ^ stands between the two statements of a script. The text is then split
    // at line ends because the update object takes its scripts as lists of lines.
    const QString sep = QStringLiteral("\n^\n");
    // An edit saves DocumRef first and then its Plat row, both under the old key.
    CardUpd->setModifySQL((kDocumModify + sep + platUpsert(QStringLiteral(":OLD_cdDocum"))).split(QLatin1Char('\n')));
    CardUpd->setInsertSQL((kDocumInsert + sep + QStringLiteral("INSERT INTO Plat (cdDocum, ") + kPlatColumns
                           + QStringLiteral(") VALUES (:cdDocum, ") + kPlatValues + QLatin1Char(')'))
                              .split(QLatin1Char('\n')));
    // The Plat row goes before the DocumRef row it belongs to, the reverse of the order in which
    // an insert writes them.
    CardUpd->setDeleteSQL(QStringLiteral("DELETE FROM Plat WHERE cdDocum = :OLD_cdDocum\n^\n"
                                         "DELETE FROM DocumRef WHERE cdDocum = :OLD_cdDocum")
                              .split(QLatin1Char('\n')));
    // Only a not-found row of the payment order may be missing: its delete
    // counts no rows when the order never had one.
    CardUpd->CheckRowsAffected = true;

    // Without the data module the query is made with no connection, so the window can still be
    // built; openClientWhere runs it only when an opened card names an initiator.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    ClientWhereQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ClientWhereQ->setObjectName(QStringLiteral("ClientWhereQ"));
    // Grouping gives one row per place even when the initiator moved there several times, and
    // moves that start after the document's date are left out. The place's name comes from the
    // same ClientRef table as the people's.
    ClientWhereQ->setSQL(QStringLiteral(
        "select EM.cdClientWhere, max(EM.DateStart), C.Client from EmployeeMove EM, ClientRef C\n"
        "where EM.cdClient = :cdClientWill and EM.cdClientWhere = C.cdClient and EM.DateStart <= :DocDate\n"
        "group by EM.cdClientWhere, C.Client"));
    // Must come before the size is taken below: it creates the central widget whose size hint sets
    // the minimum height.
    buildHeader();
    HelpMI->setText(QStringLiteral("Платёжное поручение"));
    // Every row of the card readable: the window is never smaller than its panels.
    setWidthMin(760);
    setHeightMin(centralWidget()->sizeHint().height() + 60);
    // Opens a little larger than the minimum. With a size hint 600 high, the minimum height is 660
    // and the window opens at 680, while the width starts at 860 and may shrink to 760.
    resize(860, HeightMin() + 20);
}

TPayCardForm::~TPayCardForm()
{
    // The edit is a child of the window and is destroyed only later, by the base class. Taking the
    // filter off here keeps its last events from reaching a form whose own part is already gone.
    if (NDSPE)
        NDSPE->removeEventFilter(this);
}

bool TPayCardForm::eventFilter(QObject *watched, QEvent *event)
{
    // A comma or a slash typed as the VAT rate's separator is the point the
    // number needs; the edit would refuse the slash before any change.
    if (watched == NDSPE && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->text() == QLatin1String(",") || key->text() == QLatin1String("/")) {
            // The replacement passes through this same filter when it is sent. Its text is a
            // point, which matches neither test above, so it goes on to the edit and does not
            // loop. The original modifiers are kept, and returning true then swallows the key
            // really typed.
            QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."));
            QCoreApplication::sendEvent(NDSPE, &point);
            return true;
        }
    }
    return TMoneyCardForm::eventFilter(watched, event);
}

QString TPayCardForm::ReportGroup() const
{
    return QStringLiteral("PlatCMain");
}

QWidget *TPayCardForm::FocusOnShow() const
{
    return NumberE;
}

// Fills the grid from top to bottom with one running row counter that the helper lambdas capture
// by reference. The order of the statements is therefore the order on the screen, and moving a
// block moves its rows.
void TPayCardForm::buildHeader()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout();
    layout->addLayout(grid);
    int row = 0;
    const auto edit = [&](const char *name, const char *field, bool readOnly = false) {
        return HeaderEdit(central, name, field, readOnly);
    };
    // Places a field on the current row without moving on, so that several calls can share a row;
    // the caller advances the counter when the row is full.
    const auto labelled = [&](const QString &caption, QWidget *w, int column, int span = 1) {
        return AddLabelled(grid, caption, w, row, column, span);
    };
    const auto context = [this](const char *name) {
        auto *c = new controls::TobContext(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    // Unlike the labelled helper, this one takes the whole row of six columns and advances the
    // counter itself, so no increment may follow a call to it.
    const auto reference = [&](const char *name, const QString &caption, const char *refName, const char *key,
                               const char *value, controls::TobContext *ctx) {
        controls::TKivDBRefEdit *e = HeaderRefEdit(central, name, caption, refName, key, value, ctx);
        e->setMinimumWidth(372);
        grid->addWidget(e, row, 0, 1, 6);
        ++row;
        return e;
    };

    NumberE = edit("NumberE", "DOCNUMBER");
    labelled(QStringLiteral("Поручение №"), NumberE, 0);
    DateE = new controls::TKivDBDateEdit(central);
    DateE->setObjectName(QStringLiteral("DateE"));
    DateE->SetDataSource(CardDS);
    DateE->SetFieldName(QStringLiteral("DOCDATE"));
    labelled(QStringLiteral("Дата"), DateE, 2);
    labelled(QStringLiteral("Код"), edit("CodeE", "CDDOCUM", true), 4);
    ++row;

    // A choice of sender or receiver brings that party's account and its
    // bank along: the one chosen, else (0) the main account the details
    // view falls back to.
    SenderC = context("SenderC");
    // The bank details shown follow the account (fillBankDetails): a key
    // typed without the chooser brings no bank of its own.
    SenderC->SetFieldList({QStringLiteral("cdAccountClientSelf=cdAccount")});
    ReceiverC = context("ReceiverC");
    ReceiverC->SetFieldList({QStringLiteral("cdAccountClient=cdAccount")});
    EconomyC = context("EconomyC");
    // Hands the operation chooser two values of the card itself, the sender firm and the document
    // type. Each item is bound to CardQ and uses the column name both as its own name and as its
    // expression.
    for (const char *field : {"CDCLIENTSELF", "CDSIGNDOCUM"}) {
        controls::TobContextItem &item = EconomyC->Items().Add(QLatin1String(field));
        item.SetDataSet(CardQ);
        item.SetExpression(QLatin1String(field));
    }

    // The key column is what gets saved, while SENDER is only the name shown, read through the
    // details view and absent from the update scripts. The receiver below is built the same way.
    SenderE = reference("SenderE", QStringLiteral("Отправитель "), "FirmRef", "CDCLIENTSELF", "SENDER", SenderC);
    SenderE->OnChange = [this](controls::TKivCustomRefEdit &) { ui::guarded([this] { SenderEChange(); }, this); };
    labelled(QStringLiteral("Банк"), edit("SendBankE", "SENDBANK", true), 0, 3);
    labelled(QStringLiteral("Город"), edit("SendBankCityE", "SENDBANKCITY", true), 4);
    ++row;
    labelled(QStringLiteral("Р/с"), edit("SendAccountE", "SENDRASACCOUNT", true), 0);
    labelled(QStringLiteral("ИНН"), edit("SendINNE", "SENDINN", true), 2);
    labelled(QStringLiteral("БИК"), edit("SendBIKE", "SENDBIK", true), 4);
    ++row;

    ReceiverE = reference("ReceiverE", QStringLiteral("Получатель "), "ClientRef", "CDCLIENT", "RECEIVER", ReceiverC);
    labelled(QStringLiteral("Банк"), edit("RecvBankE", "RECVBANK", true), 0, 3);
    labelled(QStringLiteral("Город"), edit("RecvBankCityE", "RECVBANKCITY", true), 4);
    ++row;
    labelled(QStringLiteral("Р/с"), edit("RecvAccountE", "RECVRASACCOUNT", true), 0);
    labelled(QStringLiteral("ИНН"), edit("RecvINNE", "RECVINN", true), 2);
    labelled(QStringLiteral("БИК"), edit("RecvBIKE", "RECVBIK", true), 4);
    ++row;

    SummaE = edit("SummaE", "SUMMADOCUMVISIBLE");
    SummaE->setDisplayFormat(QStringLiteral("#0.00"));
    labelled(QStringLiteral("Сумма"), SummaE, 0);
    NDSPE = edit("NDSPE", "NDS_P");
    labelled(QStringLiteral("НДС %"), NDSPE, 2);
    NDSE = edit("NDSE", "NDSVISIBLE");
    NDSE->setDisplayFormat(QStringLiteral("#0.00"));
    labelled(QStringLiteral("НДС"), NDSE, 4);
    NDSPE->installEventFilter(this);
    // Catches separators that arrive without a key press of their own, such as pasted text, which
    // the event filter never sees. The signal textEdited is sent for the user's edits but not for
    // setText, so the correction made in NDSEChange does not call it again.
    connect(NDSPE, &QLineEdit::textEdited, this, [this] { ui::guarded([this] { NDSEChange(); }, this); });
    ++row;
    // Only bound to its field here; the list of currencies needs a connection and is loaded in
    // Init.
    MoneyCB = new controls::TDBLookupCombo(central);
    MoneyCB->setObjectName(QStringLiteral("MoneyCB"));
    MoneyCB->setDataSource(CardDS);
    MoneyCB->setDataField(QStringLiteral("CDMONEY"));
    labelled(QStringLiteral("Валюта"), MoneyCB, 0);
    labelled(QStringLiteral("Курс"), edit("MoneyRateE", "MONEYRATE"), 2);
    labelled(QStringLiteral("Очередн. платежа"), edit("OrderPayE", "ORDERPAY"), 4);
    ++row;
    auto *dateServis = new controls::TKivDBDateEdit(central);
    dateServis->setObjectName(QStringLiteral("DateServisE"));
    dateServis->SetDataSource(CardDS);
    dateServis->SetFieldName(QStringLiteral("DATESERVIS"));
    // The clear button lets the user take the date away again. This one and the payment term have
    // it, while the document date above does not.
    dateServis->SetShowClearBtn(true);
    labelled(QStringLiteral("Дата оказ.усл."), dateServis, 0);
    auto *datePay = new controls::TKivDBDateEdit(central);
    datePay->setObjectName(QStringLiteral("DatePayE"));
    datePay->SetDataSource(CardDS);
    datePay->SetFieldName(QStringLiteral("DATEPAY"));
    datePay->SetShowClearBtn(true);
    labelled(QStringLiteral("Срок платежа"), datePay, 2);
    labelled(QStringLiteral("Вид платежа"), edit("SignPlatE", "SIGNPLAT"), 4);
    ++row;

    ReasonM = new controls::TDBMemo(central);
    ReasonM->setObjectName(QStringLiteral("ReasonM"));
    ReasonM->setDataSource(CardDS);
    ReasonM->setDataField(QStringLiteral("REASON"));
    ReasonM->setFixedHeight(64);
    labelled(QStringLiteral("Назн. платежа"), ReasonM, 0, 5);
    ++row;

    // The name column is spelled CLIENTWIIL because that is the alias in kCardSelect; the two have
    // to be changed together.
    WillE = reference("WillE", QStringLiteral("Инициатор "), "ClientRef", "CDCLIENTWILL", "CLIENTWIIL", nullptr);
    ClientWhereL = new QLabel(central);
    ClientWhereL->setObjectName(QStringLiteral("ClientWhereL"));
    // Starts at column 1, under the initiator's row, and stays blank until openClientWhere finds a
    // place to show.
    grid->addWidget(ClientWhereL, row++, 1, 1, 5);
    EconomyE = reference("EconomyE", QStringLiteral("Хоз.операция "), "EconomyRef", "CDECONOMY", "ECONOMY", EconomyC);
    ThingGroupE =
        reference("ThingGroupE", QStringLiteral("ШАУ "), "ThingGroupRef", "CDTHINGGROUP", "THINGGROUP", nullptr);

    auto *budget = new QGroupBox(QStringLiteral("Бюджетный платёж"), central);
    budget->setObjectName(QStringLiteral("BudgetGB"));
    auto *b = new QGridLayout(budget);
    // The group box has a grid of its own, so these rows are numbered from 0 again. A caption
    // takes column c and its edit c + 1, which is why the calls use columns 0, 2 and 4: OKATO,
    // placed at 2, has its edit in 3.
    const auto budgetEdit = [&](const QString &caption, const char *name, const char *field, int r, int c) {
        auto *e = new controls::TDBEdit(budget);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        auto *l = new QLabel(caption, budget);
        l->setBuddy(e);
        b->addWidget(l, r, c);
        b->addWidget(e, r, c + 1);
    };
    budgetEdit(QStringLiteral("КБК"), "KBKE", "KBK", 0, 0);
    budgetEdit(QStringLiteral("ОКАТО"), "OKATOE", "OKATO", 0, 2);
    budgetEdit(QStringLiteral("Осн. Плат."), "PayReasonE", "PAY_REASON", 0, 4);
    budgetEdit(QStringLiteral("Налог. Период."), "NalogPeriodE", "NALOG_PERIOD", 1, 0);
    budgetEdit(QStringLiteral("Номер док-та"), "DocumNumberE", "DOCUM_NUMBER", 1, 2);
    budgetEdit(QStringLiteral("Дата док-та"), "DocumDateE", "DOCUM_DATE", 1, 4);
    budgetEdit(QStringLiteral("Тип Плат."), "PayTypeE", "PAY_TYPE", 2, 0);
    budgetEdit(QStringLiteral("Статус отпр."), "PayKindE", "PAY_KIND", 2, 2);
    layout->addWidget(budget);

    auto *author = new QHBoxLayout();
    auto *authorL = new QLabel(QStringLiteral("Создал"), central);
    auto *authorE = edit("ClientEmployeeE", "CLIENTEMPLOYEE", true);
    authorL->setBuddy(authorE);
    author->addWidget(authorL);
    author->addWidget(authorE, 1);
    layout->addLayout(author);
    layout->addStretch();
    setCentralWidget(central);
}

void TPayCardForm::Init(bool SelectMode, bool &Cancel)
{
    // The list is loaded before the base class goes on with its own Init, so the combo already has
    // its names by then. With no connection it is left without a list.
    if (data::Connection *db = CardQ->connection())
        MoneyCB->setList(*db, QStringLiteral("select * From MoneyRef"), QStringLiteral("CDMONEY"),
                         QStringLiteral("MONEY"));
    TMoneyCardForm::Init(SelectMode, Cancel);
}

// Runs after each opening of the card query. The one-time wiring is done on the first opening, the
// initiator's place is looked up on all of them.
void TPayCardForm::CardQAfterOpen()
{
    // The calculator doubles as the mark of the first opening. Without this test a reopened card
    // would gain another set of handlers, and one change would run the bank query several times.
    if (!HeaderCalculator) {
        CreateHeaderCalculator();
        // A party or account chosen shows that account's bank at once.
        for (const bool receiver : {false, true}) {
            // The party flag is captured by value because the handler lives on after the loop. Two
            // fields for each of two parties make four handlers in all, and the same lambda serves
            // both the party and its account.
            const auto fill = [this, receiver](data::Field &) { fillBankDetails(receiver); };
            F(CardQ, receiver ? "CDCLIENT" : "CDCLIENTSELF").addChangeHandler(fill);
            F(CardQ, receiver ? "CDACCOUNTCLIENT" : "CDACCOUNTCLIENTSELF").addChangeHandler(fill);
        }
    }
    openClientWhere();
}

void TPayCardForm::fillBankDetails(bool Receiver)
{
    // The method writes to the card, so a change that comes while the card is not being edited is
    // ignored. The flag covers the other case: setting the account further down fires the handler
    // that leads back here.
    if (m_fillingBank || !CardQ->isEditing())
        return;
    m_fillingBank = true;
    // The guard clears the flag on every way out, including the return without a connection and an
    // exception from the query. A flag left set would stop the bank details from following any
    // later choice.
    const auto done = qScopeGuard([this] { m_fillingBank = false; });
    const int party = F(CardQ, Receiver ? "CDCLIENT" : "CDCLIENTSELF").AsInteger();
    data::Field &account = F(CardQ, Receiver ? "CDACCOUNTCLIENT" : "CDACCOUNTCLIENTSELF");
    data::Connection *db = CardQ->connection();
    if (!db)
        return;
    // The party's own account (the one chosen), else its main one, as the
    // details view reads them.
    data::Query q(*db);
    // The sort puts the chosen account first, then one with cdAccountSign 1, then the rest by key,
    // and only the first row is taken. For a party with accounts 7, 9 and 12, of which 9 has the
    // sign, a card holding 12 keeps 12 and a card holding 0 gets 9; with no signed account it
    // would get 7. An account of another party fails the cdClient test, so after a change of party
    // the old key cannot win.
    q.setSQL(QStringLiteral("select first 1 cdAccount, Bank, City, Account, CorAccount, BIK from Account "
                            "where cdClient = :C and cdAccount <> 0 "
                            "order by iif(cdAccount = :A, 0, iif(cdAccountSign = 1, 1, 2)), cdAccount"));
    q.ParamByName(QStringLiteral("C")).setAsInteger(party);
    q.ParamByName(QStringLiteral("A")).setAsInteger(account.AsInteger());
    q.Open();
    // With no account found each detail becomes an empty string, so the bank of the previous party
    // does not stay on the card.
    const auto text = [&](const char *name) {
        return q.IsEmpty() ? QString() : q.FieldByName(QLatin1String(name))->AsString();
    };
    // Writes back the key that was really found, which may differ from the one that started the
    // call, so that the key saved and the bank shown belong to the same account. A party without
    // accounts gets 0.
    account.setAsInteger(q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("cdAccount"))->AsInteger());
    const char *prefix = Receiver ? "RECV" : "SEND";
    // Pairs the ending of a card field with the column of Account that fills it. With the prefix
    // RECV, the ending RASACCOUNT gives RECVRASACCOUNT, which takes the column Account.
    const std::pair<const char *, const char *> details[] = {{"BANK", "Bank"},
                                                             {"BANKCITY", "City"},
                                                             {"RASACCOUNT", "Account"},
                                                             {"CORACCOUNT", "CorAccount"},
                                                             {"BIK", "BIK"}};
    for (const auto &[field, column] : details)
        CardQ->FieldByName(QLatin1String(prefix) + QLatin1String(field))->setAsString(text(column));
}

void TPayCardForm::openClientWhere()
{
    // Closing and clearing come first, so an empty card or one without an initiator shows no place
    // left over from the card before. A key of 0 counts as no initiator.
    ClientWhereQ->Close();
    ClientWhereL->clear();
    if (CardQ->IsEmpty() || F(CardQ, "CDCLIENTWILL").AsInteger() == 0)
        return;
    ClientWhereQ->ParamByName(QStringLiteral("cdClientWill")).setAsInteger(F(CardQ, "CDCLIENTWILL").AsInteger());
    // The place is looked up as of the document's date, not today's, so an old order does not show
    // a move made after it.
    ClientWhereQ->ParamByName(QStringLiteral("DocDate"))
        .setValue(F(CardQ, "DOCDATE").Value(), data::FieldType::DateTime);
    ClientWhereQ->Open();
    if (!ClientWhereQ->IsEmpty())
        ClientWhereL->setText(ClientWhereQ->FieldByName(QStringLiteral("Client"))->AsString().trimmed());
}

// Presets a new order: dates, priority, currency, the session's firm with its account, the VAT
// rate and the author. Once the handlers of CardQAfterOpen are in place, writing a party or
// account here also calls fillBankDetails, so the order of these assignments matters.
void TPayCardForm::CardQAfterInsert()
{
    const double today = rtl::toDate(QDate::currentDate());
    F(CardQ, "DOCDATE").setAsDateTime(today);
    // The priority is 5 both when there are no settings at all and when they lack PlatOrderPay.
    int orderPay = 5;
    if (shell::DBIni)
        orderPay = shell::DBIni->ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("PlatOrderPay"), 5);
    F(CardQ, "ORDERPAY").setAsInteger(orderPay);
    F(CardQ, "SIGNPLAT").setAsString(QStringLiteral("Электронно"));
    F(CardQ, "CDMONEY").setAsInteger(shell::cdMoneyDefaultGlb);
    F(CardQ, "MONEYRATE").setAsFloat(1);
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // The account chosen last in the session may be another firm's: only
    // the session firm's own is taken, else its main account.
    QVariant account;
    const QString sql = QStringLiteral("select C.Client, A.Bank, A.City, A.cdAccount from ClientRef C, Account A "
                                       "where C.cdClient = :cdClient and A.cdClient = C.cdClient and "
                                       "A.cdAccountSign = 1");
    data::Connection *db = CardQ->connection();
    if (db) {
        const int last = shell::cdAccountClientSelfGlb.isNull() ? 0 : shell::cdAccountClientSelfGlb.toInt();
        if (last > 0) {
            data::Query own(*db);
            // Asks for the account together with its firm, so a row comes back only if the last
            // account belongs to the session's firm. Otherwise the variable stays invalid and the
            // main account is used below.
            own.setSQL(QStringLiteral("select cdAccount from Account where cdAccount = :A and cdClient = :C"));
            own.ParamByName(QStringLiteral("A")).setAsInteger(last);
            own.ParamByName(QStringLiteral("C")).setAsInteger(firm);
            own.Open();
            if (!own.IsEmpty())
                account = last;
        }
        data::Query q(*db);
        q.setSQL(sql);
        q.ParamByName(QStringLiteral("cdClient")).setAsInteger(firm);
        q.Open();
        if (!q.IsEmpty()) {
            F(CardQ, "SENDER").setAsString(q.FieldByName(QStringLiteral("Client"))->AsString());
            F(CardQ, "SENDBANK").setAsString(q.FieldByName(QStringLiteral("Bank"))->AsString());
            F(CardQ, "SENDBANKCITY").setAsString(q.FieldByName(QStringLiteral("City"))->AsString());
            // The main account is only the fallback. If the last account chosen is 12 and the main
            // one is 9, 12 is kept although the bank texts just written are those of 9.
            if (!account.isValid())
                account = q.FieldByName(QStringLiteral("cdAccount"))->Value();
        }
    }
    // Comes after the bank texts above on purpose: the change handler of this field calls
    // fillBankDetails, which reads the bank of the account finally chosen over that of the main
    // one. With no account found the key is 0.
    F(CardQ, "CDACCOUNTCLIENTSELF").setAsInteger(account.isValid() ? account.toInt() : 0);
    // Takes the type from the document when it belongs to a list. This value is provisional, since
    // CardQBeforePost sets 5 before the row is written.
    if (views::TDocument *document = Document(); document && document->OwnerList())
        F(CardQ, "CDSIGNDOCUM").setAsInteger(document->DocType());
    data::Field &rate = F(CardQ, "NDS_P");
    // A rate that is already filled in and not zero is kept. Otherwise it is read from the options
    // for this firm and today's date, and it is 0 when there are no settings or no such option.
    if (rate.IsNull() || rate.AsFloat() == 0) {
        double vat = 0;
        if (shell::DBIni)
            vat = shell::DBIni->GetOptFloat(firm, 1, rtl::dateToStr(today), QStringLiteral("constants"),
                                            QStringLiteral("nds"), 0);
        rate.setAsFloat(vat);
    }
    // Sets the keys to 0 instead of leaving them null; 0 is the value that openClientWhere and
    // SenderEChange take as nothing chosen.
    for (const char *key : {"CDCLIENT", "CDACCOUNTCLIENT", "CDCLIENTWILL", "CDECONOMY", "CDTHINGGROUP"})
        F(CardQ, key).setAsInteger(0);
    F(CardQ, "CDCLIENTEMPLOYEE").setAsInteger(shell::cdClientUserGlb);
    F(CardQ, "CLIENTEMPLOYEE").setAsString(shell::UserFIOGlb);
}

void TPayCardForm::CardQBeforePost()
{
    // The row is written as a payment order; the card's identity follows.
    F(CardQ, "CDSIGNDOCUM").setAsInteger(5);
}

// Mends the text of the VAT rate as a whole after an edit. It does nothing when the card is not
// being edited or when no separator needs replacing, so ordinary typing never has its text set
// anew.
void TPayCardForm::NDSEChange()
{
    if (!CardQ->isEditing())
        return;
    const QString text = NDSPE->text();
    QString mended = text;
    mended.replace(QLatin1Char(','), QLatin1Char('.')).replace(QLatin1Char('/'), QLatin1Char('.'));
    if (mended == text)
        return;
    // Setting the text moves the caret to the end, so its place is saved first. One character
    // replaces one character, which keeps the old position valid: 18,5 with the caret at 3 becomes
    // 18.5 with the caret still at 3.
    const int caret = NDSPE->cursorPosition();
    NDSPE->setText(mended);
    NDSPE->setCursorPosition(caret);
}

// Reads the firm from the chooser's context, not from the key field. An absent value, an empty
// card, a 0 or the firm already on the card ends it without touching the row, so the order is not
// put into edit mode for nothing.
void TPayCardForm::SenderEChange()
{
    const rtl::Variant chosen = SenderC->GetValue(QStringLiteral("cdClientGR1"));
    if (chosen.isNull() || CardQ->IsEmpty())
        return;
    const int firm = chosen.toInt();
    if (firm == 0 || F(CardQ, "CDCLIENTSELF").AsInteger() == firm)
        return;
    // Edit mode has to come before the assignment, because the change handler it fires leaves at
    // once, through fillBankDetails, when the card is not being edited.
    if (!CardQ->isEditing())
        CardQ->Edit();
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
}

} // namespace accounting
