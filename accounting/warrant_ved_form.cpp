/*
 * Edits a payment statement: a card in CardQ over a list of lines in KassaWarListQ, both kept in
 * DocumRef. Opening the card rereads the list by the statement's key, and the line handlers fill
 * in and check a line before it is posted. A line needs the key of its statement, so adding one
 * saves a new or changed card first. Making an expense order from the statement locks the lines
 * unless a setting lifts this, and closing the form compares the statement's sum with that of its
 * orders.
 */
#include "accounting/warrant_ved_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_openers.h"
#include "views/entry_points.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>

namespace accounting {

namespace {

// The SQL below repeats some of these numbers as literals, 64 and 65 in kLinesSelect and 22 in
// sumsAgree, so a change here has to be made there too.
constexpr int kStatement = 63;
constexpr int kIncomeLine = 64;
constexpr int kExpenseLine = 65;
constexpr int kExpenseOrder = 22;

const QString kCardSelect =
    QStringLiteral("select D.cdDocum, D.DocNumber, D.DocDate, D.SummaDocumVisible, D.cdClient, D.cdClientSelf, "
                   "D.Comment, D.cdSignDocum, C.CLIENT From DocumRef D, ClientRef C Where (D.cdDocum = :cdDocum) and "
                   "(D.cdClient = C.cdClient)");

// Lines are found through DocumLink, though the insert set up in the constructor writes only
// DocumRef with CDDOCUMPARENT and adds no link row itself. The joins are inner ones: a line whose
// cdClient, cdEconomy or cdClientWill is null matches nothing and would drop out of the list.
const QString kLinesSelect = QStringLiteral(
    "select D.cdDocum, D.DocDate, D.cdClient, D.cdClientSelf, D.SummaDocumVisible, D.NDSVisible, D.NDS_P, "
    "D.cdDocumParent, D.cdSignDocum, D.DocNumber, D.cdEconomy, C.Client, E.Economy, D.Comment, D.cdClientWill, "
    "Will.Client ClientWill From DocumRef D, DocumLink DL, ClientRef C, EconomyRef E, ClientRef Will Where "
    "(DL.cdDocumTo = :cdDocum) and (D.cdDocum = DL.cdDocumFrom) and (C.cdClient = D.cdClient) and "
    "(E.cdEconomy = D.cdEconomy) and (D.cdClientWill = Will.cdClient) and (D.cdSignDocum in (64,65)) "
    "Order By cdDocum");

data::Field &F(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

TWarrantVedForm::TWarrantVedForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("WarrantVedForm"));
    setWindowTitle(QStringLiteral("Карточка ведомости"));
    CardQ->setSQL(kCardSelect);
    // Neither the update nor the insert names SUMMADOCUMVISIBLE or CLIENT, so what the form puts
    // into those two is for display and is not written. OLD_CDDOCUM is the key as it was read, by
    // which the stored row is found.
    CardUpd->setModifySQL({QStringLiteral("UPDATE DocumRef SET DOCNUMBER = :DOCNUMBER, DOCDATE = :DOCDATE, "
                                          "CDCLIENT = :CDCLIENT, CDCLIENTSELF = :CDCLIENTSELF, COMMENT = :COMMENT, "
                                          "CDSIGNDOCUM = :CDSIGNDOCUM WHERE CDDOCUM = :OLD_CDDOCUM")});
    CardUpd->setInsertSQL({QStringLiteral("INSERT INTO DocumRef (CDDOCUM, DOCNUMBER, DOCDATE, CDCLIENT, "
                                          "CDCLIENTSELF, COMMENT, CDSIGNDOCUM) VALUES (:CDDOCUM, :DOCNUMBER, "
                                          ":DOCDATE, :CDCLIENT, :CDCLIENTSELF, :COMMENT, :CDSIGNDOCUM)")});
    CardUpd->setDeleteSQL({QStringLiteral("EXECUTE PROCEDURE DocumDelete (:OLD_CDDOCUM)")});
    CardUpd->CheckRowsAffected = true;

    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    KassaWarListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    KassaWarListQ->setObjectName(QStringLiteral("KassaWarListQ"));
    // Posted lines wait in the cache until the updates are applied, and KassaWarListUpd then
    // supplies the insert, update or delete. The select joins several tables, so these statements
    // name DocumRef, the one table to be written.
    KassaWarListQ->setCachedUpdates(true);
    KassaWarListQ->setSQL(kLinesSelect);
    KassaWarListUpd = new data::UpdateSql(this);
    KassaWarListUpd->setDataSet(KassaWarListQ);
    const QString values = QStringLiteral(":CDDOCUM, :DOCDATE, :CDCLIENT, :CDCLIENTSELF, :SUMMADOCUMVISIBLE, "
                                          ":CDDOCUMPARENT, :CDSIGNDOCUM, :DOCNUMBER, :CDECONOMY, :COMMENT, "
                                          ":CDCLIENTWILL");
    KassaWarListUpd->setInsertSQL(QStringLiteral("INSERT INTO DocumRef (CDDOCUM, DOCDATE, CDCLIENT, CDCLIENTSELF, "
                                                 "SUMMADOCUMVISIBLE, CDDOCUMPARENT, CDSIGNDOCUM, DOCNUMBER, CDECONOMY, "
                                                 "COMMENT, CDCLIENTWILL) VALUES (")
                                  + values + QLatin1Char(')'));
    KassaWarListUpd->setModifySQL(QStringLiteral(
        "UPDATE DocumRef SET DOCDATE = :DOCDATE, CDCLIENT = :CDCLIENT, CDCLIENTSELF = :CDCLIENTSELF, "
        "SUMMADOCUMVISIBLE = :SUMMADOCUMVISIBLE, CDDOCUMPARENT = :CDDOCUMPARENT, CDSIGNDOCUM = :CDSIGNDOCUM, "
        "DOCNUMBER = :DOCNUMBER, CDECONOMY = :CDECONOMY, COMMENT = :COMMENT, CDCLIENTWILL = :CDCLIENTWILL "
        "WHERE CDDOCUM = :OLD_CDDOCUM"));
    KassaWarListUpd->setDeleteSQL(QStringLiteral("DELETE FROM DocumRef WHERE CDDOCUM = :OLD_CDDOCUM"));
    KassaWarListDS = new data::DataSource(KassaWarListQ, this);
    KassaWarListDS->setObjectName(QStringLiteral("KassaWarListDS"));
    DataSets() << KassaWarListQ;
    // For a new line the handlers run in this order: BeforeInsert may refuse it and may save the
    // card, OnNewRecord puts in the first values, BeforePost checks the line and fills in the
    // rest.
    KassaWarListQ->BeforeInsert = [this](data::DataSet &) { lineBeforeInsert(); };
    KassaWarListQ->OnNewRecord = [this](data::DataSet &) { lineNewRecord(); };
    KassaWarListQ->BeforePost = [this](data::DataSet &) { lineBeforePost(); };
    // Keeps CLIENTWILL as it stood when the line became current. lineBeforePost compares against
    // it to tell whether the name of an edited line was retyped.
    KassaWarListQ->AfterScroll = [this](data::DataSet &) {
        m_lastWill = KassaWarListQ->IsEmpty() ? QString() : F(KassaWarListQ, "CLIENTWILL").AsString();
    };
    WatchDataSource(KassaWarListDS);
    buildForm();
    HelpMI->setText(QStringLiteral("Карточка ведомости"));
    resize(640, 520);
}

// The query is a child of the form, and Qt deletes children in the base destructor, when the
// members of this class are already gone. A handler called that late would touch a destroyed
// m_lastWill, so the handlers are taken off here.
TWarrantVedForm::~TWarrantVedForm()
{
    KassaWarListQ->BeforeInsert = KassaWarListQ->OnNewRecord = KassaWarListQ->BeforePost = KassaWarListQ->AfterScroll =
        nullptr;
}

void TWarrantVedForm::buildForm()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout();
    layout->addLayout(grid);
    const auto edit = [&](const char *name, const char *field, bool readOnly = false) {
        return HeaderEdit(central, name, field, readOnly);
    };
    const auto labelled = [&](const QString &caption, QWidget *w, int row, int column, int span = 1) {
        return AddLabelled(grid, caption, w, row, column, span);
    };
    NumberE = edit("NumberE", "DOCNUMBER", false);
    labelled(QStringLiteral("Ведомость №"), NumberE, 0, 0);
    DateE = new controls::TKivDBDateEdit(central);
    DateE->setObjectName(QStringLiteral("DateE"));
    DateE->SetDataSource(CardDS);
    DateE->SetFieldName(QStringLiteral("DOCDATE"));
    labelled(QStringLiteral("Дата"), DateE, 0, 2);
    labelled(QStringLiteral("Код"), edit("CodeE", "CDDOCUM", true), 0, 4);
    // The database keeps the total of the lines.
    SummaE = edit("SummaE", "SUMMADOCUMVISIBLE", true);
    SummaE->setDisplayFormat(QStringLiteral("#0.00"));
    labelled(QStringLiteral("Сумма"), SummaE, 1, 0);
    ClientE = HeaderRefEdit(central, "ClientE", QStringLiteral("Клиент "), "ClientRef", "CDCLIENT", "CLIENT", nullptr);
    grid->addWidget(ClientE, 2, 0, 1, 6);
    labelled(QStringLiteral("Комментарий"), edit("CommentE", "COMMENT", false), 3, 0, 5);

    auto *kinds = new QHBoxLayout();
    InRB = new QRadioButton(QStringLiteral("приход"), central);
    InRB->setObjectName(QStringLiteral("InRB"));
    InRB->setVisible(false);
    InRB->setEnabled(false);
    OutRB = new QRadioButton(QStringLiteral("расход"), central);
    OutRB->setObjectName(QStringLiteral("OutRB"));
    OutRB->setChecked(true);
    OutRB->setEnabled(false);
    connect(InRB, &QRadioButton::clicked, this, [this] { ui::guarded([this] { kindClicked(kIncomeLine); }, this); });
    connect(OutRB, &QRadioButton::clicked, this, [this] { ui::guarded([this] { kindClicked(kExpenseLine); }, this); });
    kinds->addWidget(InRB);
    kinds->addWidget(OutRB);
    kinds->addStretch();
    NewBtn = new QPushButton(QStringLiteral("Новый"), central);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    connect(NewBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { NewBtnClick(); }, this); });
    kinds->addWidget(NewBtn);
    ListNav = new controls::TobDBNavigator(central);
    ListNav->setObjectName(QStringLiteral("ListNav"));
    ListNav->SetDataSource(KassaWarListDS);
    // There is no insert button among these: a line is added through NewBtnClick, which has the
    // person chosen first.
    ListNav->SetButtons({controls::TobNavigateBtn::btEdit, controls::TobNavigateBtn::btPost,
                         controls::TobNavigateBtn::btDelete, controls::TobNavigateBtn::btCancel});
    ListNav->SetConfirmDelete(false);
    kinds->addWidget(ListNav);
    layout->addLayout(kinds);

    EconomyC = new controls::TobContext(this);
    EconomyC->setObjectName(QStringLiteral("EconomyC"));
    // Supplies the firm and type of the current line as context for choosing in the ECONOMY
    // column. The column refers to this object by name, so the object name and columns[2].Context
    // have to stay equal.
    for (const char *field : {"CDCLIENTSELF", "CDSIGNDOCUM"}) {
        controls::TobContextItem &item = EconomyC->Items().Add(QLatin1String(field));
        item.SetDataSet(KassaWarListQ);
        item.SetExpression(QLatin1String(field));
    }
    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(KassaWarListQ);
    std::vector<controls::TKivColumnDesc> columns(4);
    columns[0].FieldName = QStringLiteral("CLIENT");
    columns[0].TitleCaption = QStringLiteral("ФИО");
    // The name is read only because typing over it would leave CDCLIENT, the key that is really
    // saved, pointing at the former person.
    columns[0].ReadOnly = true;
    columns[0].Width = 260;
    columns[1].FieldName = QStringLiteral("SUMMADOCUMVISIBLE");
    columns[1].TitleCaption = QStringLiteral("Сумма");
    columns[1].DisplayFormat = QStringLiteral("0.00");
    columns[1].Width = 100;
    columns[2].FieldName = QStringLiteral("ECONOMY");
    columns[2].TitleCaption = QStringLiteral("Хоз.операция");
    columns[2].Kind = controls::ColumnKind::Reference;
    columns[2].Reference = QStringLiteral("EconomyRef");
    columns[2].KeyFieldName = QStringLiteral("cdEconomy");
    columns[2].Context = QStringLiteral("EconomyC");
    columns[2].Width = 200;
    columns[3].FieldName = QStringLiteral("CDDOCUM");
    columns[3].TitleCaption = QStringLiteral("Код");
    columns[3].Visible = false;
    ListG->SetColumns(columns);
    layout->addWidget(ListG, 1);
    setCentralWidget(central);

    NewMI = new QAction(QStringLiteral("Добавить"), this);
    NewMI->setObjectName(QStringLiteral("NewMI"));
    NewMI->setShortcut(QKeySequence(Qt::Key_F3));
    connect(NewMI, &QAction::triggered, this, [this] { ui::guarded([this] { NewBtnClick(); }, this); });
    WarOutMI = new QAction(QStringLiteral("Расходный кассовый ордер"), this);
    WarOutMI->setObjectName(QStringLiteral("WarOutMI"));
    connect(WarOutMI, &QAction::triggered, this, [this] { ui::guarded([this] { WarOutMIClick(); }, this); });
    MainMI->insertAction(MainMI->actions().value(0), WarOutMI);
    MainMI->insertAction(SaveMI, NewMI);
    MainMI->removeAction(EconomyMI);
}

QString TWarrantVedForm::ReportGroup() const
{
    return QStringLiteral("WarVedCMain");
}

// Only the exact value 1 turns this on. Without DBIni, or with nothing stored, the answer is false
// and an expense order locks the statement's lines.
bool TWarrantVedForm::exclusive() const
{
    return shell::DBIni
           && shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("WarVedExclusiv"), 0) == 1;
}

// An unsaved statement is open for editing, as it has no key that an order could refer to. For a
// saved one HasChildDocum is asked last: with one order of type 22 the answer is false, unless
// exclusive() holds.
bool TWarrantVedForm::LinesEditable() const
{
    const int key = DocumentKey();
    return exclusive() || key <= 0 || !shell::HasChildDocum(key, kExpenseOrder);
}

// Adding needs an open list as well as the permission, while the grid and the navigator follow the
// permission alone. It has to run again after whatever may change the answer, so Init,
// DSDataChange and WarOutMIClick all call it.
void TWarrantVedForm::applyEditable()
{
    const bool editable = LinesEditable();
    const bool open = KassaWarListQ->Active();
    NewBtn->setEnabled(open && editable);
    NewMI->setEnabled(open && editable);
    ListG->setEditing(editable);
    ListNav->setEnabled(editable);
}

void TWarrantVedForm::Init(bool SelectMode, bool &Cancel)
{
    TMoneyCardForm::Init(SelectMode, Cancel);
    applyEditable();
}

void TWarrantVedForm::CardQAfterOpen()
{
    openLines(0);
}

// Rereads the lines for the current key, which is set while the query is closed so that Open uses
// it. A nonzero keepLine puts the cursor back on that line; 0 leaves it where Open put it.
// m_lastWill is set afterwards to match the line the cursor ended on, or emptied for an empty
// list.
void TWarrantVedForm::openLines(int keepLine)
{
    KassaWarListQ->Close();
    KassaWarListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    KassaWarListQ->Open();
    if (keepLine != 0)
        KassaWarListQ->Locate(QStringLiteral("CDDOCUM"), keepLine);
    m_lastWill = KassaWarListQ->IsEmpty() ? QString() : F(KassaWarListQ, "CLIENTWILL").AsString();
}

void TWarrantVedForm::CardQAfterInsert()
{
    // A new statement is the session firm's own, of today.
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    F(CardQ, "CDSIGNDOCUM").setAsInteger(kStatement);
    F(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    F(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    F(CardQ, "CDCLIENT").setAsInteger(firm);
    // For display only: the insert writes the key CDCLIENT, and the name comes from the join when
    // the card is read again.
    F(CardQ, "CLIENT").setAsString(shell::ClientSelfGlb);
    F(CardQ, "SUMMADOCUMVISIBLE").setAsFloat(0);
}

// CardQAfterInsert has already set these fields for a new statement, but they may have been
// emptied since. Null or 0 is replaced and any other value kept: with session firm 7, a CDCLIENT
// of 0 becomes 7 and one of 12 stays 12.
void TWarrantVedForm::CardQBeforePost()
{
    if (data::Field &type = F(CardQ, "CDSIGNDOCUM"); type.IsNull() || type.AsInteger() == 0)
        type.setAsInteger(kStatement);
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    for (const char *key : {"CDCLIENTSELF", "CDCLIENT"})
        if (data::Field &f = F(CardQ, key); f.IsNull() || f.AsInteger() == 0)
            f.setAsInteger(firm);
}

void TWarrantVedForm::lineBeforeInsert()
{
    // The disabled button is not the only guard: every insert into the query passes here.
    if (!LinesEditable())
        data::abortSilently();
    // A new statement takes its key before its first line: the lines name it.
    if (DocumentKey() <= 0 || CardQ->HasChanges()) {
        // A failed save has to stop the insert, or the line would have no stored statement to
        // belong to.
        if (!SaveCard())
            data::abortSilently();
        // The list may have been opened before the statement had its key. Only the parameter is
        // changed, because reopening the query in the middle of its own insert would lose the line
        // being added.
        KassaWarListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    }
}

void TWarrantVedForm::lineNewRecord()
{
    F(KassaWarListQ, "DOCDATE").setValue(F(CardQ, "DOCDATE").Value());
    F(KassaWarListQ, "DOCNUMBER").setValue(F(CardQ, "DOCNUMBER").Value());
    // Zeros instead of nulls: a null key could never match in the inner joins of kLinesSelect.
    F(KassaWarListQ, "CDECONOMY").setAsInteger(0);
    F(KassaWarListQ, "CDCLIENTWILL").setAsInteger(0);
}

void TWarrantVedForm::lineBeforePost()
{
    data::Field &parent = F(KassaWarListQ, "CDDOCUMPARENT");
    if (parent.IsNull())
        parent.setAsInteger(DocumentKey());
    // The sum has to be above zero: an empty field, 0 and -5 all bring up the message and stop the
    // post.
    if (const data::Field &sum = F(KassaWarListQ, "SUMMADOCUMVISIBLE"); sum.IsNull() || sum.AsFloat() <= 0) {
        shell::ErrorBox(QStringLiteral("Сумма определена неверно!"));
        data::abortSilently();
    }
    // Null is turned into 0 first, so the one test below catches both a missing and a zero key.
    data::Field &client = F(KassaWarListQ, "CDCLIENT");
    if (client.IsNull())
        client.setAsInteger(0);
    if (client.AsInteger() == 0) {
        shell::ErrorBox(QStringLiteral("Не определен \"Сотрудник\"!"));
        data::abortSilently();
    }
    data::Field &will = F(KassaWarListQ, "CDCLIENTWILL");
    if (will.IsNull())
        will.setAsInteger(0);
    const QString willName = F(KassaWarListQ, "CLIENTWILL").AsString();
    const bool inserting = KassaWarListQ->State() == data::DataSetState::Insert;
    // A new line is looked up when its name is not blank, an edited one only when the name differs
    // from m_lastWill. Changing just the sum of a line therefore costs no query and leaves
    // CDCLIENTWILL alone.
    if ((inserting && !willName.trimmed().isEmpty()) || (!inserting && willName != m_lastWill)) {
        // The initiator typed by name: the client of that very name, bound.
        data::Query q(*KassaWarListQ->connection());
        q.setSQL(QStringLiteral("select first 1 cdClient from ClientRef where Client = :Client"));
        q.ParamByName(QStringLiteral("Client")).setAsString(willName);
        q.Open();
        if (!q.IsEmpty())
            will.setAsInteger(q.Fields(0)->AsInteger());
    }
    if (data::Field &firm = F(KassaWarListQ, "CDCLIENTSELF"); firm.IsNull())
        firm.setAsInteger(F(CardQ, "CDCLIENTSELF").AsInteger());
    // A line that already has a type keeps it. buildForm leaves OutRB checked and both buttons
    // disabled, so a new line gets 65.
    if (data::Field &type = F(KassaWarListQ, "CDSIGNDOCUM"); type.IsNull())
        type.setAsInteger(InRB->isChecked() ? kIncomeLine : kExpenseLine);
    // The key comes last, after the checks that may abort, so a refused line asks for no number.
    if (data::Field &key = F(KassaWarListQ, "CDDOCUM"); key.IsNull() || key.AsInteger() <= 0)
        key.setAsInteger(shell::NextKey(QStringLiteral("DocumRef")));
}

void TWarrantVedForm::kindClicked(int type)
{
    if (!KassaWarListQ->Active() || KassaWarListQ->IsEmpty())
        return;
    ListG->setEnabled(false);
    // The guard turns the grid on again however the method ends, also when Edit or the assignment
    // throws.
    const auto back = qScopeGuard([this] { ListG->setEnabled(true); });
    if (!KassaWarListQ->isEditing())
        KassaWarListQ->Edit();
    F(KassaWarListQ, "CDSIGNDOCUM").setAsInteger(type);
}

void TWarrantVedForm::DSDataChange(data::DataSource *Source)
{
    TMoneyCardForm::DSDataChange(Source);
    // The constructor starts watching KassaWarListDS before buildForm has made the controls, so a
    // change may arrive while there is no button yet.
    if (NewBtn)
        applyEditable();
    // The shared record follows the current statement and line. A closed or empty list gives 0, so
    // the line of an earlier position does not linger there.
    GlbRec().SetcdDocum(DocumentKey());
    GlbRec().cdDocumList =
        KassaWarListQ->Active() && !KassaWarListQ->IsEmpty() ? F(KassaWarListQ, "CDDOCUM").AsInteger() : 0;
}

void TWarrantVedForm::NewBtnClick()
{
    // The statement is saved first, so that a new one has its key.
    if (IsModified() || DocumentKey() <= 0)
        SaveCard();
    // After the first save the key may have gone from 0 to, say, 120 while the list still asks for
    // 0. It is reopened then, and left alone when the keys already agree.
    if (DocumentKey() > 0 && KassaWarListQ->ParamByName(QStringLiteral("cdDocum")).AsInteger() != DocumentKey())
        openLines(0);
    if (!LinesEditable())
        return;
    const QString entry = QStringLiteral("TClientList");
    // The client list is found by its registered name, so its absence is told to the user before a
    // view is asked for.
    if (!views::TEntryPoints::instance().HasView(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    views::ViewPtr<views::TView> list = views::TEntryPoints::instance().MakeView(entry, {1, 1});
    // Nothing has been added yet at this point, so a cancelled choice leaves the list as it was.
    if (!list || !list->Execute())
        return;
    shell::TVariantMap &chosen = list->Values();
    // Append runs lineBeforeInsert, which tries the save again if the card still has changes and
    // aborts if that fails, and then lineNewRecord. The line is left unposted, since
    // lineBeforePost would refuse it without a sum.
    KassaWarListQ->Append();
    F(KassaWarListQ, "CDCLIENT").setValue(chosen.GetValue(QStringLiteral("cdClient")).toQVariant());
    F(KassaWarListQ, "CLIENT").setValue(chosen.GetValue(QStringLiteral("CLIENT")).toQVariant());
    // Puts the cursor on the sum, which the user still has to type before the line can be posted.
    if (ListG->dataModel())
        ListG->setSelectedColumn(
            ListG->dataModel()->columnOf(KassaWarListQ->FieldByName(QStringLiteral("SUMMADOCUMVISIBLE"))));
    ListG->setFocus();
}

void TWarrantVedForm::WarOutMIClick()
{
    // An order made from a statement the database does not hold would pay
    // out what nobody wrote down: a failed save stops here.
    if ((IsModified() || DocumentKey() <= 0) && !SaveCard())
        return;
    const int key = DocumentKey();
    if (key <= 0)
        return;
    // One statement may have several orders, so an existing one only brings up a question. Any
    // answer but Yes stops here, before anything is copied.
    if (shell::HasChildDocum(key, kExpenseOrder)
        && ui::DialogService::instance().Confirm(QStringLiteral("Расходный ордер(а) уже есть. Продолжить?"))
               != ui::Button::Yes)
        return;
    int order = 0;
    {
        const shell::Hourglass wait;
        // The key of the new order comes back through the last argument. A failed copy sets it to
        // 0, so that no leftover value is opened as a document. The inner block ends the Hourglass
        // before OpenDocument runs.
        if (!views::CopyDocument(key, 0, kExpenseOrder, 0, 0, 0, 1, 0, order))
            order = 0;
    }
    if (order > 0)
        views::OpenDocument(order, kExpenseOrder, 0, false);
    // The current line is noted before the reread so that the cursor can return to it. The reread
    // also follows a failed copy. Once an order exists, applyEditable finds it and locks the
    // lines, unless exclusive() holds.
    const int line = KassaWarListQ->Active() && !KassaWarListQ->IsEmpty() ? F(KassaWarListQ, "CDDOCUM").AsInteger() : 0;
    openLines(line);
    applyEditable();
}

bool TWarrantVedForm::sumsAgree()
{
    const int key = DocumentKey();
    // Without a stored statement or without an order there is nothing to compare, and closing is
    // not held up.
    if (key <= 0 || !shell::HasChildDocum(key, kExpenseOrder))
        return true;
    // Several expense orders may pay one statement out: their sum counts.
    data::Query q(*CardQ->connection());
    // Res is the statement's sum less the total of its orders. A statement of 1000 with orders of
    // 600 and 400 gives 0 and agrees; with 600 and 300 it gives 100 and the message appears.
    // COALESCE keeps Res from turning null when the orders have no sums.
    q.setSQL(QStringLiteral("SELECT W.SummaDocum - (SELECT COALESCE(SUM(O.SummaDocum), 0) FROM DocumRef O "
                            "WHERE O.cdDocumParent = W.cdDocum AND O.cdSignDocum = 22) Res "
                            "FROM DocumRef W WHERE W.cdDocum = :cdDocum"));
    q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(key);
    q.Open();
    // The sums are compared as floating point numbers, so a difference below 0.0001 in either
    // direction counts as none.
    if (q.IsEmpty() || std::abs(q.Fields(0)->AsFloat()) < 0.0001)
        return true;
    shell::ErrorBox(QStringLiteral("Сумма ведомости не совпадает с суммой расходного ордера!"));
    return false;
}

bool TWarrantVedForm::CanClose()
{
    // Either sign is enough to ask: an enabled save button or a modified form. Yes with a failed
    // save keeps the form open, so the changes are not lost.
    if (SaveBtn->isEnabled() || IsModified()) {
        switch (ui::DialogService::instance().MessageBox(
            QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения?"),
            ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
        case ui::Button::Yes:
            if (!SaveCard())
                return false;
            Refresh(true);
            break;
        case ui::Button::No:
            break;
        // Covers Cancel and whatever else the box may return, and the form stays open.
        default:
            return false;
        }
    }
    // Reached with nothing to save, after a successful save and after No. The check reads the
    // stored sums from the database, so edits given up with No do not count in it.
    return sumsAgree();
}

} // namespace accounting
