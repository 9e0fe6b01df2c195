/*
 * Builds and runs the card that gathers several incoming documents into one: a DocumRef header in
 * CardQ and its DocumLink rows in ListQ. Init opens both by the document's key and appends a
 * header when none is found; edits then stay in the two query caches until Save writes them
 * together. The header gets its real key only when it is posted, and CardQBeforePost then hands
 * that key to the view, the identity and both query parameters. Commands that leave the card or
 * add a link go through SaveIfModified first, so other windows work on stored data. ViewChanged
 * closes the circle by rereading the links when a linked document is saved elsewhere.
 */
#include "documents/in_union_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "documents/card_support.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_list.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace documents {

namespace {

constexpr int kInUnionType = 85;
constexpr int kIncomingType = 1;
constexpr int kIncomingActType = 40;

// Both joins are inner, so the header comes back only when cdClientSelf and cdClient each have a
// ClientRef row. ClientSelf and Client are there for display; the update statements write only
// DocumRef columns.
const QString kInUnionHeaderSelect =
    QStringLiteral("select D.cdDocum, D.DocDate, D.DocNumber, D.cdClientSelf, D.cdClient, D.cdSignDocum,\n"
                   "  F.Client ClientSelf, C.Client, D.SummaDocum\n"
                   "from DocumRef D\n"
                   "join ClientRef F on F.cdClient = D.cdClientSelf\n"
                   "join ClientRef C on C.cdClient = D.cdClient\n"
                   "where D.cdDocum = :cdDocum");

// A link runs from the gathered document (cdDocumFrom) to the combined one (cdDocumTo), so cdDocum
// in a row is the linked document's key, not the card's.
const QString kInUnionLinksSelect =
    QStringLiteral("select DL.cdDocumTo, D.cdDocum, D.DocDate, D.DocNumber, D.SummaDocum\n"
                   "from DocumLink DL, DocumRef D\n"
                   "where DL.cdDocumTo = :cdDocumTo and DL.cdDocumFrom = D.cdDocum\n"
                   "order by D.DocDate, D.cdDocum");

// The field pointer is dereferenced without a test, so name must be a column the query selects.
data::Field &inUnionField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// The caption is decoded as UTF-8 because it holds Cyrillic, while field names and formats are
// plain Latin. Columns made here are read-only, since a link row is not edited in place.
controls::TKivColumnDesc inUnionColumn(const char *field, const char *caption, int width, const char *format = "")
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(caption);
    c.Width = width;
    c.DisplayFormat = QLatin1String(format);
    c.ReadOnly = true;
    return c;
}

} // namespace

TInUnionForm::TInUnionForm(QWidget *parent)
    : TDocumentForm(parent)
{
    setObjectName(QStringLiteral("InUnionForm"));
    setWindowTitle(QStringLiteral("Приход объединенный"));
    resize(640, 460);
    // Without the data module the queries are created with no connection, so the form can still be
    // constructed.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    CardQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    CardQ->setObjectName(QStringLiteral("CardQ"));
    CardQ->setCachedUpdates(true);
    CardQ->setSQL(kInUnionHeaderSelect);
    CardUpd = new data::UpdateSql(this);
    CardUpd->setDataSet(CardQ);
    // The row is found by OLD_CDDOCUM, the key as it was read, while the new values come from the
    // current record.
    CardUpd->setModifySQL(QStringLiteral(
        "update DocumRef set CDDOCUM = :CDDOCUM, DOCDATE = :DOCDATE, DOCNUMBER = :DOCNUMBER,\n"
        "  CDCLIENTSELF = :CDCLIENTSELF, CDCLIENT = :CDCLIENT, CDSIGNDOCUM = :CDSIGNDOCUM, SUMMADOCUM = :SUMMADOCUM\n"
        "where CDDOCUM = :OLD_CDDOCUM"));
    CardUpd->setInsertSQL(QStringLiteral(
        "insert into DocumRef (CDDOCUM, DOCDATE, DOCNUMBER, CDCLIENTSELF, CDCLIENT, CDSIGNDOCUM, SUMMADOCUM)\n"
        "values (:CDDOCUM, :DOCDATE, :DOCNUMBER, :CDCLIENTSELF, :CDCLIENT, :CDSIGNDOCUM, :SUMMADOCUM)"));
    CardUpd->setDeleteSQL(QStringLiteral("delete from DocumRef where CDDOCUM = :OLD_CDDOCUM"));
    ListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setCachedUpdates(true);
    ListQ->setSQL(kInUnionLinksSelect);
    ListQ->Aggregates().Add(QStringLiteral("SUMMADOCUM"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setDataSet(ListQ);
    // Adding document 512 to combined document 900 writes the pair (512, 900). There is no modify
    // statement because BeforeEdit below refuses every edit of a link row; deleting removes the
    // pair and leaves the document itself alone.
    ListUpd->setInsertSQL(
        QStringLiteral("insert into DocumLink (cdDocumFrom, cdDocumTo) values (:cdDocum, :cdDocumTo)"));
    ListUpd->setDeleteSQL(
        QStringLiteral("delete from DocumLink where cdDocumFrom = :OLD_cdDocum and cdDocumTo = :OLD_cdDocumTo"));
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << CardQ << ListQ;

    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    // An insert is let through only while AddLinkedDocument holds the flag up; one started any
    // other way, such as from the grid, would give a row with no document behind it.
    ListQ->BeforeInsert = [this](data::DataSet &) {
        if (!m_linkInsertAllowed)
            data::abortSilently();
    };
    ListQ->BeforeEdit = [this](data::DataSet &) {
        // Editing a link means opening its document; the row itself stays.
        QTimer::singleShot(0, this, [this] { ui::guarded([this] { OpenLinkedDocument(); }, this); });
        data::abortSilently();
    };
    ListQ->BeforePost = [this](data::DataSet &) { ListQBeforePost(); };
    // A change in either query can alter what there is to save and which link is current, so both
    // sources lead to the same handler.
    for (data::DataSource *source : {CardDS, ListDS})
        OnDataChange(*this, source, [this] { DSDataChange(); });

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *header = new QWidget(central);
    header->setObjectName(QStringLiteral("MainP"));
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(4, 2, 4, 2);
    const auto edit = [&](const char *name, const char *field, bool readOnly) {
        auto *e = new controls::TDBEdit(header);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        e->setReadOnly(readOnly);
        return e;
    };
    const auto reference = [&](const char *name, const QString &caption, const char *ref, const char *key,
                               const char *value) {
        auto *e = new controls::TKivDBRefEdit(header);
        e->setObjectName(QLatin1String(name));
        e->SetCaption(caption);
        e->SetReferenceName(QLatin1String(ref));
        e->SetDataSource(CardDS);
        e->SetKeyField(QLatin1String(key));
        e->SetValueField(QLatin1String(value));
        return e;
    };
    CodeE = edit("CodeE", "CDDOCUM", true);
    DocNumberE = edit("DocNumberE", "DOCNUMBER", false);
    DocDateE = new controls::TKivDBDateEdit(header);
    DocDateE->setObjectName(QStringLiteral("DocDateE"));
    DocDateE->SetDataSource(CardDS);
    DocDateE->SetFieldName(QStringLiteral("DOCDATE"));
    SummaE = edit("SummaE", "SUMMADOCUM", true);
    SummaE->setDisplayFormat(QStringLiteral("0.00"));
    CodeE->setMaximumWidth(100);
    SummaE->setMaximumWidth(140);
    DocDateE->setMinimumWidth(130);
    grid->addWidget(new QLabel(QStringLiteral("Код"), header), 0, 0);
    grid->addWidget(CodeE, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Номер"), header), 0, 2);
    grid->addWidget(DocNumberE, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Дата"), header), 0, 4);
    grid->addWidget(DocDateE, 0, 5);
    FirmE = reference("FirmE", QStringLiteral("Покупатель "), "FirmRef", "CDCLIENTSELF", "CLIENTSELF");
    ClientE = reference("ClientE", QStringLiteral("Поставщик "), "ClientRef", "CDCLIENT", "CLIENT");
    grid->addWidget(FirmE, 1, 0, 1, 6);
    grid->addWidget(ClientE, 2, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("Сумма"), header), 3, 0);
    grid->addWidget(SummaE, 3, 1);
    header->setSizePolicy(header->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    layout->addWidget(header);

    auto *bar = new QHBoxLayout;
    ListDBN = new controls::TobDBNavigator(central);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btInsert, B::btEdit, B::btDelete, B::btCancel, B::btRefresh});
    // Insert and edit are left out of the navigator's own actions because InsertClick and
    // EditClick below replace them with choosing and opening a document.
    ListDBN->SetDoDBAction({B::btDelete, B::btCancel, B::btRefresh});
    ListDBN->SetConfirmDelete(false);
    ListDBN->SetDataSource(ListDS);
    ListDBN->InsertClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { AddLinkedDocument(); }, this); };
    ListDBN->EditClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { OpenLinkedDocument(); }, this); };
    bar->addWidget(ListDBN);
    auto *unionBtn = new QPushButton(QStringLiteral("Объединенный состав"), central);
    unionBtn->setObjectName(QStringLiteral("UnionBtn"));
    unionBtn->setFocusPolicy(Qt::NoFocus);
    connect(unionBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { UnionBtnClick(); }, this); });
    UnionBtn = unionBtn;
    bar->addWidget(unionBtn);
    bar->addStretch();
    layout->addLayout(bar);

    ListGR = new controls::TKivDBGrid(central);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setQuery(ListQ);
    ListGR->SetColumns({inUnionColumn("CDDOCUM", "Код", 60), inUnionColumn("DOCNUMBER", "Номер", 100),
                        inUnionColumn("DOCDATE", "Дата", 80), inUnionColumn("SUMMADOCUM", "Сумма", 100, "0.00")});
    ListGR->SetOptions(ListGR->Options() & ~controls::dgEditing);
    layout->addWidget(ListGR, 1);
    setCentralWidget(central);

    // DSDataChange uses both the button and the menu item, so they must exist before Init runs.
    const SaveCommands save = AddSaveCommands(*this, [this] { SaveBtnClick(); });
    SaveBtn = save.button;
    SaveMI = save.item;
}

TInUnionForm::~TInUnionForm()
{
    // The events and the sources' signals capture this form, whose members
    // are gone by the time its children (the queries) are destroyed.
    for (data::DataSource *source : {CardDS, ListDS})
        disconnect(source, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->BeforePost = nullptr;
    ListQ->BeforeInsert = ListQ->BeforeEdit = ListQ->BeforePost = nullptr;
}

// Read from the query parameter rather than the CDDOCUM field, so it also answers while CardQ is
// closed. That is why CardQBeforePost has to update the parameter as soon as it assigns a key.
int TInUnionForm::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

// The cast gives null both when the view has no owner list and when the owner is not a document
// journal; either way the answer is 0.
int TInUnionForm::JournalType() const
{
    const views::TDocument *document = Document();
    const auto *journal = document ? dynamic_cast<const views::TDocumentList *>(document->OwnerList()) : nullptr;
    return journal ? journal->cdSignDocum() : 0;
}

// The parameters are set before the queries open, and both are open before the base Init, the
// caption and DSDataChange use them. A key of 0 is refused; a key with no stored header leads to
// Append, which fills the defaults through CardQAfterInsert.
void TInUnionForm::Init(bool SelectMode, bool &Cancel)
{
    views::TDocument *document = Document();
    if (!document || document->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    ListQ->ParamByName(QStringLiteral("cdDocumTo")).setAsInteger(document->ID());
    CardQ->Open();
    if (CardQ->IsEmpty())
        CardQ->Append();
    ListQ->Close();
    ListQ->Open();
    GlbRec().SetcdDocum(document->ID());
    TDocumentForm::Init(SelectMode, Cancel);
    auto *print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("PrintMI"));
    BuildReportGroup(*this, print, QStringLiteral("InUnionCMain"));
    if (HelpMainMI)
        menuBar()->addMenu(HelpMainMI); // help stays the last menu
    UpdateCaption();
    DSDataChange();
}

// The number appears only for an open header whose key is above zero: number 17 gives "Приход
// объединенный №17", while a card without such a key keeps the plain title.
void TInUnionForm::UpdateCaption()
{
    QString caption = QStringLiteral("Приход объединенный");
    if (CardQ->Active() && !CardQ->IsEmpty() && DocumentKey() > 0)
        caption += QStringLiteral(" №") + inUnionField(CardQ, "DOCNUMBER").AsString();
    setWindowTitle(caption);
}

// The names are set beside the codes because the joined columns of a new row stay empty until it
// has been saved and read back. Outside a journal the type is left unset here and settled in
// CardQBeforePost.
void TInUnionForm::CardQAfterInsert()
{
    inUnionField(CardQ, "DOCDATE").setAsDateTime(rtl::toDate(QDate::currentDate()));
    inUnionField(CardQ, "CDCLIENTSELF").setAsInteger(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    inUnionField(CardQ, "CLIENTSELF").setAsString(shell::ClientSelfGlb);
    inUnionField(CardQ, "CDCLIENT").setAsInteger(0);
    inUnionField(CardQ, "CLIENT").setAsString(QStringLiteral("Нет"));
    inUnionField(CardQ, "SUMMADOCUM").setAsFloat(0);
    if (const int type = JournalType())
        inUnionField(CardQ, "CDSIGNDOCUM").setAsInteger(type);
}

void TInUnionForm::CardQBeforePost()
{
    data::Field &type = inUnionField(CardQ, "CDSIGNDOCUM");
    if (type.IsNull() || type.AsInteger() == 0) {
        // Opened outside a journal: the document's own type.
        const int journalType = JournalType();
        // A journal of type 0, or no journal, gives 85; any other journal type is taken as it is.
        type.setAsInteger(journalType ? journalType : kInUnionType);
    }
    // A header that already has a positive key keeps it, so posting it again does not draw another
    // one from NextKey.
    data::Field &key = inUnionField(CardQ, "CDDOCUM");
    if (!key.IsNull() && key.AsInteger() > 0)
        return;
    const int value = shell::NextKey(QStringLiteral("DocumRef"));
    key.setAsInteger(value);
    if (views::TDocument *document = Document()) {
        // The new key must reach each place that holds the old one. If the query parameters were
        // missed, the next RefreshData would reopen under the former key and not find the saved
        // document.
        document->SetID(value);
        Identity().ID = value;
    }
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    ListQ->ParamByName(QStringLiteral("cdDocumTo")).setAsInteger(value);
    GlbRec().SetcdDocum(value);
}

void TInUnionForm::ListQBeforePost()
{
    // The header takes its key first; it is written with the links.
    if (CardQ->isEditing())
        CardQ->Post();
    // Read after the header's post above, because only then is a new document's key certain to be
    // in the field.
    inUnionField(ListQ, "CDDOCUMTO").setAsInteger(inUnionField(CardQ, "CDDOCUM").AsInteger());
}

// Besides the save controls this keeps the shared record current: with card 900 on link 512,
// cdDocum is 900 and cdDocumList is 512; with no links both are 900. CardQ must be active before
// its changes are asked for.
void TInUnionForm::DSDataChange()
{
    const bool modified = CardQ->Active() && IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    GlbRec().cdDocum = DocumentKey();
    GlbRec().cdDocumList =
        ListQ->Active() && !ListQ->IsEmpty() ? inUnionField(ListQ, "CDDOCUM").AsInteger() : GlbRec().cdDocum;
}

bool TInUnionForm::IsModified()
{
    return CardQ->HasChanges() || ListQ->HasChanges();
}

bool TInUnionForm::Save()
{
    bool success = false;
    // The header goes first, so that the document a new link points to is written ahead of the
    // link.
    controls::SaveDataSets({CardQ, ListQ}, success);
    if (success) {
        TDocumentForm::Save();
        if (View())
            View()->SetSaved(true);
        // The identity is brought up to date before the broadcast because receiving windows decide
        // by the sender's key and type whether the save concerns them, as ViewChanged does here.
        Identity().ID = DocumentKey();
        Identity().DocType = inUnionField(CardQ, "CDSIGNDOCUM").AsInteger();
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, ui::windowPayload(this));
    }
    // Runs after a failed save too, so the buttons stay enabled for the changes still in the
    // cache.
    DSDataChange();
    return success;
}

bool TInUnionForm::SaveIfModified()
{
    // The button's state, kept by DSDataChange, serves as the test for unsaved work; a disabled
    // button means there is nothing to write and the caller may go on.
    if (!SaveBtn->isEnabled())
        return true;
    if (!Save())
        return false;
    // The total is the database's: what the saved links add up to is read back.
    RefreshData();
    return true;
}

void TInUnionForm::SaveBtnClick()
{
    // Reread only after success: reopening the queries after a failed save would throw away the
    // changes the user still has to store.
    if (Save())
        RefreshData();
}

bool TInUnionForm::CanClose()
{
    return AskSaveOnClose(*this, SaveBtn->isEnabled());
}

void TInUnionForm::RefreshData()
{
    // The current link's key is taken before closing, since the row is gone afterwards. With no
    // rows the value stays invalid and no search is made; if the link was removed meanwhile,
    // Locate simply finds nothing.
    const QVariant link = ListQ->Active() && !ListQ->IsEmpty() ? inUnionField(ListQ, "CDDOCUM").Value() : QVariant();
    CardQ->Close();
    CardQ->Open();
    ListQ->Close();
    ListQ->Open();
    if (link.isValid())
        ListQ->Locate(QStringLiteral("cdDocum"), link);
    UpdateCaption();
    DSDataChange();
}

// Saves, lets the user choose, then appends the choice as a cached link row. The firm and supplier
// are read only after the save, because SaveIfModified may have reread the header. Leaving the
// choice without a document changes no links.
void TInUnionForm::AddLinkedDocument()
{
    if (!SaveIfModified())
        return;
    // The header may still be in insert or edit state when there was nothing to save. Posting it
    // gives a new document its key, which DocumentKey() must return for the link below.
    if (CardQ->isEditing())
        CardQ->Post();
    const int firm = inUnionField(CardQ, "CDCLIENTSELF").AsInteger();
    const int supplier = inUnionField(CardQ, "CDCLIENT").AsInteger();
    int chosen = 0;
    shell::TVariantMap row;
    // The choice is limited to types 1 and 40, to the working period and to documents whose
    // cdClient is the card's supplier. Without StoreVars the period's bounds are empty strings.
    if (!views::SelectDocument(QStringLiteral("Приходы и Входящие акты услуг"), firm,
                               shell::StoreVars ? shell::StoreVars->StartDate() : QString(),
                               shell::StoreVars ? shell::StoreVars->StopDate() : QString(),
                               {kIncomingType, kIncomingActType}, chosen, &row, {QStringLiteral("cdClient")},
                               {QString::number(supplier)}, true))
        return;
    // The flag is up only for the Append itself and drops straight after it. The handler below
    // lowers it again because Append may throw before that line is reached.
    m_linkInsertAllowed = true;
    try {
        ListQ->Append();
        m_linkInsertAllowed = false;
        inUnionField(ListQ, "CDDOCUMTO").setAsInteger(DocumentKey());
        inUnionField(ListQ, "CDDOCUM").setAsInteger(chosen);
        // Number, date and sum are copied from the chosen row only so that the grid can show them
        // before the save; the insert statement stores nothing but the two keys.
        inUnionField(ListQ, "DOCNUMBER").setValue(row.GetValue(QStringLiteral("DocNumber")).toQVariant());
        inUnionField(ListQ, "DOCDATE").setValue(row.GetValue(QStringLiteral("DocDate")).toQVariant());
        inUnionField(ListQ, "SUMMADOCUM").setValue(row.GetValue(QStringLiteral("SummaDocum")).toQVariant());
        ListQ->Post();
    } catch (...) {
        m_linkInsertAllowed = false;
        // A half-filled row is cancelled before the error goes on, otherwise it would remain in
        // the list as a link to be posted.
        if (ListQ->isEditing())
            ListQ->Cancel();
        throw;
    }
    DSDataChange();
}

void TInUnionForm::OpenLinkedDocument()
{
    if (!SaveIfModified())
        return;
    // Checked after the save, because the reread may have changed the rows and the current one.
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    views::OpenDocument(inUnionField(ListQ, "CDDOCUM").AsInteger(), 1, 0, false);
}

void TInUnionForm::UnionBtnClick()
{
    if (!SaveIfModified())
        return;
    // The combined list reads DocumLink from the database, so links still in this card's cache
    // would be missing from it; hence the save first.
    views::TEntryPoints::instance().Invoke(QStringLiteral("ShowInUnionMove"), {DocumentKey()});
}

// Filters by the sender's identity: only types 1 and 40 can be linked here. The combined list
// passes too, because its Save puts a linked document's key and type into its identity.
void TInUnionForm::ViewChanged(views::TViewForm *Sender)
{
    TDocumentForm::ViewChanged(Sender);
    if (!Sender || Sender == this || !ListQ->Active())
        return;
    const views::TViewIdentity &sender = Sender->Identity();
    if (sender.DocType != kIncomingType && sender.DocType != kIncomingActType)
        return;
    // Links not saved yet would be lost by reopening: they wait for the save.
    if (ListQ->HasChanges())
        return;
    // After a new invoice 512 is saved, the list tries to stand on 512, which succeeds only if it
    // is linked here; otherwise the row that was current is sought again.
    const QVariant at =
        sender.IsNew ? QVariant(sender.ID) : (ListQ->IsEmpty() ? QVariant() : inUnionField(ListQ, "CDDOCUM").Value());
    // A header with unsaved edits is not reopened, so typed values stay; its total is then reread
    // with the next refresh.
    if (!CardQ->HasChanges()) {
        CardQ->Close();
        CardQ->Open();
    }
    ListQ->Close();
    ListQ->Open();
    if (at.isValid())
        ListQ->Locate(QStringLiteral("cdDocum"), at);
    DSDataChange();
}

void TInUnionForm::LoadSettings(const controls::XmlNode &Node)
{
    LoadFormAndGrids(*this, Node, {ListGR});
}

void TInUnionForm::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListGR});
}

// Each showing starts with the view marked as not saved; only a successful Save sets the mark.
void TInUnionForm::showEvent(QShowEvent *event)
{
    TDocumentForm::showEvent(event);
    if (View())
        View()->SetSaved(false);
}

} // namespace documents
