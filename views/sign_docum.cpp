/*
 * Provides the list of document types and the card that edits one of them. The list form opens a
 * card with the type's key in its "ID=" parameter, and the card's three queries (the type's row,
 * its allowed operations, its allowed states) take that key as their parameter. Edits sit in
 * cached updates, and the data sources report every change to DSDataChange, whose verdict on the
 * Save button is what IsModified and CanClose read. Operations are written as soon as they are
 * posted or deleted, while the type and the states wait for SaveCard. A save is broadcast as
 * kNotifyTypeSaved with the key, on which the list reopens and returns to that row.
 */
#include "views/sign_docum.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace views {

namespace {

// Without the data module the query is built with no database, so a form can still be constructed.
// The owner goes to the constructor; the forms keep plain pointers and do not delete their
// queries.
controls::TKivQuery *newQuery(QObject *owner, const char *name)
{
    auto *q = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), owner)
                                    : new controls::TKivQuery(owner);
    q->setObjectName(QLatin1String(name));
    return q;
}

// Field names are plain Latin-1, but the captions are Cyrillic literals and must be decoded as
// UTF-8. Kind keeps its default, so a boolean or reference column has to set it on the returned
// value.
controls::TKivColumnDesc column(const char *field, const char *title, int width, bool readOnly, bool visible = true)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.ReadOnly = readOnly;
    c.Visible = visible;
    return c;
}

// Runs a database lookup on each call and gives an empty string when no value is found.
// followAutoNumFrom calls it whenever the card's data changes, so the query should stay as cheap
// as this lookup by key.
QString typeName(int key)
{
    QVariant value;
    return shell::SelectValue(QStringLiteral("select Name from signdocumRef where cdsigndocum = :K"), value,
                              {{QStringLiteral("K"), key}})
               ? value.toString()
               : QString();
}

// A closed set, an absent field and a null all give 0, so callers cannot tell them from a stored
// 0. This lets key comparisons treat an unset AUTONUMFROMSIGN and a reference editor with key 0 as
// equal.
int fieldInt(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() ? set.FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

// --- TSignDocum -------------------------------------------------------------

void TSignDocum::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    // IsZeroValue gets the first say on Val and Accept; the name is queried only when it has not
    // dealt with the key.
    if (!IsZeroValue(cdVal, Val, Accept))
        QueryValue(QStringLiteral("SELECT Name FROM SignDocumRef WHERE CDSignDocum = :K"),
                   {{QStringLiteral("K"), cdVal}}, Val, Accept);
}

// The values are cleared before the checks, so an empty list or a form of another type leaves no
// earlier selection behind. The same key and name are stored twice, under the reference's own
// names and under the generic cdVal and Val.
void TSignDocum::StoreSelection()
{
    Values().Clear();
    auto *form = qobject_cast<TViewListForm *>(Form());
    if (!form || form->ListQ->IsEmpty())
        return;
    const int key = fieldInt(*form->ListQ, "CDSIGNDOCUM");
    const QString name = form->ListQ->FieldByName(QStringLiteral("NAME"))->AsString();
    Values().SetValue(QStringLiteral("cdSignDocum"), key);
    Values().SetValue(QStringLiteral("SignDocum"), name);
    Values().SetValue(QStringLiteral("cdVal"), key);
    Values().SetValue(QStringLiteral("Val"), name);
}

std::unique_ptr<TViewForm> TSignDocum::FormClass()
{
    return std::make_unique<TSignDocumForm>();
}

TSignDocumForm::TSignDocumForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("SignDocumForm"));
    setWindowTitle(QStringLiteral("Типы документов"));
    resize(492, 262);
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    MainMI->setTitle(QStringLiteral("Справочник"));
    HelpMI->setText(QStringLiteral("Типы документов"));
    ListDBN->SetButtons({controls::TobNavigateBtn::btEdit, controls::TobNavigateBtn::btRefresh});
    if (EditNavBtn) {
        // Drops whatever connections the button already has to this form, so that a click runs
        // only the handler connected below and not an inherited one as well.
        EditNavBtn->disconnect(this);
        connect(EditNavBtn, &QAbstractButton::clicked, this,
                [this] { ui::guarded([&] { ListDBNEditClick(); }, this); });
    }
    // The outer join keeps types that take their number from no other type; with an inner join
    // they would vanish from the list. Types whose key is zero or negative are left out.
    ListQ->setSQL(QStringLiteral("select S.cdSignDocum, S.Name, S.EconomyDoc, S.flAutoNum, \n"
                                 "           S.AutoNumFromSign, SAuto.Name as AutoNumFromSignStr\n"
                                 "From SignDocumRef S left outer join SignDocumRef SAuto \n"
                                 "           on S.AutoNumFromSign = SAuto.cdSignDocum\n"
                                 "where S.cdSignDocum > 0"));
    ListQ->setKeyField(QStringLiteral("CDSIGNDOCUM"));
    // The list is never edited in place: only the card changes a type.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    controls::TKivColumnDesc autoNum = column("FLAUTONUM", "Автонум", 52, true);
    autoNum.Kind = controls::ColumnKind::Boolean;
    ListGr->SetColumns({column("CDSIGNDOCUM", "Код", 32, true), column("NAME", "Наименование", 209, true), autoNum,
                        column("AUTONUMFROMSIGNSTR", "Автономер с типа", 108, true)});
    ListGr->SetEditByDefault(false);
}

// The list is opened last, once the base class has agreed to go on and the key field name is set.
void TSignDocumForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    if (ListView())
        ListView()->SetKeyFieldName(QStringLiteral("cdSignDocum"));
    shell::ReopenAndLocate(*ListQ, QString());
}

// For the type with key 12 the card gets "ID=12", and its queries then read the 12 back through
// View()->ID(). An empty list has no key to pass, so the click does nothing.
void TSignDocumForm::ListDBNEditClick()
{
    if (ListQ->IsEmpty())
        return;
    TView::Show(TView::make<TSignDocumCard>(QStringLiteral("ID=%1").arg(fieldInt(*ListQ, "CDSIGNDOCUM"))));
}

void TSignDocumForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    // The payload is the key SaveCard broadcast. The list is closed and opened to read the new
    // values, which loses the cursor, hence the Locate afterwards. The message still goes on to
    // the base class, whatever its code.
    if (Message.code() == kNotifyTypeSaved) {
        ListQ->Close();
        ListQ->Open();
        ListQ->Locate(QStringLiteral("CDSIGNDOCUM"), Message.payload().toInt());
    }
    TViewListForm::WMViewNotify(Message);
}

// --- TSignDocumCard --------------------------------------------------------

std::unique_ptr<TViewForm> TSignDocumCard::FormClass()
{
    return std::make_unique<TSignDocumCardForm>();
}

// The order matters: the queries come first, then the data sources on them, then the controls
// bound to those sources, and the signals last, because DSDataChange reads all three queries and
// the Save button.
TSignDocumCardForm::TSignDocumCardForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("SignDocumCardForm"));
    setWindowTitle(QStringLiteral("Тип документа"));
    resize(500, 376);
    HelpMI->setText(QStringLiteral("Справка: Карточка типов документов"));

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("Save"));
    addSpeedButton(SaveBtn);
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    SaveMI->setShortcutContext(Qt::WindowShortcut);
    // On an empty menu value(0) gives null, and Qt then appends instead of inserting. Either way
    // Save comes first and the separator right after it.
    QAction *first = MainMI->actions().value(0);
    MainMI->insertAction(first, SaveMI);
    MainMI->insertSeparator(first);

    CardQ = newQuery(this, "CardQ");
    CardQ->setCachedUpdates(true);
    CardQ->setSQL(QStringLiteral("Select cdSignDocum, Name, EconomyDoc, flAutoNum, AutoNumFromSign, \n"
                                 "           Name_Multy\nFrom SignDocumRef\nWhere cdSignDocum = :cdSignDocum"));
    auto *cardUpd = new data::UpdateSql(this);
    // The card only ever updates an existing type, so there is no insert or delete statement. The
    // row is found by OLD_CDSIGNDOCUM, the key as it was before editing.
    cardUpd->setModifySQL(QStringLiteral("update SignDocumRef\nset\n  NAME = :NAME,\n  ECONOMYDOC = :ECONOMYDOC,\n"
                                         "  FLAUTONUM = :FLAUTONUM,\n  AUTONUMFROMSIGN = :AUTONUMFROMSIGN\nwhere\n"
                                         "  CDSIGNDOCUM = :OLD_CDSIGNDOCUM"));
    CardQ->setUpdateObject(cardUpd);
    CardQ->AfterOpen = [this](data::DataSet &) { CardQAfterOpen(); };

    EconomyQ = newQuery(this, "EconomyQ");
    EconomyQ->setCachedUpdates(true);
    // ECONOMY comes from the joined reference and is there for display; the statements below write
    // only the columns of EnabledEconomyList.
    EconomyQ->setSQL(QStringLiteral("Select L.*, E.Economy\nFrom \nEnabledEconomyList L, EconomyRef E\nWhere \n"
                                    "(L.cdClientSelf = :cdClientSelf) and\n(L.cdSignDocum = :cdSignDocum) and\n"
                                    "(E.cdEconomy = L.cdEconomy)"));
    EconomyQ->setKeyField(QStringLiteral("CDENABLEDECONOMY"));
    auto *economyUpd = new data::UpdateSql(this);
    economyUpd->setModifySQL(QStringLiteral("update EnabledEconomyList\nset\n  CDCLIENTSELF = :CDCLIENTSELF,\n"
                                            "  CDSIGNDOCUM = :CDSIGNDOCUM,\n  CDECONOMY = :CDECONOMY\nwhere\n"
                                            "  cdEnabledEconomy = :OLD_cdEnabledEconomy"));
    economyUpd->setInsertSQL(QStringLiteral("insert into EnabledEconomyList\n"
                                            "  (cdEnabledEconomy, CDCLIENTSELF, CDSIGNDOCUM, CDECONOMY)\nvalues\n"
                                            "  (:cdEnabledEconomy, :CDCLIENTSELF, :CDSIGNDOCUM, :CDECONOMY)"));
    economyUpd->setDeleteSQL(
        QStringLiteral("delete from EnabledEconomyList\nwhere\n  cdEnabledEconomy = :OLD_cdEnabledEconomy"));
    EconomyQ->setUpdateObject(economyUpd);
    // The parameters are set again at each opening. They also serve as the source of the owner
    // columns in BeforePost, so they must hold the real client and type before a row can be
    // posted. A missing StoreVars or view gives 0.
    EconomyQ->BeforeOpen = [this](data::DataSet &) {
        controls::SetParamValue(*EconomyQ, QStringLiteral("cdClientSelf"),
                                shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
        controls::SetParamValue(*EconomyQ, QStringLiteral("cdSignDocum"), View() ? View()->ID() : 0);
    };
    // Completes a row before it is posted. A key is drawn only when there is none, so an edited
    // row keeps its own. The client and the type are copied from the query's parameters, so the
    // row belongs to the very set the grid shows. An operation left unchosen is stored as 0.
    EconomyQ->BeforePost = [this](data::DataSet &) {
        data::Field *key = EconomyQ->FieldByName(QStringLiteral("CDENABLEDECONOMY"));
        if (key->IsNull())
            key->setValue(shell::NextKey(QStringLiteral("EnabledEconomyList")));
        EconomyQ->FieldByName(QStringLiteral("CDCLIENTSELF"))
            ->setValue(EconomyQ->ParamByName(QStringLiteral("cdClientSelf")).Value());
        EconomyQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))
            ->setValue(EconomyQ->ParamByName(QStringLiteral("cdSignDocum")).Value());
        data::Field *economy = EconomyQ->FieldByName(QStringLiteral("CDECONOMY"));
        if (economy->IsNull())
            economy->setValue(0);
    };
    // Each allowed operation is written as soon as its row is posted or
    // deleted, whatever becomes of the rest of the card.
    const auto writeNow = [this](data::DataSet &) { controls::SaveDataSets({EconomyQ}); };
    EconomyQ->AfterPost = writeNow;
    EconomyQ->AfterDelete = writeNow;

    SSAllowedQ = newQuery(this, "SSAllowedQ");
    SSAllowedQ->setCachedUpdates(true);
    SSAllowedQ->setSQL(QStringLiteral("select cdSignStateSignDocum, cdSignState, SignState, AddPrmInt, StateKind,\n"
                                      "       DaysValid    \n  from SELECT_ALLOWED_SIGNSTATES (:cdSignDocum, -1, -1)"));
    SSAllowedQ->setKeyField(QStringLiteral("CDSIGNSTATESIGNDOCUM"));
    auto *statesUpd = new data::UpdateSql(this);
    // The rows come from a stored procedure, so changes need an explicit statement against the
    // table behind them. DaysValid is the one value written, matching the only editable column of
    // the grid.
    statesUpd->setModifySQL(QStringLiteral("update SignStateSignDocum\n   set DaysValid = :DaysValid\n"
                                           " where cdSignStateSignDocum = :OLD_cdSignStateSignDocum"));
    SSAllowedQ->setUpdateObject(statesUpd);
    SSAllowedQ->setRequestLive(true);
    SSAllowedQ->BeforeOpen = [this](data::DataSet &) {
        controls::SetParamValue(*SSAllowedQ, QStringLiteral("cdSignDocum"), View() ? View()->ID() : 0);
    };

    CardDS = new data::DataSource(CardQ, this);
    EconomyDS = new data::DataSource(EconomyQ, this);
    SSAllowedDS = new data::DataSource(SSAllowedQ, this);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setFixedHeight(80);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    cdSignDocumE = new controls::TDBEdit(panel);
    cdSignDocumE->setObjectName(QStringLiteral("cdSignDocum"));
    cdSignDocumE->setDataSource(CardDS);
    cdSignDocumE->setDataField(QStringLiteral("CDSIGNDOCUM"));
    cdSignDocumE->setFixedWidth(70);
    NameE = new controls::TDBEdit(panel);
    NameE->setObjectName(QStringLiteral("NameE"));
    NameE->setDataSource(CardDS);
    NameE->setDataField(QStringLiteral("NAME"));
    AutoNumCB = new controls::TDBCheckBox(panel);
    AutoNumCB->setObjectName(QStringLiteral("AutoNumCB"));
    AutoNumCB->setText(QStringLiteral("Автонумерация"));
    AutoNumCB->setDataSource(CardDS);
    AutoNumCB->setDataField(QStringLiteral("FLAUTONUM"));
    AutoNumFromSignRE = new controls::TKivRefEdit(panel);
    AutoNumFromSignRE->setObjectName(QStringLiteral("AutoNumFromSignRE"));
    AutoNumFromSignRE->SetReferenceName(QStringLiteral("SignDocumRef"));
    // Carries the user's choice into the card, the opposite direction to followAutoNumFrom. The
    // comparison keeps the two from chasing each other and keeps a mere load from starting an
    // edit: with 5 in the row and 5 in the editor nothing happens, while choosing 7 puts the row
    // into edit and stores 7.
    AutoNumFromSignRE->OnChange = [this](controls::TKivCustomRefEdit &) {
        ui::guarded(
            [&] {
                if (!CardQ->Active() || CardQ->IsEmpty()
                    || fieldInt(*CardQ, "AUTONUMFROMSIGN") == AutoNumFromSignRE->Key())
                    return;
                CardQ->Edit();
                CardQ->FieldByName(QStringLiteral("AUTONUMFROMSIGN"))->setValue(AutoNumFromSignRE->Key());
            },
            this);
    };
    AutoNumFromSignLabel = new QLabel(panel);
    AutoNumFromSignLabel->setObjectName(QStringLiteral("AutoNumFromSignLabel"));
    grid->addWidget(new QLabel(QStringLiteral("Код"), panel), 0, 0);
    grid->addWidget(cdSignDocumE, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Наименование"), panel), 0, 2);
    grid->addWidget(NameE, 0, 3);
    grid->addWidget(AutoNumCB, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Автономер с типа "), panel), 1, 2);
    auto *autoRow = new QHBoxLayout;
    autoRow->addWidget(AutoNumFromSignRE);
    autoRow->addWidget(AutoNumFromSignLabel, 1);
    grid->addLayout(autoRow, 1, 3);
    layout->addWidget(panel);

    SignDocumPC = new QTabWidget(central);
    SignDocumPC->setObjectName(QStringLiteral("SignDocumPC"));
    // Builds one tab with its navigator and grid. Both pointers are taken by reference, so the
    // call fills the form's own members. Adding the first tab makes it current, but currentChanged
    // is not connected yet, so no query opens during construction.
    const auto page = [this](const char *name, const char *caption, data::DataSource *source,
                             controls::TobNavigateButtonSet buttons, controls::TobDBNavigator *&navigator,
                             controls::TKivDBGrid *&pageGrid, controls::TKivQuery *query) {
        auto *tab = new QWidget(SignDocumPC);
        tab->setObjectName(QLatin1String(name));
        auto *tabLayout = new QVBoxLayout(tab);
        navigator = new controls::TobDBNavigator(tab);
        navigator->SetDataSource(source);
        navigator->SetButtons(buttons);
        tabLayout->addWidget(navigator, 0, Qt::AlignLeft);
        pageGrid = new controls::TKivDBGrid(tab);
        pageGrid->setQuery(query);
        pageGrid->SetEditByDefault(true);
        tabLayout->addWidget(pageGrid, 1);
        SignDocumPC->addTab(tab, QString::fromUtf8(caption));
    };
    using B = controls::TobNavigateBtn;
    // This page has to be added first: SignDocumPCChange takes index 0 for EconomyQ and any other
    // index for SSAllowedQ.
    page("EnabledEconomyTS", "Допустимые хозяйственные операции", EconomyDS,
         {B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btCancel,
          B::btRefresh},
         EconDBN, EconomyG, EconomyQ);
    // A deletion is written to the database at once by AfterDelete, so this question is the last
    // chance to stop it; answering No when the card closes does not bring the row back.
    EconDBN->SetConfirmDelete(true);
    EconomyG->setObjectName(QStringLiteral("EconomyG"));
    EconomyG->SetIncSearch(true);
    // The column shows the operation's name but is tied to CDECONOMY, the key that the insert and
    // update statements store.
    controls::TKivColumnDesc economy = column("ECONOMY", "Хозяйственная операция", 250, false);
    economy.Kind = controls::ColumnKind::Reference;
    economy.Reference = QStringLiteral("EconomyRef");
    economy.KeyFieldName = QStringLiteral("CDECONOMY");
    EconomyG->SetColumns(
        {column("CDENABLEDECONOMY", "Код", 40, true, false), column("CDCLIENTSELF", "Код подразд.", 40, true, false),
         column("CDSIGNDOCUM", "Код типа док.", 40, true, false), column("CDECONOMY", "Код х/о", 60, false), economy});
    // There are no append and delete buttons here, because SSAllowedQ has only an update
    // statement.
    page("SignStateAllowedTS", "Допустимые состояния документа", SSAllowedDS,
         {B::btEdit, B::btPost, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btCancel, B::btRefresh}, SSAllowedDBN,
         SSAllowedG, SSAllowedQ);
    SSAllowedG->setObjectName(QStringLiteral("SSAllowedG"));
    SSAllowedG->SetColumns({column("CDSIGNSTATESIGNDOCUM", "Код", 40, true, false),
                            column("CDSIGNSTATE", "Код состояния", 40, true, false),
                            column("SIGNSTATE", "Состояние", 150, true),
                            column("STATEKIND", "Тип состояния", 100, true),
                            column("DAYSVALID", "Дни действия состояния(по умолчанию)", 120, false),
                            column("ADDPRMINT", "Доп. парам.", 60, true)});
    layout->addWidget(SignDocumPC, 1);
    setCentralWidget(central);

    // Wraps each handler in ui::guarded. The handler is copied into the slot, since the local
    // lambdas are gone when the signal arrives, and the form is the context object, so Qt drops
    // the connection when the form is destroyed. Handlers take no arguments; Qt discards the ones
    // a signal such as currentChanged carries.
    const auto guardedSlot = [this](auto owner, auto signal, auto handler) {
        connect(owner, signal, this, [this, handler] { ui::guarded([&] { handler(); }, this); });
    };
    guardedSlot(SaveBtn, &QAbstractButton::clicked, [this] { SaveMIClick(); });
    guardedSlot(SaveMI, &QAction::triggered, [this] { SaveMIClick(); });
    guardedSlot(SignDocumPC, &QTabWidget::currentChanged, [this] { SignDocumPCChange(); });
    // A pending change can appear in any of the three sets, and posting, editing or reopening may
    // show up as different signals, so all nine combinations lead to the same recalculation.
    for (data::DataSource *ds : {CardDS, EconomyDS, SSAllowedDS}) {
        guardedSlot(ds, &data::DataSource::dataSetChanged, [this] { DSDataChange(); });
        guardedSlot(ds, &data::DataSource::stateChanged, [this] { DSDataChange(); });
        guardedSlot(ds, &data::DataSource::activeChanged, [this] { DSDataChange(); });
    }
    // Only the card's row holds AUTONUMFROMSIGN, so the other two sources are not connected. This
    // slot runs after DSDataChange, which was connected to the same signal earlier.
    guardedSlot(CardDS, &data::DataSource::dataSetChanged, [this] { followAutoNumFrom(); });
    // Sets the initial state of Save, before any signal has come.
    DSDataChange();
}

// The queries and data sources are children of the form and are destroyed after this body, when
// the form's own part no longer exists. Their hooks and slots capture this, so they are cut off
// here first, and m_going stops DSDataChange and followAutoNumFrom if they are still reached. A
// new hook on any of the queries must be cleared here too.
TSignDocumCardForm::~TSignDocumCardForm()
{
    m_going = true;
    for (data::DataSource *ds : {CardDS, EconomyDS, SSAllowedDS})
        ds->disconnect(this);
    CardQ->AfterOpen = nullptr;
    for (controls::TKivQuery *q : {EconomyQ, SSAllowedQ}) {
        q->BeforeOpen = nullptr;
        q->BeforePost = nullptr;
        q->AfterPost = nullptr;
        q->AfterDelete = nullptr;
    }
}

void TSignDocumCardForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    DataSets() << EconomyQ << SSAllowedQ << CardQ;
    CardQ->Close();
    // CardQ has no BeforeOpen hook, unlike the two page queries, so its parameter must be set
    // here, between Close and Open.
    controls::SetParamValue(*CardQ, QStringLiteral("cdSignDocum"), View() ? View()->ID() : 0);
    CardQ->Open();
    // Opens only the query of the current page; the other one is first read when its tab is
    // selected.
    SignDocumPCChange();
}

void TSignDocumCardForm::CardQAfterOpen()
{
    if (CardQ->IsEmpty())
        return;
    // The brackets hold the client's code and name, not the type's: client 3 named X gives "Тип
    // документа ((3) X)". When no row was found the plain title from the constructor stays.
    setWindowTitle(QStringLiteral("Тип документа ((%1) %2)")
                       .arg(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0)
                       .arg(shell::ClientSelfGlb));
}

// Brings the reference editor and its label into line with the row. The label is looked up each
// time, but the editor's key is set only when it differs, so a choice just made in the editor is
// not assigned back to it.
void TSignDocumCardForm::followAutoNumFrom()
{
    if (m_going)
        return;
    const int key = fieldInt(*CardQ, "AUTONUMFROMSIGN");
    AutoNumFromSignLabel->setText(CardQ->Active() && !CardQ->IsEmpty() ? typeName(key) : QString());
    if (AutoNumFromSignRE->Key() != key)
        AutoNumFromSignRE->SetKey(key);
}

// A closed query is opened, an open one without changes is read again at its current key, and one
// with changes is left as it is.
void TSignDocumCardForm::reopenPage(controls::TKivQuery &query)
{
    // Pending changes of a page stay until saved: reopening would drop them.
    if (query.Active() && query.HasChanges())
        return;
    if (!query.Active())
        query.Open();
    else
        query.ReopenAtKey();
}

// Serves the tab change as well as Init and RefreshData, so the visible page is always the one
// brought up to date.
void TSignDocumCardForm::SignDocumPCChange()
{
    reopenPage(SignDocumPC->currentIndex() == 0 ? *EconomyQ : *SSAllowedQ);
}

// The button's enabled state doubles as the card's modified flag. Anything that changes the
// pending updates without a data source signal must call this itself, as SaveCard and RefreshData
// do.
void TSignDocumCardForm::DSDataChange()
{
    if (m_going || !SaveBtn)
        return;
    SaveBtn->setEnabled(CardQ->HasChanges() || EconomyQ->HasChanges() || SSAllowedQ->HasChanges());
    SaveMI->setEnabled(SaveBtn->isEnabled());
}

bool TSignDocumCardForm::IsModified()
{
    return SaveBtn->isEnabled();
}

bool TSignDocumCardForm::SaveCard()
{
    bool success = false;
    // Two results are in play: the returned one decides whether the other windows are told, and
    // success is what the callers get. A save that succeeds with nothing to write therefore need
    // not cause a broadcast.
    const bool saved = controls::SaveDataSets({EconomyQ, SSAllowedQ, CardQ}, success);
    if (saved && View()) {
        View()->SetSaved(true);
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyTypeSaved, View()->ID());
    }
    // Runs whether or not the save went through, so Save stays enabled for whatever is still
    // pending.
    DSDataChange();
    return success;
}

void TSignDocumCardForm::SaveMIClick()
{
    // Refreshing only after success matters: RefreshData reopens CardQ without checking for
    // pending changes, so after a failed save it would discard the user's edits.
    if (SaveCard())
        RefreshData();
}

// Reads the type's row and the visible page again. The hidden page is left alone and is refreshed
// when its tab is next selected.
void TSignDocumCardForm::RefreshData()
{
    shell::ReopenAndLocate(*CardQ, QString());
    SignDocumPCChange();
    DSDataChange();
}

bool TSignDocumCardForm::CanClose()
{
    if (!SaveBtn->isEnabled())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Справочник был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    // No lets the card close without saving, but operations already posted were written at that
    // moment and remain.
    if (answer == ui::Button::No)
        return true;
    // Cancel keeps the card open, and so does a Yes whose save fails, because the result of
    // SaveCard is returned below.
    if (answer != ui::Button::Yes)
        return false;
    const bool saved = SaveCard();
    if (saved)
        RefreshData();
    return saved;
}

void TSignDocumCardForm::SaveSettings(controls::XmlNode &Node)
{
    // The node may still hold children from an earlier save; they are removed before the base
    // class writes the current settings.
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
}

} // namespace views
