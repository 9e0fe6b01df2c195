/*
 * Shows one document's operations, the postings of the current operation and the document's
 * balance, and carries out the changes made there. LoadDocument reads the header, sets the
 * parameters of the three grid queries and opens them; after that the signals of ListDS drive the
 * button states, the payment line and the postings grid. Edits are held in the list's cache and
 * written by ApplyUpdates, while payments go through stored procedures inside a transaction.
 * ReloadOperations then shows the stored state again and throws unsaved edits away. The flags
 * FStornoInsert, FBulkDelete and m_allPostsMode switch parts of this chain off.
 */
#include "accounting/economy_docum_form.h"

#include "accounting/economy_docum.h"
#include "accounting/load_economy_form.h"
#include "accounting/select_posting_date.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"
#include "views/view_list_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace accounting {

namespace {

// Without this reference in the collector no template can be chosen, so UpdateActions disables the
// command for a new operation.
const QString kEconomyRef = QStringLiteral("EconomyRef");
// The entry point that yields the client's balance as a choice. SetPayClick takes the accounts and
// the paying document from it, and the payment command stays disabled while no view is registered
// under this name.
const QString kSaldoClient = QStringLiteral("TSaldoClient.Create");

// Money documents and VAT invoices, which other users may not change
// without the right to.
const std::set<int> kAlienProtectedTypes{5, 21, 22, 23, 24, 25, 28, 29, 30, 31, 32, 49, 50, 60, 61, 63, 65};

// The template code of operations the window never lists nor changes.
constexpr int kHiddenTemplate = 3;

// Throws when the data module is absent, so code that must reach the database stops here. newQuery
// takes the other way and makes a query without a connection, which lets the window be built even
// then.
data::Connection &mainBase()
{
    if (!shell::DrugDataModule)
        throw std::logic_error("the operations window needs the data module");
    return shell::DrugDataModule->MainBase();
}

controls::TKivQuery *newQuery(QObject *owner, const char *name)
{
    auto *q = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), owner)
                                    : new controls::TKivQuery(owner);
    q->setObjectName(QLatin1String(name));
    return q;
}

controls::TKivColumnDesc column(const char *field, const char *title, int width, bool readOnly = false)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.ReadOnly = readOnly;
    return c;
}

// Builds on column, so the cell stays editable. The key names the field that holds the code of the
// chosen row, while the field itself shows its text. The context repeats the object name given to
// a TobContext in the constructor, and the two spellings have to be changed together. The accounts
// pass an empty key, as their text is itself the stored value.
controls::TKivColumnDesc reference(const char *field, const char *title, int width, const char *ref, const char *key,
                                   const char *context = "")
{
    controls::TKivColumnDesc c = column(field, title, width);
    c.Kind = controls::ColumnKind::Reference;
    c.Reference = QLatin1String(ref);
    c.KeyFieldName = QLatin1String(key);
    c.Context = QLatin1String(context);
    return c;
}

controls::TKivColumnDesc hidden(const char *field, const char *title)
{
    controls::TKivColumnDesc c = column(field, title, 50, true);
    c.Visible = false;
    return c;
}

// A background of -1 leaves the grid's own one in place. The test is for 0 and above because 0 is
// a real colour, black, and could not serve as the mark for none.
controls::TKivDrawConditionDesc drawRule(const char *condition, const char *comment, int fontColor, int background = -1)
{
    controls::TKivDrawConditionDesc rule;
    rule.Condition = QString::fromUtf8(condition);
    rule.Comment = QString::fromUtf8(comment);
    rule.DefaultFont = false;
    rule.Font.color = fontColor;
    if (background >= 0) {
        rule.DefaultBackGround = false;
        rule.BackGround = background;
    }
    return rule;
}

// Colours as layouts keep them, $00BBGGRR.
constexpr int kTeal = 0x808000;
constexpr int kNavy = 0x800000;
// The blue byte is the highest one: 0xFF0000 is pure blue where an RGB constant would be red, and
// 0x00FFFF, with green and red full, is yellow.
constexpr int kBlue = 0xFF0000;
constexpr int kBlack = 0x000000;
constexpr int kYellow = 0x00FFFF;

// A closed set, a missing field and NULL all come back as 0, so callers can compare a link with 0
// without checking first. A stored 0 and NULL look alike here; where that matters, as for
// MONEYRATE, the field is asked directly.
int intOf(const data::DataSet &set, const QString &name)
{
    const data::Field *f = set.Active() ? set.FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

QString textOf(const data::DataSet &set, const QString &name)
{
    const data::Field *f = set.Active() ? set.FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

double floatOf(const data::DataSet &set, const QString &name)
{
    const data::Field *f = set.Active() ? set.FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// A name the set does not have is passed over in silence, so a misspelt one shows up as a value
// that is not written. Assigning SUMMA, NDS_P or PROD_P of the list also sets off recalcTaxes
// through the handlers put on in ListQAfterOpen.
void setField(data::DataSet &set, const char *name, const QVariant &value)
{
    if (data::Field *f = set.FindField(QLatin1String(name)))
        f->setValue(value);
}

QString dateText(const data::Field *f)
{
    return f && !f->IsNull() ? rtl::dateToStr(f->AsDateTime()) : QString();
}

// Text that is no date gives an invalid QDate, which workingPeriod turns into a null bound, so an
// unset start or end of the period raises no error.
QDate sessionDate(const QString &text)
{
    const std::optional<double> d = rtl::tryStrToDate(text);
    return d ? rtl::dateOf(*d) : QDate();
}

// The working period of the session, as the payment search bounds it.
std::pair<QVariant, QVariant> workingPeriod()
{
    // Without session variables both bounds are null, the same result as for two unreadable dates.
    if (!shell::StoreVars)
        return {};
    const QDate from = sessionDate(shell::StoreVars->StartDate());
    const QDate to = sessionDate(shell::StoreVars->StopDate());
    return {from.isValid() ? QVariant(from) : QVariant(), to.isValid() ? QVariant(to) : QVariant()};
}

// Runs body in a transaction of the connection's own (or in the one
// already running), rolled back when it throws.
template <class F>
void inTransaction(data::Connection &db, F &&body)
{
    const bool own = !db.InTransaction();
    if (own)
        db.StartTransaction();
    try {
        body();
    } catch (...) {
        // When the transaction was started further out, the error is just passed on: rolling back
        // is left to the caller that started it, since it may have earlier work in the same
        // transaction.
        if (own)
            db.Rollback();
        throw;
    }
    if (own)
        db.Commit();
}

// This array and the two after it run in parallel, debit at 0 to 2 and credit at 3 to 5, and the
// constructor's lists of parameters, titles and names follow the same order. Index 4, for example,
// ties CreditAnl2C to CREDITCDBLNANLTYPE2, CREDITCDBLNANL2, C2 and CNAME2. Reordering one of them
// alone would save a value under another slot.
const char *const kAnlContexts[6] = {"DebetAnl1C",  "DebetAnl2C",  "DebetAnl3C",
                                     "CreditAnl1C", "CreditAnl2C", "CreditAnl3C"};
const char *const kAnlTypes[6] = {"DEBETCDBLNANLTYPE1",  "DEBETCDBLNANLTYPE2",  "DEBETCDBLNANLTYPE3",
                                  "CREDITCDBLNANLTYPE1", "CREDITCDBLNANLTYPE2", "CREDITCDBLNANLTYPE3"};
const char *const kAnlValues[6] = {"DEBETCDBLNANL1",  "DEBETCDBLNANL2",  "DEBETCDBLNANL3",
                                   "CREDITCDBLNANL1", "CREDITCDBLNANL2", "CREDITCDBLNANL3"};

} // namespace

// Builds the queries with their handlers first, then the panels, grids and menus that refer to
// them, and connects the signals near the end. No query is opened here, because the document is
// known through the view; Init does that with LoadDocument.
TEconomyDocumNewForm::TEconomyDocumNewForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("EconomyDocumNewForm"));
    setWindowTitle(QStringLiteral("Хозяйственные операции на документе"));
    resize(900, 620);
    HelpMI->setText(QStringLiteral("Хозяйственные операции на документе"));

    // --- the operations --------------------------------------------------
    ListQ = newQuery(this, "ListQ");
    // Posted rows and deletions wait in memory until ApplyUpdates. That lets DeleteClick send
    // several deletions together and StornoClick put its row into one transaction with the
    // payment, while an ordinary post is applied at once in ListQAfterPost.
    ListQ->setCachedUpdates(true);
    ListQ->setKeyField(QStringLiteral("CDECONOMYDOCUM"));
    // The condition also brings in operations of other documents that name this one in CDDOCUMUSE.
    // All the joins are inner, so a row whose code finds no partner drops out of the list, and the
    // code 0 needs its own row in the joined tables for an unpaid operation to be seen. The 3 in
    // the condition is the value of kHiddenTemplate and has to change with it.
    ListQ->SetSQL(QStringLiteral(
        "select E.CDECONOMYDOCUM, E.CDCLIENT, E.CDCLIENTSELF, E.CDCLIENTUSE, E.CDDOCUM, E.CDDOCUMPAY, E.CDDOCUMUSE,\n"
        "       E.CDECONOMY, E.CDECONOMYDOCUMPAY, E.CDECONOMYDOCUMSIGN, E.CDECONOMYDOCUMTYPE, E.CDECONOMYTYPE,\n"
        "       E.CDTHINGGROUP, E.COMMENT, E.DOCDATE, E.DOCDATEADD, E.DOCDATEPAY, E.NDS, E.NDS_P, E.PACK, E.PROD,\n"
        "       E.PROD_P, E.SUMMA, E.DEBET, E.CREDIT, E.CDSIGNDOCUM, E.SUMMAVISIBLE, E.CDMONEY, E.MONEYRATE,\n"
        "       E.SUMMAPREV, C.CLIENT, CU.CLIENT CLIENTUSE, R.ECONOMY, DP.DOCNUMBER DOCNUMBERPAY,\n"
        "       DP.DOCDATE DOCDATEDOCPAY, SP.NAME SIGNDOCUMPAY, T.THINGGROUP, DU.DOCNUMBER DOCNUMBERUSE,\n"
        "       DU.DOCDATE DOCDATEUSE, SU.NAME SIGNDOCUMUSE, ET.ECONOMYDOCUMTYPE\n"
        "from ECONOMYDOCUM E\n"
        "  join CLIENTREF C on C.CDCLIENT = E.CDCLIENT\n"
        "  join CLIENTREF CU on CU.CDCLIENT = E.CDCLIENTUSE\n"
        "  join ECONOMYREF R on R.CDECONOMY = E.CDECONOMY\n"
        "  join DOCUMREF DP on DP.CDDOCUM = E.CDDOCUMPAY\n"
        "  join SIGNDOCUMREF SP on SP.CDSIGNDOCUM = DP.CDSIGNDOCUM\n"
        "  join THINGGROUPREF T on T.CDTHINGGROUP = E.CDTHINGGROUP\n"
        "  join DOCUMREF DU on DU.CDDOCUM = E.CDDOCUMUSE\n"
        "  join SIGNDOCUMREF SU on SU.CDSIGNDOCUM = DU.CDSIGNDOCUM\n"
        "  join ECONOMYDOCUMTYPEREF ET on ET.CDECONOMYDOCUMTYPE = E.CDECONOMYDOCUMTYPE\n"
        "where (E.CDDOCUM = :cdDocum or E.CDDOCUMUSE = :cdDocum) and E.CDECONOMY <> 3\n"
        "order by E.DOCDATE, E.CDECONOMYDOCUM"));
    // This field and the next two are no columns of the select; ListQCalcFields gives them their
    // values.
    ListQ->AddField(QStringLiteral("SUMMATOCALC"), data::FieldType::Float);
    ListQ->AddField(QStringLiteral("DOCPAYINFO"), data::FieldType::String, data::FieldKind::Calculated, 255);
    ListQ->AddField(QStringLiteral("DOCUSEINFO"), data::FieldType::String, data::FieldKind::Calculated, 255);
    // Columns of ECONOMYDOCUM itself, shared by the update and the insert. Texts brought in by
    // joins, such as CLIENT or ECONOMY, are left out because they belong to other tables. A column
    // added here must be in the select too, and the separator has to stay a comma and one blank
    // for the split below.
    static const char *const kFields =
        "CDECONOMYDOCUM, CDCLIENT, CDCLIENTSELF, CDCLIENTUSE, CDDOCUM, CDDOCUMPAY, CDDOCUMUSE, CDECONOMY, "
        "CDECONOMYDOCUMPAY, CDECONOMYDOCUMSIGN, CDECONOMYDOCUMTYPE, CDECONOMYTYPE, CDTHINGGROUP, COMMENT, DOCDATE, "
        "DOCDATEADD, DOCDATEPAY, NDS, NDS_P, PACK, PROD, PROD_P, SUMMA, DEBET, CREDIT, CDSIGNDOCUM, SUMMAVISIBLE, "
        "CDMONEY, MONEYRATE, SUMMAPREV";
    const QStringList fields = QString::fromLatin1(kFields).split(QStringLiteral(", "));
    QStringList sets;
    QStringList values;
    for (const QString &f : fields) {
        // NDS_P, for one, becomes "NDS_P = :NDS_P" for the update and ":NDS_P" for the values of
        // the insert.
        sets << f + QStringLiteral(" = :") + f;
        values << QLatin1Char(':') + f;
    }
    ListUpd = new data::UpdateSql(this);
    ListUpd->setObjectName(QStringLiteral("ListUpd"));
    // The whole column list is written even when one field changed, so the other values go back as
    // they were read. The row is found by its old key, since the key column is itself among those
    // being set.
    ListUpd->setModifySQL(QStringLiteral("update ECONOMYDOCUM set ") + sets.join(QStringLiteral(", "))
                          + QStringLiteral(" where CDECONOMYDOCUM = :OLD_CDECONOMYDOCUM"));
    ListUpd->setInsertSQL(QStringLiteral("insert into ECONOMYDOCUM (") + fields.join(QStringLiteral(", "))
                          + QStringLiteral(") values (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    ListUpd->setDeleteSQL(QStringLiteral("delete from ECONOMYDOCUM where CDECONOMYDOCUM = :OLD_CDECONOMYDOCUM"));
    ListUpd->setCheckRowsAffected(true);
    ListQ->setUpdateObject(ListUpd);
    // Deleting an operation by hand marks the document's own template
    // field, in the same transaction as the delete.
    ListQ->OnUpdateRecord = [this](data::DataSet &set, data::UpdateKind kind, data::DataAction &action) {
        // Updates and inserts leave here with the action untouched and go the ordinary way through
        // ListUpd.
        if (kind != data::UpdateKind::Delete)
            return;
        // The delete is run by hand so that the mark can follow it. The action is set to Applied
        // at the end to keep the query from running the same delete a second time.
        ListUpd->Apply(kind);
        data::Query mark(mainBase());
        mark.setSQL(QStringLiteral("update DocumRef set cdEconomy=1000 where cdDocum=:old_cdDocum"));
        // The document comes from the deleted row, not from the window: an operation listed
        // because of CDDOCUMUSE belongs to another document, and it is that one which gets the
        // mark.
        mark.ParamByName(QStringLiteral("old_cdDocum")).setValue(intOf(set, QStringLiteral("CDDOCUM")));
        mark.ExecSQL();
        // If the document's row is not there the whole apply fails, and DeleteClick then empties
        // the cache and reloads the list.
        if (mark.RowsAffected() != 1)
            throw data::Error(QStringLiteral("Обновление не выполнено"));
        action = data::DataAction::Applied;
    };
    ListQ->AfterInsert = [this](data::DataSet &) { ListQAfterInsert(); };
    ListQ->AfterPost = [this](data::DataSet &) { ListQAfterPost(); };
    ListQ->OnCalcFields = [this](data::DataSet &) { ListQCalcFields(); };
    ListQ->AfterOpen = [this](data::DataSet &) { ListQAfterOpen(); };
    // Paid operations and those of template 3 stay as they are.
    ListQ->BeforeEdit = [this](data::DataSet &) {
        if (!currentChangeable())
            data::abortSilently();
    };
    ListQ->BeforeDelete = [this](data::DataSet &) {
        if (!currentChangeable())
            data::abortSilently();
    };
    ListQ->BeforeInsert = [this](data::DataSet &) {
        // A read-only document refuses every insert. A missing template list refuses the ordinary
        // ones, but not a storno, which takes its template from the reversed row.
        if (m_readOnly || (!FStornoInsert && views::ReferenceCollector().IndexOf(kEconomyRef) < 0))
            data::abortSilently();
    };
    ListQ->AfterClose = [this](data::DataSet &) {
        // While the form is being destroyed the postings query may already be gone, so it is not
        // touched. In ordinary closing FPostsKey falls back to 0, so that the next row counts as a
        // new one and its postings are opened.
        if (m_going)
            return;
        EconomyPostQ->Close();
        FPostsKey = 0;
    };
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));

    // --- the document and the look-up contexts -------------------------------
    DocumQ = new data::Query(this);
    if (shell::DrugDataModule)
        DocumQ->setConnection(&shell::DrugDataModule->MainBase());
    DocumQ->setObjectName(QStringLiteral("DocumQ"));
    // The client join supplies the parent of the document's own firm, which paymentFirm prefers.
    // As the joins are inner, a document without a matching sign or client gives an empty result,
    // and LoadDocument then throws as if there were no such document.
    DocumQ->setSQL(QStringLiteral(
        "select D.cddocum, D.docnumber, D.docdate, D.cdclientself, D.cdsigndocum, S.name signdocum, D.cdDocumDog,\n"
        "       C.cdClientParent cdClientSelfParent, D.cdClientUser\n"
        "from documref D\n"
        "  join signdocumref S on S.cdsigndocum = D.cdsigndocum\n"
        "  join ClientRef C on C.cdClient = D.cdClientSelf\n"
        "where D.cddocum = :cddocum"));
    BlnsC = new controls::TobContext(this);
    BlnsC->setObjectName(QStringLiteral("BlnsC"));
    EconomyContext = new controls::TobContext(this);
    EconomyContext->setObjectName(QStringLiteral("EconomyContext"));
    for (int i = 0; i < 6; ++i) {
        AnlC[i] = new controls::TobContext(this);
        AnlC[i]->setObjectName(QLatin1String(kAnlContexts[i]));
    }

    // --- the postings ------------------------------------------------------
    EconomyPostQ = newQuery(this, "EconomyPostQ");
    EconomyPostQ->setCachedUpdates(true);
    EconomyPostQ->setKeyField(QStringLiteral("CDECONOMYPOST"));
    // The rows come from a stored procedure, not a table, so saving has its own way in
    // OnUpdateRecord below. The parameters are set in LoadDocument, followPostsKey and openPosts.
    EconomyPostQ->SetSQL(QStringLiteral(
        "select * from Select_EconomyDocum_Post_List (:cdEconomyDocum, :cdDocumIn, :cdPostSign, :Flags)"));
    EconomyPostQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    EconomyPostQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    // A summed row is no single posting: its analytics are not the user's.
    EconomyPostQ->BeforeEdit = [](data::DataSet &set) {
        if (intOf(set, QStringLiteral("CDECONOMYPOST")) == 0)
            data::abortSilently();
    };
    EconomyPostQ->OnUpdateRecord = [](data::DataSet &set, data::UpdateKind kind, data::DataAction &action) {
        // Inserts and deletes are refused before they start; Skip keeps one that still got into
        // the cache from being sent.
        if (kind != data::UpdateKind::Modify) {
            action = data::DataAction::Skip;
            return;
        }
        data::Query proc(mainBase());
        proc.setSQL(QStringLiteral(
            "execute procedure ECONOMYPOST_CDBLNANLSET (:cdeconomypost, :cdEconomySingleList, :cdeconomydocum,\n"
            "  :cdmove, :cdcreate, :cdequipcost, :D1, :D2, :D3, :C1, :C2, :C3, :OD1, :OD2, :OD3, :OC1, :OC2, :OC3)"));
        // One spelling serves as both column name and parameter name, so the two must stay equal.
        // A NULL key is passed as 0.
        for (const char *key :
             {"cdeconomypost", "cdEconomySingleList", "cdeconomydocum", "cdmove", "cdcreate", "cdequipcost"})
            proc.ParamByName(QLatin1String(key)).setValue(intOf(set, QLatin1String(key)));
        const char *const names[6] = {"D1", "D2", "D3", "C1", "C2", "C3"};
        for (int i = 0; i < 6; ++i) {
            // Each slot is sent twice, as it is now and as it was read, the old value under the
            // same name with O in front: index 3 fills C1 and OC1. NULL becomes 0 on both sides,
            // so a slot that was empty and stays empty goes out as 0 and 0.
            const data::Field *f = set.FieldByName(QLatin1String(kAnlValues[i]));
            proc.ParamByName(QLatin1String(names[i])).setValue(f->IsNull() ? 0 : f->AsInteger());
            const QVariant old = set.fieldOldValue(*f);
            proc.ParamByName(QLatin1String("O") + QLatin1String(names[i])).setValue(old.isNull() ? 0 : old.toInt());
        }
        proc.ExecSQL();
        action = data::DataAction::Applied;
    };
    EconomyPostQ->AfterPost = [this](data::DataSet &) {
        // The key is read first because reopening loses the current row. A changed posting is
        // applied as soon as it is posted; if the database refuses, the cached change is dropped,
        // the stored values are shown again at the same row and the error is passed on.
        const int key = intOf(*EconomyPostQ, QStringLiteral("CDECONOMYPOST"));
        try {
            EconomyPostQ->ApplyUpdates();
        } catch (...) {
            EconomyPostQ->CancelUpdates();
            shell::ReopenAndLocateValue(*EconomyPostQ, QStringLiteral("CDECONOMYPOST"), key);
            throw;
        }
        shell::ReopenAndLocateValue(*EconomyPostQ, QStringLiteral("CDECONOMYPOST"), key);
    };
    EconomyPostQ->AfterScroll = [this](data::DataSet &) { EconomyPostQAfterScroll(); };
    // Opening calls the same handler, so the analytics types are set for the first row even if no
    // scroll is reported.
    EconomyPostQ->AfterOpen = [this](data::DataSet &) { EconomyPostQAfterScroll(); };
    EconomyPostDS = new data::DataSource(EconomyPostQ, this);
    EconomyPostDS->setObjectName(QStringLiteral("EconomyPostDS"));

    // --- the balance -------------------------------------------------------
    SaldoQ = newQuery(this, "SaldoQ");
    SaldoQ->setReadOnly(true);
    SaldoQ->SetSQL(QStringLiteral("Select * From Select_Docum_Saldo (:cdDocum, :Flags)"));
    SaldoDS = new data::DataSource(SaldoQ, this);
    SaldoDS->setObjectName(QStringLiteral("SaldoDS"));

    // --- the tool panel ----------------------------------------------------
    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("Save"));
    ListDBN = new controls::TobDBNavigator(SpeedBtnPanel);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons(
        {B::btInsert, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btPost, B::btCancel, B::btRefresh});
    // Insert and delete are the window's own commands.
    ListDBN->SetDoDBAction(
        controls::TobNavigateButtonSet::all().without(B::btInsert).without(B::btDelete).without(B::btRefresh));
    ListDBN->SetDataSource(ListDS);
    NewNavBtn = ListDBN->button(B::btInsert);
    DelNavBtn = ListDBN->button(B::btDelete);
    ListDBN->InsertClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { NewMIClick(); }, this); };
    ListDBN->DeleteClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { DeleteClick(); }, this); };
    // The navigator's own refresh is switched off as well: with cached changes the list has to be
    // cancelled and reopened, and the postings and the balance have to follow, which
    // ReloadOperations takes care of.
    ListDBN->RefreshClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { ReloadOperations(); }, this); };
    FilterSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("FilterSBtn"),
                                 QStringLiteral("Задать условия отбора <Shift+F2>"), QStringLiteral("FilterSelect"));
    FilterOnSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("FilterOnSBtn"),
                                   QStringLiteral("Включить отбор <Ctrl+F2>"), QStringLiteral("ApplyFilter"), true);
    SetPayBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SetPayBtn"), QStringLiteral("Проставить оплату"),
                                QStringLiteral("Confirm"));
    DelPayBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("DelPayBtn"), QStringLiteral("Удалить оплату"),
                                QStringLiteral("Delete"));
    StornoBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("StornoBtn"), QStringLiteral("Сторнировать"),
                                QStringLiteral("Back"));
    AllPostsBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("AllPostsBtn"), QStringLiteral("Все проводки"),
                                  QStringLiteral("View"), true);
    RecalcSaldoBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("RecalcSaldoBtn"),
                                     QStringLiteral("Перечиатть сальдо по документу"), QStringLiteral("Refresh"));
    // The window's commands come before the buttons every view window has.
    auto *box = qobject_cast<QBoxLayout *>(SpeedBtnPanel->layout());
    // The index grows with each widget, so the commands keep the order of the list, SaveBtn at 0,
    // and the inherited buttons move behind them. A layout of another kind falls back to the
    // base's way of adding a button.
    int at = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{SaveBtn, ListDBN, FilterSBtn, FilterOnSBtn, SetPayBtn, DelPayBtn,
                                                       StornoBtn, AllPostsBtn, RecalcSaldoBtn}) {
        if (box)
            box->insertWidget(at++, w);
        else
            addSpeedButton(w);
    }

    // --- the grids and panels ----------------------------------------------
    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    MainSplitter = new QSplitter(Qt::Vertical, central);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    TopPanel = new QWidget(MainSplitter);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto *topLayout = new QVBoxLayout(TopPanel);
    topLayout->setContentsMargins(0, 0, 0, 0);
    ListG = new controls::TKivDBGrid(TopPanel);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    ListG->SetOptions(ListG->Options() | controls::dgMultiSelect);
    ListG->setObOptions(ListG->obOptions() | controls::kdgMultySelect);
    ListG->SetEditByDefault(true);
    // The money format and the alignment are set here once and copied to the two tax columns,
    // which keeps the three alike.
    controls::TKivColumnDesc summa = column("SUMMA", "Сумма", 90);
    summa.DisplayFormat = QStringLiteral(",0.00");
    summa.Alignment = controls::ColumnAlignment::Right;
    controls::TKivColumnDesc nds = column("NDS", "НДС", 80);
    nds.DisplayFormat = summa.DisplayFormat;
    nds.Alignment = summa.Alignment;
    controls::TKivColumnDesc prod = column("PROD", "НСП", 80);
    prod.DisplayFormat = summa.DisplayFormat;
    prod.Alignment = summa.Alignment;
    // The key is empty because DEBET and CREDIT hold the account's text itself and have no code
    // beside them.
    controls::TKivColumnDesc debet = reference("DEBET", "Дебет", 70, "blnAccRef", "", "BlnsC");
    debet.RefDirectInput = true;
    controls::TKivColumnDesc credit = reference("CREDIT", "Кредит", 70, "blnAccRef", "", "BlnsC");
    credit.RefDirectInput = true;
    ListG->SetColumns({
        hidden("CDECONOMYDOCUM", "Код"),
        column("DOCDATE", "Дата", 75),
        column("DOCDATEADD", "Дата учёта", 75),
        reference("CLIENT", "Клиент", 160, "ClientRef", "CDCLIENT"),
        reference("CLIENTUSE", "Клиент для зачета", 140, "ClientRef", "CDCLIENTUSE"),
        debet,
        credit,
        reference("ECONOMY", "Хоз. операция", 200, "EconomyRef", "CDECONOMY", "EconomyContext"),
        summa,
        column("NDS_P", "% НДС", 50),
        nds,
        column("PROD_P", "%НСП", 50),
        prod,
        column("COMMENT", "Примечание", 160),
        column("DOCDATEPAY", "Дата оплаты", 75, true),
        reference("THINGGROUP", "ШАУ", 100, "ThingGroupRef", "CDTHINGGROUP"),
        reference("ECONOMYDOCUMTYPE", "Использовать", 100, "EconomyDocumTypeRef", "CDECONOMYDOCUMTYPE"),
        reference("DOCNUMBERUSE", "Документ для зачета", 120, "DocumRef", "CDDOCUMUSE"),
    });
    // The conditions are in the grid's own expression language and name fields of the row. With
    // CDDOCUM 10, an operation whose CDDOCUMUSE is 10 meets the navy rule and one with 12 the blue
    // rule; with 0 neither of the two applies.
    ListG->SetDrawConditions({
        drawRule("Поле_Целое('cdEconomyDocumPay') <> 0", "Оплачено", kTeal),
        drawRule("(Поле_Целое('cdDocumUse') <> 0) and (Поле_Целое('cdDocum') = Поле_Целое('cdDocumUse'))", "", kNavy),
        drawRule("(Поле_Целое('cdDocumUse') <> 0) and (Поле_Целое('cdDocum') <> Поле_Целое('cdDocumUse'))", "", kBlue),
    });
    topLayout->addWidget(ListG, 1);
    PayPanel = new QWidget(TopPanel);
    PayPanel->setObjectName(QStringLiteral("PayPanel"));
    auto *payLayout = new QHBoxLayout(PayPanel);
    payLayout->setContentsMargins(4, 2, 4, 2);
    DocPayInfoL = new QLabel(PayPanel);
    DocPayInfoL->setObjectName(QStringLiteral("DocPayInfoL"));
    DocPayBtn = new QPushButton(QStringLiteral("Документ оплаты"), PayPanel);
    DocPayBtn->setObjectName(QStringLiteral("DocPayBtn"));
    payLayout->addWidget(new QLabel(QStringLiteral("Оплата:"), PayPanel));
    payLayout->addWidget(DocPayInfoL, 1);
    payLayout->addWidget(DocPayBtn);
    topLayout->addWidget(PayPanel);
    MainSplitter->addWidget(TopPanel);

    BottomPanel = new QWidget(MainSplitter);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *bottomLayout = new QVBoxLayout(BottomPanel);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    BottomSplitter = new QSplitter(Qt::Horizontal, BottomPanel);
    BottomSplitter->setObjectName(QStringLiteral("BottomSplitter"));
    PostsPanel = new QWidget(BottomSplitter);
    PostsPanel->setObjectName(QStringLiteral("PostsPanel"));
    auto *postsLayout = new QVBoxLayout(PostsPanel);
    postsLayout->setContentsMargins(0, 0, 0, 0);
    auto *postsBar = new QHBoxLayout;
    postsBar->addWidget(new QLabel(QStringLiteral("Проводки"), PostsPanel));
    DebetRB = new QRadioButton(QStringLiteral("Дебет"), PostsPanel);
    DebetRB->setObjectName(QStringLiteral("DebetRB"));
    // LoadDocument reads this button for cdPostSign, 1 for debit and 0 for credit, so one side has
    // to be chosen from the start. Sharing a parent makes the two radio buttons exclude each
    // other.
    DebetRB->setChecked(true);
    CreditRB = new QRadioButton(QStringLiteral("Кредит"), PostsPanel);
    CreditRB->setObjectName(QStringLiteral("CreditRB"));
    SumCB = new QCheckBox(QStringLiteral("Суммировать"), PostsPanel);
    SumCB->setObjectName(QStringLiteral("SumCB"));
    EconomyPostDBN = new controls::TobDBNavigator(PostsPanel);
    EconomyPostDBN->setObjectName(QStringLiteral("EconomyPostDBN"));
    // No insert or delete button, in keeping with the handlers of EconomyPostQ that refuse both.
    EconomyPostDBN->SetButtons({B::btPost, B::btCancel, B::btRefresh});
    EconomyPostDBN->SetDoDBAction({B::btPost, B::btCancel});
    EconomyPostDBN->SetDataSource(EconomyPostDS);
    EconomyPostDBN->RefreshClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { openPosts(); }, this); };
    for (QWidget *w : std::initializer_list<QWidget *>{DebetRB, CreditRB, SumCB, EconomyPostDBN})
        postsBar->addWidget(w);
    postsBar->addStretch();
    postsLayout->addLayout(postsBar);
    EconomyPostG = new controls::TKivDBGrid(PostsPanel);
    EconomyPostG->setObjectName(QStringLiteral("EconomyPostG"));
    EconomyPostG->setQuery(EconomyPostQ);
    EconomyPostG->SetEditByDefault(true);
    controls::TKivColumnDesc postSum = column("SUMMA", "Сумма", 90, true);
    postSum.DisplayFormat = QStringLiteral(",0.00");
    postSum.Alignment = controls::ColumnAlignment::Right;
    // These columns are read-only. What the user may change in a posting is the six analytics
    // added below, and these are what OnUpdateRecord saves.
    std::vector<controls::TKivColumnDesc> postColumns{
        column("DEBET", "Д", 60, true),
        column("CREDIT", "К", 60, true),
        postSum,
        column("DOCUMENT", "Документ", 200, true),
        column("CLIENT", "Подразделение/клиент", 160, true),
        column("OBOZN", "Номенклатура", 120, true),
    };
    const char *const anlTitles[6] = {"Дебет аналитика 1",  "Дебет аналитика 2",  "Дебет аналитика 3",
                                      "Кредит аналитика 1", "Кредит аналитика 2", "Кредит аналитика 3"};
    const char *const anlNames[6] = {"DNAME1", "DNAME2", "DNAME3", "CNAME1", "CNAME2", "CNAME3"};
    // The visible name, such as DNAME2, and the code behind it, DEBETCDBLNANL2, come from the same
    // index, and so does the context that EconomyPostQAfterScroll fills with the type for that
    // slot.
    for (int i = 0; i < 6; ++i)
        postColumns.push_back(reference(anlNames[i], anlTitles[i], 110, "BlnAnlRef", kAnlValues[i], kAnlContexts[i]));
    // The first three of these codes feed the colouring rules below, though the user does not see
    // the columns.
    for (const char *f : {"CDECONOMYLINK", "CDDOCUM", "CDDOCUMSELF", "CDSIGNDOCUM"})
        postColumns.push_back(hidden(f, f));
    EconomyPostG->SetColumns(postColumns);
    // A CDDOCUMSELF of 0 counts as no other document. A link of 5 with both documents 10 is a
    // payment in teal; with CDDOCUMSELF 12 it becomes teal on yellow; without a link and with 12
    // it is black on yellow. The three conditions exclude each other, so their order does not
    // matter.
    EconomyPostG->SetDrawConditions({
        drawRule("(Поле_Целое('cdEconomyLink') <> 0) and ((Поле_Целое('cdDocumSelf') = 0) or "
                 "(Поле_Целое('cdDocum') = Поле_Целое('cdDocumSelf')))",
                 "Оплата", kTeal),
        drawRule("(Поле_Целое('cdEconomyLink') = 0) and (Поле_Целое('cdDocumSelf') <> 0) and "
                 "(Поле_Целое('cdDocum') <> Поле_Целое('cdDocumSelf'))",
                 "На другой документ", kBlack, kYellow),
        drawRule("(Поле_Целое('cdEconomyLink') <> 0) and (Поле_Целое('cdDocumSelf') <> 0) and "
                 "(Поле_Целое('cdDocum') <> Поле_Целое('cdDocumSelf'))",
                 "Оплата и на другой документ", kTeal, kYellow),
    });
    postsLayout->addWidget(EconomyPostG, 1);
    BottomSplitter->addWidget(PostsPanel);

    SaldoPanel = new QWidget(BottomSplitter);
    SaldoPanel->setObjectName(QStringLiteral("SaldoPanel"));
    auto *saldoLayout = new QVBoxLayout(SaldoPanel);
    saldoLayout->setContentsMargins(0, 0, 0, 0);
    auto *saldoBar = new QHBoxLayout;
    saldoBar->addWidget(new QLabel(QStringLiteral("Сальдо по документу"), SaldoPanel));
    AllAccCB = new QCheckBox(QStringLiteral("Показывать все счета"), SaldoPanel);
    AllAccCB->setObjectName(QStringLiteral("AllAccCB"));
    // Checked means Flags = 1 for the balance query. LoadDocument and reopenSaldo read the box
    // each time they set the parameter.
    AllAccCB->setChecked(true);
    saldoBar->addWidget(AllAccCB);
    saldoBar->addStretch();
    saldoLayout->addLayout(saldoBar);
    SaldoG = new controls::TKivDBGrid(SaldoPanel);
    SaldoG->setObjectName(QStringLiteral("SaldoG"));
    SaldoG->setQuery(SaldoQ);
    SaldoG->SetEditByDefault(false);
    controls::TKivColumnDesc saldoDebet = column("DEBET", "Сальдо дебет", 90, true);
    saldoDebet.DisplayFormat = QStringLiteral(",0.00");
    saldoDebet.Alignment = controls::ColumnAlignment::Right;
    // Copied after the format is set, so the credit column differs from the debit one in field and
    // title alone.
    controls::TKivColumnDesc saldoCredit = saldoDebet;
    saldoCredit.FieldName = QStringLiteral("CREDIT");
    saldoCredit.TitleCaption = QStringLiteral("Сальдо кредит");
    SaldoG->SetColumns(
        {column("BLNACC", "Счет", 70, true), saldoDebet, saldoCredit, column("CLIENT", "Клиент", 150, true)});
    saldoLayout->addWidget(SaldoG, 1);
    BottomSplitter->addWidget(SaldoPanel);
    BottomSplitter->setStretchFactor(0, 3);
    BottomSplitter->setStretchFactor(1, 2);
    bottomLayout->addWidget(BottomSplitter);
    MainSplitter->addWidget(BottomPanel);
    centralLayout->addWidget(MainSplitter);
    setCentralWidget(central);

    // --- the menus ---------------------------------------------------------
    MainMI->setTitle(QStringLiteral("Меню"));
    // Puts the action before the given one, or at the end when there is none; an empty key leaves
    // it without a shortcut. The window-wide context lets F2 or F3 work wherever the focus is in
    // the window.
    const auto item = [this](QMenu *menu, QAction *before, const char *name, const char *caption, QKeySequence key) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        if (before)
            menu->insertAction(before, action);
        else
            menu->addAction(action);
        return action;
    };
    // The first action of the base menu serves as the fixed point: inserting each new one before
    // it puts the window's commands on top in the order written. If the menu is empty the value is
    // null and they are appended.
    QAction *first = MainMI->actions().value(0);
    // The caption stays empty until LoadDocument writes the document's key, type, number and date
    // into it.
    OpenDocMI = item(MainMI, first, "OpenDocMI", "", {});
    SaveMI = item(MainMI, first, "SaveMI", "Сохранить", QKeySequence(Qt::Key_F2));
    NewMI = item(MainMI, first, "NewMI", "Новый", QKeySequence(Qt::Key_F3));
    DelMI = item(MainMI, first, "DelMI", "Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    DelAllMI = item(MainMI, first, "DelAllMI", "Удалить все х.о.", {});
    DelAllMI->setEnabled(false);
    MainMI->insertSeparator(first);
    ParamsMI = new QMenu(QStringLiteral("Параметры"), this);
    ParamsMI->setObjectName(QStringLiteral("ParamsMI"));
    FilterMI = item(ParamsMI, nullptr, "FilterMI", "Задать условия отбора...", QKeySequence(Qt::SHIFT | Qt::Key_F2));
    FilterOnMI = item(ParamsMI, nullptr, "FilterOnMI", "Отбор включен", QKeySequence(Qt::CTRL | Qt::Key_F2));
    FilterOnMI->setCheckable(true);
    ModesMI = new QMenu(QStringLiteral("Режимы"), this);
    ModesMI->setObjectName(QStringLiteral("ModesMI"));
    CalcVisMI = item(ModesMI, nullptr, "CalcVisMI", "Пересчет полей", {});
    CalcVisMI->setCheckable(true);
    // Both modes start switched on. This one lets recalcTaxes run and may be changed by the stored
    // settings; PayPeriodMI becomes the FLAG of the payment procedure.
    CalcVisMI->setChecked(true);
    PayPeriodMI = item(ModesMI, nullptr, "PayPeriodMI", "Оплата за период", {});
    PayPeriodMI->setCheckable(true);
    PayPeriodMI->setChecked(true);
    ServiceMI = new QMenu(QStringLiteral("Сервис"), this);
    ServiceMI->setObjectName(QStringLiteral("ServiceMI"));
    SetPayMI = item(ServiceMI, nullptr, "SetPayMI", "Проставить оплату", {});
    DelPayMI = item(ServiceMI, nullptr, "DelPayMI", "Удалить оплату", {});
    StornoMI = item(ServiceMI, nullptr, "StornoMI", "Сторнировать", {});
    for (QMenu *menu : {ParamsMI, ModesMI, ServiceMI})
        menuBar()->insertMenu(HelpMainMI->menuAction(), menu);

    // The handlers run inside ui::guarded because Qt does not support exceptions that leave a
    // slot, and several of them throw, for instance on a refused save or a wrong number.
    const auto on = [this](auto owner, auto signal, void (TEconomyDocumNewForm::*handler)()) {
        connect(owner, signal, this, [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); });
    };
    on(SaveBtn, &QAbstractButton::clicked, &TEconomyDocumNewForm::SaveMIClick);
    on(SaveMI, &QAction::triggered, &TEconomyDocumNewForm::SaveMIClick);
    on(NewMI, &QAction::triggered, &TEconomyDocumNewForm::NewMIClick);
    on(DelMI, &QAction::triggered, &TEconomyDocumNewForm::DeleteClick);
    on(OpenDocMI, &QAction::triggered, &TEconomyDocumNewForm::OpenDocumentClick);
    on(FilterSBtn, &QAbstractButton::clicked, &TEconomyDocumNewForm::FilterMIClick);
    on(FilterMI, &QAction::triggered, &TEconomyDocumNewForm::FilterMIClick);
    on(FilterOnSBtn, &QAbstractButton::clicked, &TEconomyDocumNewForm::FilterOnMIClick);
    on(FilterOnMI, &QAction::triggered, &TEconomyDocumNewForm::FilterOnMIClick);
    on(SetPayBtn, &QAbstractButton::clicked, &TEconomyDocumNewForm::SetPayClick);
    on(SetPayMI, &QAction::triggered, &TEconomyDocumNewForm::SetPayClick);
    on(DelPayBtn, &QAbstractButton::clicked, &TEconomyDocumNewForm::DelPayClick);
    on(DelPayMI, &QAction::triggered, &TEconomyDocumNewForm::DelPayClick);
    on(StornoBtn, &QAbstractButton::clicked, &TEconomyDocumNewForm::StornoClick);
    on(StornoMI, &QAction::triggered, &TEconomyDocumNewForm::StornoClick);
    on(AllPostsBtn, &QAbstractButton::clicked, &TEconomyDocumNewForm::AllPostsClick);
    on(RecalcSaldoBtn, &QAbstractButton::clicked, &TEconomyDocumNewForm::RecalcSaldoClick);
    on(DocPayBtn, &QAbstractButton::clicked, &TEconomyDocumNewForm::DocPayClick);
    on(DebetRB, &QAbstractButton::clicked, &TEconomyDocumNewForm::PostsViewClick);
    on(CreditRB, &QAbstractButton::clicked, &TEconomyDocumNewForm::PostsViewClick);
    on(SumCB, &QAbstractButton::clicked, &TEconomyDocumNewForm::PostsViewClick);
    on(AllAccCB, &QAbstractButton::clicked, &TEconomyDocumNewForm::AllAccountsClick);
    // Four signals lead to one handler, since opening, reloading, moving and entering or leaving
    // an edit each change what the buttons and the postings should show. Repeated calls cost
    // little: followPostsKey returns when the operation is still the same.
    on(ListDS, &data::DataSource::activeChanged, &TEconomyDocumNewForm::ListDSDataChange);
    on(ListDS, &data::DataSource::dataSetChanged, &TEconomyDocumNewForm::ListDSDataChange);
    on(ListDS, &data::DataSource::dataSetScrolled, &TEconomyDocumNewForm::ListDSDataChange);
    on(ListDS, &data::DataSource::stateChanged, &TEconomyDocumNewForm::ListDSDataChange);
    UpdateActions();
}

TEconomyDocumNewForm::~TEconomyDocumNewForm()
{
    // The flag goes up before anything else, as the child objects are destroyed after this body
    // and a query that closes then may still call AfterClose. Cutting the signals keeps
    // ListDSDataChange from using widgets that are already gone.
    m_going = true;
    ListDS->disconnect(this);
}

// Null while no view is attached or when it is of another class; cdDocum then answers 0.
TEconomyDocum *TEconomyDocumNewForm::EconomyView() const
{
    return dynamic_cast<TEconomyDocum *>(View());
}

int TEconomyDocumNewForm::cdDocum() const
{
    const TEconomyDocum *view = EconomyView();
    return view ? view->cdDocum() : 0;
}

// The base is initialised first, then the list is entered among the form's data sets and loaded.
// For an unknown document the error of LoadDocument leaves through here.
void TEconomyDocumNewForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    setWidthMin(520);
    DataSets().append(ListQ);
    LoadDocument();
    UpdateActions();
}

// Runs at Init and again from SetcdDocum, so it also has to clear what the former document left
// behind. The header is read first: a missing document throws before the remembered codes, the
// look-up contexts or the grids are touched.
void TEconomyDocumNewForm::LoadDocument()
{
    const int key = cdDocum();
    DocumQ->Close();
    DocumQ->ParamByName(QStringLiteral("cddocum")).setValue(key);
    DocumQ->Open();
    if (DocumQ->IsEmpty()) {
        DocumQ->Close();
        throw rtl::Error(QStringLiteral("Нет документа с кодом %1").arg(key));
    }
    m_cdClientSelf = intOf(*DocumQ, QStringLiteral("CDCLIENTSELF"));
    m_cdSignDocum = intOf(*DocumQ, QStringLiteral("CDSIGNDOCUM"));
    m_cdClientSelfParent = intOf(*DocumQ, QStringLiteral("CDCLIENTSELFPARENT"));
    const data::Field *dateField = DocumQ->FieldByName(QStringLiteral("DOCDATE"));
    m_docDate = dateField->IsNull() ? QDate() : rtl::dateOf(dateField->AsDateTime());
    // The key is put in by a call of its own and the three texts by one call together, so a
    // percent sign followed by a digit inside a document number is not taken for a place marker.
    OpenDocMI->setText(QStringLiteral("(%1) %2 № %3 от %4")
                           .arg(key)
                           .arg(textOf(*DocumQ, QStringLiteral("SIGNDOCUM")),
                                textOf(*DocumQ, QStringLiteral("DOCNUMBER")).trimmed(), dateText(dateField)));
    const int author = intOf(*DocumQ, QStringLiteral("CDCLIENTUSER"));
    // All four conditions have to hold. A document of type 21 made by user 7 is read-only for user
    // 9 without the right; user 7 can change it, and with author 0, no one being recorded, this
    // check stops nobody.
    m_readOnly = kAlienProtectedTypes.count(m_cdSignDocum) != 0 && author != 0 && author != shell::cdClientUserGlb
                 && !shell::CanChangeAlienDocums();
    ListQ->setReadOnly(m_readOnly);

    // The look-ups of the grid offer what is valid for this document.
    const rtl::Variant date =
        m_docDate.isValid() ? rtl::Variant::fromQVariant(QVariant(m_docDate)) : rtl::Variant::null();
    // Start and end of the look-up period are both the document's date, and a document without a
    // date passes null for the two. The contexts are filled again with each document, since the
    // grid columns refer to them by name.
    BlnsC->Values().SetValue(QStringLiteral("CDCLIENTSELF"), m_cdClientSelf);
    BlnsC->Values().SetValue(QStringLiteral("FROMDATE"), date);
    BlnsC->Values().SetValue(QStringLiteral("TODATE"), date);
    EconomyContext->Values().SetValue(QStringLiteral("CDSIGNDOCUM"), m_cdSignDocum);
    EconomyContext->Values().SetValue(QStringLiteral("CDCLIENTSELF"), m_cdClientSelf);
    EconomyContext->Values().SetValue(QStringLiteral("FROMDATE"), date);
    EconomyContext->Values().SetValue(QStringLiteral("TODATE"), date);

    // The queries are closed before their parameters change, so none keeps showing rows of the
    // former document. FPostsKey goes to 0 to make the first row of the new list count as changed.
    EconomyPostQ->Close();
    ListQ->Close();
    SaldoQ->Close();
    FPostsKey = 0;
    ListQ->ParamByName(QStringLiteral("cdDocum")).setValue(key);
    SaldoQ->ParamByName(QStringLiteral("cdDocum")).setValue(key);
    SaldoQ->ParamByName(QStringLiteral("Flags")).setValue(AllAccCB->isChecked() ? 1 : 0);
    EconomyPostQ->ParamByName(QStringLiteral("cdDocumIn")).setValue(key);
    // A 0 stands here until a row is current; followPostsKey then puts in the operation's key and
    // opens the postings.
    EconomyPostQ->ParamByName(QStringLiteral("cdEconomyDocum")).setValue(0);
    EconomyPostQ->ParamByName(QStringLiteral("cdPostSign")).setValue(DebetRB->isChecked() ? 1 : 0);
    EconomyPostQ->ParamByName(QStringLiteral("Flags")).setValue(SumCB->isChecked() ? 1 : 0);
    const TEconomyDocum *view = EconomyView();
    // setAllPostsMode opens the postings itself and leaves the list closed. Otherwise opening the
    // list is enough, as its signals bring the postings of the current row.
    if (view && view->AllPosts())
        setAllPostsMode(true);
    else
        ListQ->Open();
    SaldoQ->Open();
    UpdateActions();
}

// The three inputs of the tax calculation get a change handler. PROD, NDS and the derived sums get
// none, so a tax typed by hand stays until the sum or a rate is changed again.
void TEconomyDocumNewForm::ListQAfterOpen()
{
    // The fields are made at the first opening and kept after.
    for (const char *name : {"SUMMA", "NDS_P", "PROD_P"})
        if (data::Field *f = ListQ->FindField(QLatin1String(name)))
            f->setOnChange([this](data::Field &) { recalcTaxes(); });
    for (const char *name : {"SUMMA", "NDS", "PROD", "SUMMAVISIBLE", "SUMMAPREV", "SUMMATOCALC"})
        if (data::Field *f = ListQ->FindField(QLatin1String(name)))
            f->setDisplayFormat(QStringLiteral("0.00"));
}

void TEconomyDocumNewForm::recalcTaxes()
{
    // Outside an edit there is no row to write to, and with the mode switched off the taxes are
    // left to the user. The flag stops the assignments below from starting the calculation again.
    if (m_recalculating || !CalcVisMI->isChecked() || !ListQ->isEditing())
        return;
    m_recalculating = true;
    try {
        // A NULL rate counts as 1, so SUMMAVISIBLE comes out equal to SUMMA; floatOf alone would
        // give 0 and wipe it out.
        const EconomyTaxes t = RecalcEconomyTaxes(
            floatOf(*ListQ, QStringLiteral("SUMMA")), floatOf(*ListQ, QStringLiteral("NDS_P")),
            floatOf(*ListQ, QStringLiteral("PROD_P")),
            ListQ->FieldByName(QStringLiteral("MONEYRATE"))->IsNull() ? 1.0
                                                                      : floatOf(*ListQ, QStringLiteral("MONEYRATE")));
        setField(*ListQ, "PROD", t.PROD);
        setField(*ListQ, "NDS", t.NDS);
        setField(*ListQ, "SUMMAVISIBLE", t.SummaVisible);
        setField(*ListQ, "SUMMAPREV", t.SummaPrev);
    } catch (...) {
        // The flag has to come down here too: left up after an error, it would switch the
        // calculation off for as long as the window exists.
        m_recalculating = false;
        throw;
    }
    m_recalculating = false;
}

// Fills the three calculated fields of a row. Template 3 counts as 0 in SUMMATOCALC, though its
// SUMMA stays as it is. A link of 0 gives "нет"; a payment document 57 gives its type, number and
// a date with (57) at the end.
void TEconomyDocumNewForm::ListQCalcFields()
{
    const int pay = intOf(*ListQ, QStringLiteral("CDDOCUMPAY"));
    const int use = intOf(*ListQ, QStringLiteral("CDDOCUMUSE"));
    setField(*ListQ, "SUMMATOCALC",
             intOf(*ListQ, QStringLiteral("CDECONOMY")) == kHiddenTemplate ? 0.0
                                                                           : floatOf(*ListQ, QStringLiteral("SUMMA")));
    setField(*ListQ, "DOCPAYINFO",
             pay == 0 ? QStringLiteral("нет")
                      : QStringLiteral("%1 № %2 от %3 (%4)")
                            .arg(textOf(*ListQ, QStringLiteral("SIGNDOCUMPAY")),
                                 textOf(*ListQ, QStringLiteral("DOCNUMBERPAY")).trimmed(),
                                 dateText(ListQ->FindField(QStringLiteral("DOCDATEPAY"))), QString::number(pay)));
    setField(*ListQ, "DOCUSEINFO",
             use == 0 ? QStringLiteral("нет")
                      : QStringLiteral("%1 № %2 от %3 (%4)")
                            .arg(textOf(*ListQ, QStringLiteral("SIGNDOCUMUSE")),
                                 textOf(*ListQ, QStringLiteral("DOCNUMBERUSE")).trimmed(),
                                 dateText(ListQ->FindField(QStringLiteral("DOCDATEUSE"))), QString::number(use)));
}

bool TEconomyDocumNewForm::listHasRows() const
{
    return ListQ->Active() && !ListQ->IsEmpty();
}

// Answers 0 when there is no row. The second test lets the values of a new row be read while it is
// typed into an otherwise empty list.
int TEconomyDocumNewForm::currentInt(const char *name) const
{
    return listHasRows() || ListQ->isEditing() ? intOf(*ListQ, QLatin1String(name)) : 0;
}

bool TEconomyDocumNewForm::currentChangeable() const
{
    // A row still being inserted is open to change whatever its fields hold; the rules below are
    // for stored operations.
    if (ListQ->State() == data::DataSetState::Insert)
        return true;
    return currentInt("CDECONOMYDOCUMPAY") == 0 && currentInt("CDECONOMY") != kHiddenTemplate;
}

// The buttons come first, then the payment line, then the postings: the last step may open a query
// and throw, and by then the rest is up to date.
void TEconomyDocumNewForm::ListDSDataChange()
{
    if (m_going)
        return;
    UpdateActions();
    updatePayInfo();
    followPostsKey();
}

void TEconomyDocumNewForm::updatePayInfo()
{
    DocPayInfoL->setText(listHasRows() ? textOf(*ListQ, QStringLiteral("DOCPAYINFO")) : QString());
}

// Keeps the postings on the operation under the cursor. Moving from operation 15 to 16 closes the
// postings query, remembers 16 and opens it with the new key; further signals for 16 return early.
// A row being inserted counts as 0, which leaves the postings closed because nothing is stored for
// it yet.
void TEconomyDocumNewForm::followPostsKey()
{
    if (m_allPostsMode || !ListQ->Active())
        return;
    const int key = ListQ->State() == data::DataSetState::Insert ? 0 : currentInt("CDECONOMYDOCUM");
    if (key == FPostsKey)
        return;
    EconomyPostQ->Close();
    // Remembered before the opening, so that signals arriving after a failed attempt do not run
    // the same query again and again.
    FPostsKey = key;
    EconomyPostQ->ParamByName(QStringLiteral("cdEconomyDocum")).setValue(key);
    if (key != 0)
        openPosts();
}

// Also serves the refresh button and the debit, credit and summing switches, so it reads these
// controls anew each time. In the all-postings mode the key is 0 and the query covers the
// document; in the ordinary mode 0 means that no operation is current, and the query stays closed.
void TEconomyDocumNewForm::openPosts()
{
    EconomyPostQ->Close();
    EconomyPostQ->ParamByName(QStringLiteral("cdPostSign")).setValue(DebetRB->isChecked() ? 1 : 0);
    EconomyPostQ->ParamByName(QStringLiteral("Flags")).setValue(SumCB->isChecked() ? 1 : 0);
    if (m_allPostsMode)
        EconomyPostQ->ParamByName(QStringLiteral("cdEconomyDocum")).setValue(0);
    else if (FPostsKey == 0)
        return;
    EconomyPostQ->Open();
}

// With no postings the types become 0, so the look-ups do not keep the type of a row that is gone.
void TEconomyDocumNewForm::EconomyPostQAfterScroll()
{
    // Each analytics column offers the values of its side's analytics type.
    for (int i = 0; i < 6; ++i)
        AnlC[i]->Values().SetValue(QStringLiteral("CDBLNANLTYPE"),
                                   EconomyPostQ->IsEmpty() ? 0 : intOf(*EconomyPostQ, QLatin1String(kAnlTypes[i])));
}

// Goes back to the account that was current before, found by BLNACC. After the box for all
// accounts was cleared the account may be missing from the new rows, and there is then nothing to
// go back to.
void TEconomyDocumNewForm::reopenSaldo()
{
    const QVariant key =
        SaldoQ->Active() && !SaldoQ->IsEmpty() ? QVariant(textOf(*SaldoQ, QStringLiteral("BLNACC"))) : QVariant();
    SaldoQ->Close();
    SaldoQ->ParamByName(QStringLiteral("Flags")).setValue(AllAccCB->isChecked() ? 1 : 0);
    SaldoQ->Open();
    if (key.isValid())
        SaldoQ->Locate(QStringLiteral("BLNACC"), key);
}

void TEconomyDocumNewForm::UpdateActions()
{
    if (!ListQ || !SaveBtn)
        return;
    const bool open = ListQ->Active();
    // A row being inserted does not count: it is not stored yet, so deleting, paying or reversing
    // it would have nothing to refer to.
    const bool rows = listHasRows() && ListQ->State() != data::DataSetState::Insert;
    const bool writable = open && !m_readOnly;
    const int economy = rows ? currentInt("CDECONOMY") : 0;
    const bool paid = rows && currentInt("CDECONOMYDOCUMPAY") != 0;
    // More than the look of a button: FormCloseQuery reads SaveBtn to decide whether to ask about
    // changes, so the condition has to cover both an open edit and rows still in the cache.
    SaveMI->setEnabled(open && (ListQ->isEditing() || ListQ->UpdatesPending()));
    SaveBtn->setEnabled(SaveMI->isEnabled());
    // Templates come with the template list; without it a new operation
    // has nothing to apply.
    const bool templates = views::ReferenceCollector().IndexOf(kEconomyRef) >= 0;
    NewMI->setEnabled(writable && templates && !m_allPostsMode);
    NewNavBtn->setEnabled(NewMI->isEnabled());
    NewNavBtn->setToolTip(templates ? QStringLiteral("Новый <F3>") : views::notAvailableText());
    DelMI->setEnabled(writable && rows && !m_allPostsMode);
    DelNavBtn->setEnabled(DelMI->isEnabled());
    const bool balances = views::TEntryPoints::instance().HasView(kSaldoClient);
    // Setting a payment needs an unpaid row outside template 3 and a balance view to choose from,
    // removing one needs a paid row, so at most one of the two commands is enabled.
    SetPayMI->setEnabled(writable && rows && !paid && economy != kHiddenTemplate && balances);
    SetPayBtn->setEnabled(SetPayMI->isEnabled());
    SetPayBtn->setToolTip(balances ? QStringLiteral("Проставить оплату") : views::notAvailableText());
    DelPayMI->setEnabled(writable && rows && paid && economy != kHiddenTemplate);
    DelPayBtn->setEnabled(DelPayMI->isEnabled());
    StornoMI->setEnabled(writable && rows && economy != kHiddenTemplate);
    StornoBtn->setEnabled(StornoMI->isEnabled());
    DocPayBtn->setEnabled(rows && currentInt("CDDOCUMPAY") != 0);
    const bool filterOn = ListQ->SQLFiltered();
    FilterMI->setEnabled(open && controls::TKivQuery::CanEditConditions());
    FilterSBtn->setEnabled(FilterMI->isEnabled());
    // An active filter keeps the switch enabled even with no rows; otherwise a filter that hides
    // everything could not be turned off again.
    FilterOnMI->setEnabled(open && (rows || filterOn));
    FilterOnSBtn->setEnabled(FilterOnMI->isEnabled());
}

// WMViewNotify asks this before reloading, since a reload would drop an open edit as well as
// cached rows.
bool TEconomyDocumNewForm::IsModified()
{
    return ListQ->Active() && (ListQ->isEditing() || ListQ->UpdatesPending());
}

// Posting is what writes: ListQAfterPost applies the row and reloads the list, and an error there
// leaves Save before the notice goes out. Identity is filled before the broadcast so that it
// already names this document when other windows receive it.
bool TEconomyDocumNewForm::Save()
{
    if (ListQ->isEditing())
        ListQ->Post();
    Identity().ID = cdDocum();
    Identity().DocType = 0;
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, ui::windowPayload(this));
    return true;
}

void TEconomyDocumNewForm::SaveMIClick()
{
    Save();
    UpdateActions();
}

void TEconomyDocumNewForm::FormCloseQuery(bool &CanClose)
{
    CanClose = true;
    if (!SaveBtn->isEnabled())
        return;
    switch (ui::DialogService::instance().MessageBox(QStringLiteral("Выход"), QStringLiteral("Сохранить изменения?"),
                                                     ui::MessageKind::Confirmation,
                                                     {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
    case ui::Button::Yes:
        Save();
        break;
    case ui::Button::No:
        // The two steps drop different things: the row still being typed, and the posted rows
        // waiting in the cache.
        if (ListQ->isEditing())
            ListQ->Cancel();
        ListQ->CancelUpdates();
        break;
    default:
        CanClose = false;
    }
}

// Works on copies and writes the arguments back on acceptance, so after a refusal the caller still
// has what it passed in. StornoClick counts on that to keep the template of the reversed row.
// EconomyContext carries the document's type, firm and date into the choice.
bool TEconomyDocumNewForm::chooseTemplate(int &cdEconomy, QString &economy)
{
    bool accept = false;
    int code = cdEconomy;
    QString text = economy;
    views::ReferenceCollector().InputValue(kEconomyRef, QString(), code, text, accept, EconomyContext);
    if (!accept)
        return false;
    cdEconomy = code;
    economy = text;
    return true;
}

void TEconomyDocumNewForm::NewMIClick()
{
    if (!NewMI->isEnabled())
        return;
    // An edited row is posted first, which also applies it and reloads the list. The questions
    // about date and template then follow from Insert through ListQAfterInsert.
    if (ListQ->isEditing())
        ListQ->Post();
    ListQ->Insert();
}

void TEconomyDocumNewForm::ListQAfterInsert()
{
    // Links that are still NULL get 0, as the inner joins of the list would otherwise lose the
    // row; values set earlier are kept. In an ordinary insert this runs after both questions, so
    // no key is taken when the user cancels. For a storno it runs at once, and StornoClick writes
    // its own values over the zeros.
    const auto common = [this] {
        setField(*ListQ, "CDECONOMYDOCUM", shell::NextKey(QStringLiteral("EconomyDocum")));
        setField(*ListQ, "CDDOCUM", cdDocum());
        setField(*ListQ, "CDECONOMYDOCUMPAY", 0);
        setField(*ListQ, "CDDOCUMUSE", 0);
        for (const char *key : {"CDCLIENTUSE", "CDDOCUMPAY", "CDTHINGGROUP", "CDECONOMYDOCUMTYPE"})
            if (ListQ->FieldByName(QLatin1String(key))->IsNull())
                setField(*ListQ, key, 0);
    };
    if (FStornoInsert) {
        common();
        return;
    }
    QDate date;
    const int answer = SelectPostingDate(cdDocum(), date);
    // Cancelling the date question drops the new row; the same happens below when no template is
    // chosen.
    if (answer == kPostingDateCancelled) {
        ListQ->Cancel();
        return;
    }
    data::Query doc(mainBase());
    doc.setSQL(QStringLiteral("select cdClient, cdClientSelf, DocDate, cdSignDocum, SummaDocum, SummadocumPrev,\n"
                              "       NDS_P, NDS, RealDate, cdMoney, SummaDocumVisible, MoneyRate\n"
                              "from DocumRef where cdDocum = :cdDocum"));
    doc.ParamByName(QStringLiteral("cdDocum")).setValue(cdDocum());
    doc.Open();
    if (!doc.IsEmpty()) {
        // MONEYRATE is copied before SUMMA because assigning the sum starts a recount that uses
        // the rate.
        for (const char *key : {"CDCLIENT", "CDCLIENTSELF", "CDSIGNDOCUM", "CDMONEY", "MONEYRATE"})
            setField(*ListQ, key, doc.FieldByName(QLatin1String(key))->Value());
        setField(*ListQ, "SUMMA", doc.FieldByName(QStringLiteral("SUMMADOCUM"))->Value());
        setField(*ListQ, "SUMMAPREV", doc.FieldByName(QStringLiteral("SUMMADOCUMPREV"))->Value());
        setField(*ListQ, "NDS_P", doc.FieldByName(QStringLiteral("NDS_P"))->Value());
        // Assigning SUMMA and NDS_P sets off a recount that overwrites SUMMAVISIBLE and NDS, so
        // the document's own values are written after both. With SUMMADOCUM 120, NDS_P 20 and no
        // sales tax the recount gives a VAT of 20; a saved VAT of 18.5 then replaces it, while
        // NULL or 0 leaves the 20.
        setField(*ListQ, "SUMMAVISIBLE", doc.FieldByName(QStringLiteral("SUMMADOCUMVISIBLE"))->Value());
        // The VAT the document saved, not one recounted from its header's
        // rate: an invoice's VAT is its lines' (their rates may differ, and
        // a card-made header keeps no rate of its own).
        if (const data::Field *vat = doc.FieldByName(QStringLiteral("NDS")); !vat->IsNull() && vat->AsFloat() != 0)
            setField(*ListQ, "NDS", std::round(vat->AsFloat() * 100) / 100); // in kopecks, as a recount gives it
        // The answer decides the date: the document's own, the transfer date from REALDATE, or
        // else the one SelectPostingDate put into date.
        QVariant when;
        if (answer == kPostingDateDocument)
            when = doc.FieldByName(QStringLiteral("DOCDATE"))->Value();
        else if (answer == kPostingDateTransfer)
            when = doc.FieldByName(QStringLiteral("REALDATE"))->Value();
        else
            when = date;
        setField(*ListQ, "DOCDATE", when);
    }
    doc.Close();
    int cdEconomy = 0;
    QString economy;
    if (!chooseTemplate(cdEconomy, economy)) {
        ListQ->Cancel();
        return;
    }
    setField(*ListQ, "CDECONOMY", cdEconomy);
    // ECONOMY comes from a join and is not saved; it is set so that the grid can show the
    // template's name before the list is reloaded.
    setField(*ListQ, "ECONOMY", economy);
    common();
}

void TEconomyDocumNewForm::ListQAfterPost()
{
    // During a bulk delete or a storno the command applies the cache itself once its rows are
    // complete; applying here would split what has to succeed together.
    if (FBulkDelete || FStornoInsert)
        return;
    const int key = intOf(*ListQ, QStringLiteral("CDECONOMYDOCUM"));
    try {
        ListQ->ApplyUpdates();
    } catch (...) {
        // What the database refused stays in the list to be corrected or
        // cancelled; the exception window says why.
        UpdateActions();
        throw;
    }
    ReloadOperations();
    ListQ->Locate(QStringLiteral("CDECONOMYDOCUM"), key);
}

// Shows again what the database holds, dropping an open edit and cached changes without asking, so
// callers post or apply first. The key of the current operation is kept and looked up afterwards;
// a row being inserted has no stored key to return to. In the all-postings mode the list is
// closed, so the postings and the balance are read alone.
void TEconomyDocumNewForm::ReloadOperations()
{
    if (m_allPostsMode) {
        openPosts();
        reopenSaldo();
        return;
    }
    const QVariant key = listHasRows() && ListQ->State() != data::DataSetState::Insert
                             ? QVariant(intOf(*ListQ, QStringLiteral("CDECONOMYDOCUM")))
                             : QVariant();
    if (ListQ->isEditing())
        ListQ->Cancel();
    ListQ->CancelUpdates();
    ListQ->Close();
    ListQ->Open();
    if (key.isValid())
        ListQ->Locate(QStringLiteral("CDECONOMYDOCUM"), key);
    // No operation is expected under -1, so followPostsKey reopens the postings even if the same
    // one is current. After a payment the key may still be 15, say, while its postings have
    // changed.
    FPostsKey = -1;
    followPostsKey();
    reopenSaldo();
    UpdateActions();
}

void TEconomyDocumNewForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == views::kNotifySaved) {
        // The notice matters here when it comes from a TLoadEconomyF window for the same document.
        // Notices from other windows, including this one's own from Save, cause no reload, and the
        // base gets the message in each case.
        const ui::WindowRef sender = ui::windowFromPayload(Message.payload());
        // Unsaved changes of this window are not thrown away for it: they are saved or cancelled first.
        if (const auto *load = qobject_cast<const TLoadEconomyF *>(sender.window.data());
            load && load->cdDocum() == cdDocum() && ListQ->Active() && !IsModified())
            ReloadOperations();
    }
    TViewForm::WMViewNotify(Message);
}

// Deletes the selected rows, or the current one when nothing is selected. The deletions gather in
// the cache and go out with one ApplyUpdates; on an error the cache is emptied, the list reloaded
// and the error passed on.
void TEconomyDocumNewForm::DeleteClick()
{
    if (!DelMI->isEnabled() || !listHasRows())
        return;
    const QStringList keys = ListG->SelectedKeys();
    if (keys.isEmpty()) {
        if (!currentChangeable())
            return;
        if (ui::DialogService::instance().Confirm(QStringLiteral("Удалить запись?")) != ui::Button::Yes)
            return;
    } else if (ui::DialogService::instance().MessageBox(
                   QStringLiteral("Внимание!"), QStringLiteral("Удалить ВСЕ выбранные хоз.операции?"),
                   ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
               != ui::Button::Yes) {
        return;
    }
    // Raised before the first deletion and lowered by Restore on each way out, be it a return or
    // an exception. The controls are disabled meanwhile, so the grid and the postings do not
    // follow Locate from row to row.
    FBulkDelete = true;
    ListQ->DisableControls();
    struct Restore
    {
        TEconomyDocumNewForm &form;
        ~Restore()
        {
            form.ListQ->EnableControls();
            form.FBulkDelete = false;
        }
    } restore{*this};
    try {
        if (keys.isEmpty()) {
            ListQ->Delete();
        } else {
            // A paid row among the chosen ones leaves every row in place.
            for (const QString &key : keys) {
                // A separate pass over the keys comes before any deletion: with 11, 12 and 13
                // chosen and 12 paid, the loop stops at 12 and 11 is still there. A key that is
                // not found is passed over.
                if (ListQ->Locate(QStringLiteral("CDECONOMYDOCUM"), key.toInt()) && !currentChangeable()) {
                    // The controls are switched on for the reload, so that its signals reach the
                    // buttons and the postings, and off again because Restore will switch them on
                    // once more and the calls have to pair.
                    ListQ->EnableControls();
                    ReloadOperations();
                    ListQ->DisableControls();
                    ui::DialogService::instance().InfoBox(
                        QStringLiteral("Оплаченные операции не удаляются. Ничего не удалено."));
                    return;
                }
            }
            for (const QString &key : keys)
                if (ListQ->Locate(QStringLiteral("CDECONOMYDOCUM"), key.toInt()))
                    ListQ->Delete();
        }
        // Each cached deletion passes through OnUpdateRecord here, which also marks its document.
        ListQ->ApplyUpdates();
    } catch (...) {
        ListQ->CancelUpdates();
        ListQ->EnableControls();
        ReloadOperations();
        ListQ->DisableControls();
        throw;
    }
    // The selection holds keys of rows that no longer exist, so it is emptied before the list is
    // read again.
    ListG->ClearSelection();
    ListQ->EnableControls();
    ReloadOperations();
    ListQ->DisableControls();
}

// The parent firm is preferred: with parent 3 and own firm 8 the answer is 3, with parent 0 it is
// 8.
int TEconomyDocumNewForm::paymentFirm() const
{
    return m_cdClientSelfParent != 0 ? m_cdClientSelfParent : m_cdClientSelf;
}

// Calls the payment procedure for one operation and starts no transaction itself: SetPayClick and
// StornoClick wrap the call, the latter together with the row being paid. Sums and rates go in as
// 0 for both callers.
void TEconomyDocumNewForm::createPayment(int cdEconomyDocum, int cdClient, const QString &debet, const QString &credit,
                                         int cdDocum, int cdDocumPayIn, int firm)
{
    data::Query proc(mainBase());
    proc.setSQL(QStringLiteral(
        "execute procedure CREATE_ECONOMYPAY_AUTO_DOCUM (:CDECONOMYDOCUM1, :CDDOCUMPAYIN, :CDCLIENT, :DEBET,\n"
        "  :CREDIT, :CDDOCUM, :SUMMA, :NDS, :NDS_P, :PROD, :PROD_P, :DATESTART, :DATESTOP, :FLAG,\n"
        "  :CDCLIENTSELFPARENT)"));
    const auto [from, to] = workingPeriod();
    proc.ParamByName(QStringLiteral("CDECONOMYDOCUM1")).setValue(cdEconomyDocum);
    proc.ParamByName(QStringLiteral("CDDOCUMPAYIN")).setValue(cdDocumPayIn);
    proc.ParamByName(QStringLiteral("CDCLIENT")).setValue(cdClient);
    proc.ParamByName(QStringLiteral("DEBET")).setValue(debet);
    proc.ParamByName(QStringLiteral("CREDIT")).setValue(credit);
    proc.ParamByName(QStringLiteral("CDDOCUM")).setValue(cdDocum);
    for (const char *zero : {"SUMMA", "NDS", "NDS_P", "PROD", "PROD_P"})
        proc.ParamByName(QLatin1String(zero)).setValue(0.0);
    // The type is named because an unset bound is a null variant, which carries no type of its
    // own.
    proc.ParamByName(QStringLiteral("DATESTART")).setValue(from, data::FieldType::Date);
    proc.ParamByName(QStringLiteral("DATESTOP")).setValue(to, data::FieldType::Date);
    proc.ParamByName(QStringLiteral("FLAG")).setValue(PayPeriodMI->isChecked() ? 1 : 0);
    proc.ParamByName(QStringLiteral("CDCLIENTSELFPARENT")).setValue(firm);
    proc.ExecSQL();
}

void TEconomyDocumNewForm::SetPayClick()
{
    if (!SetPayMI->isEnabled() || !listHasRows() || currentInt("CDECONOMY") == 0)
        return;
    // Posting applies the edit and reloads the list at the same row, so the codes read next are
    // the stored ones.
    if (ListQ->isEditing())
        ListQ->Post();
    const int operation = currentInt("CDECONOMYDOCUM");
    // The client for offsetting takes precedence: with CDCLIENTUSE 12 and CDCLIENT 7 the balance
    // of 12 is shown, with CDCLIENTUSE 0 that of 7.
    const int client = currentInt("CDCLIENTUSE") != 0 ? currentInt("CDCLIENTUSE") : currentInt("CDCLIENT");
    const int document = currentInt("CDDOCUM");
    const int firm = paymentFirm();
    // The client's balance in the firm, as a choice of one of its rows.
    views::ViewPtr<views::TView> saldo = views::TEntryPoints::instance().MakeView(kSaldoClient, {firm, client});
    const bool chosen = saldo && saldo->Execute();
    if (!chosen) {
        ReloadOperations();
        return;
    }
    // The row chosen in the balance settles the client, the accounts and the paying document, so
    // the client is read back from there and not taken from the operation.
    shell::TVariantMap &v = saldo->Values();
    const int chosenClient = v.GetValue(QStringLiteral("cdClient")).toQVariant().toInt();
    const QString debet = v.GetValue(QStringLiteral("DebetSel")).toQVariant().toString();
    const QString credit = v.GetValue(QStringLiteral("CreditSel")).toQVariant().toString();
    const int payIn = v.GetValue(QStringLiteral("cdDocumSel")).toQVariant().toInt();
    struct Reload
    {
        TEconomyDocumNewForm &form;
        // A destructor may run while an exception is on its way, and a second one leaving it would
        // end the program, so errors of the reload stop here. As the object is declared before the
        // transaction, the reload comes after the commit or the rollback.
        ~Reload()
        {
            try {
                form.ReloadOperations();
            } catch (...) {
                // the payment's own failure is the one the user is told about
            }
        }
    } reload{*this};
    inTransaction(mainBase(), [&] { createPayment(operation, chosenClient, debet, credit, document, payIn, firm); });
}

void TEconomyDocumNewForm::DelPayClick()
{
    if (!DelPayMI->isEnabled() || !listHasRows())
        return;
    const QStringList keys = ListG->SelectedKeys();
    ui::DialogService &dialogs = ui::DialogService::instance();
    if (dialogs.MessageBox(QStringLiteral("Удаление оплаты"),
                           keys.isEmpty() ? QStringLiteral("Удалить оплату?")
                                          : QStringLiteral("Удалить выбранные оплаты?"),
                           ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    // The pairs are gathered before any payment is removed. With 11 paid by 40 and 12 unpaid, the
    // result is the single pair 11 and 40; unpaid rows and those of template 3 in a selection are
    // left out without a message.
    std::vector<std::pair<int, int>> links;
    ListQ->DisableControls();
    struct Restore
    {
        TEconomyDocumNewForm &form;
        ~Restore()
        {
            // The controls go on before the reload so that its signals are seen. This runs once
            // the transaction has ended, after success as after failure.
            form.ListQ->EnableControls();
            try {
                form.ReloadOperations();
            } catch (...) {
                // the removal's own failure is the one the user is told about
            }
        }
    } restore{*this};
    if (keys.isEmpty()) {
        links.emplace_back(currentInt("CDECONOMYDOCUM"), currentInt("CDECONOMYDOCUMPAY"));
    } else {
        for (const QString &key : keys)
            if (ListQ->Locate(QStringLiteral("CDECONOMYDOCUM"), key.toInt()) && currentInt("CDECONOMYDOCUMPAY") != 0
                && currentInt("CDECONOMY") != kHiddenTemplate)
                links.emplace_back(currentInt("CDECONOMYDOCUM"), currentInt("CDECONOMYDOCUMPAY"));
    }
    // All the chosen payments go, or none of them.
    inTransaction(mainBase(), [&] {
        data::Query proc(mainBase());
        proc.setSQL(QStringLiteral("execute procedure EconomyDocum_DelPay (:CDECONOMYDOCUM1, :CDECONOMYDOCUM2)"));
        for (const auto &[operation, payer] : links) {
            proc.ParamByName(QStringLiteral("CDECONOMYDOCUM1")).setValue(operation);
            proc.ParamByName(QStringLiteral("CDECONOMYDOCUM2")).setValue(payer);
            proc.ExecSQL();
        }
    });
    ListG->ClearSelection();
}

// Writes a counter-operation to the current one: the same accounts, client and rates with the
// entered sum negated, and for a paid operation a payment as well. The user may enter less than
// the full sum to reverse a part.
void TEconomyDocumNewForm::StornoClick()
{
    if (!StornoMI->isEnabled() || !listHasRows())
        return;
    if (ListQ->isEditing())
        ListQ->Post();
    // What the new row needs is copied now, since after Insert the current row is the new one and
    // the old values can no longer be read from ListQ.
    const double summa = floatOf(*ListQ, QStringLiteral("SUMMA"));
    const QVariant ndsP = ListQ->FieldByName(QStringLiteral("NDS_P"))->Value();
    const QVariant prodP = ListQ->FieldByName(QStringLiteral("PROD_P"))->Value();
    const int economy = currentInt("CDECONOMY");
    const QString economyName = textOf(*ListQ, QStringLiteral("ECONOMY"));
    const int client = currentInt("CDCLIENT");
    const int document = currentInt("CDDOCUM");
    const int docPay = currentInt("CDDOCUMPAY");
    const int payer = currentInt("CDECONOMYDOCUMPAY");
    const QString debet = textOf(*ListQ, QStringLiteral("DEBET"));
    const QString credit = textOf(*ListQ, QStringLiteral("CREDIT"));
    const int clientUse = currentInt("CDCLIENTUSE");
    const int docUse = currentInt("CDDOCUMUSE");

    QString text = QString::number(summa, 'f', 2);
    if (!ui::DialogService::instance().InputQuery(QStringLiteral("Сторнирование"), QStringLiteral("Сумма"), text))
        return;
    bool ok = false;
    const double entered = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (!ok)
        throw rtl::Error(QStringLiteral("\"%1\" - неверное число").arg(text));

    // Has to be up before Insert: BeforeInsert, ListQAfterInsert and ListQAfterPost look at it to
    // skip the template check, the questions and the immediate apply.
    FStornoInsert = true;
    struct Lower
    {
        TEconomyDocumNewForm &form;
        ~Lower()
        {
            // Lowered before the reload, so ordinary inserts work again even if reading fails. The
            // reload also drops a storno row that an error left unfinished.
            form.FStornoInsert = false;
            try {
                form.ReloadOperations();
            } catch (...) {
                // the storno's own failure is the one the user is told about
            }
        }
    } lower{*this};
    ListQ->Insert();
    // An entered 120 becomes -120. The rates set next start the recount when that mode is on, and
    // with NDS_P 20 and no sales tax NDS comes out as -20.
    setField(*ListQ, "SUMMA", -entered);
    setField(*ListQ, "NDS_P", ndsP);
    setField(*ListQ, "PROD_P", prodP);
    setField(*ListQ, "CDECONOMY", economy);
    setField(*ListQ, "ECONOMY", economyName);
    setField(*ListQ, "CDCLIENT", client);
    setField(*ListQ, "CDDOCUM", document);
    setField(*ListQ, "DEBET", debet);
    setField(*ListQ, "CREDIT", credit);
    setField(*ListQ, "CDCLIENTUSE", clientUse);
    setField(*ListQ, "CDDOCUMUSE", docUse);
    // Reversing a reversal is a new operation of its own: its template is
    // asked; a template not chosen keeps the reversed one's.
    if (-entered > 0) {
        // Reached when the entered sum is negative, as when the reversed row holds -100: the new
        // row then gets 100.
        int cdEconomy = economy;
        QString name = economyName;
        if (chooseTemplate(cdEconomy, name)) {
            setField(*ListQ, "CDECONOMY", cdEconomy);
            setField(*ListQ, "ECONOMY", name);
        }
    }
    // Read while the new row is current; the payment and the final Locate both need it.
    const int storno = intOf(*ListQ, QStringLiteral("CDECONOMYDOCUM"));
    QString payDebet;
    QString payCredit;
    if (docPay != 0) {
        // The storno's payment takes its accounts from the operation that paid the reversed one,
        // not from the reversed operation itself.
        data::Query payQ(mainBase());
        payQ.setSQL(QStringLiteral("Select Debet, Credit From EconomyDocum Where cdEconomyDocum = :cdEconomyDocum"));
        payQ.ParamByName(QStringLiteral("cdEconomyDocum")).setValue(payer);
        payQ.Open();
        payDebet = textOf(payQ, QStringLiteral("DEBET"));
        payCredit = textOf(payQ, QStringLiteral("CREDIT"));
        payQ.Close();
    }
    // With FStornoInsert up this leaves the row in the cache; the transaction below sends it.
    ListQ->Post();
    // The storno row and, for a paid one, its payment are written together.
    try {
        inTransaction(mainBase(), [&] {
            // The row goes first because the payment refers to it by its key. An error in either
            // step rolls back both, and the cached row is dropped as well.
            ListQ->ApplyUpdates();
            if (docPay != 0)
                createPayment(storno, client, payDebet, payCredit, document, docPay, paymentFirm());
        });
    } catch (...) {
        ListQ->CancelUpdates();
        throw;
    }
    // The cache is released after the transaction has gone through and not inside it, because
    // until then a failed payment still has to be able to cancel the row.
    ListQ->CommitUpdates();
    // The reload that Lower runs on the way out returns to the current row, so placing the list
    // here makes the storno the row the user sees.
    ListQ->Locate(QStringLiteral("CDECONOMYDOCUM"), storno);
}

void TEconomyDocumNewForm::setAllPostsMode(bool on)
{
    // Set first, because the closing and opening below send signals to followPostsKey and
    // UpdateActions, and openPosts picks its key by this flag.
    m_allPostsMode = on;
    EconomyPostQ->Close();
    ListQ->Close();
    if (on) {
        FPostsKey = 0;
        EconomyPostQ->ParamByName(QStringLiteral("cdEconomyDocum")).setValue(0);
        openPosts();
    } else {
        ListQ->Open();
    }
    TopPanel->setVisible(!on);
    for (QWidget *w : std::initializer_list<QWidget *>{SetPayBtn, DelPayBtn, StornoBtn, FilterSBtn, FilterOnSBtn})
        w->setVisible(!on);
    if (!on) {
        // Shares the height below the tool panel: with a window of 620 and a panel of 32, half is
        // (620 - 32 - 8) / 2 = 290, and the upper part is given 330.
        const int half = (height() - SpeedBtnPanel->height() - 8) / 2;
        MainSplitter->setSizes({height() - half, half});
    }
    // Every top-level menu while the whole document's postings are shown;
    // back from there "Меню" comes back too, with its save, new and delete.
    for (QAction *menu : menuBar()->actions())
        if (menu != HelpMainMI->menuAction())
            menu->setEnabled(!on);
    // The button is checkable and flips itself when clicked, but LoadDocument also comes here
    // without a click. setChecked does not emit clicked, so AllPostsClick is not called again.
    AllPostsBtn->setChecked(on);
    UpdateActions();
}

void TEconomyDocumNewForm::AllPostsClick()
{
    setAllPostsMode(!m_allPostsMode);
}

// The recalculation has its own transaction, and the balance is read again after that has ended.
// On an error the grid keeps the rows it had.
void TEconomyDocumNewForm::RecalcSaldoClick()
{
    inTransaction(mainBase(), [&] {
        data::Query proc(mainBase());
        proc.setSQL(QStringLiteral("Execute procedure ECONOMYDOCUMSALDO_RECALC_V2 (:cdDocum, 0)"));
        proc.ParamByName(QStringLiteral("cdDocum")).setValue(cdDocum());
        proc.ExecSQL();
    });
    reopenSaldo();
}

void TEconomyDocumNewForm::OpenDocumentClick()
{
    // A result of -1 skips the reload; after any other the document may have been changed, so
    // operations, postings and balance are read again.
    if (views::OpenDocument(cdDocum(), m_cdSignDocum, 0, true) != -1)
        ReloadOperations();
}

void TEconomyDocumNewForm::DocPayClick()
{
    const int pay = currentInt("CDDOCUMPAY");
    if (listHasRows() && pay != 0)
        views::OpenDocument(pay, 0, 0, false);
}

// Both switches flip themselves on a click whether or not the filter really changed, so they are
// set to what the query reports.
void TEconomyDocumNewForm::followFilterState()
{
    FilterOnMI->setChecked(ListQ->SQLFiltered());
    FilterOnSBtn->setChecked(FilterOnMI->isChecked());
}

void TEconomyDocumNewForm::FilterMIClick()
{
    views::EditListConditions(*ListQ, [this] { followFilterState(); });
}

void TEconomyDocumNewForm::FilterOnMIClick()
{
    views::ToggleListFilter(*ListQ, [this] { followFilterState(); });
    // Whether the switch stays enabled with an empty list depends on the filter being on, so the
    // states are worked out again after each change.
    UpdateActions();
}

void TEconomyDocumNewForm::PostsViewClick()
{
    openPosts();
}

void TEconomyDocumNewForm::AllAccountsClick()
{
    reopenSaldo();
}

void TEconomyDocumNewForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    const std::pair<controls::TKivDBGrid *, const char *> grids[] = {
        {ListG, "ListG"}, {EconomyPostG, "EconomyPostG"}, {SaldoG, "SaldoG"}};
    // The present layout is passed in for the stored node to change and is then applied as a
    // whole. The names have to be those SaveSettings writes.
    for (const auto &[grid, name] : grids) {
        controls::GridLayoutDesc layout = grid->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, grid->query(), QLatin1String(name));
        grid->applyLayoutDesc(layout);
    }
    const int buttons = SpeedBtnPanel ? SpeedBtnPanel->height() : 0;
    // A missing attribute reads as 0 and leads to the equal split, as does a list grid lower than
    // 50 pixels.
    const int stored = Node.attribute(QStringLiteral("BottomPanel_Height")).toInt();
    const int half = (height() - buttons - 8) / 2;
    const int bottom = ListG->height() >= 50 && stored > 0 ? stored : half;
    // With a height of 620 and a stored 250 the parts are 370 and 250. The 50 keeps the upper part
    // in sight when the stored height exceeds the window's.
    MainSplitter->setSizes({qMax(50, height() - bottom), bottom});
    const int saldoWidth = Node.attribute(QStringLiteral("SaldoPanel_Width")).toInt();
    if (saldoWidth > 0)
        BottomSplitter->setSizes({qMax(100, width() - saldoWidth), saldoWidth});
    // Presence is tested first, because a missing attribute would read as 0 and switch the recount
    // off, though it is on by default.
    if (Node.hasAttribute(QStringLiteral("CalcVis")))
        CalcVisMI->setChecked(Node.attribute(QStringLiteral("CalcVis")).toInt() != 0);
}

void TEconomyDocumNewForm::SaveSettings(controls::XmlNode &Node)
{
    // Old nodes are removed first, or the grid layouts of earlier saves could stay beside the new
    // ones. The base writes its part at the end, where the clearing can no longer remove it.
    Node.clearChildren();
    const std::pair<controls::TKivDBGrid *, const char *> grids[] = {
        {ListG, "ListG"}, {EconomyPostG, "EconomyPostG"}, {SaldoG, "SaldoG"}};
    for (const auto &[grid, name] : grids)
        controls::SaveGridLayoutNode(Node, grid->layoutDesc(), grid->query(), QLatin1String(name));
    Node.setAttribute(QStringLiteral("BottomPanel_Height"), BottomPanel->height());
    Node.setAttribute(QStringLiteral("SaldoPanel_Width"), SaldoPanel->width());
    Node.setAttribute(QStringLiteral("CalcVis"), CalcVisMI->isChecked() ? 1 : 0);
    TViewForm::SaveSettings(Node);
}

} // namespace accounting
