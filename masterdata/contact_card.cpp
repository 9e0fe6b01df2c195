/*
 * Shows and edits one contact: CardQ holds its row, OrgQ and PartQ the people of the two sides.
 * Init finds the row or appends a new one, openPeople then reads the people by the keys in that
 * row, and BuildNextMenu lists the follow-up contacts. Edits stay cached in the three queries
 * until Save writes them together, rereads the card and broadcasts the change. Forms of this type
 * that receive the message rebuild their follow-up menus. CardQ must stand on a row before the
 * people are opened or added, because their keys come from it.
 */
#include "masterdata/contact_card.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <tuple>

namespace masterdata {

namespace {

// What a new contact is planned as when the user left it empty.
constexpr int kContactDefaultType = 1;
// Put in by CardQ's BeforePost when the planned purpose is null or 0.
constexpr int kContactDefaultPurpose = 1;
// Put in for a planned duration that is null or 0, so a typed 0 becomes 5000 on posting.
constexpr double kContactDefaultDuration = 5000;

// The columns written to Contacts by both insert and update. The names joined in by CardQ, such as
// CLIENT or CONTACTTYPE, must stay out: they belong to other tables.
const char *const kContactFields[] = {
    "CDCONTACTS",         "CDCONTACTTYPE",      "CDCLIENTSELF",  "CDCLIENT",      "DATE_PLAN", "DATE_FACT",
    "CDCONTACTWHAT_PLAN", "CDCONTACTWHAT_FACT", "DURATION_PLAN", "DURATION_FACT", "COMMENT",   "OPTIONS",
    "CDCONTACTSPARENT"};

// The key must remain first: the update statement in peopleQuery starts from the second name to
// leave it out. CLIENT and RELATION are shown in the grids but not stored, so they are not here.
const char *const kPersonFields[] = {
    "CDCONTACTCLIENTLIST", "CDCONTACTS", "CDCLIENTFIO", "CDSIGNCCL", "OPTIONS", "COMMENT1", "COMMENT2", "SIDE"};

// Puts each name from position `from` on into the pattern and joins the results with commas. Both
// %1 marks of a pattern take the same name: "%1 = :%1" with `from` 1 over the person fields begins
// "CDCONTACTS = :CDCONTACTS, CDCLIENTFIO = :CDCLIENTFIO".
template <size_t N>
QString contactFieldList(const char *const (&fields)[N], const char *pattern, size_t from = 0)
{
    QStringList out;
    for (size_t i = from; i < N; ++i)
        out << QString::fromLatin1(pattern).arg(QLatin1String(fields[i]));
    return out.join(QStringLiteral(", "));
}

// Zero counts as empty because key 0 stands for nothing chosen. Meant for numeric fields; a date
// is tested for null on its own. The field must exist in the set.
bool contactFieldEmpty(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.FieldByName(QLatin1String(name));
    return f->IsNull() || f->AsFloat() == 0.0;
}

} // namespace

// The contact's key travels in params, as in "ID=40"; the preceding contact comes apart from it,
// with 0 for none.
TContactCard::TContactCard(Token token, const QString &params, int parent)
    : TView(token, params)
    , cdContactsParent(parent)
{}

std::unique_ptr<views::TViewForm> TContactCard::FormClass()
{
    return std::make_unique<TContactCardForm>();
}

// Builds the menus, queries and edits without reading data; Init opens the queries once the view
// is known. The data source signals are connected last, when the controls that followChanges
// touches exist.
TContactCardForm::TContactCardForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("ContactCardForm"));
    setWindowTitle(QStringLiteral("Контакт"));
    resize(720, 560);
    MainMI->setTitle(QStringLiteral("Контакт"));

    SaveBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить счёт <F2>"),
                              QStringLiteral("Save"));
    internal::putButtonsFirst(*this, {SaveBtn});
    SaveMI = internal::menuItem(this, "SaveMI", "Сохранить", QKeySequence(Qt::Key_F2));
    // Goes before the menu's present first action, and the separator then goes before what has
    // become the second, so saving stands alone on top. In an empty menu value(0) is null, which
    // makes Qt append.
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);
    MainMI->insertSeparator(MainMI->actions().value(1));
    internal::onCommand(this, SaveBtn, SaveMI, &TContactCardForm::SaveBtnClick);

    NextMI = new QMenu(QStringLiteral("Следующий контакт"), this);
    NextMI->setObjectName(QStringLiteral("NextMI"));
    // The fixed mark in the menu: BuildNextMenu inserts the follow-ups before it, so the create
    // command stays below them.
    NextSep = NextMI->addSeparator();
    NextSep->setObjectName(QStringLiteral("NextSep"));
    CreateMI = internal::menuItem(this, "CreateMI", "Создать");
    NextMI->addAction(CreateMI);
    // BuildNextMenu enables it when the card stands on a contact that can have a follow-up.
    CreateMI->setEnabled(false);
    menuBar()->insertMenu(HelpMainMI->menuAction(), NextMI);
    internal::onCommand(this, nullptr, CreateMI, &TContactCardForm::CreateNextClick);

    CardQ = internal::newListQuery(this, "CardQ");
    CardQ->setCachedUpdates(true);
    CardQ->setKeyField(QStringLiteral("CDCONTACTS"));
    // All five references are plain joins, so a contact with a null in one of them, or a key
    // without its row, would not be found at all. BeforePost therefore leaves none of the five
    // null.
    CardQ->setSQL(QStringLiteral(
        "Select S.*, T.ContactType, W1.ContactWhat ContactWhat_Plan, W2.ContactWhat ContactWhat_Fact, C1.Client "
        "ClientSelf, C2.Client From Contacts S, ContacTypeRef T, ContactWhatRef W1, ContactWhatRef W2, ClientRef C1, "
        "ClientRef C2 Where S.cdContacts = :cdContacts and T.cdContactType = S.cdContactType and W1.cdContactWhat = "
        "S.cdContactWhat_Plan and W2.cdContactWhat = S.cdContactWhat_Fact and C1.cdClient = S.cdClientSelf and "
        "C2.cdClient = S.cdClient"));
    auto *cardUpd = new data::UpdateSql(this);
    cardUpd->setObjectName(QStringLiteral("CardUpd"));
    // Both lists go in with one arg call, which fills %1 and %2 in a single pass.
    cardUpd->setInsertSQL(QStringLiteral("insert into Contacts (%1) values (%2)")
                              .arg(contactFieldList(kContactFields, "%1"), contactFieldList(kContactFields, ":%1")));
    cardUpd->setModifySQL(QStringLiteral("update Contacts set %1 where CDCONTACTS = :OLD_CDCONTACTS")
                              .arg(contactFieldList(kContactFields, "%1 = :%1")));
    cardUpd->setDeleteSQL(QStringLiteral("delete from Contacts where CDCONTACTS = :OLD_CDCONTACTS"));
    CardQ->setUpdateObject(cardUpd);
    // Runs on every post of the card row, a changed contact included, so a planned value the user
    // cleared is filled again.
    CardQ->BeforePost = [this](data::DataSet &set) {
        const TContactCard *view = ContactView();
        const auto fill = [&set](const char *name, const QVariant &value) {
            if (contactFieldEmpty(set, name))
                set.FieldByName(QLatin1String(name))->setValue(value);
        };
        fill("CDCONTACTTYPE", kContactDefaultType);
        fill("CDCLIENTSELF", view ? view->Context().cdClientSelf() : 0);
        // Tested for null alone, with the present moment as the plan.
        if (set.FieldByName(QStringLiteral("DATE_PLAN"))->IsNull())
            set.FieldByName(QStringLiteral("DATE_PLAN"))->setAsDateTime(rtl::toDateTime(QDateTime::currentDateTime()));
        fill("CDCONTACTWHAT_PLAN", kContactDefaultPurpose);
        fill("DURATION_PLAN", kContactDefaultDuration);
        fill("CDCONTACTSPARENT", view ? view->cdContactsParent : 0);
        // The rest of the keys name row 0: the journal reads a contact with
        // plain joins.
        for (const char *name : {"CDCLIENT", "CDCONTACTWHAT_FACT", "OPTIONS"})
            if (set.FieldByName(QLatin1String(name))->IsNull())
                set.FieldByName(QLatin1String(name))->setValue(0);
    };
    CardDS = new data::DataSource(CardQ, this);

    // The side number, 0 for organisers and 1 for participants, goes into the select and into SIDE
    // of new rows, and AddPerson uses it to choose the query.
    OrgQ = peopleQuery("OrgQ", 0);
    PartQ = peopleQuery("PartQ", 1);
    OrgDS = new data::DataSource(OrgQ, this);
    PartDS = new data::DataSource(PartQ, this);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *head = new QGridLayout;
    int row = 0;
    // Makes an edit bound to two fields of CardQ: the key, which is saved, and the joined name,
    // which is there to be shown. It spans two grid columns from the given one.
    const auto ref = [&](const char *name, const char *caption, const char *reference, const char *key,
                         const char *value, QGridLayout *grid, int at, int column = 0) {
        auto *e = new controls::TKivDBRefEdit(central);
        e->setObjectName(QLatin1String(name));
        e->SetReferenceName(QLatin1String(reference));
        e->SetDataSource(CardDS);
        e->SetKeyField(QLatin1String(key));
        e->SetValueField(QLatin1String(value));
        e->SetCaption(QString::fromUtf8(caption));
        // The edit places its parts itself and hints no size.
        e->setMinimumSize(300, 24);
        grid->addWidget(e, at, column, 1, 2);
        return e;
    };
    TypeRE = ref("TypeRE", "Тип ", "ContactType", "CDCONTACTTYPE", "CONTACTTYPE", head, row++);
    FirmRE = ref("FirmRE", "Фирма ", "FirmRef", "CDCLIENTSELF", "CLIENTSELF", head, row++);
    ClientRE = ref("ClientRE", "Клиент ", "ClientRef", "CDCLIENT", "CLIENT", head, row++);
    head->setColumnStretch(1, 1);
    layout->addLayout(head);

    // The plan and the result have the same four parts on different fields, so one builder serves
    // both. It hands back the box for the layout and the purpose edit, which the form keeps.
    const auto stage = [&](const char *caption, const char *dateName, const char *dateField, const char *whatName,
                           const char *whatCaption, const char *whatKey, const char *whatValue,
                           const char *durationName, const char *durationField) {
        auto *box = new QGroupBox(QString::fromUtf8(caption), central);
        auto *grid = new QGridLayout(box);
        auto *date = new controls::TKivDBDateEdit(box);
        date->setObjectName(QLatin1String(dateName));
        date->SetEditTime(true);
        date->SetDataSource(CardDS);
        date->SetFieldName(QLatin1String(dateField));
        grid->addWidget(new QLabel(QStringLiteral("Дата"), box), 0, 0);
        grid->addWidget(date, 0, 1);
        // Made as a child of the central widget; adding it to the box's grid gives it to the box.
        controls::TKivDBRefEdit *what = ref(whatName, whatCaption, "ContactWhat", whatKey, whatValue, grid, 1);
        auto *duration = new controls::TDBEdit(box);
        duration->setObjectName(QLatin1String(durationName));
        duration->setDataSource(CardDS);
        duration->setDataField(QLatin1String(durationField));
        duration->setDisplayFormat(QStringLiteral("0.##"));
        grid->addWidget(new QLabel(QStringLiteral("Длительность"), box), 2, 0);
        grid->addWidget(duration, 2, 1);
        grid->setColumnStretch(1, 1);
        return std::pair{box, what};
    };
    auto *stages = new QHBoxLayout;
    auto [planBox, planWhat] = stage("Цель", "DatePlanE", "DATE_PLAN", "WhatPlanRE", "Цель ", "CDCONTACTWHAT_PLAN",
                                     "CONTACTWHAT_PLAN", "DurationPlanE", "DURATION_PLAN");
    auto [factBox, factWhat] = stage("Результат", "DateFactE", "DATE_FACT", "WhatFactRE", "Результат ",
                                     "CDCONTACTWHAT_FACT", "CONTACTWHAT_FACT", "DurationFactE", "DURATION_FACT");
    // The bindings above are new local names, so the members are set separately.
    WhatPlanRE = planWhat;
    WhatFactRE = factWhat;
    stages->addWidget(planBox);
    stages->addWidget(factBox);
    layout->addLayout(stages);

    auto *commentRow = new QHBoxLayout;
    auto *comment = new controls::TDBEdit(central);
    comment->setObjectName(QStringLiteral("CommentE"));
    comment->setDataSource(CardDS);
    comment->setDataField(QStringLiteral("COMMENT"));
    comment->setMaxLength(255);
    commentRow->addWidget(new QLabel(QStringLiteral("Примечение"), central));
    commentRow->addWidget(comment, 1);
    layout->addLayout(commentRow);

    auto *people = new QSplitter(Qt::Horizontal, central);
    // Builds one side: a navigator and a grid over the given query. The side number is captured by
    // value, because the click handler runs long after this call has ended.
    const auto side = [&](const char *caption, const char *navName, const char *gridName, controls::TKivQuery *query,
                          data::DataSource *source, int sideNo) {
        auto *box = new QGroupBox(QString::fromUtf8(caption), people);
        auto *v = new QVBoxLayout(box);
        controls::TobDBNavigator *nav = internal::cardNavigator(box, source, navName);
        using B = controls::TobNavigateBtn;
        nav->SetConfirmDelete(true);
        // Adding asks about unsaved changes first, posting saves the whole
        // card, rereading keeps nothing unsaved unasked.
        nav->SetDoDBAction(
            controls::TobNavigateButtonSet::all().without(B::btAppend).without(B::btPost).without(B::btRefresh));
        nav->AppendClick = [this, sideNo](controls::TobSpeedButton *) {
            ui::guarded([&] { AddPerson(sideNo); }, this);
        };
        nav->PostClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { SaveBtnClick(); }, this); };
        nav->RefreshClick = [this](controls::TobSpeedButton *) {
            ui::guarded(
                [this] {
                    // Yes saves, No drops the people's pending rows, and Cancel or a failed save
                    // leaves the data as it is, without rereading.
                    if (askSave(true))
                        RefreshData();
                },
                this);
        };
        v->addWidget(nav, 0, Qt::AlignLeft);
        auto *g = new controls::TKivDBGrid(box);
        g->setObjectName(QLatin1String(gridName));
        g->setQuery(query);
        g->SetEditByDefault(true);
        controls::TKivColumnDesc check = internal::editColumn("CDSIGNCCL", "Был", 40);
        check.Kind = controls::ColumnKind::Boolean;
        // Picking a person writes the key into CDCLIENTFIO, which is saved; CLIENT carries the
        // name for display. RELATION comes from the select and is not written back.
        g->SetColumns({internal::referenceColumn("CLIENT", "ФИО", 150, QStringLiteral("ClientRef"), "CDCLIENTFIO"),
                       internal::listColumn("RELATION", "Должность", 90), check});
        v->addWidget(g, 1);
        people->addWidget(box);
        return std::pair{nav, g};
    };
    std::tie(OrgNav, OrgG) = side("Организаторы", "OrgNav", "OrgG", OrgQ, OrgDS, 0);
    std::tie(PartNav, PartG) = side("Участники", "PartNav", "PartG", PartQ, PartDS, 1);
    layout->addWidget(people, 1);
    setCentralWidget(central);

    // State changes, data changes and opening or closing can each alter whether something is
    // pending, so all three lead to the same check.
    for (data::DataSource *ds : {CardDS, OrgDS, PartDS}) {
        connect(ds, &data::DataSource::stateChanged, this, [this] { followChanges(); });
        connect(ds, &data::DataSource::dataSetChanged, this, [this] { followChanges(); });
        connect(ds, &data::DataSource::activeChanged, this, [this] { followChanges(); });
    }
}

// The data sources and queries are children and outlive this destructor's body, so their signals
// and callbacks are cut here; a late one would reach a form already partly destroyed.
TContactCardForm::~TContactCardForm()
{
    m_going = true;
    for (data::DataSource *ds : {CardDS, OrgDS, PartDS})
        ds->disconnect(this);
    CardQ->BeforePost = nullptr;
    for (controls::TKivQuery *q : {OrgQ, PartQ})
        q->OnNewRecord = nullptr;
}

// One side's people, read through a procedure by contact, own firm and client. The side is written
// into the text as a number, while the other three stay parameters that openPeople sets.
controls::TKivQuery *TContactCardForm::peopleQuery(const char *name, int side)
{
    controls::TKivQuery *q = internal::newListQuery(this, name);
    q->setCachedUpdates(true);
    q->setKeyField(QStringLiteral("CDCONTACTCLIENTLIST"));
    q->setSQL(
        QStringLiteral("select * from SELECT_CONTACTCLIENTLIST (:cdContacts, :cdClientSelf, :cdClient, %1)").arg(side));
    auto *upd = new data::UpdateSql(this);
    upd->setInsertSQL(QStringLiteral("insert into ContactClientList (%1) values (%2)")
                          .arg(contactFieldList(kPersonFields, "%1"), contactFieldList(kPersonFields, ":%1")));
    // Starting from 1 leaves the key out of the set list; the row is found by its old key.
    upd->setModifySQL(QStringLiteral("update ContactClientList set %1 where CDCONTACTCLIENTLIST = "
                                     ":OLD_CDCONTACTCLIENTLIST")
                          .arg(contactFieldList(kPersonFields, "%1 = :%1", 1)));
    upd->setDeleteSQL(
        QStringLiteral("delete from ContactClientList where CDCONTACTCLIENTLIST = :OLD_CDCONTACTCLIENTLIST"));
    q->setUpdateObject(upd);
    // Runs when AddPerson appends. The row gets its key and its contact at once, so it is complete
    // before the card is saved.
    q->OnNewRecord = [this, side](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDCONTACTCLIENTLIST"))
            ->setValue(shell::NextKey(QStringLiteral("ContactClientList")));
        set.FieldByName(QStringLiteral("CDCONTACTS"))->setValue(ContactKey());
        // The firm's side starts with the one who enters it.
        const int person = side == 0 ? shell::cdClientUserGlb : 0;
        set.FieldByName(QStringLiteral("CDCLIENTFIO"))->setValue(person);
        // The name is set next to the key because the row has not been read back through the
        // select, which otherwise supplies it.
        set.FieldByName(QStringLiteral("CLIENT"))->setValue(side == 0 ? shell::UserFIOGlb : QString());
        set.FieldByName(QStringLiteral("CDSIGNCCL"))->setValue(0);
        set.FieldByName(QStringLiteral("OPTIONS"))->setValue(0);
        set.FieldByName(QStringLiteral("SIDE"))->setValue(side);
    };
    return q;
}

// Null when the form has no view or one of another type, so callers test it.
TContactCard *TContactCardForm::ContactView() const
{
    return dynamic_cast<TContactCard *>(View());
}

// A new contact has its key before it is stored, so a key other than 0 does not prove that the row
// exists in the database; callers that need this also look at the Insert state.
int TContactCardForm::ContactKey() const
{
    return internal::fieldInt(static_cast<const data::DataSet &>(*CardQ), "CDCONTACTS");
}

// Opens the contact named by the view. A positive key without a row is an error, while a key of 0
// or less, such as the -1 used for a new card, starts a new contact.
void TContactCardForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    TContactCard *view = ContactView();
    const int key = view ? view->ID() : -1;
    controls::SetParamValue(*CardQ, QStringLiteral("cdContacts"), key);
    CardQ->Open();
    if (CardQ->IsEmpty()) {
        if (key > 0) {
            // Another user deleted it; lists still showing it reread.
            shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyContactSaved, key);
            throw rtl::Error(QStringLiteral("Нет контакта с кодом %1").arg(key));
        }
        const int fresh = shell::NextKey(QStringLiteral("Contacts"));
        // The view learns the new key now, because RefreshData reads the contact by the view's ID
        // after saving.
        if (view)
            view->SetContactID(fresh);
        CardQ->Append();
        CardQ->FieldByName(QStringLiteral("CDCONTACTS"))->setValue(fresh);
        const int firm = view ? view->Context().cdClientSelf() : 0;
        // Set here and not left to BeforePost: openPeople below reads the firm and client keys
        // from this row before it is posted.
        CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(firm);
        CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setValue(0);
        CardQ->FieldByName(QStringLiteral("CDCONTACTSPARENT"))->setValue(view ? view->cdContactsParent : 0);
        QVariant name;
        // A new row has no joined names, so the firm's name is fetched separately; if none is
        // found the edit stays without it.
        if (shell::SelectValue(QStringLiteral("select Client from ClientRef where cdClient = :K"), name,
                               {{QStringLiteral("K"), firm}}))
            CardQ->FieldByName(QStringLiteral("CLIENTSELF"))->setValue(name);
    }
    openPeople();
    BuildNextMenu();
    (CardQ->State() == data::DataSetState::Insert ? ClientRE : WhatFactRE)->keyEdit()->setFocus();
    followChanges();
}

// Reads both sides again for the card's present row. The parameters are copied at this moment, so
// a firm or client changed later in the card takes effect at the next call.
void TContactCardForm::openPeople()
{
    for (controls::TKivQuery *q : {OrgQ, PartQ}) {
        q->Close();
        controls::SetParamValue(*q, QStringLiteral("cdContacts"), ContactKey());
        controls::SetParamValue(*q, QStringLiteral("cdClientSelf"), internal::fieldInt(*CardQ, "CDCLIENTSELF"));
        controls::SetParamValue(*q, QStringLiteral("cdClient"), internal::fieldInt(*CardQ, "CDCLIENT"));
        q->Open();
    }
}

// Rebuilds the follow-up entries from the database. It is called after opening, after rereading
// and on a message that a contact was saved.
void TContactCardForm::BuildNextMenu()
{
    for (QAction *item : std::as_const(NextItems)) {
        NextMI->removeAction(item);
        // Deferred, so that an entry whose own triggered signal is still being handled is not
        // destroyed under it.
        item->deleteLater();
    }
    NextItems.clear();
    // A card in Insert state has a key but no contact yet to follow, so the list stays empty and
    // creating is off.
    const bool stored = CardQ->Active() && CardQ->State() != data::DataSetState::Insert && ContactKey() != 0;
    CreateMI->setEnabled(stored);
    if (!stored)
        return;
    // A query of its own on the same connection, so reading the follow-ups does not move or close
    // the card's data.
    data::Query next(*CardQ->connection());
    // The caption is put together by the database as planned date, type, a slash and purpose. The
    // order by planned date, then key, becomes the order in the menu.
    next.setSQL(QStringLiteral(
        "Select C.cdContacts, DateTimeFormat (C.Date_Plan, 'dd.mm.yyyy') || ' ' || T.ContactType || '/' || "
        "W.ContactWhat From Contacts C, ContacTypeRef T, ContactWhatRef W Where C.cdContactsParent = :cdContacts and "
        "T.cdContactType = C.cdContactType and W.cdContactWhat = C.cdContactWhat_Plan "
        "order by C.Date_Plan, C.cdContacts"));
    next.ParamByName(QStringLiteral("cdContacts")).setAsInteger(ContactKey());
    for (next.Open(); !next.Eof(); next.Next()) {
        const int key = next.Fields(0)->AsInteger();
        auto *item = new QAction(next.Fields(1)->AsString(), this);
        item->setObjectName(QStringLiteral("NextItem%1").arg(key));
        item->setData(key);
        // The key is captured by value, since the handler runs after the loop. It opens the
        // follow-up in a card of its own.
        connect(item, &QAction::triggered, this, [this, key] {
            ui::guarded(
                [key] { views::TView::Show(views::TView::make<TContactCard>(QStringLiteral("ID=%1").arg(key))); },
                this);
        });
        NextMI->insertAction(NextSep, item);
        NextItems << item;
    }
}

// Rereads everything by the view's ID. The card goes first because the people and the menu take
// their keys from its row. Callers settle pending edits before coming here.
void TContactCardForm::RefreshData()
{
    CardQ->Close();
    controls::SetParamValue(*CardQ, QStringLiteral("cdContacts"), View() ? View()->ID() : -1);
    CardQ->Open();
    openPeople();
    BuildNextMenu();
    followChanges();
}

// True when any of the three queries has something pending, so a change to one person counts as a
// change of the card.
bool TContactCardForm::IsModified()
{
    return CardQ->HasChanges() || OrgQ->HasChanges() || PartQ->HasChanges();
}

// Keeps the save button and menu item in step with pending edits. It does nothing while the form
// is being destroyed or before the button exists.
void TContactCardForm::followChanges()
{
    if (m_going || !SaveBtn)
        return;
    const bool modified = IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
}

// Writes the three queries together and returns false, with no rereading and no message, when that
// fails.
bool TContactCardForm::Save()
{
    TContactCard *view = ContactView();
    // The contact goes first: its people's rows name it.
    bool success = false;
    controls::SaveDataSets({CardQ, OrgQ, PartQ}, success);
    if (!success)
        return false;
    if (view)
        view->SetSaved(true);
    // Brings back the joined names and the people as stored, and through followChanges settles the
    // save commands.
    RefreshData();
    // Sent after the reread, with the contact's key; other forms use it to bring their lists up to
    // date.
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyContactSaved, view ? view->ID() : ContactKey());
    return true;
}

// Serves the button, the menu item and the navigators' post button; without changes it does
// nothing, so no message goes out.
void TContactCardForm::SaveBtnClick()
{
    if (IsModified())
        Save();
}

// True means the caller may go on. Nothing pending gives true without a question, Yes gives the
// result of saving, No gives true, and Cancel gives false. With dropOnNo the No answer also
// discards the pending rows of both people lists.
bool TContactCardForm::askSave(bool dropOnNo)
{
    if (!IsModified())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Сохранить изменения"), QStringLiteral("Сохранить"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    if (answer == ui::Button::Yes)
        return Save();
    if (answer == ui::Button::No && dropOnNo) {
        for (controls::TKivQuery *q : {OrgQ, PartQ}) {
            // The row still being edited is cancelled first, then the rows already posted to the
            // cache.
            if (q->isEditing())
                q->Cancel();
            q->CancelUpdates();
        }
    }
    return answer == ui::Button::No;
}

// On No the form may close and the edits are left unwritten; there is no need to discard them one
// by one.
bool TContactCardForm::CanClose()
{
    return askSave(false);
}

// Asks before appending, so on Yes the contact is stored and reread before the new person joins
// it. On No the earlier edits stay pending and the person is added beside them. False means the
// user cancelled or the save failed.
bool TContactCardForm::AddPerson(int side)
{
    if (!askSave(false))
        return false;
    controls::TKivQuery *q = side == 0 ? OrgQ : PartQ;
    if (!q->Active())
        openPeople();
    // OnNewRecord fills the key, the contact and the side during this call.
    q->Append();
    followChanges();
    return true;
}

// Opens a new card with this contact as its parent. From contact 40 the new view has ID -1 and
// parent 40; Init writes 40 into CDCONTACTSPARENT, and the follow-up appears in the menu of
// contact 40 once it is saved.
void TContactCardForm::CreateNextClick()
{
    const int key = ContactKey();
    if (key == 0 || CardQ->State() == data::DataSetState::Insert)
        return;
    auto card = views::TView::make<TContactCard>(QStringLiteral("ID=-1"), key);
    // The follow-up is filed where this contact is.
    card->Context().SetcdClientSelf(internal::fieldInt(*CardQ, "CDCLIENTSELF"));
    views::TView::Show(std::move(card));
}

// Rebuilds the menu for whichever contact was saved, since it may be a follow-up of this one, new
// or renamed by its date or purpose. The message goes on to the base form in either case.
void TContactCardForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.message() == ui::WM_VIEWNOTIFY && Message.code() == kNotifyContactSaved && CardQ->Active())
        BuildNextMenu();
    TViewForm::WMViewNotify(Message);
}

// Lets the card be opened by name with up to three arguments: the contact's key, the preceding
// contact and the own firm. Missing ones default to -1 and 0, so an empty list opens a new contact
// without a parent.
void RegisterContactCard()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TContactCard"), [](const QVariantList &args) {
        auto card = views::TView::make<TContactCard>(QStringLiteral("ID=%1").arg(args.value(0, -1).toInt()),
                                                     args.value(1, 0).toInt());
        // A firm of 0 counts as not given and leaves the view's own context in force.
        if (args.size() > 2 && args.at(2).toInt() != 0)
            card->Context().SetcdClientSelf(args.at(2).toInt());
        views::ViewPtr<views::TView> view = std::move(card);
        return view;
    });
}

} // namespace masterdata
