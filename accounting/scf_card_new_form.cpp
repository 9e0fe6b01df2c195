/*
 * Shows one VAT invoice as an editable card bound to a DocumRef row. The constructor sets the SQL,
 * commands and menus, and Init runs the base form's start and then brings the controls in line
 * with the row. Opening the row decides whether it is another user's, and from that, the base
 * document and the type SCFReadOnlyFields works out which fields are locked. A save passes
 * CardQBeforePost, which checks the parties and notes a changed number; SaveClick then rereads the
 * row and tells other windows. m_notOwn and m_copyNumber carry the results between these steps.
 */
#include "accounting/scf_card_new_form.h"

#include "accounting/accounting_common.h"
#include "accounting/header_grid.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_openers.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace accounting {

namespace {

const QString kCaption = QStringLiteral("Счёт-фактура");

// The header with its parties, the author and the base document with its
// type; every reference keeps a row 0, so the inner joins meet an invoice
// without a base or a partner too.
const QString kCardSelect = QStringLiteral(
    "select D.cdDocum, D.cdSignDocum, D.cdClientSelf, D.cdClient, D.cdEconomy, D.cdDocumParent, D.DocNumber,\n"
    "  D.DocDate, D.RealDate, D.Document, D.Comment, D.SummaDocumVisible, D.SummaDocumPrevVisible, D.cdProd,\n"
    "  D.ProdVisible, D.Prod_P, D.NDSVisible, D.NDS_P, D.cdAccountClient, D.cdAccountClientSelf, D.cdMoney,\n"
    "  D.cdClientWill, D.MoneyRate, D.SummaDocum, D.UserName, D.flTempDiffNU, D.cdClientEmployee, D.Options,\n"
    "  C1.Client ClientSelf, C2.Client, C3.Client ClientWill, DP.DocNumber P_DocNumber, DP.DocDate P_DocDate,\n"
    "  S.Name SignDocum, CEmp.Client ClientEmployee\n"
    "from DocumRef D\n"
    "  join ClientRef C1 on C1.cdClient = D.cdClientSelf\n"
    "  join ClientRef C2 on C2.cdClient = D.cdClient\n"
    "  join ClientRef C3 on C3.cdClient = D.cdClientWill\n"
    "  join DocumRef DP on DP.cdDocum = D.cdDocumParent\n"
    "  join SignDocumRef S on S.cdSignDocum = DP.cdSignDocum\n"
    "  join ClientRef CEmp on CEmp.cdClient = D.cdClientEmployee\n"
    "where D.cdDocum = :cdDocum");

// One list feeds both the INSERT and the UPDATE, so a column added here enters both and must also
// be in kCardSelect to have a value. SUMMADOCUM is selected but not listed: neither statement
// writes it.
const QString kColumns = QStringLiteral(
    "CDDOCUM, CDSIGNDOCUM, CDDOCUMPARENT, CDCLIENTSELF, CDCLIENT, DOCNUMBER, DOCDATE, REALDATE, COMMENT, CDECONOMY,\n"
    "  NDS_P, DOCUMENT, CDACCOUNTCLIENT, CDACCOUNTCLIENTSELF, SUMMADOCUMVISIBLE, NDSVISIBLE, PRODVISIBLE, PROD_P,\n"
    "  CDPROD, CDMONEY, MONEYRATE, CDCLIENTWILL, SUMMADOCUMPREVVISIBLE, FLTEMPDIFFNU, OPTIONS");

// Keeps the order of kColumns, so each value in the INSERT meets its own column. The trim matters
// because the list has line breaks: the piece holding a newline and NDS_P becomes ":NDS_P".
QString columnParams()
{
    QStringList params;
    for (const QString &c : kColumns.split(QLatin1Char(','), Qt::SkipEmptyParts))
        params << QLatin1Char(':') + c.trimmed();
    return params.join(QStringLiteral(", "));
}

// Gives pairs such as "DOCNUMBER = :DOCNUMBER". The key is left out because the UPDATE only looks
// the row up by it, through :OLD_cdDocum.
QString columnAssignments()
{
    QStringList sets;
    for (const QString &c : kColumns.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (c.trimmed() != QLatin1String("CDDOCUM"))
            sets << c.trimmed() + QStringLiteral(" = :") + c.trimmed();
    return sets.join(QStringLiteral(",\n  "));
}

// The fields that follow the ownership alone, and those an invoice made
// from a base keeps open for the accountant.
const QStringList kOwnFields = {QStringLiteral("DOCNUMBER"), QStringLiteral("DOCDATE"),  QStringLiteral("REALDATE"),
                                QStringLiteral("COMMENT"),   QStringLiteral("DOCUMENT"), QStringLiteral("NDS_P")};
// Tested last in SCFReadOnlyFields, so these stay open even on another user's invoice. The paid
// mark is a bit of OPTIONS and depends on this.
const QStringList kAlwaysWritable = {QStringLiteral("OPTIONS"), QStringLiteral("FLTEMPDIFFNU")};
// What a change of the VAT rate recalculates: writable as the number is.
const QStringList kRecalculated = {QStringLiteral("NDSVISIBLE"), QStringLiteral("PROD_P"),
                                   QStringLiteral("PRODVISIBLE"), QStringLiteral("SUMMADOCUMPREVVISIBLE"),
                                   QStringLiteral("SUMMADOCUMVISIBLE")};

// The result is dereferenced unchecked, so the name must be one that kCardSelect returns or the
// constructor adds, and the query must have its fields.
data::Field &F(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

// Works from the state alone, without query or widgets. Take a saved type 28 of one's own, made
// from a base, numbered "15", without the renumbering right: CDCLIENT is locked by the base,
// DOCNUMBER by its number, while COMMENT and OPTIONS stay open. The keys of the result are upper
// case whatever the case of the input.
QMap<QString, bool> SCFReadOnlyFields(const TSCFEditState &State, const QStringList &Fields)
{
    QMap<QString, bool> readOnly;
    // A new invoice is open, and so is type 30 even with a base; the others lock once saved if
    // they have a base or belong to someone else.
    const bool locked = !State.IsNew && (State.HasBase || State.NotOwn) && State.cdSignDocum != 30;
    // Type 29 is exempt, and "0" counts as a number not given yet. Other text, even an empty one,
    // is fixed without the right, and IsNew plays no part.
    const bool numberFixed =
        State.cdSignDocum != 29 && State.DocNumber.trimmed() != QLatin1String("0") && !State.MayRenumber;
    for (const QString &name : Fields) {
        const QString upper = name.toUpper();
        // The order of the tests is the rule: the general lock first, then ownership replaces it
        // for the own fields, then the fixed number can only add to it, and the always writable
        // fields override everything before.
        bool ro = locked;
        if (kOwnFields.contains(upper))
            ro = State.NotOwn;
        if (upper == QLatin1String("DOCNUMBER"))
            ro = ro || numberFixed;
        if (kAlwaysWritable.contains(upper))
            ro = false;
        readOnly.insert(upper, ro);
    }
    return readOnly;
}

TSCFCardNewForm::TSCFCardNewForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("SCFCardNewForm"));
    setWindowTitle(kCaption);
    CardQ->setSQL(kCardSelect);
    CardUpd->setModifySQL((QStringLiteral("UPDATE DocumRef SET\n  ") + columnAssignments()
                           + QStringLiteral("\nWHERE cdDocum = :OLD_cdDocum"))
                              .split(QLatin1Char('\n')));
    CardUpd->setInsertSQL((QStringLiteral("INSERT INTO DocumRef (") + kColumns + QStringLiteral(")\nVALUES (")
                           + columnParams() + QLatin1Char(')'))
                              .split(QLatin1Char('\n')));
    CardUpd->setDeleteSQL({QStringLiteral("DELETE FROM DocumRef WHERE cdDocum = :OLD_cdDocum")});
    // Being calculated, REASON is in neither write statement, and ApplyReadOnly passes it over
    // because it takes data fields only.
    CardQ->AddField(QStringLiteral("REASON"), data::FieldType::String, data::FieldKind::Calculated, 255);
    CardQ->OnCalcFields = [this](data::DataSet &) {
        QString reason;
        // Without a base the join meets row 0, whose name and number mean nothing here, so the
        // text stays empty. With one it reads like the type's name followed by "№ 15 от
        // 03.02.2024"; a base without a date ends after "от".
        if (F(CardQ, "CDDOCUMPARENT").AsInteger() != 0) {
            const data::Field &date = F(CardQ, "P_DOCDATE");
            reason =
                F(CardQ, "SIGNDOCUM").AsString().trimmed() + QStringLiteral(" № ")
                + F(CardQ, "P_DOCNUMBER").AsString().trimmed() + QStringLiteral(" от ")
                + (date.IsNull() ? QString() : rtl::dateOf(date.AsDateTime()).toString(QStringLiteral("dd.MM.yyyy")));
        }
        F(CardQ, "REASON").setAsString(reason);
    };

    // The base-document and operations commands; the save's opposite.
    EconomyMI->setText(QStringLiteral("Хоз. опер."));
    EconomyMI->setShortcut(QKeySequence(Qt::Key_F5));
    EconomyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EconomyBtn"), QStringLiteral("Хоз. операция <F5>"),
                                 QStringLiteral("reports"));
    addSpeedButton(EconomyBtn);
    // The button only triggers the menu action, so both ways lead to the same handler and the
    // command is wired once.
    connect(EconomyBtn, &QAbstractButton::clicked, EconomyMI, &QAction::trigger);
    BaseBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("BaseBtn"), QStringLiteral("Основание <F10>"),
                              QStringLiteral("view"));
    addSpeedButton(BaseBtn);
    BaseMI = new QAction(QStringLiteral("Основание"), this);
    BaseMI->setObjectName(QStringLiteral("BaseMI"));
    BaseMI->setShortcut(QKeySequence(Qt::Key_F10));
    // Goes before the third item of the menu. With fewer items value(2) gives null, and Qt then
    // appends the action at the end.
    MainMI->insertAction(MainMI->actions().value(2), BaseMI);
    detail::onGuarded(this, BaseBtn, &QAbstractButton::clicked, &TSCFCardNewForm::BaseClick);
    detail::onGuarded(this, BaseMI, &QAction::triggered, &TSCFCardNewForm::BaseClick);

    // The save sends the number to the base's card, so it is the card's own.
    disconnect(SaveBtn, &QAbstractButton::clicked, this, nullptr);
    // A null slot drops every connection this signal has to the form. It must come before the
    // connects below, or it would remove them too; without it an earlier save handler would run
    // beside SaveClick.
    disconnect(SaveMI, &QAction::triggered, this, nullptr);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveClick(); }, this); });
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveClick(); }, this); });

    StateMI = menuBar()->addMenu(QStringLiteral("Состояние"));
    StateMI->setObjectName(QStringLiteral("StateMI"));
    PaidMI = StateMI->addAction(QStringLiteral("Оплачено"));
    PaidMI->setObjectName(QStringLiteral("PaidMI"));
    // A checkable action flips its tick before it emits triggered; PaidMIClick counts on that to
    // learn the former state.
    PaidMI->setCheckable(true);
    detail::onGuarded(this, PaidMI, &QAction::triggered, &TSCFCardNewForm::PaidMIClick);

    TempDiffMI = detail::addTempDiffMenu(*this, TempDiffMIs, [this](int value) { TempDiffClick(value); });

    buildHeader();
    HelpMI->setText(kCaption);
    setMinimumSize(575, 360);
    resize(680, 420);
}

TSCFCardNewForm::~TSCFCardNewForm()
{
    // The handler captures this form, so it is taken off before the rest of the form is torn down
    // and the query could still call it.
    CardQ->OnCalcFields = nullptr;
}

// Controls are placed row by row, so the order of the calls is the order on screen. The field name
// given to each edit is also what ApplyReadOnly uses to find the flag that governs it.
void TSCFCardNewForm::buildHeader()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout();
    layout->addLayout(grid);
    detail::HeaderGrid h(central, grid, CardDS);

    NumberE = h.edit("NumberE", "DOCNUMBER");
    h.labelled(QStringLiteral("№ Сч.-факт."), NumberE, 0);
    DateE = h.date("DateE", "DOCDATE");
    h.labelled(QStringLiteral("Дата заполн."), DateE, 2);
    h.labelled(QStringLiteral("Код"), h.edit("CodeE", "CDDOCUM", true), 4);
    h.nextRow();
    RealDateE = h.date("RealDateE", "REALDATE");
    h.labelled(QStringLiteral("Дата передачи"), RealDateE, 0);
    // Only the binding is set here; the list of currencies is loaded in Init, if the query has a
    // connection by then.
    MoneyCB = new controls::TDBLookupCombo(central);
    MoneyCB->setObjectName(QStringLiteral("MoneyCB"));
    MoneyCB->setDataSource(CardDS);
    MoneyCB->setDataField(QStringLiteral("CDMONEY"));
    h.labelled(QStringLiteral("Валюта"), MoneyCB, 2);
    h.nextRow();
    SummaE = h.edit("SummaE", "SUMMADOCUMVISIBLE");
    SummaE->setDisplayFormat(QStringLiteral("#0.00"));
    h.labelled(QStringLiteral("Сумма"), SummaE, 0);
    SummaRE = h.edit("SummaRE", "SUMMADOCUM", true);
    SummaRE->setDisplayFormat(QStringLiteral("#0.00"));
    h.labelled(QStringLiteral("Сумма р."), SummaRE, 2);
    h.nextRow();
    NDSPE = h.edit("NDSPE", "NDS_P");
    h.labelled(QStringLiteral("НДС"), NDSPE, 0);
    NDSE = h.edit("NDSE", "NDSVISIBLE");
    NDSE->setDisplayFormat(QStringLiteral("#0.00"));
    h.labelled(QStringLiteral("НДС, сумма"), NDSE, 2);
    h.nextRow();
    SelfE = HeaderRefEdit(central, "SelfE", QStringLiteral("Кто "), "FirmRef", "CDCLIENTSELF", "CLIENTSELF",
                          detail::fieldListContext(this, "SelfC", "cdAccountClientSelf=cdAccount"));
    h.wide(SelfE);
    ClientE = HeaderRefEdit(central, "ClientE", QStringLiteral("Партнер "), "ClientRef", "CDCLIENT", "CLIENT",
                            detail::fieldListContext(this, "ClientC", "cdAccountClient=cdAccount"));
    h.wide(ClientE);
    DocumentE = h.edit("DocumentE", "DOCUMENT");
    h.labelled(QStringLiteral("Документ"), DocumentE, 0, 5);
    h.nextRow();
    CommentE = h.edit("CommentE", "COMMENT");
    h.labelled(QStringLiteral("Комментарий"), CommentE, 0, 5);
    h.nextRow();
    ReasonM = new controls::TDBMemo(central);
    ReasonM->setObjectName(QStringLiteral("ReasonM"));
    ReasonM->setDataSource(CardDS);
    ReasonM->setDataField(QStringLiteral("REASON"));
    ReasonM->setReadOnly(true);
    ReasonM->setFixedHeight(48);
    h.labelled(QStringLiteral("Основание"), ReasonM, 0, 5);
    h.nextRow();
    h.labelled(QStringLiteral("Создал"), h.edit("ClientEmployeeE", "CLIENTEMPLOYEE", true), 0, 5);
    layout->addStretch();
    setCentralWidget(central);
}

// The open row's own type wins over the document's, which serves while there is no row. Type 30
// gets the group for prepayments, and any other, including 0 when neither is known, gets the
// common one.
QString TSCFCardNewForm::ReportGroup() const
{
    int type = Document() ? Document()->DocType() : 0;
    if (CardQ->Active() && !CardQ->IsEmpty() && !F(CardQ, "CDSIGNDOCUM").IsNull())
        type = F(CardQ, "CDSIGNDOCUM").AsInteger();
    return type == 30 ? QStringLiteral("SCFCardMainMoney") : QStringLiteral("SCFCardMain");
}

void TSCFCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    // Key 0 names no invoice and is refused before anything is loaded; -1 stands for a new one and
    // passes.
    if (View() && View()->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    setMinimumSize(575, 360);
    if (data::Connection *db = CardQ->connection())
        MoneyCB->setList(*db, QStringLiteral("select * From MoneyRef"), QStringLiteral("CDMONEY"),
                         QStringLiteral("MONEY"));
    TMoneyCardForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    // The call is made only if registered, so the card also opens without a report panel. It comes
    // after the base Init because ReportGroup prefers the type of the loaded row.
    if (entries.HasCall(panelEntry))
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(SpeedBtnPanel), ReportGroup(),
                                    QVariant::fromValue<QObject *>(menuBar())});
    ApplyReadOnly();
    followPaid();
    followTempDiff();
    UpdateCaption();
    DSDataChange(CardDS);
}

// A new card reads "Счёт-фактура-Новая (firm)", a saved one "Счёт-фактура №15 (firm)". SaveClick
// calls this again, since a save can change both the key and the number.
void TSCFCardNewForm::UpdateCaption()
{
    QString caption = kCaption;
    if (DocumentKey() == -1)
        caption += QStringLiteral("-Новая");
    else if (CardQ->Active() && !CardQ->IsEmpty())
        caption += QStringLiteral(" №") + F(CardQ, "DOCNUMBER").AsString().trimmed();
    setWindowTitle(caption + QStringLiteral(" (") + shell::ClientSelfGlb + QLatin1Char(')'));
}

TSCFEditState TSCFCardNewForm::editState() const
{
    TSCFEditState s;
    s.IsNew = DocumentKey() == -1;
    // Without a row only IsNew is known; the other members keep their defaults.
    if (!CardQ->Active() || CardQ->IsEmpty())
        return s;
    s.cdSignDocum = F(CardQ, "CDSIGNDOCUM").AsInteger();
    s.HasBase = F(CardQ, "CDDOCUMPARENT").AsInteger() != 0;
    s.NotOwn = m_notOwn;
    s.DocNumber = F(CardQ, "DOCNUMBER").AsString();
    // The right is asked for only when the data module and a connection exist; otherwise
    // renumbering counts as not allowed.
    s.MayRenumber = shell::DrugDataModule && CardQ->connection() && shell::HasRight(9);
    return s;
}

// Works in two passes: the flags go onto the query's fields first, then the controls copy them.
// Call it again whenever ownership, base, type or number may have changed, as nothing else
// recomputes the whole set.
void TSCFCardNewForm::ApplyReadOnly()
{
    if (!CardQ->Active())
        return;
    QStringList names;
    for (int i = 0; i < CardQ->FieldCount(); ++i)
        if (CardQ->Fields(i)->kind() == data::FieldKind::Data)
            names << CardQ->Fields(i)->FieldName();
    const QMap<QString, bool> readOnly = SCFReadOnlyFields(editState(), names);
    for (auto it = readOnly.cbegin(); it != readOnly.cend(); ++it)
        CardQ->FieldByName(it.key())->setReadOnly(it.value());
    // The edits follow their fields at once, not only at the next change,
    // and a read-only one looks it: grey, as the number's.
    for (controls::TDBEdit *e : findChildren<controls::TDBEdit *>())
        if (const data::Field *f = CardQ->FindField(e->dataField()); f && f->kind() == data::FieldKind::Data) {
            // An edit is also read-only when the query as a whole can't be modified, even if its
            // field is open.
            const bool ro = f->ReadOnly() || !CardQ->CanModify();
            e->setReadOnly(ro);
            if (e == NumberE)
                continue;
            // Starting from the form's palette and not the edit's own lets an edit that was grey
            // go back to normal once its field opens.
            QPalette shade = palette();
            if (ro)
                shade.setColor(QPalette::Base, shade.color(QPalette::Button));
            e->setPalette(shade);
        }
    QPalette palette = NumberE->palette();
    // The number has its own shade when writable, slightly lighter than the window, which is why
    // the loop above skips its palette.
    palette.setColor(QPalette::Base, F(CardQ, "DOCNUMBER").ReadOnly() ? palette.color(QPalette::Button)
                                                                      : palette.color(QPalette::Window).lighter(110));
    NumberE->setPalette(palette);
    SelfE->setEnabled(!F(CardQ, "CDCLIENTSELF").ReadOnly());
    ClientE->setEnabled(!F(CardQ, "CDCLIENT").ReadOnly());
}

void TSCFCardNewForm::CardQAfterOpen()
{
    m_notOwn = false;
    // With author 12 and current user 7 the invoice is not one's own, unless the user may change
    // others' documents. Without the data module that right counts as missing. The flag is reset
    // first because the query can be reopened on another state of the row.
    if (!CardQ->IsEmpty())
        m_notOwn = F(CardQ, "CDCLIENTEMPLOYEE").AsInteger() != shell::cdClientUserGlb
                   && !(shell::DrugDataModule && shell::CanChangeAlienDocums());
    // Made once, on the first opening, so reopening doesn't stack up a second handler. The handler
    // is added before the calculator is created so that the sums are already open when the new
    // rate is worked through. They then keep that state until the next ApplyReadOnly.
    if (!HeaderCalculator) {
        // The sums a new rate recalculates open as the number does, before
        // the calculator writes them.
        F(CardQ, "NDS_P").addChangeHandler([this](data::Field &) {
            const bool ro = F(CardQ, "DOCNUMBER").ReadOnly();
            for (const QString &name : kRecalculated)
                CardQ->FieldByName(name)->setReadOnly(ro);
        });
        CreateHeaderCalculator();
    }
    ApplyReadOnly();
    followPaid();
    followTempDiff();
}

void TSCFCardNewForm::CardQAfterInsert()
{
    // A type outside 28 to 32 is not taken over; the field is left for CardQBeforePost to fill.
    if (views::TDocument *document = Document(); document && document->DocType() >= 28 && document->DocType() <= 32)
        F(CardQ, "CDSIGNDOCUM").setAsInteger(document->DocType());
    // Without the stored settings the firm is 0, and CardQBeforePost refuses the post until one is
    // chosen.
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // The names come from joins that have not run for an unsaved row, so the text is set by hand
    // beside the key.
    F(CardQ, "CLIENTSELF").setAsString(shell::ClientSelfGlb);
    const double today = rtl::toDate(QDate::currentDate());
    F(CardQ, "DOCDATE").setAsDateTime(today);
    F(CardQ, "REALDATE").setAsDateTime(today);
    // A default currency of 0 or less counts as not set and gives way to currency 1.
    F(CardQ, "CDMONEY").setAsInteger(shell::cdMoneyDefaultGlb > 0 ? shell::cdMoneyDefaultGlb : 1);
    F(CardQ, "MONEYRATE").setAsFloat(1);
    F(CardQ, "OPTIONS").setAsInteger(0);
    // 0 means no base and points at the reference's row 0, so the inner join in kCardSelect still
    // finds a match when the saved row is reread.
    F(CardQ, "CDDOCUMPARENT").setAsInteger(0);
    F(CardQ, "CDPROD").setAsInteger(0);
    F(CardQ, "FLTEMPDIFFNU").setAsInteger(1);
    F(CardQ, "CDCLIENTEMPLOYEE").setAsInteger(shell::cdClientUserGlb);
    F(CardQ, "CLIENTEMPLOYEE").setAsString(shell::UserFIOGlb);
    followTempDiff();
}

// Runs before each post, the one from PaidMIClick included, so an invoice lacking a party can't be
// marked as paid either.
void TSCFCardNewForm::CardQBeforePost()
{
    data::Field &type = F(CardQ, "CDSIGNDOCUM");
    if (type.IsNull() || type.AsInteger() == 0)
        type.setAsInteger(31);
    if (F(CardQ, "CDCLIENT").AsInteger() == 0) {
        shell::ErrorBox(QStringLiteral("Не определен партнер."));
        // The box has already told the user what is missing, so the post is given up without a
        // second message.
        data::abortSilently();
    }
    if (F(CardQ, "CDCLIENTSELF").AsInteger() == 0) {
        shell::ErrorBox(QStringLiteral("Не определены собственные реквизиты."));
        data::abortSilently();
    }
    // Compared before the post, while the old number is at hand: "15" turned into "16" counts as
    // changed. On a new invoice the old value is null and reads as empty text, so any number
    // entered counts too. The setting, off by default, decides whether the change is passed on.
    const QVariant before = F(CardQ, "DOCNUMBER").OldValue();
    const bool changed = before.toString() != F(CardQ, "DOCNUMBER").AsString();
    m_copyNumber =
        changed && shell::DBIni
        && shell::DBIni->ReadBool(QStringLiteral("General"), QStringLiteral("COPYDOCNUMBERFROMSCFTOOUT"), false);
}

// Returns false both when there is nothing to save and when the save did not go through, so the
// caller can't tell the two apart; CanClose rules out the first before calling.
bool TSCFCardNewForm::SaveClick()
{
    if (!SaveBtn->isEnabled() && !IsModified())
        return false;
    BaseBtn->setEnabled(true);
    if (!SaveCard())
        return false;
    // The flag and the base's key are taken before Refresh, which reloads the row they belong to.
    // The message goes out after it, when the number is stored and other windows can read it.
    const bool copy = m_copyNumber;
    const int base = F(CardQ, "CDDOCUMPARENT").AsInteger();
    Refresh(true);
    UpdateCaption();
    if (copy && base > 0)
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyNumberCopied, base);
    m_copyNumber = false;
    return true;
}

// False keeps the window open. Yes closes only after a successful save, No drops the changes, and
// Cancel or any other answer stays.
bool TSCFCardNewForm::CanClose()
{
    if (!SaveBtn->isEnabled() && !IsModified())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel});
    if (answer == ui::Button::Yes) {
        // A failing save throws: the window stays with its changes.
        if (!SaveClick())
            return false;
    } else if (answer != ui::Button::No) {
        return false;
    }
    // What was not saved is discarded with the window.
    if (CardQ->isEditing())
        CardQ->Cancel();
    CardQ->CancelUpdates();
    return true;
}

void TSCFCardNewForm::DSDataChange(data::DataSource *Source)
{
    TMoneyCardForm::DSDataChange(Source);
    // A change can be signalled while the constructor is still at work and the buttons don't exist
    // yet.
    if (!BaseBtn)
        return;
    // An enabled save button stands for unsaved changes. The base document and the operations are
    // offered only for a stored invoice, so both commands wait until it goes grey.
    const bool saved = !SaveBtn->isEnabled();
    for (QAction *a : {BaseMI, EconomyMI})
        a->setEnabled(saved);
    for (QAbstractButton *b : {BaseBtn, EconomyBtn})
        b->setEnabled(saved);
}

void TSCFCardNewForm::PaidMIClick()
{
    if (!CardQ->Active() || CardQ->IsEmpty()) {
        // The click has flipped the tick although there is no row to mark, so it is set back.
        followPaid();
        return;
    }
    // The item has toggled already: what it showed before is the opposite.
    const bool wasChecked = !PaidMI->isChecked();
    try {
        if (!CardQ->isEditing())
            CardQ->Edit();
        data::Field &options = F(CardQ, "OPTIONS");
        const int value = options.AsInteger();
        // Only the bit of value 32 changes and the other options survive: 5 becomes 37 when
        // ticked, and 37 becomes 5 when unticked.
        options.setAsInteger(wasChecked ? (value & ~32) : (value | 32));
        CardQ->Post();
    } catch (...) {
        // The post can be stopped by the checks in CardQBeforePost; the tick is then taken from
        // the field again before the error goes on to the caller.
        followPaid();
        throw;
    }
    followPaid();
}

void TSCFCardNewForm::followPaid()
{
    const bool paid = CardQ->Active() && !CardQ->IsEmpty() && (F(CardQ, "OPTIONS").AsInteger() & 32) != 0;
    // setChecked does not emit triggered, so following the field doesn't call PaidMIClick and
    // write it back.
    PaidMI->setChecked(paid);
}

void TSCFCardNewForm::TempDiffClick(int Value)
{
    detail::setTempDiff(*CardQ, Value);
    // The ticks are read back from the row and not from the clicked value, so they show what the
    // field really holds.
    followTempDiff();
}

void TSCFCardNewForm::followTempDiff()
{
    detail::followTempDiff(TempDiffMI, TempDiffMIs, *CardQ);
}

void TSCFCardNewForm::BaseClick()
{
    // No row and no base both come out as 0, and the command then does nothing.
    const int base = CardQ->Active() && !CardQ->IsEmpty() ? F(CardQ, "CDDOCUMPARENT").AsInteger() : 0;
    if (base > 0)
        views::OpenDocument(base, 0, 0, false);
}

void TSCFCardNewForm::showEvent(QShowEvent *event)
{
    // Asked before the base handler runs, as that may end the pending state. Later shows, such as
    // a restore from the minimised state, leave the flags and caption alone.
    const bool first = FirstShowPending();
    TMoneyCardForm::showEvent(event);
    if (first) {
        ApplyReadOnly();
        UpdateCaption();
    }
}

} // namespace accounting
