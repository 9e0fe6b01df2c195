/*
 * Runs a contract's card: a header record in CardQ, its line documents in ListQ, and the editors,
 * grid and menus over both. Init opens the header first and then the lines by the document's key,
 * and DSDataChange keeps the save commands and the current keys in GlbRec in step with both sets.
 * The lines cannot be edited in the grid: a new one goes through SaveForLine and AddLineDocument,
 * an existing one is opened in its own card, and ViewChanged reads the list again when such a card
 * reports a save. Derived cards supply the term's field names, the line type and the reaction to a
 * new client.
 */
#include "documents/contract_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "documents/grid_columns.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "views/document.h"
#include "views/document_openers.h"
#include "views/reference_collector.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace documents {

namespace {

// A mask for one bit of OPTIONS, whose other bits must survive a toggle: OPTIONS 21 (16 + 4 + 1)
// has it set, 5 has not.
constexpr int kContractMainBit = 16;
constexpr int kContractFictiveState = 100;

// For fields the card can't do without. Fields that some contract queries lack are looked up with
// FindField and tested for null instead.
data::Field &contractField(const controls::TKivQuery *q, const QString &name)
{
    return *q->FieldByName(name);
}

data::Field &contractField(const controls::TKivQuery *q, const char *name)
{
    return contractField(q, QLatin1String(name));
}

} // namespace

// Builds the data side first, since the navigator, the grid and the editors bind to it, and hangs
// the handlers on the queries before Init opens them. HeaderGrid stays empty here: a derived card
// makes its editors and places them with AddLabeled.
TContractCardForm::TContractCardForm(QWidget *parent)
    : TViewCardForm(parent)
{
    resize(900, 600);
    CardQ = MakeQuery("CardQ", true);
    CardUS = new shell::TScriptUpdateSQL(this);
    CardUS->setObjectName(QStringLiteral("CardUS"));
    CardUS->setDataSet(CardQ);
    ListQ = MakeQuery("ListQ", true);
    ListU = new data::UpdateSql(this);
    ListU->setObjectName(QStringLiteral("ListU"));
    ListU->setDataSet(ListQ);
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << CardQ << ListQ;

    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    // The client field's handler is attached after each opening, so it also works after
    // RefreshData has closed and reopened the header.
    CardQ->AfterOpen = [this](data::DataSet &) { BindClientField(); };
    // Stops an insert that doesn't come from the card's own commands, such as one started from the
    // grid. AddLineDocument holds a permit while it appends.
    ListQ->BeforeInsert = [this](data::DataSet &) { LineInsertAllowed.Check(); };
    // Lines are documents of their own: they change in their cards.
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    HeaderPanel = new QWidget(central);
    HeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    HeaderGrid = new QGridLayout(HeaderPanel);
    HeaderGrid->setContentsMargins(0, 0, 0, 0);
    HeaderPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(HeaderPanel);

    ListDBN = new controls::TobDBNavigator(central);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    // Append and Edit are left out of this list: their clicks run NewLine and EditLine below, as a
    // plain dataset edit would be aborted by BeforeEdit.
    ListDBN->SetDoDBAction({B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    ListDBN->SetConfirmDelete(true);
    ListDBN->SetDataSource(ListDS);
    ListDBN->AppendClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { NewLine(); }, this); };
    ListDBN->EditClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { EditLine(); }, this); };
    layout->addWidget(ListDBN);
    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    ListG->setDontClickSort(true);
    // Editing in the cells is off because the lines change in their own cards. The grid's delete
    // question is off because the navigator already asks one.
    ListG->SetOptions(ListG->Options() & ~controls::dgEditing & ~controls::dgConfirmDelete);
    ListG->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { EditLine(); }, this); };
    layout->addWidget(ListG, 1);
    setCentralWidget(central);

    StateMI = menuBar()->addMenu(QStringLiteral("Состояние"));
    StateMI->setObjectName(QStringLiteral("StateMI"));
    MainDogovMI = StateMI->addAction(QStringLiteral("Главный договор"));
    MainDogovMI->setObjectName(QStringLiteral("MainDogovMI"));
    MainDogovMI->setCheckable(true);
    // QAction emits triggered on the user's choice but not on setChecked, so ShowMainDogov can set
    // the check without starting another post.
    connect(MainDogovMI, &QAction::triggered, this, [this] { ui::guarded([this] { MainDogovMIClick(); }, this); });
    PrintMI = menuBar()->addMenu(QStringLiteral("Печать"));
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    if (HelpMainMI)
        menuBar()->addMenu(HelpMainMI); // help stays the last menu

    // Both sources lead to the virtual DSDataChange, so a derived card's override is told of
    // header and line changes alike.
    for (data::DataSource *source : {CardDS, ListDS})
        OnDataChange(*this, source, [this] { DSDataChange(); });
}

TContractCardForm::~TContractCardForm()
{
    // The handlers capture this form, whose members go before its children.
    for (data::DataSource *source : {CardDS, ListDS})
        disconnect(source, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->BeforePost = CardQ->AfterOpen = nullptr;
    // Some of these handlers are not set by this class. Clearing them as well covers a derived
    // card that has hung its own on ListQ.
    ListQ->BeforeInsert = ListQ->BeforeEdit = ListQ->BeforeDelete = ListQ->AfterInsert = ListQ->BeforePost = nullptr;
    ListQ->OnCalcFields = nullptr;
}

// Ties one editor to two fields of the header: Key takes the chosen record's code, Value the text
// shown for it. HeaderPanel owns the editor, which has no place in the grid until AddLabeled gives
// it one.
controls::TKivDBRefEdit *TContractCardForm::MakeRefEdit(const char *Name, const QString &Caption, const char *RefName,
                                                        const char *Kind, const char *Key, const char *Value,
                                                        controls::TobContext *Context)
{
    auto *e = new controls::TKivDBRefEdit(HeaderPanel);
    e->setObjectName(QLatin1String(Name));
    e->SetCaption(Caption);
    e->SetReferenceName(QLatin1String(RefName));
    e->SetReferenceKind(QLatin1String(Kind));
    e->SetDataSource(CardDS);
    e->SetKeyField(QLatin1String(Key));
    e->SetValueField(QLatin1String(Value));
    e->SetContext(Context);
    return e;
}

// Makes the editors without laying them out, so incoming and outgoing contracts can arrange them
// differently. Qt's default tab order follows the order of creation, so moving these lines changes
// how Tab walks through the header.
void TContractCardForm::MakeContractEditors(const QString &ClientCaption, const QString &WillCaption)
{
    CodeE = MakeEdit(HeaderPanel, CardDS, "CodeE", "CDDOCUM", true);
    DocumentE = MakeEdit(HeaderPanel, CardDS, "DocumentE", "DOCUMENT");
    DocNumberE = MakeEdit(HeaderPanel, CardDS, "DocNumberE", "DOCNUMBER");
    DocDateE = MakeDateEdit(HeaderPanel, CardDS, "DocDateE", "DOCDATE");
    StartUnloadE = MakeDateEdit(HeaderPanel, CardDS, "StartUnloadE", "STARTUNLOAD");
    StopUnloadE = MakeDateEdit(HeaderPanel, CardDS, "StopUnloadE", "STOPUNLOAD");
    for (controls::TKivDBDateEdit *e : {DocDateE, StartUnloadE, StopUnloadE})
        e->setMinimumWidth(120);
    CommentE = MakeEdit(HeaderPanel, CardDS, "CommentE", "COMMENT");
    // The firm and the counterparty get a context that brings back an account along with the
    // choice. The other reference edits pass none and fill just their key and name.
    ClientSelfE = MakeRefEdit("ClientSelfE", QStringLiteral("Фирма "), "FirmRef", "Firm", "CDCLIENTSELF", "CLIENTSELF",
                              MakeAccountContext("ClientSelfCtx", "cdAccountClientSelf"));
    ClientE = MakeRefEdit("ClientE", ClientCaption, "ClientRef", "Common", "CDCLIENT", "CLIENT",
                          MakeAccountContext("ClientCtx", "cdAccountClient"));
    ClientWillE = MakeRefEdit("ClientWillE", WillCaption, "ClientRef", "Will", "CDCLIENTWILL", "CLIENTWILL");
    GoodsOutE = MakeRefEdit("GoodsOutE", QStringLiteral("Грузоотправитель "), "ClientRef", "GoodsOut", "CDGOODSOUT",
                            "GOODSOUT");
    MainAddE =
        MakeRefEdit("MainAddE", QStringLiteral("&Предмет договора "), "MainRef", "Common", "CDMAINADD", "OBOZNADD");
}

controls::TobContext *TContractCardForm::MakeAccountContext(const char *Name, const char *Field)
{
    auto *c = new controls::TobContext(this);
    c->setObjectName(QLatin1String(Name));
    // The list entry is written target=source: for Field "cdAccountClient" it reads
    // "cdAccountClient=cdAccount".
    c->SetFieldList({QLatin1String(Field) + QStringLiteral("=cdAccount")});
    return c;
}

// Takes Span + 1 grid columns: at Column 0 with Span 3 the label is in column 0, the editor fills
// 1 to 3, and the next pair starts at 4. The buddy link lets an & in Caption work as a shortcut
// that focuses the editor.
void TContractCardForm::AddLabeled(int Row, int Column, const QString &Caption, QWidget *Editor, int Span)
{
    auto *label = new QLabel(Caption, HeaderPanel);
    label->setBuddy(Editor);
    HeaderGrid->addWidget(label, Row, Column);
    HeaderGrid->addWidget(Editor, Row, Column + 1, 1, Span);
}

void TContractCardForm::SetLineColumns(std::initializer_list<GridColumn> Columns)
{
    ListG->SetColumns(gridColumns(Columns));
    controls::TKivDrawConditionDesc fictive;
    // The condition is an expression the grid evaluates on a row's data, here
    // "Поле_Целое('CDSIGNSTATE') = 100", so the lines' query has to deliver CDSIGNSTATE.
    fictive.Condition = QStringLiteral("Поле_Целое('CDSIGNSTATE') = %1").arg(kContractFictiveState);
    fictive.DefaultFont = false;
    fictive.Font.color = 0xFF0000; // blue, stored blue first
    fictive.Font.size = 10;
    fictive.Comment = QStringLiteral("Фиктивный заказ на поставку");
    ListG->SetDrawConditions({fictive});
}

// Reads the parameter CardQ is opened by, not the CDDOCUM field of the current row.
int TContractCardForm::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

// The header is opened before the lines, and the menu check and the report group follow once the
// data is there. The base call names TDocumentForm, so an Init of the class between would be
// passed over. DSDataChange comes last to set the save commands from the finished state.
void TContractCardForm::Init(bool SelectMode, bool &Cancel)
{
    OpenHeader(*CardQ);
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(Document()->ID());
    ListQ->Open();
    ShowMainDogov();
    GlbRec().SetcdDocum(Document()->ID());
    BuildReportGroup(*this, PrintMI, ReportGroup());
    TDocumentForm::Init(SelectMode, Cancel);
    if (View())
        View()->SetSaved(false);
    DSDataChange();
}

void TContractCardForm::BindClientField()
{
    if (data::Field *client = CardQ->FindField(QStringLiteral("CDCLIENT")))
        client->setOnChange([this](data::Field &field) {
            // A null or 0 client is no choice. This also keeps the 0 that CardQAfterInsert writes
            // from calling ClientChanged on a header that is still being filled.
            if (!field.IsNull() && field.AsInteger() != 0)
                ClientChanged();
        });
}

// Fills a client field the user has left open and keeps one already chosen: with CDCLIENT 57, a
// CDGOODSOUT of 0 or null becomes 57, while 12 stays 12. Key and name are written together so that
// the text matches the code.
void TContractCardForm::CopyClientWhileZero(const char *Key, const char *Name)
{
    data::Field &target = contractField(CardQ, Key);
    if (!target.IsNull() && target.AsInteger() != 0)
        return;
    // The name from the database: the edit may write the client's text only
    // after its key.
    const int client = contractField(CardQ, "CDCLIENT").AsInteger();
    target.setAsInteger(client);
    contractField(CardQ, Name).setValue(ClientName(client));
}

// Gives a new header its shared defaults. The start and the end of the term both get the working
// period's end date, so a header posted untouched passes the order check in CardQBeforePost.
void TContractCardForm::CardQAfterInsert()
{
    const NewHeaderContext context = NewHeaderContextOf(*this);
    contractField(CardQ, "DOCDATE").setAsDateTime(context.StopDate);
    contractField(CardQ, StartField()).setAsDateTime(context.StopDate);
    contractField(CardQ, StopField()).setAsDateTime(context.StopDate);
    contractField(CardQ, "CDCLIENTSELF").setAsInteger(context.cdClientSelf);
    QString firm;
    bool accept = false;
    views::ReferenceCollector().GetValue(QStringLiteral("FirmRef"), context.cdClientSelf, firm, accept, nullptr);
    contractField(CardQ, "CLIENTSELF").setAsString(firm);
    contractField(CardQ, "CDCLIENT").setAsInteger(0);
    contractField(CardQ, "CLIENT").setAsString(QStringLiteral("Нет"));
    for (const char *key : {"CDGOODSOUT", "CDCLIENTWILL"})
        contractField(CardQ, key).setAsInteger(0);
    contractField(CardQ, "OPTIONS").setAsInteger(0);
    // Not every contract has a subject item; where the query lacks the field, its name is not
    // touched either.
    if (data::Field *subject = CardQ->FindField(QStringLiteral("CDMAINADD"))) {
        subject->setAsInteger(0);
        contractField(CardQ, "OBOZNADD").setAsString(QStringLiteral("Нет"));
    }
    // Last, so that a derived card's defaults win over the shared ones above.
    NewHeader();
}

void TContractCardForm::CardQBeforePost()
{
    // A period ending before it starts frames no document: refused before
    // anything is written.
    const data::Field *start = CardQ->FindField(QStringLiteral("STARTUNLOAD"));
    const data::Field *stop = CardQ->FindField(QStringLiteral("STOPUNLOAD"));
    // The check applies when both fields exist and are filled, so an open-ended term passes. floor
    // drops the time of day: a start of 45000.75 and a stop of 45000.25 are the same day, 45000,
    // and are accepted.
    if (start && stop && !start->IsNull() && !stop->IsNull()
        && std::floor(stop->AsDateTime()) < std::floor(start->AsDateTime()))
        throw rtl::Error(QStringLiteral("Срок действия по %1 раньше срока действия с %2")
                             .arg(rtl::dateToStr(stop->AsDateTime()), rtl::dateToStr(start->AsDateTime())));
    // Reached after the check, so a refused post takes no key. ListQ is passed along because the
    // lines hang on the contract's key.
    TakeNewKey(*CardQ, {ListQ});
}

void TContractCardForm::MainDogovMIClick()
{
    // Runs on every way out, an exception included, so the menu goes back to what the record holds
    // and not to what was clicked.
    const auto shown = qScopeGuard([this] { ShowMainDogov(); });
    if (!CardQ->isEditing())
        CardQ->Edit();
    data::Field &options = contractField(CardQ, "OPTIONS");
    const int value = options.IsNull() ? 0 : options.AsInteger();
    // Qt has already flipped the check when this runs, so isChecked is the state wanted. If the
    // bit agrees, the value stays; otherwise 16 is added or taken away: 5 checked becomes 21, 21
    // unchecked becomes 5. Comparing first matters, since adding 16 to a value that has the bit
    // would carry into the next one.
    options.setAsInteger(MainDogovMI->isChecked() == ((value & kContractMainBit) != 0)
                             ? value
                             : (value & kContractMainBit ? value - kContractMainBit : value + kContractMainBit));
    CardQ->Post();
}

void TContractCardForm::ShowMainDogov()
{
    // A closed or empty header counts as not main, and its fields are not read.
    const bool main =
        CardQ->Active() && !CardQ->IsEmpty() && (contractField(CardQ, "OPTIONS").AsInteger() & kContractMainBit) != 0;
    MainDogovMI->setChecked(main);
}

bool TContractCardForm::Save()
{
    if (SaveNesting != 0)
        return false;
    // Restores the counter also when the save throws; otherwise it would stay at 1 and refuse all
    // later saves of this card.
    const QScopedValueRollback nested(SaveNesting, SaveNesting + 1);
    return TViewCardForm::Save();
}

std::vector<data::DataSet *> TContractCardForm::SavedDataSets()
{
    // The header comes before the lines, which name it as their parent in CDDOCUMPARENT.
    return {CardQ, ListQ};
}

void TContractCardForm::RefreshData()
{
    // Taken before anything is closed, because the current line is lost with the reopening. With
    // no line the value stays invalid, and ReopenLines then skips the search.
    const QVariant at = ListQ->Active() && !ListQ->IsEmpty() ? contractField(ListQ, "CDDOCUM").Value() : QVariant();
    CardQ->Close();
    CardQ->Open();
    ShowMainDogov();
    ReopenLines(at);
}

void TContractCardForm::ReopenLines(const QVariant &At)
{
    ListQ->Close();
    ListQ->Open();
    if (At.isValid())
        ListQ->Locate(QStringLiteral("CDDOCUM"), At);
    // Called directly, so that the save commands and the line key in GlbRec match the row the list
    // now stands on.
    DSDataChange();
}

// Passes over its own notice, a closed list and a card that set LineDocType to 0, and then the
// documents of other types. A saved document of the line type causes a reopening even if it
// belongs to another contract, as the parent is not compared here.
void TContractCardForm::ViewChanged(views::TViewForm *Sender)
{
    TDocumentForm::ViewChanged(Sender);
    if (!Sender || Sender == this || !ListQ->Active() || LineDocType() == 0)
        return;
    const views::TViewIdentity &sender = Sender->Identity();
    if (sender.DocType != LineDocType())
        return;
    // Lines not saved yet would be lost by reopening: they wait for the save.
    if (ListQ->HasChanges())
        return;
    ReopenLines(sender.IsNew ? QVariant(sender.ID)
                             : (ListQ->IsEmpty() ? QVariant() : contractField(ListQ, "CDDOCUM").Value()));
}

// First ends an edit in progress in the header, then saves if something is unsaved or the contract
// has no key yet. The key test matters for a new contract: with key 0 it is saved even when
// IsModified says no.
bool TContractCardForm::SaveForLine()
{
    shell::PostIfNotEmpty(*CardQ);
    if ((IsModified() || DocumentKey() <= 0) && !Save())
        return false;
    // Checks the outcome itself: a header still in edit, or still without a key, can't be the
    // parent of a line.
    return !CardQ->isEditing() && DocumentKey() > 0;
}

// The contract is saved first, because the line stores its key as parent. After that the row is
// filled, posted to ListQ and written by a second Save.
int TContractCardForm::AddLineDocument(int DocType)
{
    if (!SaveForLine())
        return 0;
    const int key = shell::NextKey(QStringLiteral("DocumRef"));
    {
        // The permit covers just the Append, where BeforeInsert asks for it. It ends with the
        // block, so a later insert by another way is refused again.
        const InsertPermit::Scope allowed(LineInsertAllowed);
        ListQ->Append();
    }
    contractField(ListQ, "CDDOCUM").setAsInteger(key);
    contractField(ListQ, "CDDOCUMPARENT").setAsInteger(DocumentKey());
    contractField(ListQ, "CDSIGNDOCUM").setAsInteger(DocType);
    // A document of firm 0 would show in no firm's journal.
    contractField(ListQ, "CDCLIENTSELF").setAsInteger(contractField(CardQ, "CDCLIENTSELF").AsInteger());
    contractField(ListQ, "CDCLIENT").setAsInteger(contractField(CardQ, "CDCLIENT").AsInteger());
    const data::Field &start = contractField(CardQ, StartField());
    // A contract with a start date of 1 March and a document date of 20 February gives a line
    // dated 1 March. Without a start the line gets 20 February, and with neither date DOCDATE is
    // left alone.
    const data::Field &date = start.IsNull() ? contractField(CardQ, "DOCDATE") : start;
    if (!date.IsNull())
        contractField(ListQ, "DOCDATE").setAsDateTime(date.AsDateTime());
    ListQ->Post();
    return Save() ? key : 0;
}

// Has to run before the row is removed from ListQ. Returning lets the dataset go on with its own
// delete; abortSilently stops it. A row already in the database takes the second way on success
// too, since DeleteDocum has done the work and the cache must not record a second delete.
void TContractCardForm::DeleteLineDocument()
{
    const int key = contractField(ListQ, "CDDOCUM").AsInteger();
    if (ListQ->updateStatus() == data::UpdateStatus::Inserted || key <= 0)
        return; // it only leaves the cache
    if (!shell::DeleteDocum(key, false, nullptr))
        data::abortSilently();
    // Gone from the database; the lines are read again once this delete has
    // unwound, what else was typed saved first.
    QTimer::singleShot(0, this, [this] {
        ui::guarded(
            [this] {
                if (IsModified() && !Save())
                    return;
                ReopenLines({});
            },
            this);
    });
    data::abortSilently();
}

// Saves first, so the line's card opens on written data. NewLine may end without a line, for
// instance when its save fails, hence the second look at the list before a key is read.
void TContractCardForm::EditLine()
{
    if (IsModified() && !Save())
        return;
    if (ListQ->IsEmpty())
        NewLine();
    if (!ListQ->Active() || ListQ->IsEmpty() || ListQ->isEditing())
        return;
    OpenLine(contractField(ListQ, "CDDOCUM").AsInteger(), LineDocType());
}

void TContractCardForm::OpenLine(int cdDocum, int DocType)
{
    // A key of 0 or less names no stored document, so nothing is opened.
    if (cdDocum > 0)
        views::OpenDocument(cdDocum, DocType, 0, false);
}

// Runs on changes in either set and after the lines are reopened. GlbRec follows the header once
// it has a key and the line while there is one; an empty list leaves the earlier cdDocumList in
// place.
void TContractCardForm::DSDataChange()
{
    UpdateSaveCommands();
    if (CardQ->Active() && !CardQ->IsEmpty() && DocumentKey() > 0)
        GlbRec().SetcdDocum(DocumentKey());
    if (ListQ->Active() && !ListQ->IsEmpty())
        GlbRec().cdDocumList = contractField(ListQ, "CDDOCUM").AsInteger();
}

void TContractCardForm::LoadSettings(const controls::XmlNode &Node)
{
    LoadFormAndGrids(*this, Node, {ListG});
}

void TContractCardForm::SaveSettings(controls::XmlNode &Node)
{
    // Should name the same grids as LoadSettings, or a grid's layout is stored and not restored.
    SaveFormAndGrids(*this, Node, {ListG});
}

} // namespace documents
