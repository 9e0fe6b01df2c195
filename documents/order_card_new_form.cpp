/*
 * Edits one price order: a header record and its price lines, held in two cached queries that
 * reach the database together when the user saves. Init must run first, since it opens both
 * queries by the document's key or appends a header for a new order. The real key is taken when
 * that header is first posted and handed at once to the line query, the document and the window
 * identity. Lines enter through AddItem, fed by two selection buttons. Changes in either query
 * lead to DataChanged, which switches the Save controls, and several commands read that state to
 * decide whether to save first.
 */
#include "documents/order_card_new_form.h"

#include "controls/db_edit.h"
#include "controls/grid_export.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "documents/grid_columns.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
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
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/input_n_val_form.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace documents {

namespace {

// Document type given to a new order when the list it was opened from names no type of its own.
constexpr int kOrderType = 115;

// The left joins keep the header row even when the firm is not found or the order has no
// MoveOrderRef row; Init would otherwise report an existing document as missing.
const QString kOrderHeaderSelect =
    QStringLiteral("SELECT D.cdDocum, D.DocNumber, D.DocDate, D.cdClientSelf, D.cdSignDocum, D.cdClient,\n"
                   "  C.Client ClientSelf, O.StartUnload\n"
                   "FROM DocumRef D\n"
                   "LEFT JOIN ClientRef C ON C.cdClient = D.cdClientSelf\n"
                   "LEFT JOIN MoveOrderRef O ON O.cdDocum = D.cdDocum\n"
                   "WHERE D.cdDocum = :cdDocum");

// The firm comes from the header and cdManufacturer is a constant 0. Neither is stored with a
// line; they are selected because RecalcPriceListMIClick hands both fields to FillPriceList by
// name.
const QString kOrderLinesSelect =
    QStringLiteral("SELECT L.cdDocum, L.cdMain, M.Obozn, L.cdCategory, L.PriceSCF, L.Price, D.cdClientSelf,\n"
                   "  0 cdManufacturer\n"
                   "FROM PriceCatOrderList L\n"
                   "JOIN MainRef M ON M.cdMain = L.cdMain\n"
                   "JOIN DocumRef D ON D.cdDocum = L.cdDocum\n"
                   "WHERE L.cdDocum = :cdDocum\n"
                   "ORDER BY M.Obozn");

// Dereferences the lookup directly, so the name must be one of the columns the query selects.
data::Field &OF(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// A null date gives an empty string and the time of day is dropped. The text goes into the print
// title and into the calls that take a date as a string.
QString orderDateText(const data::Field &field)
{
    return field.IsNull() ? QString() : rtl::dateOf(field.AsDateTime()).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

TOrderCardNewForm::TOrderCardNewForm(QWidget *parent)
    : TDocumentForm(parent)
{
    setObjectName(QStringLiteral("OrderCardNewForm"));
    setWindowTitle(QStringLiteral("Приказ"));
    resize(800, 560);
    // Without the data module the queries are made with no connection, so the window can still be
    // built; Init is what needs the database.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    CardQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    CardQ->setObjectName(QStringLiteral("CardQ"));
    // Posting a record only puts it in the cache; Save is what sends it on. IsModified and the
    // Save button rely on this.
    CardQ->setCachedUpdates(true);
    CardQ->setSQL(kOrderHeaderSelect);
    CardUpd = new shell::TScriptUpdateSQL(this);
    CardUpd->setDataSet(CardQ);
    // The "^" line separates two statements, because the header is spread over DocumRef and
    // MoveOrderRef. CLIENTSELF is joined text and so appears in none of these scripts.
    CardUpd->setModifySQL({QStringLiteral("UPDATE DocumRef SET cdSignDocum = :cdSignDocum, cdClientSelf = "
                                          ":cdClientSelf, cdClient = :cdClient, DocNumber = :DocNumber, "
                                          "DocDate = :DocDate"),
                           QStringLiteral("WHERE cdDocum = :OLD_cdDocum"), QStringLiteral("^"),
                           // A document without its delivery row gets one.
                           QStringLiteral("UPDATE OR INSERT INTO MoveOrderRef (cdDocum, StartUnload)"),
                           QStringLiteral("VALUES (:OLD_cdDocum, :StartUnload) MATCHING (cdDocum)")});
    // DocumRef is inserted first and MoveOrderRef second, both with the key that CardQBeforePost
    // has put in the record.
    CardUpd->setInsertSQL(
        {QStringLiteral("INSERT INTO DocumRef (cdDocum, cdSignDocum, DocDate, cdClientSelf, cdClient, DocNumber)"),
         QStringLiteral("VALUES (:cdDocum, :cdSignDocum, :DocDate, :cdClientSelf, :cdClient, :DocNumber)"),
         QStringLiteral("^"), QStringLiteral("INSERT INTO MoveOrderRef (cdDocum, StartUnload)"),
         QStringLiteral("VALUES (:cdDocum, :StartUnload)")});
    // The reverse of the insert order: the dependent MoveOrderRef row goes before the document it
    // belongs to.
    CardUpd->setDeleteSQL({QStringLiteral("DELETE FROM MoveOrderRef WHERE cdDocum = :OLD_cdDocum"), QStringLiteral("^"),
                           QStringLiteral("DELETE FROM DocumRef WHERE cdDocum = :OLD_cdDocum")});
    ListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setCachedUpdates(true);
    ListQ->setSQL(kOrderLinesSelect);
    ListUpd = new data::UpdateSql(this);
    ListUpd->setDataSet(ListQ);
    ListUpd->setInsertSQL(QStringLiteral("INSERT INTO PriceCatOrderList (cdDocum, cdMain, cdCategory, Price, PriceSCF) "
                                         "VALUES (:cdDocum, :cdMain, :cdCategory, :Price, :PriceSCF)"));
    // The category is part of what identifies a line and can itself be edited, so the row is found
    // by its old values. Changing category 2 to 3 updates the row still stored under 2.
    ListUpd->setModifySQL(QStringLiteral("UPDATE PriceCatOrderList SET cdCategory = :cdCategory, Price = :Price, "
                                         "PriceSCF = :PriceSCF WHERE cdDocum = :OLD_cdDocum AND cdMain = :OLD_cdMain "
                                         "AND cdCategory = :OLD_cdCategory"));
    ListUpd->setDeleteSQL(QStringLiteral("DELETE FROM PriceCatOrderList WHERE cdDocum = :OLD_cdDocum AND "
                                         "cdMain = :OLD_cdMain AND cdCategory = :OLD_cdCategory"));
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << CardQ << ListQ;

    // Handlers are set before Init opens anything, so the Append there already gets its defaults
    // from CardQAfterInsert.
    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    ListQ->BeforeInsert = [this](data::DataSet &) { ListQBeforeInsert(); };
    ListQ->BeforePost = [this](data::DataSet &) { ListQBeforePost(); };
    // Both sources report to the same check, because one Save button covers header and lines. The
    // handler is cheap to repeat: it only compares and sets two enabled flags.
    for (data::DataSource *source : {CardDS, ListDS}) {
        const auto changed = [this] { ui::guarded([&] { DataChanged(); }, this); };
        connect(source, &data::DataSource::recordChanged, this, changed);
        connect(source, &data::DataSource::dataSetChanged, this, changed);
        connect(source, &data::DataSource::stateChanged, this, changed);
    }
    BuildControls();
}

TOrderCardNewForm::~TOrderCardNewForm()
{
    // The events and the sources' signals capture this form, whose members
    // are gone by the time its children (the queries) are destroyed.
    for (data::DataSource *source : {CardDS, ListDS})
        disconnect(source, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->BeforePost = nullptr;
    ListQ->BeforeInsert = ListQ->BeforePost = nullptr;
}

// Builds the header fields, the line toolbar, the grid, the Save controls and the menus. It needs
// both data sources, so the constructor calls it last.
void TOrderCardNewForm::BuildControls()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    HeaderPanel = new QWidget(central);
    HeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    auto *grid = new QGridLayout(HeaderPanel);
    grid->setContentsMargins(4, 2, 4, 2);
    auto *number = new controls::TDBEdit(HeaderPanel);
    number->setObjectName(QStringLiteral("DocNumberE"));
    number->setDataSource(CardDS);
    number->setDataField(QStringLiteral("DOCNUMBER"));
    const auto dateEdit = [&](const char *name, const char *field) {
        auto *e = new controls::TKivDBDateEdit(HeaderPanel);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(CardDS);
        e->SetFieldName(QLatin1String(field));
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("Приказ №"), HeaderPanel), 0, 0);
    grid->addWidget(number, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("от"), HeaderPanel), 0, 2);
    grid->addWidget(dateEdit("DocDateE", "DOCDATE"), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Действует с"), HeaderPanel), 0, 4);
    grid->addWidget(dateEdit("StartUnloadE", "STARTUNLOAD"), 0, 5);
    auto *firm = new controls::TKivDBRefEdit(HeaderPanel);
    firm->setObjectName(QStringLiteral("FirmE"));
    firm->SetCaption(QStringLiteral("Фирма: "));
    firm->SetReferenceName(QStringLiteral("FirmRef"));
    firm->SetDataSource(CardDS);
    // The edit is bound to two fields: the firm's key, which is saved, and its name, which is only
    // shown.
    firm->SetKeyField(QStringLiteral("CDCLIENTSELF"));
    firm->SetValueField(QStringLiteral("CLIENTSELF"));
    grid->addWidget(firm, 1, 0, 1, 6);
    HeaderPanel->setSizePolicy(HeaderPanel->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    layout->addWidget(HeaderPanel);

    ListPanel = new QWidget(central);
    ListPanel->setObjectName(QStringLiteral("ListPanel"));
    auto *bar = new QHBoxLayout(ListPanel);
    bar->setContentsMargins(0, 0, 0, 0);
    // Makes a toolbar button that calls the given member function under the guard. Without a focus
    // policy a click leaves the keyboard focus where it was, for example in the grid.
    const auto button = [&](const char *name, const QString &caption, void (TOrderCardNewForm::*click)()) {
        auto *b = new QPushButton(caption, ListPanel);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        bar->addWidget(b);
        return b;
    };
    NewBtn = button("NewBtn", QStringLiteral("Новый (F3)"), &TOrderCardNewForm::NewBtnClick);
    NewPriceBtn =
        button("NewPriceBtn", QStringLiteral("Новый из прайс-листа (F4)"), &TOrderCardNewForm::NewPriceBtnClick);
    PrintListBtn = button("PrintListBtn", QStringLiteral("Печать списка"), &TOrderCardNewForm::PrintListBtnClick);
    ListDBN = new controls::TobDBNavigator(ListPanel);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    // There is no insert button here: a line needs an item chosen first, which the buttons to the
    // left take care of.
    ListDBN->SetButtons({B::btEdit, B::btPost, B::btDelete, B::btCancel});
    ListDBN->SetConfirmDelete(true);
    ListDBN->SetDataSource(ListDS);
    bar->addWidget(ListDBN);
    bar->addStretch();
    layout->addWidget(ListPanel);
    ListGR = new controls::TKivDBGrid(central);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setQuery(ListQ);
    ListGR->SetColumns(gridColumns({
        {"CDMAIN", "Код номенкл.", "", true, true},
        {"OBOZN", "Обозначение", "", true, true, 280},
        {"CDCATEGORY", "Тип цены", "", false, true},
        {"PRICESCF", "Цена без НДС", ",0.00", false, true},
        {"PRICE", "Цена", ",0.00", false, true},
        {"CDDOCUM", "Код док.", "", true, false},
        {"CDCLIENTSELF", "Код фирмы/подразделения", "", true, false},
    }));
    layout->addWidget(ListGR, 1);
    setCentralWidget(central);

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    // Starts disabled, as does the menu item below; DataChanged enables both together once there
    // is something to save.
    SaveBtn->setEnabled(false);
    addSpeedButton(SaveBtn);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    SaveMI->setEnabled(false);
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    // Puts Save at the top of the menu. For an empty menu value(0) is null, and insertAction then
    // simply appends.
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);

    auto *service = menuBar()->addMenu(QStringLiteral("Сервис"));
    service->setObjectName(QStringLiteral("ServiceMI"));
    ChangePricesMI = service->addAction(QStringLiteral("Изменить цены на постоянную величину"));
    ChangePricesMI->setObjectName(QStringLiteral("ChangePricesMI"));
    connect(ChangePricesMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { ChangePricesMIClick(); }, this); });
    RecalcPriceListMI = service->addAction(QStringLiteral("Пересчитать цены прайс-листа"));
    RecalcPriceListMI->setObjectName(QStringLiteral("RecalcPriceListMI"));
    // Stays hidden until Init has read the firm's setting.
    RecalcPriceListMI->setVisible(false);
    connect(RecalcPriceListMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { RecalcPriceListMIClick(); }, this); });
    auto *print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("PrintMI"));
    PrintListMI = print->addAction(QStringLiteral("Список"));
    PrintListMI->setObjectName(QStringLiteral("PrintListMI"));
    connect(PrintListMI, &QAction::triggered, this, [this] { ui::guarded([this] { PrintListBtnClick(); }, this); });
    if (HelpMainMI)
        menuBar()->addMenu(HelpMainMI); // help stays the last menu
}

// The key is read from the query parameter, not from the record. Init sets it and CardQBeforePost
// replaces it, so zero or a negative value means that the order has not been given its real key
// yet.
int TOrderCardNewForm::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

// Opens the header, then the lines, then lets the base form finish. The order matters: the firm
// and date read in between come from the opened or freshly appended header. Throws when there is
// no document or its key is 0.
void TOrderCardNewForm::Init(bool SelectMode, bool &Cancel)
{
    views::TDocument *document = Document();
    if (!document || document->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    CardQ->Open();
    if (CardQ->IsEmpty()) {
        // A positive key must exist in the database. A negative one stands for a new order: with
        // key -1 nothing is found, and Append starts a header that CardQAfterInsert fills.
        if (document->ID() > 0)
            throw rtl::Error(QStringLiteral("Нет документа с кодом %1").arg(document->ID()));
        CardQ->Append();
    }
    const int firm = OF(CardQ, "CDCLIENTSELF").AsInteger();
    const QString date = orderDateText(OF(CardQ, "DOCDATE"));
    // The command is offered only when PRICESCALCMETHOD is not 0 for this firm on the order's
    // date. The test is made once here, so a firm changed later in the card does not alter it.
    RecalcPriceListMI->setVisible(shell::DBIni
                                  && shell::DBIni->GetOptInteger(firm, 0, date, QStringLiteral("PricesCalc"),
                                                                 QStringLiteral("PRICESCALCMETHOD"), 0)
                                         != 0);
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    // The report panel is optional: when no such call is registered, the card opens without it.
    if (entries.HasCall(panelEntry))
        entries.Invoke(panelEntry, {QVariant::fromValue<QObject *>(ListPanel), QStringLiteral("PriceOrderList"),
                                    QVariant::fromValue<QObject *>(menuBar())});
    // The lines are opened under the document's current key, for a new order too, so that ListQ is
    // active and AddItem can test and append to it.
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    ListQ->Open();
    GlbRec().SetcdDocum(document->ID());
    TDocumentForm::Init(SelectMode, Cancel);
    if (View())
        View()->SetSaved(false);
    DataChanged();
}

// Fills a new header's defaults: today's dates, the current firm with its name, and client 0. The
// key is left alone here; CardQBeforePost supplies it.
void TOrderCardNewForm::CardQAfterInsert()
{
    const double today = rtl::toDate(QDate::currentDate());
    OF(CardQ, "DOCDATE").setAsDateTime(today);
    // From today unless the user says otherwise: an order without a start
    // would never be in force.
    OF(CardQ, "STARTUNLOAD").setAsDateTime(today);
    OF(CardQ, "CDCLIENTSELF").setAsInteger((shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0));
    OF(CardQ, "CLIENTSELF").setAsString(shell::ClientSelfGlb);
    OF(CardQ, "CDCLIENT").setAsInteger(0);
    const views::TDocument *document = Document();
    const auto *journal = document ? dynamic_cast<const views::TDocumentList *>(document->OwnerList()) : nullptr;
    // The type comes from the document list that opened the card. Without such a list, or when its
    // type is 0, the order gets 115.
    OF(CardQ, "CDSIGNDOCUM").setAsInteger(journal && journal->cdSignDocum() != 0 ? journal->cdSignDocum() : kOrderType);
}

// Takes the real key for a new order at its first post and passes it to each place that still
// holds the provisional one. If one were left out, lines or later reloads would go on using the
// old key.
void TOrderCardNewForm::CardQBeforePost()
{
    data::Field &key = OF(CardQ, "CDDOCUM");
    // An order that already has a positive key keeps it, so posting the header again takes no
    // second number.
    if (!key.IsNull() && key.AsInteger() > 0)
        return;
    const int value = shell::NextKey(QStringLiteral("DocumRef"));
    key.setAsInteger(value);
    if (views::TDocument *document = Document()) {
        document->SetID(value);
        Identity().ID = value;
    }
    // Both parameters change without reopening the queries: the unsaved records stay, DocumentKey
    // returns the new key at once, and the next reopening reads by it.
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    GlbRec().SetcdDocum(value);
}

// Stops insertions that do not come from AddItem, such as one started from the grid. The abort is
// silent because the user has done nothing that needs a message.
void TOrderCardNewForm::ListQBeforeInsert()
{
    if (!m_lineInsertAllowed)
        data::abortSilently();
}

// Covers lines edited in the grid as well as those added by AddItem. Categories 1 and 7 pass, 0
// and 8 throw, and the line is then not posted.
void TOrderCardNewForm::ListQBeforePost()
{
    const int category = OF(ListQ, "CDCATEGORY").AsInteger();
    if (category < 1 || category > 7)
        throw rtl::Error(QStringLiteral("Тип цены должен быть от 1 до 7"));
    // Only an inserted line takes the order's key; an edited one keeps the key it was read with.
    if (ListQ->State() == data::DataSetState::Insert)
        OF(ListQ, "CDDOCUM").setAsInteger(DocumentKey());
}

void TOrderCardNewForm::DataChanged()
{
    // A record put in edit and left as it was is no change (the grids put
    // theirs in edit on the service's reload).
    const bool changed = IsModified();
    SaveBtn->setEnabled(changed);
    SaveMI->setEnabled(changed);
}

void TOrderCardNewForm::RefreshData()
{
    CardQ->Close();
    CardQ->Open();
    ReopenLines();
    UpdateCaption();
    DataChanged();
}

// Remembers the current line by item and category, since the fields lose their values once the
// query is closed. On an empty or closed list nothing is remembered and no search follows.
void TOrderCardNewForm::ReopenLines()
{
    QVariant position;
    if (ListQ->Active() && !ListQ->IsEmpty())
        position = QVariantList{OF(ListQ, "CDMAIN").Value(), OF(ListQ, "CDCATEGORY").Value()};
    ListQ->Close();
    ListQ->Open();
    if (position.isValid())
        ListQ->Locate(QStringLiteral("cdMain;cdCategory"), position);
}

// Counts changes in the header and in the lines alike; DataChanged turns the answer into the state
// of the Save controls.
bool TOrderCardNewForm::IsModified()
{
    return CardQ->HasChanges() || ListQ->HasChanges();
}

// Saves the header ahead of the lines, which refer to its key. Returns false unless SaveDataSets
// reports success, and the saved marks and the identity are touched only in that case.
bool TOrderCardNewForm::Save()
{
    bool success = false;
    controls::SaveDataSets({CardQ, ListQ}, success);
    if (success) {
        TDocumentForm::Save();
        if (View())
            View()->SetSaved(true);
        // Done after saving, because a new order has its final key and type only now. The identity
        // is rebuilt from both.
        if (views::TDocument *document = Document()) {
            document->SetDocType(OF(CardQ, "CDSIGNDOCUM").AsInteger());
            Identity() = views::TViewIdentity{DocumentKey(), document->DocType(), false};
        }
    }
    // Runs after a failed save too, so the Save controls keep showing whether changes are still
    // waiting.
    DataChanged();
    return success;
}

// The window is refreshed only after a successful save; otherwise the user's entries stay on
// screen for another try.
void TOrderCardNewForm::SaveBtnClick()
{
    if (Save())
        Refresh(true);
}

// Asks only when Save is enabled and the base form reports a change made by the user. Yes lets the
// window close only if the save succeeds, No closes without saving, and Cancel keeps it open.
bool TOrderCardNewForm::CanClose()
{
    if (!SaveBtn->isEnabled() || !IsModifiedByUser())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    // Dismissing the question without choosing a button counts as Cancel, so the changes are not
    // lost that way.
    if (answer == ui::Button::Cancel || answer == ui::Button::None)
        return false;
    if (answer == ui::Button::Yes)
        return Save();
    return true;
}

void TOrderCardNewForm::LoadSettings(const controls::XmlNode &Node)
{
    TDocumentForm::LoadSettings(Node);
    // The saved settings are read into a copy of the grid's present layout, which is then applied
    // in one step.
    ListGR->StoreLayout();
    controls::GridLayoutDesc layout = ListGR->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, QStringLiteral("ListGR"));
    ListGR->applyLayoutDesc(layout);
}

void TOrderCardNewForm::SaveSettings(controls::XmlNode &Node)
{
    // The node is emptied before the base form writes to it. Clearing it later would erase the
    // base form's settings, and not clearing it would leave the previous ones in place.
    Node.clearChildren();
    TDocumentForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ListGR->layoutDesc(), ListQ, QStringLiteral("ListGR"));
}

// The title is the same for each order; number and dates are shown in the header instead.
void TOrderCardNewForm::UpdateCaption()
{
    setWindowTitle(QStringLiteral("Приказ"));
}

// F3 and F4 press the two buttons that add lines. Alt+F4 is left to the base form, so that it
// keeps its usual meaning of closing the window.
void TOrderCardNewForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    QPushButton *target = Key == Qt::Key_F3                                 ? NewBtn
                          : Key == Qt::Key_F4 && !(Shift & Qt::AltModifier) ? NewPriceBtn
                                                                            : nullptr;
    if (!target) {
        TDocumentForm::KeyDown(Key, Shift);
        return;
    }
    // The key is marked as used even when the button is disabled, so it does not go on to do
    // something else.
    Key = 0;
    if (target->isEnabled())
        target->click();
}

void TOrderCardNewForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    // Lines the user has not saved yet stay as they are; the service saved
    // this card's own order before it changed its prices.
    if (Message.code() == kNotifyOrderPrices && ListQ->Active() && !ListQ->HasChanges() && !ListQ->isEditing())
        ReopenLines();
    // The base form gets the message whether or not the lines were reloaded.
    TDocumentForm::WMViewNotify(Message);
}

// Lets the user pick an item in the main list, limited by the order's firm and type, and passes it
// to AddItem. For firm 5 and type 115 the parameters end in "cdClientSelf=5;cdSignDocum=115".
void TOrderCardNewForm::NewBtnClick()
{
    const QString entry = QStringLiteral("TMainList");
    if (!views::TEntryPoints::instance().HasView(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    const QString params = QStringLiteral("PriceField=;flListActive=1;cdClientSelf=")
                           + QString::number(OF(CardQ, "CDCLIENTSELF").AsInteger()) + QStringLiteral(";cdSignDocum=")
                           + QString::number(OF(CardQ, "CDSIGNDOCUM").AsInteger());
    views::ViewPtr<views::TView> list = views::TEntryPoints::instance().MakeView(entry, {params, 0});
    // A list closed without a choice adds nothing.
    if (!list || !list->Execute())
        return;
    AddItem(list->Values().GetValue(QStringLiteral("cdMain")).toQVariant().toInt(),
            list->Values().GetValue(QStringLiteral("Obozn")).toQVariant().toString());
}

// The same task as NewBtnClick, but the item comes from a price list call that returns its values
// as a map. An empty map means nothing was chosen; a map without cdMain gives 0, which AddItem
// turns down.
void TOrderCardNewForm::NewPriceBtnClick()
{
    const QString entry = QStringLiteral("TPriceList.Select");
    if (!views::TEntryPoints::instance().HasCall(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    const QVariantMap chosen =
        views::TEntryPoints::instance().Invoke(entry, {0, OF(CardQ, "CDCLIENTSELF").AsInteger()}).toMap();
    if (chosen.isEmpty())
        return;
    AddItem(chosen.value(QStringLiteral("cdMain")).toInt(), chosen.value(QStringLiteral("Obozn")).toString());
}

// Asks for category and prices and adds one line for the item. Returns true once the line is
// posted to the cache; the database gets it with the next Save. A false result leaves the list
// without a new line.
bool TOrderCardNewForm::AddItem(int cdMain, const QString &Obozn)
{
    if (cdMain == 0)
        return false;
    // The lines hang on the order's key: a new order is saved first.
    if (SaveBtn->isEnabled() || DocumentKey() <= 0) {
        // This also saves changes waiting in an order that already exists, since an enabled Save
        // button is enough to get here. If saving fails, no line is added.
        if (!Save())
            return false;
        Refresh(true);
    }
    // Suggests the category of the current line, which helps when several items are entered for
    // one price type. With an empty list it is 0 and the user must type one.
    int category = ListQ->Active() && !ListQ->IsEmpty() ? OF(ListQ, "CDCATEGORY").AsInteger() : 0;
    double priceScf = 0;
    double price = 0;
    if (!views::InputTypedValues({QStringLiteral("Тип цены"), QStringLiteral("Цена без НДС"), QStringLiteral("Цена")},
                                 category != 0 ? 1 : 0, QStringLiteral("Вставка ") + Obozn,
                                 {&category, &priceScf, &price}))
        return false;
    // Checked before Append, so a wrong category gives a plain message and no half-filled line has
    // to be removed.
    if (category < 1 || category > 7) {
        shell::ErrorBox(QStringLiteral("Тип цены должен быть от 1 до 7"));
        return false;
    }
    // One item may have several categories but each only once. If item 40 is listed with category
    // 2, adding 2 again is refused while 3 is accepted. The search also moves the grid to the line
    // already there.
    if (ListQ->Locate(QStringLiteral("cdMain;cdCategory"), QVariantList{cdMain, category})) {
        ui::DialogService::instance().ShowMessage(
            QStringLiteral("Запись с таким эл-м номенклатуры и типом цены уже есть"));
        return false;
    }
    // Opens the gate in ListQBeforeInsert for this one Append. The guard closes it on each way
    // out, exceptions included, so the grid cannot insert lines afterwards.
    m_lineInsertAllowed = true;
    const auto done = qScopeGuard([this] { m_lineInsertAllowed = false; });
    ListQ->Append();
    try {
        OF(ListQ, "CDDOCUM").setAsInteger(DocumentKey());
        OF(ListQ, "CDMAIN").setAsInteger(cdMain);
        OF(ListQ, "OBOZN").setAsString(Obozn);
        OF(ListQ, "CDCATEGORY").setAsInteger(category);
        OF(ListQ, "PRICESCF").setAsFloat(priceScf);
        OF(ListQ, "PRICE").setAsFloat(price);
        // Firm and manufacturer are not part of the insert statement. They are set so that the new
        // line carries the same fields as lines read from the database.
        OF(ListQ, "CDCLIENTSELF").setAsInteger(OF(CardQ, "CDCLIENTSELF").AsInteger());
        OF(ListQ, "CDMANUFACTURER").setAsInteger(0);
        ListQ->Post();
    } catch (...) {
        // A failed post can leave the list in insert state; cancelling drops the unfinished line
        // before the error goes on to the caller.
        if (ListQ->isEditing())
            ListQ->Cancel();
        throw;
    }
    return true;
}

// Waiting changes are saved first, because the service is given only the order's key, firm and
// date and cannot see the card's cache. A failed save stops the command. Reloading the changed
// prices is left to WMViewNotify.
void TOrderCardNewForm::ChangePricesMIClick()
{
    if (SaveBtn->isEnabled() && !Save())
        return;
    const QString entry = QStringLiteral("ShowOrderService");
    if (!views::TEntryPoints::instance().HasCall(entry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    views::TEntryPoints::instance().Invoke(
        entry, {DocumentKey(), OF(CardQ, "CDCLIENTSELF").AsInteger(), orderDateText(OF(CardQ, "DOCDATE"))});
}

void TOrderCardNewForm::RecalcPriceListMIClick()
{
    // Save may return false simply because there was nothing to save, so the command stops only if
    // changes are still waiting afterwards.
    if (!Save() && IsModified())
        return;
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // The names refer to fields of kOrderLinesSelect; removing one from that query would break
    // this call even where the grid does not show it.
    controls::FillPriceList(*ListQ, QStringLiteral("cdMain"), QStringLiteral("cdClientSelf"),
                            QStringLiteral("cdManufacturer"));
}

// Takes the values from the header record, so edits not yet saved appear in the title. A missing
// date leaves its place empty while the words around it remain.
QString TOrderCardNewForm::PrintTitle() const
{
    return QStringLiteral("Приказ №") + OF(CardQ, "DOCNUMBER").AsString() + QStringLiteral(" от ")
           + orderDateText(OF(CardQ, "DOCDATE")) + QStringLiteral(" действует с ")
           + orderDateText(OF(CardQ, "STARTUNLOAD"));
}

// Prints the lines from the grid itself, under the title built from the header. The toolbar button
// and the menu item both lead here.
void TOrderCardNewForm::PrintListBtnClick()
{
    controls::TKivPrintDBGrid printer(this);
    printer.setDBGrid(ListGR);
    printer.Title = PrintTitle();
    printer.MarginLeft = 10;
    printer.MarginTop = 10;
    printer.MarginRight = 10;
    printer.MarginBottom = 20;
    printer.PageFooter = QStringLiteral("[PAGE#]");
    printer.Print();
}

} // namespace documents
