/*
 * Shows and edits a combined plan: one header row in CardQ and the plans joined to it in ListQ.
 * Init fills the key parameters, opens both queries, appends a header when none is found and then
 * takes captions, member type and reports from the class of the view. Edits stay in the cached
 * updates of the two queries until Save hands both over together and reads them again. Changes in
 * either data source end in DSDataChange, which switches the save commands and refreshes the
 * shared report variables. Commands that leave the card or add a member save first and stop if
 * that fails.
 */
#include "documents/plan_union_f.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "documents/plan_union_document.h"
#include "documents/sign_state_lookup.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace documents {

namespace {

// The names come through left joins, so a header without a client, firm or employee is still
// found. An empty result therefore means that the document row itself does not exist, which Init
// takes as a new document.
const QString kUnionHeaderSelect = QStringLiteral(
    "select DR.cdDocum, DR.DocDate, DR.DocNumber, DR.cdClient, DR.cdClientSelf, DR.cdGoodsOut, DR.cdClientWill,\n"
    "  DR.cdSignDocum, CRSelf.Client ClientSelf, CR.Client Client, CRGoodsOut.Client GoodsOut,\n"
    "  CRWill.Client ClientWill, DR.Document, DR.Comment, DR.cdClientEmployee, DR.cdClientEmployeeComplete,\n"
    "  DR.UserName, DR.UserNameComplete, DR.cdSignState, CEmpl.Client Employee\n"
    "from DocumRef DR\n"
    "left join ClientRef CRSelf on CRSelf.cdClient = DR.cdClientSelf\n"
    "left join ClientRef CR on CR.cdClient = DR.cdClient\n"
    "left join ClientRef CRGoodsOut on CRGoodsOut.cdClient = DR.cdGoodsOut\n"
    "left join ClientRef CRWill on CRWill.cdClient = DR.cdClientWill\n"
    "left join ClientRef CEmpl on CEmpl.cdClient = DR.cdClientEmployee\n"
    "where DR.cdDocum = :cdDocum");

// A member whose manager has gone stays a member.
const QString kUnionMembersSelect =
    QStringLiteral("select DL.cdDocumTo, D.cdDocum, D.DocDate, D.DocNumber, C.Client Employee\n"
                   "from DocumLink DL\n"
                   "join DocumRef D on D.cdDocum = DL.cdDocumFrom\n"
                   "left join ClientRef C on C.cdClient = D.cdClientEmployeeComplete\n"
                   "where DL.cdDocumTo = :cdDocum and DL.cdSignLink = 8\n"
                   "order by D.DocDate, D.cdDocum");

// The plans that may still join: of the member type, of the firm or one of
// its departments, in no combined plan yet and no longer preliminary.
const QString kPlanListSelect = QStringLiteral(
    "select D.cdDocum, D.DocNumber, D.DocDate, D.cdClientEmployeeComplete, C.Client as EmployeeComplete\n"
    "from DocumRef D\n"
    "left join ClientRef C on C.cdClient = D.cdClientEmployeeComplete\n"
    "where (not exists (select DL.cdDocumTo from DocumLink DL where DL.cdDocumFrom = D.cdDocum and DL.cdSignLink = "
    "8))\n"
    "  and (exists (select SC.cdClientSelf from select_cdClientSelf(:cdClientSelf, 1) SC\n"
    "               where D.cdClientSelf = SC.cdClientSelf))\n"
    "  and (D.cdSignDocum = :cdSignDocum) and (D.cdSignState <> 100)");

// The field pointer is dereferenced at once, so the name has to be one that the query's select
// returns.
data::Field &unionField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Field names are plain Latin text, while captions are Cyrillic and so have to be decoded as
// UTF-8. The column is read-only both in the member grid and in the list to choose from.
controls::TKivColumnDesc unionColumn(const char *field, const char *caption, int width)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(caption);
    c.Width = width;
    c.ReadOnly = true;
    return c;
}

// Prepares the choice of a plan to join. The firm and the member type narrow the select: a
// combined purchase plan, for instance, passes 140 and so is offered purchase plans alone.
void setupPlanList(views::TKivSQLList &list, int firm, const TPlanUnionKind &kind)
{
    list.SetSQL({kPlanListSelect});
    list.SetParam(QStringLiteral("cdClientSelf"), firm);
    list.SetParam(QStringLiteral("cdSignDocum"), kind.memberType);
    list.SetFormCaption(QString::fromUtf8(kind.memberCaption));
    list.SetMementoID(QStringLiteral("Список: планы"));
    list.SetKeyField(QStringLiteral("cdDocum"));
    list.SetColumns({unionColumn("DOCDATE", "Дата документа", 100), unionColumn("DOCNUMBER", "Номер документа", 120),
                     unionColumn("EMPLOYEECOMPLETE", "Менеджер", 200)});
    list.SetDefaultOrderingList({QStringLiteral("DocDate"), QStringLiteral("DocNumber")});
    // The list serves for choosing only, so the commands that would create, change or delete plans
    // from it are switched off.
    list.SetNewBtnEnabled(false);
    list.SetEditBtnEnabled(false);
    list.SetDelBtnEnabled(false);
    list.SetSaveBtnEnabled(false);
    list.SetReadOnly(true);
    // The choice needs a command a mouse reaches as well as Enter.
    list.SelectBtnEnabled = true;
}

} // namespace

// Decides by the class of the view, not by a stored type number. A null view fails all three casts
// just as a foreign one does, and both get the default kind, whose empty caption Init turns into
// an error. A new kind of combined plan needs its own branch here.
TPlanUnionKind PlanUnionKindOf(const views::TView *View)
{
    if (dynamic_cast<const TInPlanUnion *>(View))
        return {"План закупок объединенный", "InPlanUnion", 140, "Планы закупок"};
    if (dynamic_cast<const TPlanCreateUnion *>(View))
        return {"План изготовлений объединенный", "PlanCreateUnion", 142, "Планы изготовлений"};
    if (dynamic_cast<const TOutPlanUnion *>(View))
        return {"План продаж объединенный", "OutPlanUnion", 146, "Планы продаж"};
    return {};
}

TPlanUnionF::TPlanUnionF(QWidget *parent)
    : TDocumentForm(parent)
{
    setObjectName(QStringLiteral("PlanUnionF"));
    resize(640, 460);
    // Without the data module the queries are created unconnected, so the form can still be built.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    CardQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    CardQ->setObjectName(QStringLiteral("CardQ"));
    // Posting a row only puts it into the cache; the statements of CardUS and ListUpd run when the
    // updates are applied on saving.
    CardQ->setCachedUpdates(true);
    CardQ->setSQL(kUnionHeaderSelect);
    CardUS = new data::UpdateSql(this);
    CardUS->setObjectName(QStringLiteral("CardUS"));
    CardUS->setDataSet(CardQ);
    CardUS->setModifySQL(
        QStringLiteral("update DocumRef set DocDate = :DocDate, DocNumber = :DocNumber, cdSignState = :cdSignState,\n"
                       "  cdClientSelf = :cdClientSelf\n"
                       "where cdDocum = :old_cdDocum"));
    CardUS->setInsertSQL(
        QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, DocNumber, cdClientSelf, cdSignState)\n"
                       "values (:cdDocum, :cdSignDocum, :DocDate, :DocNumber, :cdClientSelf, 100)"));
    ListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setCachedUpdates(true);
    ListQ->setSQL(kUnionMembersSelect);
    ListUpd = new data::UpdateSql(this);
    ListUpd->setObjectName(QStringLiteral("ListUpd"));
    ListUpd->setDataSet(ListQ);
    // The row's cdDocum is the member and goes to cdDocumFrom, while the combined plan is
    // cdDocumTo. Joining plan 415 to combined plan 700 writes the link (415, 700, 8). The 8 has to
    // agree with the member select, the delete and the list of free plans.
    ListUpd->setInsertSQL(
        QStringLiteral("insert into DocumLink (cdDocumFrom, cdDocumTo, cdSignLink) values (:cdDocum, :cdDocumTo, 8)"));
    // Removes the link alone; the member plan stays and can be chosen again, since the list of
    // free plans looks for a link of this sort.
    ListUpd->setDeleteSQL(QStringLiteral("delete from DocumLink where cdDocumFrom = :old_cdDocum and "
                                         "cdDocumTo = :old_cdDocumTo and cdSignLink = 8"));
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << CardQ << ListQ;

    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    // SignState is created further down, so CardQ must not be opened before the constructor has
    // got past that point.
    CardQ->AfterOpen = [this](data::DataSet &) { SignState->Reopen(); };
    CardQ->BeforeClose = [this](data::DataSet &) { SignState->Close(); };
    // AddMember opens this permit around its own Append; inserts begun elsewhere, such as from the
    // grid, meet the check without it.
    ListQ->BeforeInsert = [this](data::DataSet &) { LineInsertAllowed.Check(); };
    // A member row is a bare link with no update statement, so editing it is refused without a
    // message. Replacing a member means deleting one link and adding another.
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforePost = [this](data::DataSet &) { ListQBeforePost(); };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *header = new QWidget(central);
    header->setObjectName(QStringLiteral("MainP"));
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto edit = [&](const char *name, const char *field, bool readOnly) {
        auto *e = new controls::TDBEdit(header);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        e->setReadOnly(readOnly);
        return e;
    };
    DocNumberE = edit("DocNumberE", "DOCNUMBER", false);
    DocDateE = new controls::TKivDBDateEdit(header);
    DocDateE->setObjectName(QStringLiteral("DocDateE"));
    DocDateE->SetDataSource(CardDS);
    DocDateE->SetFieldName(QStringLiteral("DOCDATE"));
    DocDateE->setMinimumWidth(120);
    SignState = new TSignStateLookup(*CardQ, header);
    CodeE = edit("CodeE", "CDDOCUM", true);
    CodeE->setMaximumWidth(90);
    EmployeeE = edit("EmployeeE", "EMPLOYEE", true);
    FirmRE = new controls::TKivDBRefEdit(header);
    FirmRE->setObjectName(QStringLiteral("FirmRE"));
    FirmRE->SetCaption(QStringLiteral("Фирма "));
    FirmRE->SetReferenceName(QStringLiteral("FirmRef"));
    FirmRE->SetDataSource(CardDS);
    FirmRE->SetKeyField(QStringLiteral("CDCLIENTSELF"));
    FirmRE->SetValueField(QStringLiteral("CLIENTSELF"));
    grid->addWidget(new QLabel(QStringLiteral("Докум. №"), header), 0, 0);
    grid->addWidget(DocNumberE, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Дата"), header), 0, 2);
    grid->addWidget(DocDateE, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Статус докум."), header), 0, 4);
    grid->addWidget(SignState->Combo, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Код"), header), 1, 0);
    grid->addWidget(CodeE, 1, 1);
    grid->addWidget(EmployeeE, 1, 2, 1, 4);
    grid->addWidget(FirmRE, 2, 0, 1, 6);
    // The fixed height leaves the extra space of a taller window to the member grid, which is
    // added with stretch 1.
    header->setSizePolicy(header->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    layout->addWidget(header);

    auto *bar = new QHBoxLayout;
    ListDBN = new controls::TobDBNavigator(central);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btAppend, B::btEditSpeed, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext,
                         B::btLast, B::btCancel, B::btRefresh});
    // Append and edit are missing here on purpose of the handlers below: AddMember and OpenMember
    // do their work instead of the navigator's own data set action.
    ListDBN->SetDoDBAction(
        {B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btCancel, B::btRefresh});
    ListDBN->SetConfirmDelete(false);
    ListDBN->SetDataSource(ListDS);
    ListDBN->AppendClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { AddMember(); }, this); };
    ListDBN->EditClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { OpenMember(); }, this); };
    bar->addWidget(ListDBN);
    auto *unionBtn = new QPushButton(QStringLiteral("Объединенный список"), central);
    unionBtn->setObjectName(QStringLiteral("UnionMoveListBtn"));
    // A click leaves the focus where it was instead of moving it to the button.
    unionBtn->setFocusPolicy(Qt::NoFocus);
    connect(unionBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { UnionMoveListBtnClick(); }, this); });
    UnionMoveListBtn = unionBtn;
    bar->addWidget(unionBtn);
    bar->addStretch();
    layout->addLayout(bar);

    ListGr = new controls::TKivDBGrid(central);
    ListGr->setObjectName(QStringLiteral("ListGr"));
    ListGr->setQuery(ListQ);
    ListGr->SetColumns({unionColumn("DOCDATE", "Дата", 90), unionColumn("DOCNUMBER", "Номер", 120),
                        unionColumn("EMPLOYEE", "Менеджер", 200)});
    ListGr->SetOptions(ListGr->Options() & ~controls::dgEditing);
    ListGr->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { OpenMember(); }, this); };
    layout->addWidget(ListGr, 1);
    setCentralWidget(central);
    // Both sources are watched, so a change in the member list enables saving just as one in the
    // header does.
    for (data::DataSource *source : {CardDS, ListDS})
        OnDataChange(*this, source, [this] { DSDataChange(); });

    const SaveCommands save = AddSaveCommands(*this, [this] { SaveBtnClick(); });
    SaveBtn = save.button;
    SaveMI = save.item;
    // The menu starts empty; Init fills it, because the report group depends on the kind of the
    // view.
    PrintMI = menuBar()->addMenu(QStringLiteral("Печать"));
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    if (HelpMainMI)
        menuBar()->addMenu(HelpMainMI); // help stays the last menu
}

// The queries and sources are children of the form and are destroyed by the QObject base, after
// this class's own members have gone. Handlers still attached could then be called on a
// half-destroyed form, so they are all taken off first.
TPlanUnionF::~TPlanUnionF()
{
    for (data::DataSource *source : {CardDS, ListDS})
        disconnect(source, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->BeforePost = CardQ->AfterOpen = CardQ->BeforeClose = nullptr;
    ListQ->BeforeInsert = ListQ->BeforeEdit = ListQ->BeforePost = nullptr;
    ListGr->onDblClick = nullptr;
}

// Reads the query parameter, not the row's field, so the key is at hand even while the header is
// empty or newly appended.
int TPlanUnionF::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

// The order matters: both parameters must be set before the queries open, and the header must be
// open before DSDataChange reads it at the end. A zero key or a view of another class ends in an
// exception.
void TPlanUnionF::Init(bool SelectMode, bool &Cancel)
{
    TDocumentForm::Init(SelectMode, Cancel);
    views::TDocument *document = Document();
    if (!document || document->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    CardQ->Close();
    CardQ->Open();
    // No row means a new document; Append runs CardQAfterInsert, which fills in the defaults.
    if (CardQ->IsEmpty())
        CardQ->Append();
    ListQ->Close();
    ListQ->Open();
    m_kind = PlanUnionKindOf(View());
    setWindowTitle(QString::fromUtf8(m_kind.caption));
    if (windowTitle().isEmpty())
        throw rtl::Error(QStringLiteral("Неправильный тип объединенного плана"));
    // The flag keeps a repeated Init from adding the same reports to the menu twice.
    if (!m_reportsBuilt) {
        m_reportsBuilt = true;
        BuildReportGroup(*this, PrintMI, QLatin1String(m_kind.reportGroup));
    }
    GlbRec().SetcdDocum(document->ID());
    GlbRec().Vars.SetValue(QStringLiteral("CaptionForm"), windowTitle());
    DSDataChange();
}

void TPlanUnionF::CardQAfterInsert()
{
    const views::TDocument *document = Document();
    const NewHeaderContext context = NewHeaderContextOf(*this);
    // The time of day is cut off: a stop date of 31 March 17:40 becomes 31 March 00:00.
    unionField(CardQ, "DOCDATE").setAsDateTime(rtl::truncDate(context.StopDate));
    unionField(CardQ, "CDCLIENTSELF").setAsInteger(context.cdClientSelf);
    // The name comes from a join and would stay blank until the next read, so it is set by hand
    // beside its key.
    unionField(CardQ, "CLIENTSELF").setValue(ClientName(context.cdClientSelf));
    unionField(CardQ, "CDSIGNDOCUM").setAsInteger(document ? document->DocType() : 0);
    unionField(CardQ, "CDSIGNSTATE").setAsInteger(100);
    // The AfterOpen call ran while the result was still empty; the lookup is reopened now that the
    // row has its type and state.
    SignState->Reopen();
}

// The cdDocum parameters of both queries go along with the key field, because DocumentKey and the
// reads after saving rely on them.
void TPlanUnionF::CardQBeforePost()
{
    TakeHeaderKey(*this, unionField(CardQ, "CDDOCUM"),
                  {{CardQ, QStringLiteral("cdDocum")}, {ListQ, QStringLiteral("cdDocum")}});
}

void TPlanUnionF::ListQBeforePost()
{
    // The header takes its key first; it is written with the members.
    if (CardQ->isEditing())
        CardQ->Post();
    // Read only after the header has been posted, as that step may settle the key; a value taken
    // earlier could link the member to the wrong number.
    unionField(ListQ, "CDDOCUMTO").setAsInteger(DocumentKey());
}

// Runs on data changes and after the form's own loading, saving and adding. The save commands are
// updated even when there is no header row; the report variables then keep their former values.
void TPlanUnionF::DSDataChange()
{
    const bool modified = CardQ->Active() && IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    shell::TVariantMap &vars = GlbRec().Vars;
    vars.SetValue(QStringLiteral("ClientSelf"), unionField(CardQ, "CLIENTSELF").AsString());
    vars.SetValue(QStringLiteral("cdDocum"), DocumentKey());
    vars.SetValue(QStringLiteral("cdClientSelf"), unionField(CardQ, "CDCLIENTSELF").AsInteger());
    const data::Field &date = unionField(CardQ, "DOCDATE");
    // An empty date is passed on as an empty string instead of being formatted as a date.
    vars.SetValue(QStringLiteral("DocDate"), date.IsNull() ? QString() : rtl::dateToStr(date.AsDateTime()));
    vars.SetValue(QStringLiteral("DocNumber"), unionField(CardQ, "DOCNUMBER").AsString());
    GlbRec().cdDocum = DocumentKey();
}

bool TPlanUnionF::IsModified()
{
    return CardQ->HasChanges() || ListQ->HasChanges();
}

// On failure nothing is read again, so the typed changes survive and the false result stops the
// calling command. On success the rows are read back before the announcement, which takes the
// document type from the fresh header.
bool TPlanUnionF::Save()
{
    if (!SaveShowingError(*this, {CardQ, ListQ})) {
        DSDataChange();
        return false;
    }
    TDocumentForm::Save();
    RefreshData();
    AnnounceSaved(*this, DocumentKey(), unionField(CardQ, "CDSIGNDOCUM").AsInteger());
    return true;
}

// True also when there was nothing to save; false means that a save was tried and failed, and the
// caller has to stop.
bool TPlanUnionF::SaveIfModified()
{
    return !IsModified() || Save();
}

void TPlanUnionF::SaveBtnClick()
{
    (void)Save();
}

bool TPlanUnionF::CanClose()
{
    // With the header closed there is nothing to lose, so the condition passed on is false.
    return AskSaveOnClose(*this, CardQ->Active() && IsModified());
}

void TPlanUnionF::RefreshData()
{
    // Reopening loses the current row, so its key is kept and looked up again afterwards. With an
    // empty list the value stays invalid and the lookup is skipped.
    const QVariant member = ListQ->Active() && !ListQ->IsEmpty() ? unionField(ListQ, "CDDOCUM").Value() : QVariant();
    CardQ->Close();
    CardQ->Open();
    ListQ->Close();
    ListQ->Open();
    if (member.isValid())
        ListQ->Locate(QStringLiteral("CDDOCUM"), member);
    DSDataChange();
}

// Saves first because the list of free plans is read from the database: a member added but not yet
// saved has no link there and would be offered a second time. The new link itself stays in the
// cache until the next save.
void TPlanUnionF::AddMember()
{
    if (!SaveIfModified())
        return;
    // A header still being edited is posted before its firm is used to narrow the list.
    if (CardQ->isEditing())
        CardQ->Post();
    views::TKivSQLList list(this);
    setupPlanList(list, unionField(CardQ, "CDCLIENTSELF").AsInteger(), m_kind);
    if (!list.Execute())
        return;
    shell::TVariantMap &row = list.Values();
    // A missing or non-numeric key converts to 0 and is dropped together with negative ones.
    const int chosen = row.GetValue(QStringLiteral("cdDocum")).toInt();
    if (chosen <= 0)
        return;
    try {
        // The permit lasts until the end of the try block, so it covers the Append and the Post
        // and ends on an exception too.
        const InsertPermit::Scope scope(LineInsertAllowed);
        ListQ->Append();
        unionField(ListQ, "CDDOCUMTO").setAsInteger(DocumentKey());
        unionField(ListQ, "CDDOCUM").setAsInteger(chosen);
        // Number, date and manager are copied from the chosen row just for display until the next
        // read; the insert statement writes the two keys alone.
        unionField(ListQ, "DOCNUMBER").setValue(row.GetValue(QStringLiteral("DocNumber")).toQVariant());
        unionField(ListQ, "DOCDATE").setValue(row.GetValue(QStringLiteral("DocDate")).toQVariant());
        unionField(ListQ, "EMPLOYEE").setValue(row.GetValue(QStringLiteral("EmployeeComplete")).toQVariant());
        ListQ->Post();
    } catch (...) {
        // Drops the half-filled row so that it cannot be posted later, then lets the error travel
        // on to the caller.
        if (ListQ->isEditing())
            ListQ->Cancel();
        throw;
    }
    DSDataChange();
}

void TPlanUnionF::OpenMember()
{
    if (!SaveIfModified())
        return;
    // Tested after the save, since saving reads the list again and it may come back empty.
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // The type comes from the kind, not from the row: for a combined sales plan each member opens
    // as type 146.
    views::OpenDocument(unionField(ListQ, "CDDOCUM").AsInteger(), m_kind.memberType, 0, false);
}

// The key is the only thing handed over, so pending members have to be in the database before the
// call.
void TPlanUnionF::UnionMoveListBtnClick()
{
    if (!SaveIfModified())
        return;
    views::TEntryPoints::instance().Invoke(QStringLiteral("ShowPlanUnionMove"), {DocumentKey()});
}

void TPlanUnionF::LoadSettings(const controls::XmlNode &Node)
{
    LoadFormAndGrids(*this, Node, {ListGr});
}

void TPlanUnionF::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListGr});
}

void TPlanUnionF::showEvent(QShowEvent *event)
{
    TDocumentForm::showEvent(event);
    // The mark is cleared each time the form is shown; a form without a view is simply skipped.
    if (View())
        View()->SetSaved(false);
}

} // namespace documents
