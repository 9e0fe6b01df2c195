/*
 * Runs the two-pane window of a grouping, where one class serves several pairs of group and member
 * tables. The constructor builds the panes and hooks the events, and Init then takes the
 * GroupingDesc from the view and turns it into statements, keys and columns before anything opens.
 * A group edit goes from the posted or deleted row through writeGroups to the database, after
 * which both lists are reloaded. Member changes bypass the read-only members query: they run as
 * separate statements, followed by reopenMembers. Moving to another group also reloads the
 * members, since their query is bound to the current group's key.
 */
#include "masterdata/group_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "masterdata/group_view.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/data_source.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/sql_utils.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace masterdata {

// Builds only what is the same for all groupings. The view is not asked for anything here; texts,
// SQL and columns wait for configure, which Init calls.
TGroupForm::TGroupForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("GroupForm"));
    resize(700, 420);
    setWidthMin(600);
    setHeightMin(300);
    MainMI->setTitle(QStringLiteral("Справочник"));

    auto *splitter = new QSplitter(Qt::Horizontal, PanelMain);
    splitter->setObjectName(QStringLiteral("Splitter"));
    GroupPanel = new QWidget(splitter);
    GroupPanel->setObjectName(QStringLiteral("GroupPanel"));
    GroupPanel->setMinimumWidth(240);
    auto *groupLayout = new QVBoxLayout(GroupPanel);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    auto *groupsLabel = new QLabel(QStringLiteral("  Группы"), GroupPanel);
    groupsLabel->setObjectName(QStringLiteral("GroupsLabel"));
    groupLayout->addWidget(groupsLabel);
    // The group grid comes from the base form and is moved into the left pane, so the inherited
    // list code goes on working with it.
    ListGr->setParent(GroupPanel);
    groupLayout->addWidget(ListGr, 1);

    auto *memberPanel = new QWidget(splitter);
    memberPanel->setObjectName(QStringLiteral("MemberPanel"));
    auto *memberLayout = new QVBoxLayout(memberPanel);
    memberLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    MembersLabel = new QLabel(memberPanel);
    MembersLabel->setObjectName(QStringLiteral("MembersLabel"));
    bar->addWidget(MembersLabel);
    AddMemberBtn = makeSpeedButton(memberPanel, QStringLiteral("AddMemberBtn"), QString(), QStringLiteral("Insert"));
    DeleteMemberBtn =
        makeSpeedButton(memberPanel, QStringLiteral("DeleteMemberBtn"), QString(), QStringLiteral("Delete"));
    bar->addWidget(AddMemberBtn);
    bar->addWidget(DeleteMemberBtn);
    bar->addStretch(1);
    memberLayout->addLayout(bar);
    MembersQ = internal::newListQuery(this, "MembersQ");
    // The grid cannot write members; inserts and deletes go through the descriptor's own
    // statements.
    MembersQ->setReadOnly(true);
    MembersDS = new data::DataSource(MembersQ, this);
    MembersDS->setObjectName(QStringLiteral("MembersDS"));
    MembersGrid = new controls::TKivDBGrid(memberPanel);
    MembersGrid->setObjectName(QStringLiteral("MembersGrid"));
    MembersGrid->setQuery(MembersQ);
    memberLayout->addWidget(MembersGrid, 1);
    // Extra width goes to the members, so widening the window leaves the group pane as the user
    // set it.
    splitter->setStretchFactor(1, 1);
    PanelMain->layout()->addWidget(splitter);

    // Groups are written as soon as they are posted or deleted.
    ListQ->AfterPost = [this](data::DataSet &) { writeGroups(); };
    ListQ->AfterDelete = [this](data::DataSet &) { writeGroups(); };
    // Members follow the current group. Until configure has run, MembersQ has no statement to
    // open, and while controls are disabled the reload is skipped so that passing over rows does
    // not query for each of them.
    ListQ->AfterScroll = [this](data::DataSet &) {
        if (m_configured && !ListQ->ControlsDisabled())
            reopenMembers(QVariant());
    };
    using B = controls::TobNavigateBtn;
    // Delete is not in this set. The click handler below takes it, so the confirmation and the
    // check for members come before the row is removed.
    ListDBN->SetDoDBAction(
        {B::btAppend, B::btEdit, B::btPost, B::btFirst, B::btPrior, B::btNext, B::btLast, B::btCancel, B::btRefresh});
    ListDBN->DeleteClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { DeleteGroupClick(); }, this); };
    internal::onCommand(this, AddMemberBtn, nullptr, &TGroupForm::AddMemberClick);
    internal::onCommand(this, DeleteMemberBtn, nullptr, &TGroupForm::DeleteMemberClick);
    // Opening, closing or changing the members can alter whether there is something to delete, so
    // the buttons are worked out again.
    connect(MembersDS, &data::DataSource::dataSetChanged, this, [this] { UpdateActions(); });
}

// The handlers capture this, while ListQ belongs to the base class and outlives this part of the
// object. They are cleared here so that closing the list during base destruction cannot call into
// a form already half gone. MembersDS is a child object destroyed later still, hence the
// disconnect.
TGroupForm::~TGroupForm()
{
    ListQ->AfterPost = nullptr;
    ListQ->AfterDelete = nullptr;
    ListQ->AfterScroll = nullptr;
    ListQ->OnNewRecord = nullptr;
    ListQ->BeforePost = nullptr;
    ListQ->BeforeDelete = nullptr;
    MembersDS->disconnect(this);
}

// Null when no view is attached or when it is of another class; callers have to check.
TGroupView *TGroupForm::GroupView() const
{
    return dynamic_cast<TGroupView *>(View());
}

// Turns the descriptor into the form's SQL, handlers and columns. It must run before the queries
// are opened, and the field names in the descriptor must match the columns its selects return,
// because they serve both as SQL names and as field names.
void TGroupForm::configure(const GroupingDesc &desc)
{
    setWindowTitle(desc.caption);
    HelpMI->setText(desc.caption);
    ListQ->setSQL(desc.groupSelect);
    ListQ->setKeyField(desc.groupKey);
    // For goods the three pieces become "MAINGROUP = :MAINGROUP", "CDMAINGROUP, MAINGROUP" and
    // ":CDMAINGROUP, :MAINGROUP". The key is inserted but is not among the updated columns.
    QString sets = desc.groupName + QStringLiteral(" = :") + desc.groupName;
    QString columns = desc.groupKey + QStringLiteral(", ") + desc.groupName;
    QString values = QLatin1Char(':') + desc.groupKey + QStringLiteral(", :") + desc.groupName;
    if (desc.groupTyped) {
        sets += QStringLiteral(", CDCLIENTGROUPTYPE = :CDCLIENTGROUPTYPE");
        columns += QStringLiteral(", CDCLIENTGROUPTYPE");
        values += QStringLiteral(", :CDCLIENTGROUPTYPE");
    }
    // OLD_ parameters carry the value the row had before the edit. Goods give: update MainGroupRef
    // set MAINGROUP = :MAINGROUP where CDMAINGROUP = :OLD_CDMAINGROUP.
    ListUpd->setModifySQL(
        QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(desc.groupTable, sets, desc.groupKey));
    ListUpd->setInsertSQL(QStringLiteral("insert into %1 (%2) values (%3)").arg(desc.groupTable, columns, values));
    ListUpd->setDeleteSQL(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(desc.groupTable, desc.groupKey));
    // Copies for the handlers below, which run long after this call and so must not hold the
    // reference to desc.
    const QString key = desc.groupKey;
    const QString table = desc.groupTable;
    const bool typed = desc.groupTyped;
    // A new group has its key at once.
    ListQ->OnNewRecord = [key, table, typed](data::DataSet &set) {
        set.FieldByName(key)->setValue(shell::NextKey(table));
        if (typed)
            set.FieldByName(QStringLiteral("CDCLIENTGROUPTYPE"))->setValue(0);
    };
    const QString name = desc.groupName;
    // Throwing here stops the post, so writeGroups is not reached. The name is trimmed first, so
    // one made of spaces counts as empty.
    ListQ->BeforePost = [name](data::DataSet &set) {
        if (internal::fieldText(set, qPrintable(name)).trimmed().isEmpty())
            throw rtl::Error(QStringLiteral("{*Заполните поле «Наименование»*}"));
    };
    // The name is edited in place. The type column shows the text field CLIENTGROUPTYPE but is
    // tied to the key field CDCLIENTGROUPTYPE, which is the one the statements write.
    std::vector<controls::TKivColumnDesc> columns1 = {internal::editColumn(qPrintable(desc.groupName), "Группа", 200)};
    if (desc.groupTyped)
        columns1.push_back(internal::referenceColumn("CLIENTGROUPTYPE", "Тип", 140,
                                                     QStringLiteral("ClientGroupTypeRef"), "CDCLIENTGROUPTYPE"));
    ListGr->SetColumns(columns1);
    MembersQ->setSQL(desc.memberSelect);
    MembersQ->setKeyField(desc.memberKey);
    MembersGrid->SetColumns({internal::listColumn(qPrintable(desc.memberKey), "Код", 60),
                             internal::listColumn(qPrintable(desc.memberName), "Наименование", 260)});
    MembersLabel->setText(QStringLiteral("  ") + desc.membersLabel);
    AddMemberBtn->setToolTip(desc.addHint);
    DeleteMemberBtn->setToolTip(desc.deleteHint);
    // Set last: from here on a scroll of the groups may reopen the members.
    m_configured = true;
}

// Cancels if the view is not a grouping view, since there would be no descriptor to work from. The
// statements are in place before the base Init, and the queries open only if that did not cancel.
void TGroupForm::Init(bool SelectMode, bool &Cancel)
{
    TGroupView *view = GroupView();
    if (!view) {
        Cancel = true;
        return;
    }
    configure(view->Desc());
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    ListQ->Open();
    reopenMembers(QVariant());
    UpdateActions();
}

// Key of the group that members can belong to, or 0 if there is none. A row still being inserted
// counts as none: OnNewRecord has given it a key, but the database has no such group yet. A row
// being edited returns its key as usual.
int TGroupForm::currentGroup() const
{
    const TGroupView *view = GroupView();
    return view && ListQ->Active() && !ListQ->IsEmpty() && ListQ->State() != data::DataSetState::Insert
               ? internal::fieldInt(*ListQ, qPrintable(view->Desc().groupKey))
               : 0;
}

// Reloads the members for the current group; with no group the parameter is 0. A valid key also
// places the cursor on that member, and an invalid QVariant means no search. A valid key needs a
// grouping view, because the descriptor is read without a check.
void TGroupForm::reopenMembers(const QVariant &key)
{
    MembersQ->Close();
    MembersQ->ParamByName(QStringLiteral("GROUPKEY")).setAsInteger(currentGroup());
    if (key.isValid())
        shell::ReopenAndLocateValue(*MembersQ, GroupView()->Desc().memberKey, key);
    else
        MembersQ->Open();
    UpdateActions();
}

// Add stays enabled on a group that is still being inserted, as its key is already set;
// AddMemberClick posts it first. Delete needs at least one member row.
void TGroupForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    // May be called while the controls are still being built; the button is created before the
    // query, so both are tested.
    if (!AddMemberBtn || !MembersQ)
        return;
    AddMemberBtn->setEnabled(ListQ->Active() && !ListQ->IsEmpty()
                             && internal::fieldInt(*ListQ, qPrintable(ListQ->KeyField())) != 0);
    DeleteMemberBtn->setEnabled(MembersQ->Active() && !MembersQ->IsEmpty());
}

// Saves the pending group change and reloads both lists, so they show what the database holds. If
// saving fails, the change is dropped first, or it would stay pending and be tried again with the
// next save; the error then goes on to the caller.
void TGroupForm::writeGroups()
{
    try {
        Save();
    } catch (...) {
        // Why is said; the groups show what the database kept.
        ListQ->CancelUpdates();
        shell::ReopenAndLocate(*ListQ, ListQ->KeyField());
        reopenMembers(QVariant());
        throw;
    }
    shell::ReopenAndLocate(*ListQ, ListQ->KeyField());
    // Asked for explicitly, because the scroll handler does nothing while controls are disabled.
    reopenMembers(QVariant());
}

// Deletes the current group if the user agrees and it has no members. An unposted new group has
// current key 0, so nothing happens for it here.
void TGroupForm::DeleteGroupClick()
{
    if (ListQ->IsEmpty() || currentGroup() == 0)
        return;
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Подтверждение действия"),
                                                 QStringLiteral("Удалить запись?"), ui::MessageKind::Confirmation,
                                                 {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    // Reads the members afresh just before the test, so that ones added elsewhere since the last
    // load also keep the group.
    reopenMembers(QVariant());
    if (!MembersQ->IsEmpty()) {
        ui::DialogService::instance().InfoBox(QStringLiteral("В группе есть элементы, удалите их из группы"));
        return;
    }
    // AfterDelete then calls writeGroups, which carries the deletion to the database.
    ListQ->Delete();
}

// Links an existing member, chosen through its reference, to the current group.
void TGroupForm::AddMemberClick()
{
    const TGroupView *view = GroupView();
    if (!view || !ListQ->Active() || ListQ->IsEmpty())
        return;
    // Posting runs writeGroups, so a new group is in the database before a member row refers to
    // it. It also ends the insert state, without which currentGroup would return 0. If the post
    // fails, the exception ends the method and no member is asked for.
    if (ListQ->isEditing())
        ListQ->Post();
    const int group = currentGroup();
    if (group == 0)
        return;
    const GroupingDesc &desc = view->Desc();
    int member = 0;
    QString name;
    bool accept = false;
    views::ReferenceCollector().InputValue(desc.memberReference, QString(), member, name, accept, nullptr);
    if (!accept || member == 0)
        return;
    try {
        shell::ExecSQLStatement(desc.memberInsert,
                                {{QStringLiteral("GRP"), group}, {QStringLiteral("MEMBER"), member}});
    } catch (...) {
        // The list is brought up to date even when the insert is refused, then the error is passed
        // on.
        reopenMembers(QVariant());
        throw;
    }
    // Reopens with the cursor on the member just added.
    reopenMembers(member);
}

void TGroupForm::DeleteMemberClick()
{
    const TGroupView *view = GroupView();
    if (!view || !MembersQ->Active() || MembersQ->IsEmpty())
        return;
    const GroupingDesc &desc = view->Desc();
    const int member = internal::fieldInt(*MembersQ, qPrintable(desc.memberKey));
    // Without a row key the link is removed by its group and member pair, which takes all rows
    // with that pair. With one, as for regions, the value of CDREGIONGROUPLIST picks out the
    // single row.
    if (desc.memberListKey.isEmpty())
        shell::ExecSQLStatement(desc.memberDelete,
                                {{QStringLiteral("GRP"), currentGroup()}, {QStringLiteral("MEMBER"), member}});
    else
        shell::ExecSQLStatement(desc.memberDelete, {{QStringLiteral("LISTKEY"),
                                                     internal::fieldInt(*MembersQ, qPrintable(desc.memberListKey))}});
    reopenMembers(QVariant());
}

// Restores the group pane's width, never below the 240 set as its minimum: a stored 180 becomes
// 240, a stored 320 stays.
void TGroupForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    GroupPanel->resize(std::max(240, controls::ReadXmlInt(Node, QStringLiteral("PWidth"), 240)), GroupPanel->height());
}

void TGroupForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    controls::WriteXmlInt(Node, QStringLiteral("PWidth"), GroupPanel->width());
}

} // namespace masterdata
