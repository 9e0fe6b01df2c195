/*
 * Edits a credit contract, kept as a DocumRef row of type 145 with its loan terms in a PartPays
 * row, and works out the debt left on a date. The form's constructor sets the SQL that reads and
 * saves both tables, then builds the edits and grid columns over CardQ and ListQ. The documents
 * that moved the money point at the contract through cdDocumDog, so linking or removing a line
 * changes that reference and not the document's sums. CalcBtnClick turns the lines into rows for
 * CalcCreditDebt and puts the answer into CardQ's fields, where it waits for the card's save.
 */
#include "documents/credit_contract.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "documents/credit_debt.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "views/catalogue/ref_module.h"

#include <QDate>
#include <QGridLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

namespace documents {

namespace {

// The loan's row joins outer: a contract whose PartPays row is missing
// (made elsewhere) opens as itself, and its save writes the row.
const QString kCreditSelect = QStringLiteral(
    "select DR.cdDocum, DR.DocDate, DR.DocNumber, DR.cdClient, DR.cdClientSelf, DR.cdGoodsOut, DR.cdClientWill,\n"
    "  DR.cdSignDocum, DR.Document, DR.Comment, DR.Options, CRSelf.Client ClientSelf, CR.Client Client,\n"
    "  CRGoodsOut.Client GoodsOut, CRWill.Client ClientWill, PP.cdPartPay, PP.DateStart, PP.DateStop, PP.Summa,\n"
    "  PP.SummaRest, PP.DateRest, PP.P\n"
    "from DocumRef DR\n"
    "left join PartPays PP on PP.cdDocum = DR.cdDocum\n"
    "left join ClientRef CRSelf on CRSelf.cdClient = DR.cdClientSelf\n"
    "left join ClientRef CR on CR.cdClient = DR.cdClient\n"
    "left join ClientRef CRGoodsOut on CRGoodsOut.cdClient = DR.cdGoodsOut\n"
    "left join ClientRef CRWill on CRWill.cdClient = DR.cdClientWill\n"
    "where DR.cdDocum = :cdDocum");

// Matching on cdDocum lets one statement serve both the insert and the modify script: it updates
// the contract's loan row when there is one and adds it otherwise. cdPartPay is not among the
// written columns.
const QString kCreditLoanWrite =
    QStringLiteral("update or insert into PartPays (cdDocum, Summa, SummaRest, DateStart, DateStop, DateRest, P)\n"
                   "values (:cdDocum, :Summa, :SummaRest, :DateStart, :DateStop, :DateRest, :P) matching (cdDocum);");

// What counts as received and returned, by the document's type.
const QString kCreditLines = QStringLiteral(
    "select DR.cdDocum, DR.DocDate, DR.DocNumber,\n"
    "  cast(iif(DR.cdSignDocum in (1, 21, 24, 40), DR.SummaDocum, 0) as double precision) SummaIn,\n"
    "  cast(iif(DR.cdSignDocum in (2, 22, 25, 41), DR.SummaDocum, 0) as double precision) SummaOut,\n"
    "  DR.SummaDocum, DR.SummaDocumVisible, DR.Comment, DR.cdSignState, SDR.Name SignDocum, DR.cdDocumParent,\n"
    "  DR.cdSignDocum\n"
    "from DocumRef DR\n"
    "left join SignDocumRef SDR on SDR.cdSignDocum = DR.cdSignDocum\n"
    "where DR.cdDocumDog = :cdDocum\n"
    "order by DR.DocDate, DR.cdDocum");

// The name must be a column of the query's select, because the result is dereferenced at once.
data::Field &creditField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Drops the time of day, so that dates compare by calendar day. A null field becomes an invalid
// QDate, which CreditDays counts as 0 days.
QDate creditDate(const data::Field &field)
{
    return field.IsNull() ? QDate() : rtl::dateOf(field.AsDateTime());
}

// Has to come before a field of the card is set. A repeated call does nothing, so each step of
// CalcBtnClick can call it without knowing whether an earlier step already did.
void editCredit(controls::TKivQuery *q)
{
    if (!q->isEditing())
        q->Edit();
}

} // namespace

QString TInCreidtContract::ViewName() const
{
    // Not the incoming contract's view name: its grid layout, of other
    // columns, would be restored into this card's grid.
    return QStringLiteral("Карточка: Кредитный договор");
}

int TInCreidtContract::HelpContext() const
{
    return 1036;
}

std::unique_ptr<views::TViewForm> TInCreidtContract::FormClass()
{
    return std::make_unique<TInCreditContractForm>();
}

TInCreditContractForm::TInCreditContractForm(QWidget *parent)
    : TContractCardForm(parent)
{
    setObjectName(QStringLiteral("InCreditContractForm"));
    setWindowTitle(QStringLiteral("Кредитный договор"));
    CardQ->setSQL(kCreditSelect);
    // One statement for each table. SummaDocum in DocumRef repeats the loan's Summa, with an empty
    // sum stored as 0, while PartPays keeps the null. The type is not updated, so a saved contract
    // stays what it was.
    CardUS->setModifySQL(
        {QStringLiteral("update DocumRef set DocDate = :DocDate, DocNumber = :DocNumber, cdClient = :cdClient,\n"
                        "  cdClientSelf = :cdClientSelf, cdGoodsOut = :cdGoodsOut, cdClientWill = :cdClientWill,\n"
                        "  Document = :Document, Comment = :Comment, Options = :Options, SummaDocum = "
                        "coalesce(cast(:Summa as double precision), 0)\n"
                        "where cdDocum = :old_cdDocum;"),
         kCreditLoanWrite});
    // The type is written as the literal 145, so the stored row does not depend on the CDSIGNDOCUM
    // that NewHeader puts into the card.
    CardUS->setInsertSQL(
        {QStringLiteral(
             "insert into DocumRef (cdDocum, cdSignDocum, DocDate, DocNumber, cdClient, cdClientSelf,\n"
             "  cdGoodsOut, cdClientWill, Document, Comment, Options, SummaDocum)\n"
             "values (:cdDocum, 145, :DocDate, :DocNumber, :cdClient, :cdClientSelf, :cdGoodsOut,\n"
             "  :cdClientWill, :Document, :Comment, :Options, coalesce(cast(:Summa as double precision), 0));"),
         kCreditLoanWrite});
    // A line whose type is in neither list comes with 0 in both SUMMAIN and SUMMAOUT: it is shown
    // but adds nothing to the debt. The order by DocDate matters beyond the display, since
    // CalcBtnClick takes the first line's date as the start and CalcCreditDebt expects its rows in
    // date order.
    ListQ->setSQL(kCreditLines);
    // A deleted line only leaves the contract: the document stays.
    ListU->setDeleteSQL(QStringLiteral("update DocumRef set cdDocumDog = 0 where cdDocum = :OLD_cdDocum"));

    // Each item takes the CardQ column of its own name, so the "ClientDocs" list that NewLine
    // opens is given the contract's key, creditor and firm.
    ClientDocsCtx = new controls::TobContext(this);
    ClientDocsCtx->setObjectName(QStringLiteral("ClientDocsCtx"));
    for (const char *field : {"CDDOCUM", "CDCLIENT", "CDCLIENTSELF"}) {
        controls::TobContextItem &item = ClientDocsCtx->Items().Add(QLatin1String(field));
        item.SetDataSet(CardQ);
        item.SetExpression(QLatin1String(field));
    }

    CodeE = MakeEdit(HeaderPanel, CardDS, "CodeE", "CDDOCUM", true);
    CodeE->setStyleSheet(QStringLiteral("background: #c0c0c0"));
    DocNumberE = MakeEdit(HeaderPanel, CardDS, "DocNumberE", "DOCNUMBER");
    DocDateE = MakeDateEdit(HeaderPanel, CardDS, "DocDateE", "DOCDATE");
    DateStartE = MakeDateEdit(HeaderPanel, CardDS, "DateStartE", "DATESTART");
    DateStopE = MakeDateEdit(HeaderPanel, CardDS, "DateStopE", "DATESTOP");
    for (controls::TKivDBDateEdit *e : {DocDateE, DateStartE, DateStopE})
        e->setMinimumWidth(120);
    CommentE = MakeEdit(HeaderPanel, CardDS, "CommentE", "COMMENT");
    PE = MakeEdit(HeaderPanel, CardDS, "PE", "P");
    SummaE = MakeEdit(HeaderPanel, CardDS, "SummaE", "SUMMA");
    SummaRestE = MakeEdit(HeaderPanel, CardDS, "SummaRestE", "SUMMAREST");
    // The edits carry the money format themselves: the fields' format comes
    // only after the edits have shown the opened row.
    for (controls::TDBEdit *money : {SummaE, SummaRestE})
        money->setDisplayFormat(QStringLiteral("0.00"));
    DateRestE = MakeEdit(HeaderPanel, CardDS, "DateRestE", "DATEREST");
    ClientSelfE =
        MakeRefEdit("ClientSelfE", QStringLiteral("Фирма "), "FirmRef", "Firm", "CDCLIENTSELF", "CLIENTSELF", nullptr);
    ClientE = MakeRefEdit("ClientE", QStringLiteral("Кредитор "), "ClientRef", "Common", "CDCLIENT", "CLIENT", nullptr);
    ClientWillE = MakeRefEdit("ClientWillE", QStringLiteral("Инициатор "), "ClientRef", "Will", "CDCLIENTWILL",
                              "CLIENTWILL", nullptr);
    auto *calc = new QPushButton(QStringLiteral("Расчитать остаток"), HeaderPanel);
    calc->setObjectName(QStringLiteral("CalcBtn"));
    connect(calc, &QPushButton::clicked, this, [this] { ui::guarded([this] { CalcBtnClick(); }, this); });
    CalcBtn = calc;

    AddLabeled(0, 0, QStringLiteral("Код"), CodeE);
    AddLabeled(0, 2, QStringLiteral("№"), DocNumberE);
    AddLabeled(0, 4, QStringLiteral("Дата документа"), DocDateE);
    AddLabeled(1, 0, QStringLiteral("Срок действия с"), DateStartE);
    AddLabeled(1, 2, QStringLiteral("по"), DateStopE);
    AddLabeled(1, 4, QStringLiteral("Комментарий"), CommentE);
    AddLabeled(2, 0, QStringLiteral("%"), PE);
    AddLabeled(2, 2, QStringLiteral("Сумма"), SummaE);
    AddLabeled(3, 0, QStringLiteral("К погашению"), SummaRestE);
    AddLabeled(3, 2, QStringLiteral("На дату"), DateRestE);
    HeaderGrid->addWidget(CalcBtn, 3, 4, 1, 2);
    HeaderGrid->addWidget(ClientSelfE, 4, 0, 1, 6);
    HeaderGrid->addWidget(ClientE, 5, 0, 1, 6);
    HeaderGrid->addWidget(ClientWillE, 6, 0, 1, 6);

    SetLineColumns({
        {"DOCNUMBER", "Номер", "", true, true},
        {"DOCDATE", "Дата", "dd.mm.yyyy", true, true},
        {"SUMMAIN", "Получено", "#0.00", true, true},
        {"SUMMAOUT", "Возвращено", "#0.00", true, true},
        {"COMMENT", "Комментарий", "", true, true},
        {"CDDOCUM", "Код док.", "", true, false},
        {"SUMMADOCUM", "Сумма р", "", true, false},
        {"SUMMADOCUMVISIBLE", "Сумма", "", true, false},
        {"SIGNDOCUM", "Тип", "", true, false},
        {"CDDOCUMPARENT", "Код род. док.", "", true, false},
    });
    // The handler already on CardQ is captured before the assignment replaces it, and runs first.
    // Without that, whatever it does on opening would be lost.
    CardQ->AfterOpen = [this, bind = CardQ->AfterOpen](data::DataSet &set) {
        if (bind)
            bind(set);
        for (const char *money : {"SUMMA", "SUMMAREST"})
            if (data::Field *f = CardQ->FindField(QLatin1String(money)))
                f->setDisplayFormat(QStringLiteral("0.00"));
    };
}

TInCreditContractForm::~TInCreditContractForm() = default;

// Gives a new card its type in the dataset itself, before any save.
void TInCreditContractForm::NewHeader()
{
    creditField(CardQ, "CDSIGNDOCUM").setAsInteger(145);
}

// The constructor makes no edit for CDGOODSOUT, yet both save scripts write it, so the change of
// creditor is the point where it is handed to the copying helper.
void TInCreditContractForm::ClientChanged()
{
    CopyClientWhileZero("CDGOODSOUT", "GOODSOUT");
}

// The card is saved first because the link stores DocumentKey() in another document's row, and
// that key has to belong to a stored contract.
void TInCreditContractForm::NewLine()
{
    if (!SaveForLine())
        return;
    int chosen = 0;
    QString text;
    bool accept = false;
    if (!views::RefModule)
        throw rtl::Error(QStringLiteral("Нет списка \"ClientDocs\" в описании справочников"));
    views::RefModule->ClientDocsInputValue(chosen, text, accept, ClientDocsCtx);
    // A list closed without a choice, or a key that is not above 0, links nothing.
    if (!accept || chosen <= 0)
        return;
    // cdDocumDog holds a single contract, so choosing a document that is linked to another one
    // moves it here.
    shell::ExecSQLLines(QStringLiteral("DURVABASE"),
                        {QStringLiteral("update DocumRef set cdDocumDog = :CONTRACT where cdDocum = :DOCUM")},
                        {{QStringLiteral("CONTRACT"), DocumentKey()}, {QStringLiteral("DOCUM"), chosen}});
    // The update went to the database past ListQ, so the lines must be read again to show the new
    // one; the cursor then goes to it.
    shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDDOCUM"), chosen);
    DSDataChange();
}

// The order of the steps matters: the lines give the start date and perhaps the sum, then the rest
// date is settled, and only then is the debt computed from these fields. The header is put into
// editing only by a step that has something to write, up to the final one, which always writes.
void TInCreditContractForm::CalcBtnClick()
{
    shell::PostIfNotEmpty(*CardQ);
    const data::Field &percent = creditField(CardQ, "P");
    if (percent.IsNull() || percent.AsFloat() == 0)
        shell::ErrorBox(QStringLiteral("Задайте процент кредита."));

    std::vector<CreditDebtRow> rows;
    // Keeps the grid from following the scan; the guard turns the controls on again on each way
    // out, exceptions included.
    ListQ->DisableControls();
    const auto repaint = qScopeGuard([this] { ListQ->EnableControls(); });
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
        rows.push_back({creditDate(creditField(ListQ, "DOCDATE")), creditField(ListQ, "SUMMAIN").AsFloat(),
                        creditField(ListQ, "SUMMAOUT").AsFloat()});
    // The cursor does not go back to the row it was on: the scan leaves it at the end, and this
    // settles it on the last line.
    if (!rows.empty())
        ListQ->Last();

    // The start date follows the lines, not what was typed. With a first line of 5 March, a typed
    // 1 March becomes 5 March; with no lines the date is cleared. An equal date is left alone, so
    // it causes no edit.
    data::Field &start = creditField(CardQ, "DATESTART");
    if (rows.empty()) {
        if (!start.IsNull()) {
            editCredit(CardQ);
            start.Clear();
        }
    } else if (creditDate(start) != rows.front().Date) {
        editCredit(CardQ);
        if (rows.front().Date.isValid())
            start.setAsDateTime(rtl::toDate(rows.front().Date));
        else
            start.Clear();
    }

    // Only an empty or zero sum is filled, and with the first receipt, not the total: receipts of
    // 500 and 300 give 500. The debt itself is computed from the lines and does not use this sum.
    data::Field &summa = creditField(CardQ, "SUMMA");
    if (summa.IsNull() || summa.AsFloat() == 0) {
        for (const CreditDebtRow &row : rows)
            if (row.Received != 0) {
                editCredit(CardQ);
                summa.setAsFloat(row.Received);
                break;
            }
        // Still empty here means that no line brought money in.
        if (summa.IsNull() || summa.AsFloat() == 0)
            shell::ErrorBox(QStringLiteral("Задайте сумму договора."));
    }

    // Read once, so that the default date, the comparison and the replacement agree even if
    // midnight passes while the question is open.
    const QDate today = QDate::currentDate();
    data::Field &dateRest = creditField(CardQ, "DATEREST");
    // An empty date becomes today, which also makes the question below unnecessary.
    if (dateRest.IsNull()) {
        editCredit(CardQ);
        dateRest.setAsDateTime(rtl::toDate(today));
    }
    QDate until = creditDate(dateRest);
    // Asked only when the header names another day; any answer but Yes keeps that day.
    if (until != today && shell::Confirm(QStringLiteral("Расчитать на сейчас?")) == ui::Button::Yes)
        until = today;

    // A null percentage goes in as 0, which makes every interest term 0 and the rest equal to the
    // principal.
    const CreditDebt debt = CalcCreditDebt(rows, percent.IsNull() ? 0 : percent.AsFloat(), creditDate(start), until);
    editCredit(CardQ);
    // The date is written together with the rest, so the header shows the day the amount was
    // computed for.
    dateRest.setAsDateTime(rtl::toDate(until));
    creditField(CardQ, "SUMMAREST").setAsFloat(debt.Rest);
    DSDataChange();
}

} // namespace documents
