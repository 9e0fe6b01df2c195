/*
 * Shows the contacts of one firm planned within a period in an upper grid, with the people of the
 * current contact in a lower one. The view object holds the firm and the period, and the form
 * copies them into the query parameters on every opening. A change of period or firm therefore
 * ends in closing and reopening the list, which also refills the lower grid. Contacts are created
 * and edited in separate cards, whose save notification makes an open list reopen on the saved
 * contact. Deletion is done here.
 */
#include "masterdata/contact_list.h"

#include "controls/kiv_date_dialog.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "masterdata/contact_card.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

namespace masterdata {

using internal::listColumn;

namespace {

// Takes the date in the text and drops its time with floor, so 45000.75 becomes 45000. Text that
// is no date gives today.
double contactSessionDay(const QString &text)
{
    const std::optional<double> day = rtl::tryStrToDate(text.trimmed());
    return day ? std::floor(*day) : rtl::toDate(QDate::currentDate());
}

QString contactDayText(double day)
{
    return rtl::dateOf(day).toString(QStringLiteral("dd.MM.yyyy"));
}

// The firm's name as "FirmRef" gives it; empty when unknown.
QString contactFirmName(int firm)
{
    QString name;
    bool accepted = false;
    views::ReferenceCollector().GetValue(QStringLiteral("FirmRef"), firm, name, accepted, nullptr);
    return accepted ? name : QString();
}

} // namespace

// Takes period and firm from the session. Without session variables the period is today alone and
// the firm stays 0.
TContactList::TContactList(Token token, const QString &params)
    : TViewList(token, params)
{
    SetKeyFieldName(QStringLiteral("CDCONTACTS"));
    if (shell::StoreVars) {
        FromDate = contactSessionDay(shell::StoreVars->StartDate());
        ToDate = contactSessionDay(shell::StoreVars->StopDate());
        cdClientSelf = shell::StoreVars->cdClientSelf();
    } else {
        FromDate = ToDate = rtl::toDate(QDate::currentDate());
    }
}

std::unique_ptr<views::TViewForm> TContactList::FormClass()
{
    return std::make_unique<TContactListForm>();
}

// Builds the controls and wires the events but opens nothing. The handlers set here use PartQ and
// CountPanel, which are created further down, so ListQ must not open before this constructor is
// through.
TContactListForm::TContactListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("ContactListForm"));
    setWindowTitle(QStringLiteral("Список контактов"));
    resize(900, 560);
    MainMI->setTitle(QStringLiteral("Контакты"));

    // Hints hold Cyrillic text and need fromUtf8; names and glyphs are plain ASCII, for which
    // Latin-1 is enough.
    const auto button = [this](const char *name, const char *hint, const char *glyph) {
        return makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph));
    };
    NewBtn = button("NewBtn", "Создать новый счет <F3>", "New");
    EditBtn = button("EditBtn", "Редактировать счет <F4>", "Edit");
    DeleteBtn = button("DeleteBtn", "Удалить счет", "Delete");
    PeriodBtn = button("PeriodBtn", "Установить период", "PeriodSelect");
    FirmBtn = button("FirmBtn", "Выбрать фирму (подразделение)", "FirmSelect");
    DateBtn = button("DateBtn", "Установить дату", "PeriodSelect");
    internal::putButtonsFirst(*this, {NewBtn, EditBtn, DeleteBtn, PeriodBtn, FirmBtn, DateBtn});

    // F3 and F4 are also spelled out in the button hints above, so a changed shortcut needs its
    // hint changed too.
    NewMI = internal::menuItem(this, "NewMI", "&Новый", QKeySequence(Qt::Key_F3));
    EditMI = internal::menuItem(this, "EditMI", "Редактировать", QKeySequence(Qt::Key_F4));
    DeleteMI = internal::menuItem(this, "DeleteMI", "&Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Inserting before one fixed action keeps the order New, Edit, Delete, separator, then the
    // former items. In an empty menu value(0) is null, and Qt then appends, with the same order.
    QAction *first = MainMI->actions().value(0);
    for (QAction *item : {NewMI, EditMI, DeleteMI})
        MainMI->insertAction(first, item);
    MainMI->insertSeparator(first);
    PeriodMI = internal::menuItem(this, "PeriodMI", "Установить &период...");
    FirmMI = internal::menuItem(this, "FirmMI", "Выбрать &фирму (подразделение)...");
    DateMI = internal::menuItem(this, "DateMI", "Установить &дату...");
    QAction *filter = ParamsMI->actions().value(0);
    for (QAction *item : {PeriodMI, FirmMI, DateMI})
        ParamsMI->insertAction(filter, item);
    ParamsMI->insertSeparator(filter);

    // Button and menu item share one handler, so either way of giving the command runs the same
    // checks.
    internal::onCommand(this, NewBtn, NewMI, &TContactListForm::NewClick);
    internal::onCommand(this, EditBtn, EditMI, &TContactListForm::EditClick);
    internal::onCommand(this, DeleteBtn, DeleteMI, &TContactListForm::DeleteClick);
    internal::onCommand(this, PeriodBtn, PeriodMI, &TContactListForm::PeriodClick);
    internal::onCommand(this, FirmBtn, FirmMI, &TContactListForm::FirmClick);
    internal::onCommand(this, DateBtn, DateMI, &TContactListForm::DateClick);

    // Contacts are written by their cards; the list only moves and deletes.
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});
    EditNavBtn = EditBtn;
    ListQ->setKeyField(QStringLiteral("CDCONTACTS"));
    // The last day counts whole: a contact at 23:59:30 is still within it.
    ListQ->setSQL(QStringLiteral(
        "Select S.*, T.ContactType, W1.ContactWhat ContactWhat_Plan, W2.ContactWhat ContactWhat_Fact, C1.Client "
        "ClientSelf, C2.Client From Contacts S, ContacTypeRef T, ContactWhatRef W1, ContactWhatRef W2, ClientRef C1, "
        "ClientRef C2 Where S.cdClientSelf = :cdClientSelf and S.Date_Plan >= :FromDate and S.Date_Plan < "
        ":ToDateNext and T.cdContactType = S.cdContactType and W1.cdContactWhat = S.cdContactWhat_Plan and "
        "W2.cdContactWhat = S.cdContactWhat_Fact and C1.cdClient = S.cdClientSelf and C2.cdClient = S.cdClient "
        "order by S.Date_Plan, S.cdContacts"));
    // Deletion is the one statement set here, in line with the two handlers below that abort
    // inserting and editing.
    ListUpd->setDeleteSQL(QStringLiteral("delete from Contacts where cdContacts = :OLD_cdContacts"));
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    // Runs before each opening, so the view's fields must be changed before Open, not after. The
    // upper bound is exclusive: for the single day 45000 the query takes dates from 45000 up to
    // but not including 45001, and 45000.99 is listed.
    ListQ->BeforeOpen = [this](data::DataSet &) {
        const TContactList *view = ContactView();
        if (!view)
            return;
        ListQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(view->cdClientSelf);
        ListQ->ParamByName(QStringLiteral("FromDate")).setAsDateTime(view->FromDate);
        ListQ->ParamByName(QStringLiteral("ToDateNext")).setAsDateTime(view->ToDate + 1);
    };
    // The count and the people depend on the rows just read, so both are renewed here and callers
    // of Open need not do it.
    ListQ->AfterOpen = [this](data::DataSet &) {
        CountPanel->setText(QStringLiteral("Контактов: %1").arg(ListQ->RecordCount()));
        openParts();
    };
    ListQ->AfterClose = [this](data::DataSet &) { PartQ->Close(); };
    ListQ->AfterScroll = [this](data::DataSet &) {
        // While controls are disabled the cursor may pass over many rows; skipping them avoids one
        // people query for each.
        if (!ListQ->ControlsDisabled())
            openParts();
    };
    controls::TKivColumnDesc datePlan = listColumn("DATE_PLAN", "Дата (П)", 110);
    controls::TKivColumnDesc dateFact = listColumn("DATE_FACT", "Дата (Ф)", 110);
    controls::TKivColumnDesc durationPlan = listColumn("DURATION_PLAN", "Длительность (П)", 90);
    controls::TKivColumnDesc durationFact = listColumn("DURATION_FACT", "Длительность (Ф)", 90);
    for (controls::TKivColumnDesc *c : {&datePlan, &dateFact})
        c->DisplayFormat = QStringLiteral("dd.mm.yyyy hh:nn");
    for (controls::TKivColumnDesc *c : {&durationPlan, &durationFact}) {
        c->DisplayFormat = QStringLiteral("0.##");
        c->Alignment = controls::ColumnAlignment::Right;
    }
    ListGr->SetEditByDefault(false);
    ListGr->SetColumns({listColumn("CLIENT", "Клиент", 180), listColumn("CONTACTTYPE", "Тип", 80),
                        listColumn("CONTACTWHAT_PLAN", "Цель", 140), datePlan,
                        listColumn("CONTACTWHAT_FACT", "Результат", 140), dateFact, durationPlan, durationFact,
                        listColumn("COMMENT", "Примечание", 180), listColumn("CLIENTSELF", "Фирма", 140),
                        listColumn("CDCONTACTS", "Код", 50, false, false),
                        listColumn("CDCLIENT", "Код клиента", 50, false, false),
                        listColumn("CDCONTACTSPARENT", "Код основного", 50, false, false)});

    PartQ = internal::newListQuery(this, "PartQ");
    PartQ->setReadOnly(true);
    PartQ->setKeyField(QStringLiteral("CDCONTACTCLIENTLIST"));
    // The last argument is fixed at 1; the other three come from the current contact in openParts.
    PartQ->setSQL(QStringLiteral("select * from SELECT_CONTACTCLIENTLIST (:cdContacts, :cdClientSelf, :cdClient, 1)"));
    // The list grid moves out of its old place into a splitter, so that the user can divide the
    // height between the contacts and their people.
    auto *splitter = new QSplitter(Qt::Vertical, PanelMain);
    ListGr->setParent(splitter);
    splitter->addWidget(ListGr);
    PartG = new controls::TKivDBGrid(splitter);
    PartG->setObjectName(QStringLiteral("PartG"));
    PartG->setQuery(PartQ);
    PartG->SetEditByDefault(false);
    controls::TKivColumnDesc took = listColumn("CDSIGNCCL", "Был", 40);
    took.Kind = controls::ColumnKind::Boolean;
    PartG->SetColumns({listColumn("CLIENT", "ФИО", 220), listColumn("RELATION", "Должность", 160), took});
    splitter->addWidget(PartG);
    // Extra height is shared three parts to the contacts and one part to the people.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    PanelMain->layout()->addWidget(splitter);

    const auto panel = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    PeriodPanel = panel("PeriodPanel");
    FirmPanel = panel("FirmPanel");
    CountPanel = panel("CountPanel");
    statusBar()->addWidget(PeriodPanel);
    statusBar()->addWidget(FirmPanel, 1);
    statusBar()->addWidget(CountPanel);
}

TContactListForm::~TContactListForm()
{
    // The flag stops UpdateActions from touching the controls during teardown. The list events are
    // cleared because they capture this form and reach PartQ and CountPanel, while the base class
    // and its query outlive this destructor's body.
    m_going = true;
    for (data::DataSet::Event *event : {&ListQ->BeforeOpen, &ListQ->AfterOpen, &ListQ->AfterClose, &ListQ->AfterScroll})
        *event = nullptr;
}

TContactList *TContactListForm::ContactView() const
{
    return dynamic_cast<TContactList *>(View());
}

// Refills the lower grid for the current contact. PartQ is closed first so that the new parameters
// apply, and it stays closed when the list is closed. AfterOpen and AfterScroll both come through
// here.
void TContactListForm::openParts()
{
    PartQ->Close();
    if (!ListQ->Active())
        return;
    PartQ->ParamByName(QStringLiteral("cdContacts")).setAsInteger(internal::fieldInt(*ListQ, "CDCONTACTS"));
    PartQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(internal::fieldInt(*ListQ, "CDCLIENTSELF"));
    PartQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(internal::fieldInt(*ListQ, "CDCLIENT"));
    PartQ->Open();
}

// The base form goes first and may cancel, in which case nothing is opened. SetPeriod then does
// the first opening with the view's own period.
void TContactListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    TContactList *view = ContactView();
    if (!view)
        return;
    FirmPanel->setText(contactFirmName(view->cdClientSelf));
    SetPeriod(view->FromDate, view->ToDate);
    // Must follow SetPeriod, since a row can be found only in an open list. 0 means that no
    // contact was remembered.
    if (m_storedContact != 0)
        ListQ->Locate(QStringLiteral("CDCONTACTS"), m_storedContact);
    UpdateActions();
}

// Both ends are cut to whole days, because BeforeOpen adds one day to the last of them. The view
// is updated between Close and Open, where the new values are picked up.
void TContactListForm::SetPeriod(double fromDate, double toDate)
{
    TContactList *view = ContactView();
    if (!view)
        return;
    // Read before Close, while there is still a current row to return to.
    const int key = internal::fieldInt(*ListQ, "CDCONTACTS");
    ListQ->Close();
    view->FromDate = std::floor(fromDate);
    view->ToDate = std::floor(toDate);
    PeriodPanel->setText(QStringLiteral("C ") + contactDayText(view->FromDate) + QStringLiteral(" по ")
                         + contactDayText(view->ToDate));
    ListQ->Open();
    if (key != 0)
        ListQ->Locate(QStringLiteral("CDCONTACTS"), key);
    UpdateActions();
}

// Returns false without reopening when the firm is the current one or its name can't be found, so
// the view and the panel keep agreeing. Otherwise SetPeriod reopens the list with the period
// unchanged. The query filters by firm, so the contact that was current won't be among the new
// rows.
bool TContactListForm::SetcdClientSelf(int firm)
{
    TContactList *view = ContactView();
    if (!view || firm == view->cdClientSelf)
        return false;
    const QString name = contactFirmName(firm);
    if (name.isEmpty())
        return false;
    view->cdClientSelf = firm;
    FirmPanel->setText(name);
    SetPeriod(view->FromDate, view->ToDate);
    return true;
}

// Rereads with the view's present firm and period. A key outside them is not found, and 0 skips
// the search.
void TContactListForm::ReopenAt(int key)
{
    ListQ->Close();
    ListQ->Open();
    if (key != 0)
        ListQ->Locate(QStringLiteral("CDCONTACTS"), key);
    UpdateActions();
}

void TContactListForm::RefreshData()
{
    // The key is an argument, so it is read before ReopenAt closes the list.
    ReopenAt(internal::fieldInt(*ListQ, "CDCONTACTS"));
}

// Editing and deleting need a current row that is not being edited; a new contact needs just an
// open list. The menu items copy the state of their buttons, so the two can't differ.
void TContactListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    // DateBtn is created last of the six buttons, so once it is set the others exist as well.
    if (!DateBtn || m_going)
        return;
    const bool rows = ListQ->Active() && !ListQ->IsEmpty() && !ListQ->isEditing();
    NewBtn->setEnabled(ListQ->Active());
    EditBtn->setEnabled(rows);
    DeleteBtn->setEnabled(rows);
    for (QAbstractButton *b : {PeriodBtn, FirmBtn, DateBtn})
        b->setEnabled(true);
    NewMI->setEnabled(NewBtn->isEnabled());
    EditMI->setEnabled(EditBtn->isEnabled());
    DeleteMI->setEnabled(DeleteBtn->isEnabled());
}

void TContactListForm::NewClick()
{
    const TContactList *view = ContactView();
    // The new contact is the firm's the list shows.
    views::TView::Show(views::TEntryPoints::instance().MakeView(QStringLiteral("TContactCard"),
                                                                {-1, 0, view ? view->cdClientSelf : 0}));
}

void TContactListForm::EditClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    views::TView::Show(views::TEntryPoints::instance().MakeView(QStringLiteral("TContactCard"),
                                                                {internal::fieldInt(*ListQ, "CDCONTACTS")}));
}

// Asks first, with No as the default answer, then removes the row from the data set and writes the
// deletion to the database.
void TContactListForm::DeleteClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty() || ListQ->isEditing())
        return;
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Подтверждение действия"),
                                                 QStringLiteral("Удалить запись?"), ui::MessageKind::Confirmation,
                                                 {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        != ui::Button::Yes)
        return;
    ListQ->Delete();
    try {
        // Delete has changed the data set; the database is written here. On failure the pending
        // change is dropped before the list is reread, and the error is passed on to the caller.
        controls::SaveDataSets({ListQ});
    } catch (...) {
        // Refused (another firm's contact): the row comes back as stored.
        ListQ->CancelUpdates();
        ReopenAt(internal::fieldInt(*ListQ, "CDCONTACTS"));
        throw;
    }
    // The deleted row is gone from the data set, so this key belongs to the row that is now
    // current, and the user stays near the old place.
    ReopenAt(internal::fieldInt(*ListQ, "CDCONTACTS"));
}

// The dialog works on copies, so the view keeps its period when the user cancels.
void TContactListForm::PeriodClick()
{
    TContactList *view = ContactView();
    double start = view->FromDate;
    double stop = view->ToDate;
    if (controls::SelectPeriod(start, stop, this))
        SetPeriod(start, stop);
}

// Sets a period of one day, offering the present last day as the starting value.
void TContactListForm::DateClick()
{
    TContactList *view = ContactView();
    double date = view->ToDate;
    if (controls::SelectDate(date, this))
        SetPeriod(date, date);
}

// The choice goes through SetcdClientSelf, so picking the current firm again reopens nothing.
void TContactListForm::FirmClick()
{
    TContactList *view = ContactView();
    int firm = view->cdClientSelf;
    QString name;
    bool accepted = false;
    views::ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QStringLiteral("ContactFirm"), firm, name,
                                           accepted, nullptr);
    if (accepted)
        SetcdClientSelf(firm);
}

void TContactListForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    // The payload is the saved contact's key. The cursor moves to that contact even if the user
    // stood on another one, provided it falls within the firm and period shown. A closed list
    // ignores the message here.
    if (Message.message() == ui::WM_VIEWNOTIFY && Message.code() == kNotifyContactSaved && ListQ->Active())
        ReopenAt(Message.payload().toInt());
    TViewListForm::WMViewNotify(Message);
}

// The present layout of the people grid is the starting point, and the stored values are laid over
// it. The contact key is only remembered here; Init looks it up once the list is open.
void TContactListForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = PartG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, PartQ, PartG->objectName());
    PartG->applyLayoutDesc(layout);
    m_storedContact = controls::ReadXmlInt(Node, QStringLiteral("cdContacts"), 0);
}

// Node and key names must match those in LoadSettings, and the people grid's layout is stored
// under its object name, so renaming the grid loses stored layouts.
void TContactListForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, PartG->layoutDesc(), PartQ, PartG->objectName());
    controls::WriteXmlInt(Node, QStringLiteral("cdContacts"), internal::fieldInt(*ListQ, "CDCONTACTS"));
}

void RegisterContactList()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TContactList"), [](const QVariantList &) {
        views::ViewPtr<views::TView> view = views::TView::make<TContactList>(QString());
        return view;
    });
    // The list opens cards by the name TContactCard, so registering the list registers the card
    // too.
    RegisterContactCard();
}

} // namespace masterdata
