/*
 * Builds and runs the card of an accounting statement, one DocumRef row edited through CardQ. The
 * constructor sets the select, the generated update and insert, the menus and the header; Init
 * then checks the document code, loads the currencies and lets the base classes open the card. On
 * the first opening, change handlers are attached to the currency, rate, amount and operation
 * fields. They keep the rate, its inverse and the rouble sum in step, with m_settingRate stopping
 * them from calling one another in circles. The recalculation menu item switches both the rouble
 * sum and the header calculator.
 */
#include "accounting/ref_card_new_form.h"

#include "accounting/accounting_common.h"
#include "accounting/header_grid.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/store_vars.h"
#include "views/docum_visible_calculator.h"
#include "views/document.h"
#include "views/document_list.h"
#include "views/kiv_sql_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace accounting {

namespace {

const QString kCaption = QStringLiteral("Бухгалтерская справка");
// The same number under which RegisterRefCard registers the card class. It is written to
// CDSIGNDOCUM, so the two must stay equal.
constexpr int kStatement = 45;

// The header with its client, firm, operation, base document and goods
// item; every reference keeps a row 0, so the inner joins meet a statement
// without any of them. The inverse rate is 1 where no rate is kept.
const QString kCardSelect = QStringLiteral(
    "select D.cdDocum, D.cdSignDocum, D.cdClientSelf, D.cdClient, D.cdEconomy, D.cdDocumParent, D.cdMain cdMainAdd,\n"
    "  D.DocNumber, D.DocDate, D.RealDate, D.Document, D.Comment, D.SummaDocum, D.SummaDocumVisible,\n"
    "  D.SummaDocumPrev, D.SummaDocumPrevVisible, D.cdProd, D.Prod, D.ProdVisible, D.Prod_P, D.MoneyRate, D.NDS,\n"
    "  D.NDSVisible, D.NDS_P, D.cdAccountClient, D.cdAccountClientSelf, D.cdMoney, D.flTempDiffNU,\n"
    "  D.cdClientEmployee, iif(coalesce(D.MoneyRate, 0) = 0, 1, 1 / D.MoneyRate) MoneyRateObr,\n"
    "  CR.Client, C2.Client Rekviz, ER.Economy, DRp.DocNumber DocNumberP, DRp.DocDate DocDateP,\n"
    "  iif(D.cdDocumParent = 0, '', SD.Name) NameDocP,\n"
    "  MAdd.Obozn MainAdd, CE.Client ClientEmployee\n"
    "from DocumRef D\n"
    "  join ClientRef CR on CR.cdClient = D.cdClient\n"
    "  join ClientRef C2 on C2.cdClient = D.cdClientSelf\n"
    "  join EconomyRef ER on ER.cdEconomy = D.cdEconomy\n"
    "  join DocumRef DRp on DRp.cdDocum = D.cdDocumParent\n"
    "  join SignDocumRef SD on SD.cdSignDocum = DRp.cdSignDocum\n"
    "  join MainRef MAdd on MAdd.cdMain = D.cdMain\n"
    "  left join ClientRef CE on CE.cdClient = D.cdClientEmployee\n"
    "where D.cdDocum = :cdDocum");

// The columns the card writes, and the parameter each takes.
const std::pair<const char *, const char *> kWritten[] = {
    {"CDSIGNDOCUM", "CDSIGNDOCUM"},
    {"CDCLIENTSELF", "CDCLIENTSELF"},
    {"CDCLIENT", "CDCLIENT"},
    {"CDECONOMY", "CDECONOMY"},
    {"CDDOCUMPARENT", "CDDOCUMPARENT"},
    {"DOCNUMBER", "DOCNUMBER"},
    {"DOCDATE", "DOCDATE"},
    {"REALDATE", "REALDATE"},
    {"DOCUMENT", "DOCUMENT"},
    {"COMMENT", "COMMENT"},
    {"SUMMADOCUMVISIBLE", "SUMMADOCUMVISIBLE"},
    {"SUMMADOCUM", "SUMMADOCUM"},
    {"SUMMADOCUMPREVVISIBLE", "SUMMADOCUMPREVVISIBLE"},
    {"CDPROD", "CDPROD"},
    {"PRODVISIBLE", "PRODVISIBLE"},
    {"PROD_P", "PROD_P"},
    {"NDSVISIBLE", "NDSVISIBLE"},
    {"NDS_P", "NDS_P"},
    {"CDACCOUNTCLIENT", "CDACCOUNTCLIENT"},
    {"CDACCOUNTCLIENTSELF", "CDACCOUNTCLIENTSELF"},
    {"CDMONEY", "CDMONEY"},
    {"MONEYRATE", "MONEYRATE"},
    {"FLTEMPDIFFNU", "FLTEMPDIFFNU"},
    {"SUMMADOCUMPREV", "SUMMADOCUMPREV"},
    {"PROD", "PROD"},
    {"NDS", "NDS"},
    {"CDMAIN", "CDMAINADD"},
};

// Builds the update from kWritten as comma-separated assignments. Only CDMAIN takes a parameter of
// another name: its entry becomes CDMAIN = :CDMAINADD, after the alias the select gives that
// column. The key CDDOCUM is not in the table, so saving changes can't renumber a statement.
QString updateSql()
{
    QStringList sets;
    for (const auto &[column, param] : kWritten)
        sets << QLatin1String(column) + QStringLiteral(" = :") + QLatin1String(param);
    return QStringLiteral("UPDATE DocumRef SET ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" WHERE cdDocum = :OLD_cdDocum");
}

// Fills the column and parameter lists in one loop over kWritten, so they stay in the same order,
// and a column added there reaches both the insert and the update. CDDOCUM is put in first by hand
// because kWritten leaves it out.
QString insertSql()
{
    QStringList columns{QStringLiteral("CDDOCUM")};
    QStringList params{QStringLiteral(":CDDOCUM")};
    for (const auto &[column, param] : kWritten) {
        columns << QLatin1String(column);
        params << QLatin1Char(':') + QLatin1String(param);
    }
    return QStringLiteral("INSERT INTO DocumRef (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
           + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The name must be a column or alias of the query's select, or a calculated field added to it,
// since the lookup result is dereferenced at once.
data::Field &F(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// A rate or inverse rate that is neither empty nor 0 inverted, else 1: never
// a division by zero.
double inverted(const data::Field &field)
{
    // A rate of 80 gives 0.0125, and 0.0125 gives 80 back. The fallback of 1 matches the one in
    // kCardSelect, so an empty rate reads the same before and after saving.
    return field.IsNull() || field.AsFloat() == 0 ? 1.0 : 1.0 / field.AsFloat();
}

} // namespace

TRefCardNewForm::TRefCardNewForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("RefCardNewForm"));
    setWindowTitle(kCaption);
    CardQ->setSQL(kCardSelect);
    CardUpd->setModifySQL({updateSql()});
    CardUpd->setInsertSQL({insertSql()});
    CardUpd->setDeleteSQL({QStringLiteral("DELETE FROM DocumRef WHERE cdDocum = :OLD_cdDocum")});
    // FROMNAME and REASON exist only in memory: neither is in the select or in kWritten, and the
    // handler below fills them from other fields of the record.
    CardQ->AddField(QStringLiteral("FROMNAME"), data::FieldType::String, data::FieldKind::Calculated, 255);
    CardQ->AddField(QStringLiteral("REASON"), data::FieldType::String, data::FieldKind::Calculated, 255);
    CardQ->OnCalcFields = [this](data::DataSet &) {
        F(CardQ, "FROMNAME").setAsString(F(CardQ, "CLIENT").AsString().trimmed());
        QString base;
        // Parent 0 means no base document, so base stays empty and REASON is just the statement's
        // own text. With a parent called "Счет", number 12, dated 5 March 2024, and the text
        // "аванс", REASON becomes "Счет № 12 от 05.03.2024 аванс".
        if (F(CardQ, "CDDOCUMPARENT").AsInteger() != 0) {
            const data::Field &date = F(CardQ, "DOCDATEP");
            base =
                F(CardQ, "NAMEDOCP").AsString().trimmed() + QStringLiteral(" № ")
                + F(CardQ, "DOCNUMBERP").AsString().trimmed() + QStringLiteral(" от ")
                + (date.IsNull() ? QString() : rtl::dateOf(date.AsDateTime()).toString(QStringLiteral("dd.MM.yyyy")));
        }
        // The inner trim drops the space left after "от" when the base document has no date; the
        // outer one drops the joining space when either part is empty.
        F(CardQ, "REASON").setAsString((base.trimmed() + QLatin1Char(' ') + F(CardQ, "DOCUMENT").AsString()).trimmed());
    };
    DCQ = detail::newQuery(this, "DCQ");
    // Holds the debit and credit accounts of one operation; openAccounts sets the parameter and
    // opens it.
    DCQ->setSQL(QStringLiteral("select E.Debet, E.Credit From EconomySingleList E Where (E.cdEconomy = :cdEconomy)"));

    EconomyMI->setText(QStringLiteral("Хоз. операция"));
    EconomyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EconomyBtn"), QStringLiteral("Хозяйственные операции"),
                                 QStringLiteral("reports"));
    addSpeedButton(EconomyBtn);
    // The button triggers the menu action instead of having a handler of its own, so both ways of
    // choosing an operation run the same code.
    connect(EconomyBtn, &QAbstractButton::clicked, EconomyMI, &QAction::trigger);

    QMenu *refs = menuBar()->addMenu(QStringLiteral("Справочники"));
    RatesMI = refs->addAction(QStringLiteral("Курсы валют"));
    RatesMI->setObjectName(QStringLiteral("RatesMI"));
    connect(RatesMI, &QAction::triggered, this, [this] { ui::guarded([] { views::ShowCurrencyRates(); }, this); });
    QMenu *state = menuBar()->addMenu(QStringLiteral("Состояние"));
    RecalcMI = state->addAction(QStringLiteral("Пересчет полей"));
    RecalcMI->setObjectName(QStringLiteral("RecalcMI"));
    RecalcMI->setCheckable(true);
    // Recalculation starts switched on. CardQAfterOpen passes this state to the header calculator,
    // and sumChanged reads it directly.
    RecalcMI->setChecked(true);
    detail::onGuarded(this, RecalcMI, &QAction::triggered, &TRefCardNewForm::RecalcMIClick);
    TempDiffMI = detail::addTempDiffMenu(*this, TempDiffMIs, [this](int value) { TempDiffClick(value); });
    QMenu *money = menuBar()->addMenu(QStringLiteral("Валюта"));
    SetRateMI = money->addAction(QStringLiteral("Проставить курс"));
    SetRateMI->setObjectName(QStringLiteral("SetRateMI"));
    detail::onGuarded(this, SetRateMI, &QAction::triggered, &TRefCardNewForm::SetRateMIClick);

    buildHeader();
    HelpMI->setText(kCaption);
    setWidthMin(640);
    resize(720, 480);
}

TRefCardNewForm::~TRefCardNewForm()
{
    // CardQ comes from the base class and is still there when this body ends, while the handler
    // captures this form. Clearing it keeps the base's teardown from calling into a part already
    // destroyed.
    CardQ->OnCalcFields = nullptr;
}

// Lays out the header from top to bottom through HeaderGrid, which binds the editors to CardDS.
// Labelled fields start in columns 0, 2 or 4, so a row takes up to three of them, and nextRow must
// follow before the next row is filled. It relies on CardDS and the query made by the base
// constructor.
void TRefCardNewForm::buildHeader()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout();
    layout->addLayout(grid);
    detail::HeaderGrid h(central, grid, CardDS);
    const auto reference = [&](const char *name, const QString &caption, const char *refName, const char *key,
                               const char *value, controls::TobContext *ctx) {
        controls::TKivDBRefEdit *e = HeaderRefEdit(central, name, caption, refName, key, value, ctx);
        h.wide(e);
        return e;
    };
    // The operation and the goods item are chosen for the firm, the type and
    // the statement's date.
    const auto headerContext = [this](const char *name) {
        auto *c = new controls::TobContext(this);
        c->setObjectName(QLatin1String(name));
        // FROMDATE and TODATE both read DOCDATE, so the period is a single day: a statement of
        // 05.03.2024 gives that date as both limits. The items point at CardQ's fields instead of
        // holding copied values.
        for (const auto &[item, field] : {std::pair{"CDCLIENTSELF", "CDCLIENTSELF"},
                                          {"CDSIGNDOCUM", "CDSIGNDOCUM"},
                                          {"FROMDATE", "DOCDATE"},
                                          {"TODATE", "DOCDATE"}}) {
            controls::TobContextItem &i = c->Items().Add(QLatin1String(item));
            i.SetDataSet(CardQ);
            i.SetExpression(QLatin1String(field));
        }
        return c;
    };

    NumberE = h.edit("NumberE", "DOCNUMBER");
    h.labelled(QStringLiteral("№"), NumberE, 0);
    DateE = h.date("DateE", "DOCDATE");
    h.labelled(QStringLiteral("Дата"), DateE, 2);
    h.labelled(QStringLiteral("Код"), h.edit("CodeE", "CDDOCUM", true), 4);
    h.nextRow();
    MoneyCB = new controls::TDBLookupCombo(central);
    MoneyCB->setObjectName(QStringLiteral("MoneyCB"));
    MoneyCB->setDataSource(CardDS);
    MoneyCB->setDataField(QStringLiteral("CDMONEY"));
    h.labelled(QStringLiteral("Валюта"), MoneyCB, 0);
    // The editor is bound to the inverse rate, which the select computes and kWritten does not
    // save. An entry here reaches the database only because inverseRateChanged turns it into
    // MONEYRATE.
    RateE = h.edit("RateE", "MONEYRATEOBR");
    h.labelled(QStringLiteral("Курс"), RateE, 2);
    SummaCurE = h.edit("SummaCurE", "SUMMADOCUM");
    SummaCurE->setDisplayFormat(QStringLiteral("#0.00"));
    h.labelled(QStringLiteral("Сумма в валюте"), SummaCurE, 4);
    h.nextRow();
    SummaE = h.edit("SummaE", "SUMMADOCUMVISIBLE");
    SummaE->setDisplayFormat(QStringLiteral("#0.00"));
    h.labelled(QStringLiteral("Сумма"), SummaE, 0);
    NDSPE = h.edit("NDSPE", "NDS_P");
    h.labelled(QStringLiteral("НДС%"), NDSPE, 2);
    NDSE = h.edit("NDSE", "NDSVISIBLE");
    NDSE->setDisplayFormat(QStringLiteral("#0.00"));
    h.labelled(QStringLiteral("НДС"), NDSE, 4);
    h.nextRow();
    ClientE = reference("ClientE", QStringLiteral("Клиент "), "ClientRef", "CDCLIENT", "CLIENT",
                        detail::fieldListContext(this, "ClientC", "cdAccountClient=cdAccount"));
    RekvizE = reference("RekvizE", QStringLiteral("Реквизит "), "FirmRef", "CDCLIENTSELF", "REKVIZ",
                        detail::fieldListContext(this, "RekvizC", "cdAccountClientSelf=cdAccount"));
    EconomyE = reference("EconomyE", QStringLiteral("Хоз.операция "), "EconomyRef", "CDECONOMY", "ECONOMY",
                         headerContext("EconomyC"));
    auto *accounts = new QHBoxLayout();
    // The asterisks stand for "no accounts known"; openAccounts puts them back whenever it has no
    // operation row to show.
    DebetL = new QLabel(QStringLiteral("***"), central);
    DebetL->setObjectName(QStringLiteral("DebetL"));
    CreditL = new QLabel(QStringLiteral("***"), central);
    CreditL->setObjectName(QStringLiteral("CreditL"));
    accounts->addWidget(new QLabel(QStringLiteral("Дебет"), central));
    accounts->addWidget(DebetL);
    accounts->addSpacing(24);
    accounts->addWidget(new QLabel(QStringLiteral("Кредит"), central));
    accounts->addWidget(CreditL);
    accounts->addStretch();
    auto *accountsRow = new QWidget(central);
    accountsRow->setLayout(accounts);
    h.wide(accountsRow);
    MainE =
        reference("MainE", QStringLiteral("Номенклатура "), "MainRef", "CDMAINADD", "MAINADD", headerContext("MainC"));
    h.labelled(QStringLiteral("Основание"), h.edit("DocumentE", "DOCUMENT"), 0, 5);
    h.nextRow();
    // The name, number and date of the base document come from joined rows and are not in
    // kWritten, so these three editors only show them.
    h.labelled(QStringLiteral("Документ"), h.edit("NameDocPE", "NAMEDOCP", true), 0);
    h.labelled(QStringLiteral("№"), h.edit("DocNumberPE", "DOCNUMBERP", true), 2);
    h.labelled(QStringLiteral("от"), h.edit("DocDatePE", "DOCDATEP", true), 4);
    h.nextRow();
    h.labelled(QStringLiteral("Комментарий"), h.edit("CommentE", "COMMENT"), 0, 5);
    h.nextRow();
    layout->addStretch();
    setCentralWidget(central);
}

QString TRefCardNewForm::ReportGroup() const
{
    return QStringLiteral("RefCardMain");
}

// Extends the base list with four sums, all of which kWritten saves in the statement's own row.
QStringList TRefCardNewForm::ZeroSumFields() const
{
    // The statement writes its national sums itself.
    return TMoneyCardForm::ZeroSumFields() << QStringLiteral("SUMMADOCUM") << QStringLiteral("SUMMADOCUMPREV")
                                           << QStringLiteral("NDS") << QStringLiteral("PROD");
}

// The order matters: the document code is checked and the currency list filled before the money
// card's own Init runs, and the calculator, accounts and menu are brought up to date after it.
// Cancelling in the first step ends the opening before anything else is touched.
void TRefCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    // The documents' opening: the type's caption and the common report
    // group "DocCardMain".
    views::TDocumentForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    // A view with code 0 names no document, so the opening stops with an error the user can read
    // instead of an empty card.
    if (View() && View()->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    if (data::Connection *db = CardQ->connection())
        MoneyCB->setList(*db, QStringLiteral("select * From MoneyRef"), QStringLiteral("CDMONEY"),
                         QStringLiteral("MONEY"));
    TMoneyCardForm::Init(SelectMode, Cancel);
    if (HeaderCalculator)
        HeaderCalculator->setActive(RecalcMI->isChecked());
    openAccounts();
    followTempDiff();
}

void TRefCardNewForm::CardQAfterOpen()
{
    // A missing calculator marks the first opening. Later openings skip this block; otherwise the
    // handlers would be added again and a single change would run them several times.
    if (!HeaderCalculator) {
        // The currency's handlers run before the calculator's.
        F(CardQ, "CDMONEY").addChangeHandler([this](data::Field &) { currencyChanged(); });
        F(CardQ, "MONEYRATEOBR").addChangeHandler([this](data::Field &) { inverseRateChanged(); });
        F(CardQ, "MONEYRATE").addChangeHandler([this](data::Field &) { sumChanged(); });
        // The amount and the direct rate share one handler, since a change of either factor
        // changes the rouble sum.
        F(CardQ, "SUMMADOCUM").addChangeHandler([this](data::Field &) { sumChanged(); });
        F(CardQ, "CDECONOMY").addChangeHandler([this](data::Field &) { openAccounts(); });
        CreateHeaderCalculator();
        HeaderCalculator->setActive(RecalcMI->isChecked());
    }
    openAccounts();
    followTempDiff();
}

void TRefCardNewForm::CardQAfterInsert()
{
    // The defaults set the rouble and its rate together; no rate is looked up.
    // nor does the calculator rework the VAT rate from the empty sums.
    m_settingRate = true;
    if (HeaderCalculator)
        HeaderCalculator->setActive(false);
    // Runs on every way out, an exception included, so a failed default can't leave the rate
    // handlers silenced. The calculator returns to the menu's state, not simply to on.
    const auto done = qScopeGuard([this] {
        m_settingRate = false;
        if (HeaderCalculator)
            HeaderCalculator->setActive(RecalcMI->isChecked());
    });
    F(CardQ, "CDSIGNDOCUM").setAsInteger(kStatement);
    QString date;
    int firm = 0;
    // A statement created from a document list takes its firm and closing date from that list.
    // With another owner or none the cast gives null, and the shared StoreVars are used; without
    // those the firm stays 0 and the date empty.
    const auto *journal = Document() ? dynamic_cast<const views::TDocumentList *>(Document()->OwnerList()) : nullptr;
    if (journal) {
        date = rtl::dateOf(journal->StopDate()).toString(QStringLiteral("dd.MM.yyyy"));
        firm = journal->cdClientSelf();
    } else if (shell::StoreVars) {
        date = shell::StoreVars->StopDate();
        firm = shell::StoreVars->cdClientSelf();
    }
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // REKVIZ is a joined name that a new record has not read yet, so it is filled by hand to show
    // the firm at once.
    if (firm != 0)
        F(CardQ, "REKVIZ").setAsString(detail::firmName(firm));
    // With m_settingRate up, the currency's handler returns at once, so the two rates of 1 written
    // next are not replaced by a lookup.
    F(CardQ, "CDMONEY").setAsInteger(1);
    F(CardQ, "MONEYRATE").setAsFloat(1);
    F(CardQ, "MONEYRATEOBR").setAsFloat(1);
    const int rule =
        shell::DBIni ? shell::DBIni->ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), 0) : 0;
    // Rule 0, also used without settings, takes today's date, 1 asks the server and 2 takes the
    // StoreVars closing date. Any other value keeps the date found above, which may come from the
    // document list.
    if (rule == 0) {
        date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    } else if (rule == 1) {
        shell::ServerDateStr(date);
    } else if (rule == 2 && shell::StoreVars) {
        date = shell::StoreVars->StopDate();
    }
    // Ten characters are exactly dd.MM.yyyy, so a time after the date is cut off: "31.12.2024
    // 10:15" becomes 31.12.2024. Text that gives no valid date leaves both date fields as they
    // were.
    const QDate day = QDate::fromString(date.left(10), QStringLiteral("dd.MM.yyyy"));
    if (day.isValid()) {
        F(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(day));
        F(CardQ, "REALDATE").setAsDateTime(rtl::toDate(day));
    }
    data::Field &vat = F(CardQ, "NDS_P");
    // Only an empty or zero VAT rate is replaced. The default is read for the firm and date
    // settled above, so this step has to come after them.
    if (vat.IsNull() || vat.AsFloat() == 0) {
        const double rate = shell::DBIni ? shell::DBIni->GetOptFloat(firm, 1, date, QStringLiteral("constants"),
                                                                     QStringLiteral("nds"), 0)
                                         : 0;
        vat.setAsFloat(rate);
    }
    // Zero, not null, stands for "none": kCardSelect joins the client, operation, base document
    // and goods item with inner joins, and a null key would make the saved statement drop out of
    // its own select. Setting CDECONOMY also runs openAccounts through its handler.
    for (const char *key :
         {"CDCLIENT", "CDECONOMY", "CDDOCUMPARENT", "CDMAINADD", "CDPROD", "CDACCOUNTCLIENT", "CDACCOUNTCLIENTSELF"})
        F(CardQ, key).setAsInteger(0);
    F(CardQ, "FLTEMPDIFFNU").setAsInteger(1);
    F(CardQ, "CDCLIENTEMPLOYEE").setAsInteger(shell::cdClientUserGlb);
    F(CardQ, "CLIENTEMPLOYEE").setAsString(shell::UserFIOGlb);
    followTempDiff();
}

// Last corrections before saving. An empty or zero firm falls back to the one in StoreVars, the
// type is set to 45 whatever the record held, and a null goods item becomes 0 so that the inner
// join to MainRef still finds a row.
void TRefCardNewForm::CardQBeforePost()
{
    data::Field &firm = F(CardQ, "CDCLIENTSELF");
    if (firm.IsNull() || firm.AsInteger() == 0)
        firm.setAsInteger(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    F(CardQ, "CDSIGNDOCUM").setAsInteger(kStatement);
    if (F(CardQ, "CDMAINADD").IsNull())
        F(CardQ, "CDMAINADD").setAsInteger(0);
}

void TRefCardNewForm::DSDataChange(data::DataSource *Source)
{
    TMoneyCardForm::DSDataChange(Source);
    // Publishes the current goods item in the shared record after the base class has done its
    // part. A closed or empty card gives 0, so the item of an earlier statement does not linger.
    GlbRec().cdMain = CardQ->Active() && !CardQ->IsEmpty() ? F(CardQ, "CDMAINADD").AsInteger() : 0;
}

void TRefCardNewForm::openAccounts()
{
    // Closing comes first so that the new operation code takes effect on the next Open. The labels
    // are reset before the checks, so an early return shows asterisks and not the previous
    // operation's accounts.
    DCQ->Close();
    DebetL->setText(QStringLiteral("***"));
    CreditL->setText(QStringLiteral("***"));
    if (!CardQ->Active() || CardQ->IsEmpty() || !DCQ->connection())
        return;
    DCQ->ParamByName(QStringLiteral("cdEconomy")).setAsInteger(F(CardQ, "CDECONOMY").AsInteger());
    DCQ->Open();
    if (DCQ->IsEmpty())
        return;
    DebetL->setText(DCQ->FieldByName(QStringLiteral("Debet"))->AsString().trimmed());
    CreditL->setText(DCQ->FieldByName(QStringLiteral("Credit"))->AsString().trimmed());
}

void TRefCardNewForm::currencyChanged()
{
    if (m_settingRate)
        return;
    // Raised while both rates are written, because each write fires a handler: MONEYRATE would
    // compute the sum too early, and MONEYRATEOBR would recompute the rate just looked up. The
    // guard lowers the flag if the lookup throws.
    m_settingRate = true;
    const auto done = qScopeGuard([this] { m_settingRate = false; });
    const double rate = views::SelectMoneyRate(F(CardQ, "CDMONEY").AsInteger(), F(CardQ, "DOCDATE").AsDateTime());
    F(CardQ, "MONEYRATE").setAsFloat(rate);
    F(CardQ, "MONEYRATEOBR").setAsFloat(inverted(F(CardQ, "MONEYRATE")));
    // Lowered by hand before the guard does it, as sumChanged returns at once while the flag is
    // up. The sum is thus computed once, from the final rate.
    m_settingRate = false;
    sumChanged();
}

// Carries an entered inverse rate over to MONEYRATE. An entry of 0.0125 gives 80, so an amount of
// 100 becomes 8000 roubles; an empty or zero entry gives a rate of 1. The flag keeps the MONEYRATE
// handler quiet until the explicit sumChanged at the end.
void TRefCardNewForm::inverseRateChanged()
{
    if (m_settingRate)
        return;
    m_settingRate = true;
    const auto done = qScopeGuard([this] { m_settingRate = false; });
    F(CardQ, "MONEYRATE").setAsFloat(inverted(F(CardQ, "MONEYRATEOBR")));
    m_settingRate = false;
    sumChanged();
}

void TRefCardNewForm::sumChanged()
{
    // The rouble sum follows the currency amount while fields recalculate.
    if (m_settingRate || !RecalcMI->isChecked() || !CardQ->isEditing())
        return;
    // Only the rouble sum is written, and it has no handler here that leads back to the currency
    // amount, so a rouble sum typed by hand stays until the amount or rate changes again.
    F(CardQ, "SUMMADOCUMVISIBLE").setAsFloat(F(CardQ, "SUMMADOCUM").AsFloat() * F(CardQ, "MONEYRATE").AsFloat());
}

void TRefCardNewForm::SetRateMIClick()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    // Edit mode is needed both for writing the rates and for sumChanged, which does nothing on a
    // record that is not being edited.
    if (!CardQ->isEditing())
        CardQ->Edit();
    // Repeats the lookup for the unchanged currency. This is how a new document date reaches the
    // rate, as no handler attached here follows DOCDATE.
    currencyChanged();
}

void TRefCardNewForm::RecalcMIClick()
{
    // Before the first opening there is no calculator; CardQAfterOpen reads the menu state when it
    // creates one. Switching recalculation back on does not itself recompute the rouble sum.
    if (HeaderCalculator)
        HeaderCalculator->setActive(RecalcMI->isChecked());
}

void TRefCardNewForm::TempDiffClick(int Value)
{
    detail::setTempDiff(*CardQ, Value);
    // The menu is refreshed from the record after the change, so its marks follow what the card
    // holds and not merely what was clicked.
    followTempDiff();
}

void TRefCardNewForm::followTempDiff()
{
    detail::followTempDiff(TempDiffMI, TempDiffMIs, *CardQ);
}

} // namespace accounting
