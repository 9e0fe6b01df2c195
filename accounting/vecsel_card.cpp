/*
 * Edits one promissory note as a row of DocumRef and makes types 49 and 50 openable as documents.
 * The constructor prepares the SQL, the calculated fields and the widgets. Init then has a note
 * copied where a new issued one is asked for, lets the base open or insert the row, and attaches
 * the change handlers last. The methods share CardQ: the widgets are bound to it, the open, insert
 * and post hooks fill in its fields, and the account labels and the expense-kind menu are
 * refreshed from it.
 */
#include "accounting/vecsel_card.h"

#include "accounting/accounting_common.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/document_openers.h"
#include "views/money_rate.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace accounting {

namespace {

// The type of an issued note. Two things hang on it: a new note of this type has to start as a
// copy, and the expense-kind menu is shown for this type alone.
constexpr int kVecselOut = 49;

// The names come through inner joins, so each joined key must have its row in the other table. A
// null key matches nothing and the note would not be found at all, which is why CardQAfterInsert
// and CardQBeforePost write 0 instead of null.
const QString kVecselSelect = QStringLiteral(
    "select D.cdDocum, D.cdSignDocum, D.cdClientSelf, D.cdClient, D.cdEconomy, D.cdDocumParent, D.DocNumber, "
    "D.DocDate, D.RealDate, D.Document, D.Comment, D.SummaDocum, D.SummaDocumVisible, D.SummaDocumPrevVisible, "
    "D.cdProd, D.ProdVisible, D.Prod_P, D.MoneyRate, D.flTempDiffNU, D.NDSVisible, D.NDS_P, D.cdAccountClient, "
    "D.cdAccountClientSelf, D.cdMoney, D.cdGoodsOut, D.UserName, D.cdClientEmployee, D.DocNumber2, "
    "CR.Client, C2.Client Rekviz, C3.Client GoodsOut, ER.Economy, SD.Name NameDocP, DRp.DocNumber DocNumberP, "
    "DRp.DocDate DocDateP, CEmp.Client ClientEmployee From DocumRef D, ClientRef CR, ClientRef C2, ClientRef C3, "
    "EconomyRef ER, SignDocumRef SD, DocumRef DRp, ClientRef CEmp Where (D.cdDocum = :cdDocum) and "
    "(D.cdClient = CR.cdClient) and (D.cdClientSelf = C2.cdClient) and (D.cdGoodsOut = C3.cdClient) and "
    "(D.cdEconomy = ER.cdEconomy) and (D.cdDocumParent = DRp.cdDocum) and (DRp.cdSignDocum = SD.cdSignDocum) and "
    "(D.cdClientEmployee = CEmp.cdClient)");

// The columns the card writes back; the constructor builds both the UPDATE and the INSERT from
// this list. A name here must also be a field of kVecselSelect, for the parameters carry the same
// names. Joined names such as CLIENT belong to other tables and stay out, and SUMMADOCUM is
// selected for display but not written.
const char *const kVecselColumns[] = {"CDDOCUM",
                                      "CDSIGNDOCUM",
                                      "CDCLIENTSELF",
                                      "CDCLIENT",
                                      "CDECONOMY",
                                      "CDDOCUMPARENT",
                                      "DOCNUMBER",
                                      "DOCDATE",
                                      "REALDATE",
                                      "DOCUMENT",
                                      "COMMENT",
                                      "SUMMADOCUMVISIBLE",
                                      "SUMMADOCUMPREVVISIBLE",
                                      "CDPROD",
                                      "PRODVISIBLE",
                                      "PROD_P",
                                      "MONEYRATE",
                                      "NDSVISIBLE",
                                      "NDS_P",
                                      "CDACCOUNTCLIENT",
                                      "CDACCOUNTCLIENTSELF",
                                      "CDMONEY",
                                      "CDGOODSOUT",
                                      "FLTEMPDIFFNU",
                                      "DOCNUMBER2"};

// The result is dereferenced at once, so the name must be a field of the select or one added in
// the constructor. Where a field may be absent, FindField is used and its result tested.
data::Field &vecF(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// The time part is dropped and null gives an empty text: 5 March 2024 18:30 reads "05.03.2024".
QString vecselDateText(const data::Field &field)
{
    return field.IsNull() ? QString() : rtl::dateOf(field.AsDateTime()).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// --- the document --------------------------------------------------------------------

QString TVecselCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Вексель");
}

int TVecselCardDoc::HelpContext() const
{
    return 1022;
}

// One form serves both types; it tells them apart by the type number in the card's row or in the
// document.
std::unique_ptr<views::TViewForm> TVecselCardDoc::FormClass()
{
    return std::make_unique<TVecselCardNewForm>();
}

void RegisterVecselCard()
{
    for (const int type : {49, 50})
        views::DocumentFactory().Register(type, views::documentClass<TVecselCardDoc>());
}

// --- the card ------------------------------------------------------------------------

TVecselCardNewForm::TVecselCardNewForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("VecselCardNewForm"));
    setWindowTitle(QStringLiteral("Вексель"));
    CardQ->setSQL(kVecselSelect);
    // Three parallel lists grow from one column: DOCDATE gives "DOCDATE", ":DOCDATE" and "DOCDATE
    // = :DOCDATE". Names and values must keep the same order, since the INSERT pairs them by
    // position.
    QStringList names;
    QStringList values;
    QStringList sets;
    for (const char *column : kVecselColumns) {
        names << QLatin1String(column);
        values << QLatin1Char(':') + QLatin1String(column);
        sets << QLatin1String(column) + QStringLiteral(" = :") + QLatin1String(column);
    }
    // The row is found by the OLD_ value of the key, not by the CDDOCUM being written, because
    // CDDOCUM itself is among the columns set.
    CardUpd->setModifySQL({QStringLiteral("UPDATE DocumRef SET ") + sets.join(QStringLiteral(", "))
                           + QStringLiteral(" WHERE CDDOCUM = :OLD_CDDOCUM")});
    CardUpd->setInsertSQL({QStringLiteral("INSERT INTO DocumRef (") + names.join(QStringLiteral(", "))
                           + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')')});
    CardUpd->setDeleteSQL({QStringLiteral("EXECUTE PROCEDURE DocumDelete (:OLD_CDDOCUM)")});
    CardUpd->CheckRowsAffected = true;
    // Calculated fields have no column behind them: OnCalcFields fills them from the fields of the
    // row, and they are not in kVecselColumns, so the update never sends them.
    CardQ->AddField(QStringLiteral("FROMNAME"), data::FieldType::String, data::FieldKind::Calculated, 150);
    CardQ->AddField(QStringLiteral("REASON"), data::FieldType::String, data::FieldKind::Calculated, 400);
    // A note without a basis matches the empty document 0, whose type reads
    // "Нет": the basis shows only when there is one, so nothing needs
    // tidying, and nothing is written, on anyone's note.
    CardQ->AddField(QStringLiteral("BASISNAME"), data::FieldType::String, data::FieldKind::Calculated, 100);
    CardQ->AddField(QStringLiteral("BASISNUMBER"), data::FieldType::String, data::FieldKind::Calculated, 30);
    CardQ->AddField(QStringLiteral("BASISDATE"), data::FieldType::String, data::FieldKind::Calculated, 10);
    // Works from the current row alone and writes nothing but calculated fields, so it can run
    // without turning the note into an edited one.
    CardQ->OnCalcFields = [this](data::DataSet &) {
        vecF(CardQ, "FROMNAME").setAsString(vecF(CardQ, "CLIENT").AsString().trimmed());
        QString reason;
        // Key 0 means no basis. The joined document 0 still supplies a name, number and date, so
        // the test is on the key and not on whether those texts are empty.
        const bool basis = vecF(CardQ, "CDDOCUMPARENT").AsInteger() != 0;
        vecF(CardQ, "BASISNAME").setAsString(basis ? vecF(CardQ, "NAMEDOCP").AsString().trimmed() : QString());
        vecF(CardQ, "BASISNUMBER").setAsString(basis ? vecF(CardQ, "DOCNUMBERP").AsString().trimmed() : QString());
        vecF(CardQ, "BASISDATE").setAsString(basis ? vecselDateText(vecF(CardQ, "DOCDATEP")) : QString());
        if (basis)
            reason = vecF(CardQ, "NAMEDOCP").AsString().trimmed() + QStringLiteral(" № ")
                     + vecF(CardQ, "DOCNUMBERP").AsString().trimmed() + QStringLiteral(" от ")
                     + vecselDateText(vecF(CardQ, "DOCDATEP"));
        // The basis and the note's own DOCUMENT text in one line: type "Договор", number 15, date
        // 03.02.2024 and text "по предъявлении" give "Договор № 15 от 03.02.2024 по предъявлении".
        // With one half missing, the trim removes the space that joined them.
        vecF(CardQ, "REASON").setAsString((reason + QLatin1Char(' ') + vecF(CardQ, "DOCUMENT").AsString()).trimmed());
    };

    // The debit and credit accounts of the chosen template. openAccounts reads them by position,
    // so Debet must stay the first column and Credit the second.
    DCQ = detail::newQuery(this, "DCQ");
    DCQ->setSQL(QStringLiteral("select E.Debet, E.Credit From EconomySingleList E Where (E.cdEconomy = :cdEconomy)"));
    buildForm();
    HelpMI->setText(QStringLiteral("Вексель"));
    resize(760, 520);
}

TVecselCardNewForm::~TVecselCardNewForm()
{
    // CardQ belongs to the base and outlives this part of the form. The handler captures this, so
    // it is taken off before the base's destructor runs and could touch the query again.
    CardQ->OnCalcFields = nullptr;
}

void TVecselCardNewForm::buildForm()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout();
    layout->addLayout(grid);
    // The widgets are children of central and go with it, so the pointers kept in the members are
    // not owning ones.
    const auto edit = [&](const char *name, const char *field, bool readOnly = false) {
        return HeaderEdit(central, name, field, readOnly);
    };
    // Date editors are bound by hand, since HeaderEdit makes plain edits: first the source, then
    // the field.
    const auto date = [&](const char *name, const char *field) {
        auto *e = new controls::TKivDBDateEdit(central);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(CardDS);
        e->SetFieldName(QLatin1String(field));
        return e;
    };
    SeriesE = edit("SeriesE", "DOCNUMBER2");
    AddLabelled(grid, QStringLiteral("Серия"), SeriesE, 0, 0);
    NumberE = edit("NumberE", "DOCNUMBER");
    AddLabelled(grid, QStringLiteral("№"), NumberE, 0, 2);
    AddLabelled(grid, QStringLiteral("Код"), edit("CodeE", "CDDOCUM", true), 0, 4);
    DateE = date("DateE", "DOCDATE");
    AddLabelled(grid, QStringLiteral("Дата"), DateE, 1, 0);
    // REALDATE is shown as the day of issue, while DOCDATE beside it is the date that picks the
    // currency rate and the templates on offer.
    RealDateE = date("RealDateE", "REALDATE");
    AddLabelled(grid, QStringLiteral("Эмитировано"), RealDateE, 1, 2);
    // The redemption terms live in the general DOCUMENT column, so they are also what ends the
    // REASON text.
    DocumentE = edit("DocumentE", "DOCUMENT");
    AddLabelled(grid, QStringLiteral("Погашение"), DocumentE, 1, 4);

    // What the template picker is told about the note: its firm, its type and a period. FROMDATE
    // and TODATE both come from DOCDATE, so the period is the single day of the note. The values
    // are taken from CardQ by field name.
    EconomyC = new controls::TobContext(this);
    EconomyC->setObjectName(QStringLiteral("EconomyC"));
    for (const auto &[param, field] :
         {std::pair{"CDCLIENTSELF", "CDCLIENTSELF"}, std::pair{"CDSIGNDOCUM", "CDSIGNDOCUM"},
          std::pair{"FROMDATE", "DOCDATE"}, std::pair{"TODATE", "DOCDATE"}}) {
        controls::TobContextItem &item = EconomyC->Items().Add(QLatin1String(param));
        item.SetDataSet(CardQ);
        item.SetExpression(QLatin1String(field));
    }
    ClientE = HeaderRefEdit(central, "ClientE", QStringLiteral("Клиент "), "ClientRef", "CDCLIENT", "CLIENT", nullptr);
    grid->addWidget(ClientE, 2, 0, 1, 6);
    RekvizE =
        HeaderRefEdit(central, "RekvizE", QStringLiteral("Реквизит "), "FirmRef", "CDCLIENTSELF", "REKVIZ", nullptr);
    grid->addWidget(RekvizE, 3, 0, 1, 6);
    // The issuer is kept in CDGOODSOUT, a key of ClientRef like the client's own; GOODSOUT is the
    // name the select joins in for it.
    GoodsOutE =
        HeaderRefEdit(central, "GoodsOutE", QStringLiteral("Эмитент "), "ClientRef", "CDGOODSOUT", "GOODSOUT", nullptr);
    grid->addWidget(GoodsOutE, 4, 0, 1, 6);
    AddLabelled(grid, QStringLiteral("Комментарий"), edit("CommentE", "COMMENT"), 5, 0, 5);
    SummaE = edit("SummaE", "SUMMADOCUMVISIBLE");
    SummaE->setDisplayFormat(QStringLiteral("#0.00"));
    AddLabelled(grid, QStringLiteral("Сумма"), SummaE, 6, 0);
    // Read-only, because SUMMADOCUM is not among the columns written; what the user enters is
    // SUMMADOCUMVISIBLE.
    SummaRE = edit("SummaRE", "SUMMADOCUM", true);
    SummaRE->setDisplayFormat(QStringLiteral("#0.00"));
    AddLabelled(grid, QStringLiteral("р."), SummaRE, 6, 2);
    auto *ndsP = edit("NDSPE", "NDS_P");
    ndsP->setDisplayFormat(QStringLiteral("#0.00"));
    AddLabelled(grid, QStringLiteral("НДС %"), ndsP, 7, 0);
    auto *nds = edit("NDSE", "NDSVISIBLE");
    nds->setDisplayFormat(QStringLiteral("#0.00"));
    AddLabelled(grid, QStringLiteral("НДС"), nds, 7, 2);
    auto *prev = edit("SummaPrevE", "SUMMADOCUMPREVVISIBLE");
    prev->setDisplayFormat(QStringLiteral("#0.00"));
    AddLabelled(grid, QStringLiteral("Без НДС"), prev, 7, 4);
    // Bound here but still without rows: Init fills the list, as that needs the query's
    // connection.
    MoneyCB = new controls::TDBLookupCombo(central);
    MoneyCB->setObjectName(QStringLiteral("MoneyCB"));
    MoneyCB->setDataSource(CardDS);
    MoneyCB->setDataField(QStringLiteral("CDMONEY"));
    AddLabelled(grid, QStringLiteral("Валюта"), MoneyCB, 8, 0);
    MoneyRateE = edit("MoneyRateE", "MONEYRATE");
    AddLabelled(grid, QStringLiteral("Курс"), MoneyRateE, 8, 2);
    // The three basis boxes show calculated fields and are therefore read-only; they are empty
    // when the note has no basis.
    ReasonE = edit("ReasonE", "BASISNAME", true);
    AddLabelled(grid, QStringLiteral("Основание"), ReasonE, 9, 0);
    NumberPE = edit("NumberPE", "BASISNUMBER", true);
    AddLabelled(grid, QStringLiteral("№"), NumberPE, 9, 2);
    DatePE = edit("DatePE", "BASISDATE", true);
    AddLabelled(grid, QStringLiteral("от"), DatePE, 9, 4);
    EconomyE = HeaderRefEdit(central, "EconomyE", QStringLiteral("Хоз.операция "), "EconomyRef", "CDECONOMY", "ECONOMY",
                             EconomyC);
    grid->addWidget(EconomyE, 10, 0, 1, 6);
    auto *accounts = new QHBoxLayout();
    accounts->addWidget(new QLabel(QStringLiteral("Дебет"), central));
    // The stars stand for "no accounts" until openAccounts finds a row for the template.
    DebetL = new QLabel(QStringLiteral("***"), central);
    DebetL->setObjectName(QStringLiteral("DebetL"));
    accounts->addWidget(DebetL);
    accounts->addWidget(new QLabel(QStringLiteral("Кредит"), central));
    CreditL = new QLabel(QStringLiteral("***"), central);
    CreditL->setObjectName(QStringLiteral("CreditL"));
    accounts->addWidget(CreditL);
    accounts->addStretch();
    layout->addLayout(accounts);
    layout->addStretch();
    setCentralWidget(central);

    EconomyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EconomyBtn"), QStringLiteral("Хозяйственные операции"),
                                 QStringLiteral("reports"));
    addSpeedButton(EconomyBtn);
    connect(EconomyBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { EconomyMIClick(); }, this); });
    // A choice goes into the card's row first, and followTempDiff then sets the menu from that
    // row. The menu must exist before the card's query opens, since CardQAfterOpen reaches
    // followTempDiff, which uses TempDiffMI without a test.
    TempDiffMI = detail::addTempDiffMenu(*this, TempDiffItems, [this](int value) {
        detail::setTempDiff(*CardQ, value);
        followTempDiff();
    });
    TempDiffMI->setTitle(QStringLiteral("Вид расходов по НУ"));
}

QString TVecselCardNewForm::ReportGroup() const
{
    return QStringLiteral("VecsCardMain");
}

// The order matters: a copy is made and its key given to the document before the base Init, the
// currency list is filled, the base opens the card, and the change handlers come last. Handlers
// attached earlier would already answer to the defaults CardQAfterInsert writes.
void TVecselCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    views::TDocument *document = Document();
    const auto *journal = document ? dynamic_cast<const views::TDocumentList *>(document->OwnerList()) : nullptr;
    bool copied = false;
    // An ID of -1 is a document not yet stored. The copy is asked for only when it was opened from
    // the journal of issued notes; the cast leaves journal null for another kind of owner or none.
    if (document && document->ID() == -1 && journal && journal->cdSignDocum() == kVecselOut) {
        // An issued note is only ever passed on from a received one.
        const int key = views::CopyPromissoryNote();
        // Key 0 means no note was copied. Leaving here, before the base Init, means no row has
        // been opened or inserted that would have to be undone.
        if (key == 0) {
            Cancel = true;
            return;
        }
        // With a real key in place of -1 the document now stands for the copy, so the base Init
        // opens that row and does not start an empty one.
        document->SetID(key);
        document->SetDocType(kVecselOut);
        copied = true;
    }
    if (data::Connection *db = CardQ->connection())
        MoneyCB->setList(*db, QStringLiteral("select * From MoneyRef"), QStringLiteral("CDMONEY"),
                         QStringLiteral("MONEY"));
    TMoneyCardForm::Init(SelectMode, Cancel);
    // Without a journal there is nothing to make a new note of.
    if (!journal && CardQ->State() == data::DataSetState::Insert)
        CardQ->Cancel();
    // The copy got its key without going through this card's save, so the form takes on its
    // identity here and the other views are told of it as of a saved document. Series and number
    // are locked, because the copy is still the same paper note.
    if (copied) {
        Identity() = views::TViewIdentity{document->ID(), kVecselOut, false};
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, ui::windowPayload(this));
        SeriesE->setEnabled(false);
        NumberE->setEnabled(false);
    }
    // The header's fields exist once it opened: the sums follow each other
    // from then on.
    CreateHeaderCalculator();
    // A new currency brings its rate on the note's date, or today's if the date is empty. When no
    // rate is found the old one stays. Changes made while the row is not being edited, such as by
    // loading it, are left alone, so merely opening a note cannot alter it.
    vecF(CardQ, "CDMONEY").addChangeHandler([this](data::Field &field) {
        if (!CardQ->isEditing() || m_settingSum)
            return;
        const data::Field &on = vecF(CardQ, "DOCDATE");
        if (const std::optional<double> rate =
                views::RateOnDate(field.AsInteger(), on.IsNull() ? rtl::toDate(QDate::currentDate()) : on.AsDateTime(),
                                  MoneyCB->currentText()))
            vecF(CardQ, "MONEYRATE").setAsFloat(*rate);
    });
    vecF(CardQ, "SUMMADOCUM").addChangeHandler([this](data::Field &field) {
        if (!CardQ->isEditing() || m_settingSum)
            return;
        m_settingSum = true;
        const auto done = qScopeGuard([this] { m_settingSum = false; });
        vecF(CardQ, "SUMMADOCUMVISIBLE").setAsFloat(field.AsFloat() * vecF(CardQ, "MONEYRATE").AsFloat());
    });
    vecF(CardQ, "CDECONOMY").addChangeHandler([this](data::Field &) { openAccounts(); });
    openAccounts();
}

// A changed parameter takes effect only on reopening, hence close, set, open. A closed or empty
// card asks for template 0. Only the first row found is shown, and none gives the stars again.
void TVecselCardNewForm::openAccounts()
{
    DCQ->Close();
    DCQ->ParamByName(QStringLiteral("cdEconomy"))
        .setAsInteger(CardQ->Active() && !CardQ->IsEmpty() ? vecF(CardQ, "CDECONOMY").AsInteger() : 0);
    DCQ->Open();
    const bool none = DCQ->IsEmpty();
    DebetL->setText(none ? QStringLiteral("***") : DCQ->Fields(0)->AsString().trimmed());
    CreditL->setText(none ? QStringLiteral("***") : DCQ->Fields(1)->AsString().trimmed());
}

// The type in the row counts first, and the document's type stands in while there is no row. The
// menu also needs the FLTEMPDIFFNU field to write to, so without it the answer is no.
bool TVecselCardNewForm::tempDiffShown() const
{
    const views::TDocument *document = Document();
    const int type = CardQ->Active() && !CardQ->IsEmpty() ? vecF(CardQ, "CDSIGNDOCUM").AsInteger()
                                                          : (document ? document->DocType() : 0);
    return type == kVecselOut && CardQ->FindField(QStringLiteral("FLTEMPDIFFNU"));
}

// Sets the menu from the row, then shows or hides the whole of it. It has to be called again
// whenever the row or its type may have changed.
void TVecselCardNewForm::followTempDiff()
{
    detail::followTempDiff(TempDiffMI, TempDiffItems, *CardQ);
    TempDiffMI->menuAction()->setVisible(tempDiffShown());
}

void TVecselCardNewForm::CardQAfterOpen()
{
    // The menu writes to this field, so it is made writable on each opening; FindField allows for
    // a query without it.
    if (data::Field *kind = CardQ->FindField(QStringLiteral("FLTEMPDIFFNU")))
        kind->setReadOnly(false);
    followTempDiff();
    // DebetL is null until buildForm has made the labels openAccounts writes to.
    if (DebetL)
        openAccounts();
}

// Fills a new note so that it can be stored and found again: dates, currency, firm, type, VAT rate
// and zero keys. The type comes before FLTEMPDIFFNU, whose default depends on it.
void TVecselCardNewForm::CardQAfterInsert()
{
    const double today = rtl::toDate(QDate::currentDate());
    vecF(CardQ, "REALDATE").setAsDateTime(today);
    vecF(CardQ, "DOCDATE").setAsDateTime(today);
    // The currency goes first and its rate second: a change of currency may look up a rate, and
    // the 1 written after it is the value that must stand.
    vecF(CardQ, "CDMONEY").setAsInteger(1);
    vecF(CardQ, "MONEYRATE").setAsFloat(1);
    const int firm = detail::sessionFirm();
    vecF(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // The firm's name is written beside its key, because the join that normally supplies it has
    // not run for a row that is not yet stored.
    vecF(CardQ, "REKVIZ").setAsString(shell::ClientSelfGlb);
    views::TDocument *document = Document();
    // Without a journal the type stays unset; Init cancels such an insert anyway.
    if (document && document->OwnerList())
        vecF(CardQ, "CDSIGNDOCUM").setAsInteger(document->DocType());
    // A rate already given is kept. Null and 0 both count as not given and are replaced by the
    // firm's VAT constant for today, or by 0 if it has none.
    if (data::Field &rate = vecF(CardQ, "NDS_P"); (rate.IsNull() || rate.AsFloat() == 0) && shell::DBIni)
        rate.setAsFloat(shell::DBIni->GetOptFloat(firm, 1, rtl::dateToStr(today), QStringLiteral("constants"),
                                                  QStringLiteral("nds"), 0));
    for (const char *key :
         {"CDCLIENT", "CDGOODSOUT", "CDECONOMY", "CDDOCUMPARENT", "CDACCOUNTCLIENT", "CDACCOUNTCLIENTSELF", "CDPROD"})
        vecF(CardQ, key).setAsInteger(0);
    // An issued note starts with kind 1, others with 0. tempDiffShown reads CDSIGNDOCUM, so this
    // line must stay below the one that sets it.
    vecF(CardQ, "FLTEMPDIFFNU").setAsInteger(tempDiffShown() ? 1 : 0);
    followTempDiff();
}

// Replaces keys left null just before the row is written. A null client, issuer or basis would
// make the joins of kVecselSelect drop the note at the next opening. A key that is already 0 is
// left as it is, unlike on the cash order.
void TVecselCardNewForm::CardQBeforePost()
{
    if (data::Field &firm = vecF(CardQ, "CDCLIENTSELF"); firm.IsNull())
        firm.setAsInteger(detail::sessionFirm());
    for (const char *key : {"CDCLIENT", "CDACCOUNTCLIENT", "CDACCOUNTCLIENTSELF", "CDGOODSOUT", "CDDOCUMPARENT"})
        if (data::Field &f = vecF(CardQ, key); f.IsNull())
            f.setAsInteger(0);
}

// With the save button off and nothing modified there is nothing to ask about, so the form closes
// at once. Otherwise the base decides, and if it allows closing and the view counts as saved, the
// card is refreshed. A refusal is passed on unchanged.
bool TVecselCardNewForm::CanClose()
{
    if (!SaveBtn->isEnabled() && !IsModified())
        return true;
    const bool result = TMoneyCardForm::CanClose();
    if (result && View() && View()->Saved())
        Refresh(true);
    return result;
}

} // namespace accounting
