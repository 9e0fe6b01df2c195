/*
 * Edits the goods groups in an upper grid and the subgroups of the current group in a lower one.
 * Changes and deletions wait in the two queries until Save writes them in one transaction,
 * together with the clean-up of rows that referred to deleted keys. Save also runs when the user
 * leaves a group with changed subgroups, adds a subgroup to an unsaved group, or agrees to it on
 * closing. m_subActive records the grid last entered, and filter, print and HasData follow it
 * through ActiveQuery. After each change followChanges brings the buttons up to date.
 */
#include "masterdata/sign_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/sign_ref.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// The columns groups and subgroups share after their key and name.
const char *const kRatioFields[] = {"RATIO1", "RATIO2", "RATIO3", "RATIO4", "RATIO5", "RATIO6", "RATIO7"};

// The caption takes its number from arg: for i = 0 it is "Цена 1 %", where the last percent sign
// is plain text, not a place marker.
std::vector<controls::TKivColumnDesc> sharedColumns()
{
    std::vector<controls::TKivColumnDesc> columns;
    for (int i = 0; i < 7; ++i) {
        controls::TKivColumnDesc c = internal::editColumn(kRatioFields[i], "", 60);
        c.TitleCaption = QStringLiteral("Цена %1 %").arg(i + 1);
        columns.push_back(c);
    }
    columns.push_back(internal::editColumn("ORDERLOCAL", "Сортировка", 70));
    columns.push_back(internal::editColumn("PRINTED", "Печать", 50));
    columns.push_back(internal::editColumn("NDS", "НДС %", 50));
    return columns;
}

// The statements of one reference table: its key, its name column and the
// shared columns, every row by its old key.
void setUpdates(data::UpdateSql &upd, const QString &table, const QString &key, const QStringList &own)
{
    // The own columns must include the key, or an insert would leave it out. For SignSubRef the
    // update begins "update SignSubRef set CDSIGNSUB = :CDSIGNSUB" and ends "where CDSIGNSUB =
    // :OLD_CDSIGNSUB". Columns and values are built in the same loop, which keeps their order
    // equal in the insert.
    QStringList columns = own;
    for (const char *f : kRatioFields)
        columns << QLatin1String(f);
    columns << QStringLiteral("ORDERLOCAL") << QStringLiteral("PRINTED") << QStringLiteral("NDS");
    QStringList sets;
    QStringList values;
    for (const QString &c : columns) {
        sets << c + QStringLiteral(" = :") + c;
        values << QLatin1Char(':') + c;
    }
    upd.setModifySQL(
        QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(table, sets.join(QStringLiteral(", ")), key));
    upd.setInsertSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    upd.setDeleteSQL(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(table, key));
}

// A posted row: its name is required, its key comes from NEXT_KEY, and the
// columns the table keeps not null start at 0.
void prepareRow(data::DataSet &set, const char *key, const char *name, const QString &table)
{
    // The name is checked before a key is taken, so a refused row uses up no key.
    if (internal::fieldText(set, name).trimmed().isEmpty())
        throw rtl::Error(QStringLiteral("{*Заполните поле «Наименование»*}"));
    data::Field *k = set.FieldByName(QLatin1String(key));
    if (k->IsNull() || k->AsInteger() == 0)
        k->setValue(shell::NextKey(table));
    // NDS is not in this list, so a tax rate left empty stays empty.
    QStringList zeros{QStringLiteral("ORDERLOCAL"), QStringLiteral("PRINTED")};
    for (const char *f : kRatioFields)
        zeros << QLatin1String(f);
    for (const QString &f : zeros)
        shell::SetFieldIfNull(*set.FieldByName(f), 0);
}

// No is the default button, so Enter alone doesn't confirm a deletion.
bool askWarning(const QString &text)
{
    return ui::DialogService::instance().MessageDlg(text, ui::MessageKind::Warning, {ui::Button::Yes, ui::Button::No},
                                                    ui::Button::No)
           == ui::Button::Yes;
}

// The caller has to set DeleteClick and RefreshClick, because those two buttons are left without a
// database action of their own.
controls::TobDBNavigator *newNavigator(QWidget *parent, const char *name, data::DataSource *source)
{
    using B = controls::TobNavigateBtn;
    const controls::TobNavigateButtonSet buttons{B::btAppend, B::btEdit, B::btDelete, B::btFirst,
                                                 B::btPrior,  B::btNext, B::btLast,   B::btRefresh};
    auto *nav = new controls::TobDBNavigator(parent);
    nav->setObjectName(QLatin1String(name));
    nav->SetButtons(buttons);
    // Delete asks its questions first, refresh rereads both lists.
    nav->SetDoDBAction(buttons.without(B::btDelete).without(B::btRefresh));
    nav->SetDataSource(source);
    return nav;
}

} // namespace

// The group list, its grid and its navigator come from the base class, while the subgroup half is
// built here. Some methods can be called before SignSubQ exists, so BeforeScroll, IsModified,
// UpdateActions and followChanges test it first.
TSignForm::TSignForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("SignForm"));
    setWindowTitle(QStringLiteral("Группы и подгруппы номенклатуры"));
    resize(760, 520);
    MainMI->setTitle(QStringLiteral("Справочник"));

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("Save"));
    internal::putButtonsFirst(*this, {SaveBtn});
    SaveMI = internal::menuItem(this, "SaveMI", "Сохранить", QKeySequence(Qt::CTRL | Qt::Key_S));
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);
    internal::onCommand(this, SaveBtn, SaveMI, &TSignForm::SaveBtnClick);

    // With flVodka = 1 the whole first condition is true and the listed keys appear too; otherwise
    // they are left out. Rows with a key of 0 or less stay hidden in both cases.
    ListQ->setSQL(QStringLiteral("select * from SignRef where ((cdSign not in (189, 200, 215, 218, 400)) or "
                                 "(:flVodka = 1)) and cdSign > 0 order by cdSign"));
    ListQ->setKeyField(QStringLiteral("CDSIGN"));
    setUpdates(*ListUpd, QStringLiteral("SignRef"), QStringLiteral("CDSIGN"),
               {QStringLiteral("CDSIGN"), QStringLiteral("SIGN")});
    ListQ->BeforeOpen = [this](data::DataSet &) {
        // The alcohol groups only in the alcohol mode.
        ListQ->ParamByName(QStringLiteral("flVodka")).setAsInteger(shell::VodkaModeGlb ? 1 : 0);
    };
    ListQ->BeforePost = [](data::DataSet &set) { prepareRow(set, "CDSIGN", "SIGN", QStringLiteral("SignRef")); };
    // This calls Save and not SaveBtnClick, because the latter would reopen ListQ in the middle of
    // its own move to another row.
    ListQ->BeforeScroll = [this](data::DataSet &) {
        // Another group's subgroups replace these: what was changed among
        // them is written first rather than dropped.
        if (SignSubQ && (SignSubQ->HasChanges() || SignSubQ->isEditing()))
            Save();
    };
    // The key is a display column, as prepareRow supplies it for a new row.
    std::vector<controls::TKivColumnDesc> groupColumns = {internal::listColumn("CDSIGN", "Код", 50),
                                                          internal::editColumn("SIGN", "Наименование", 220)};
    for (const controls::TKivColumnDesc &c : sharedColumns())
        groupColumns.push_back(c);
    ListGr->SetColumns(groupColumns);
    using B = controls::TobNavigateBtn;
    const controls::TobNavigateButtonSet groupButtons{B::btAppend, B::btEdit, B::btDelete, B::btFirst,
                                                      B::btPrior,  B::btNext, B::btLast,   B::btRefresh};
    ListDBN->SetButtons(groupButtons);
    ListDBN->SetDoDBAction(groupButtons.without(B::btDelete).without(B::btRefresh));
    // Delete and refresh were taken out of the navigator's own actions above, so both are handled
    // here, with exceptions caught by guarded.
    ListDBN->DeleteClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { DeleteSignClick(); }, this); };
    ListDBN->RefreshClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { RefreshData(); }, this); };

    SignSubQ = internal::newListQuery(this, "SignSubQ");
    // Subgroup changes are held in the query until Save applies them along with the groups.
    SignSubQ->setCachedUpdates(true);
    SignSubQ->setSQL(QStringLiteral("select * from SignSubRef where cdsign = :cdSign and cdSignSub > 0 "
                                    "order by cdSignSub"));
    SignSubQ->setKeyField(QStringLiteral("CDSIGNSUB"));
    // The current row of ListDS supplies :cdSign, so the lower list follows the group chosen
    // above.
    SignSubQ->setDataSource(ListDS);
    auto *subUpd = new data::UpdateSql(this);
    subUpd->setObjectName(QStringLiteral("SignSubUpd"));
    setUpdates(*subUpd, QStringLiteral("SignSubRef"), QStringLiteral("CDSIGNSUB"),
               {QStringLiteral("CDSIGNSUB"), QStringLiteral("CDSIGN"), QStringLiteral("SIGNSUB")});
    SignSubQ->setUpdateObject(subUpd);
    // SaveBtnClick both saves and rereads, so the insert starts from the group as the database
    // holds it.
    SignSubQ->BeforeInsert = [this](data::DataSet &) {
        // A new group is written first, so its subgroup has a group to name.
        if (ListQ->HasChanges() || ListQ->isEditing())
            SaveBtnClick();
    };
    // A new subgroup belongs to the group that is current above: added while group 12 is selected,
    // it gets CDSIGN 12. A group already set in the row is kept.
    SignSubQ->BeforePost = [this](data::DataSet &set) {
        prepareRow(set, "CDSIGNSUB", "SIGNSUB", QStringLiteral("SignSubRef"));
        data::Field *group = set.FieldByName(QStringLiteral("CDSIGN"));
        if (group->IsNull() || group->AsInteger() == 0)
            group->setValue(internal::fieldInt(*ListQ, "CDSIGN"));
    };
    SignSubDS = new data::DataSource(SignSubQ, this);
    SignSubDS->setObjectName(QStringLiteral("SignSubDS"));
    TmpQ = internal::newListQuery(this, "TmpQ");

    auto *splitter = new QSplitter(Qt::Vertical, PanelMain);
    splitter->setObjectName(QStringLiteral("Splitter"));
    SignPanel = new QWidget(splitter);
    SignPanel->setObjectName(QStringLiteral("SignPanel"));
    auto *signLayout = new QVBoxLayout(SignPanel);
    signLayout->setContentsMargins(0, 0, 0, 0);
    // The base class's grid moves into the upper pane, so that the splitter shares the height
    // between the two lists.
    ListGr->setParent(SignPanel);
    signLayout->addWidget(ListGr);
    auto *subPanel = new QWidget(splitter);
    subPanel->setObjectName(QStringLiteral("SignSubPanel"));
    auto *subLayout = new QVBoxLayout(subPanel);
    subLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("  Подгруппы"), subPanel);
    label->setObjectName(QStringLiteral("SignSubLabel"));
    bar->addWidget(label);
    SignSubDBN = newNavigator(subPanel, "SignSubDBN", SignSubDS);
    SignSubDBN->DeleteClick = [this](controls::TobSpeedButton *) {
        ui::guarded([this] { DeleteSignSubClick(); }, this);
    };
    SignSubDBN->RefreshClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { RefreshData(); }, this); };
    bar->addWidget(SignSubDBN);
    bar->addStretch(1);
    subLayout->addLayout(bar);
    SignSubGrid = new controls::TKivDBGrid(subPanel);
    SignSubGrid->setObjectName(QStringLiteral("SignSubGrid"));
    SignSubGrid->setQuery(SignSubQ);
    SignSubGrid->SetEditByDefault(true);
    std::vector<controls::TKivColumnDesc> subColumns = {internal::listColumn("CDSIGNSUB", "Код", 50),
                                                        internal::listColumn("CDSIGN", "Код группы", 60),
                                                        internal::editColumn("SIGNSUB", "Наименование", 200)};
    for (const controls::TKivColumnDesc &c : sharedColumns())
        subColumns.push_back(c);
    SignSubGrid->SetColumns(subColumns);
    SignSubGrid->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { subgroupDblClick(); }, this); };
    subLayout->addWidget(SignSubGrid, 1);
    // The lower pane takes the extra height when the window grows.
    splitter->setStretchFactor(1, 1);
    PanelMain->layout()->addWidget(splitter);

    // The filter and print commands follow the grid last entered.
    for (QObject *sender :
         std::initializer_list<QObject *>{FilterSBtn, FilterOnSBtn, PrintSBtn, FilterMI, FilterOnMI, PrintListMI})
        disconnect(sender, nullptr, this, nullptr);
    // Earlier connections from these senders to this window were dropped just above, so that one
    // click runs one handler. With two of them a filter could be switched on and straight off
    // again.
    internal::onCommand(this, FilterSBtn, FilterMI, &TSignForm::FilterClick);
    internal::onCommand(this, FilterOnSBtn, FilterOnMI, &TSignForm::FilterOnClick);
    internal::onCommand(this, PrintSBtn, PrintListMI, &TSignForm::PrintClick);
    // Focus that goes to a button or another window changes nothing, so a click on the print
    // button still refers to the grid the user came from.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (m_going || !now)
            return;
        if (now == SignSubGrid || SignSubGrid->isAncestorOf(now))
            SetSubgroupsActive(true);
        else if (now == ListGr || ListGr->isAncestorOf(now))
            SetSubgroupsActive(false);
    });
    // Both lists report here, so the save button reacts to a change in either one.
    for (data::DataSource *ds : {ListDS, SignSubDS}) {
        connect(ds, &data::DataSource::stateChanged, this, [this] { followChanges(); });
        connect(ds, &data::DataSource::dataSetChanged, this, [this] { followChanges(); });
        connect(ds, &data::DataSource::dataSetScrolled, this, [this] { followChanges(); });
    }
}

// m_going is set first, because taking the window down can still move the focus or raise dataset
// signals, and followChanges and the focus handler return at once when it is true. The dataset
// handlers capture this window and are cleared for the same reason.
TSignForm::~TSignForm()
{
    m_going = true;
    disconnect(qApp, nullptr, this, nullptr);
    ListDS->disconnect(this);
    SignSubDS->disconnect(this);
    ListQ->BeforeOpen = nullptr;
    ListQ->BeforePost = nullptr;
    ListQ->BeforeScroll = nullptr;
    SignSubQ->BeforeInsert = nullptr;
    SignSubQ->BeforePost = nullptr;
}

TSignRef *TSignForm::SignView() const
{
    return dynamic_cast<TSignRef *>(View());
}

// The groups open before the subgroups, which depend on the current group. In the same way the
// group is located first, since a subgroup can be found just among those of the current group.
void TSignForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    DataSets() << SignSubQ;
    ListQ->Open();
    SignSubQ->Open();
    if (const TSignRef *view = SignView()) {
        if (view->cdSign() != 0)
            ListQ->Locate(QStringLiteral("CDSIGN"), view->cdSign());
        if (view->LocatesSubgroup() && view->cdSignSub() != 0) {
            SignSubQ->Locate(QStringLiteral("CDSIGNSUB"), view->cdSignSub());
            SignSubGrid->setFocus();
            // Set directly as well, since focusChanged may not come while the window is not yet
            // shown.
            SetSubgroupsActive(true);
        }
    }
    followChanges();
}

controls::TKivQuery *TSignForm::ActiveQuery() const
{
    return m_subActive ? SignSubQ : ListQ;
}

// The early return spares the buttons an update each time the focus moves within the same grid.
void TSignForm::SetSubgroupsActive(bool value)
{
    if (value == m_subActive)
        return;
    m_subActive = value;
    followChanges();
}

// Each query has its own filter, so the check marks have to be renewed when the other grid becomes
// active as well as when a filter is switched.
void TSignForm::followFilterState()
{
    const controls::TKivQuery *query = ActiveQuery();
    FilterOnMI->setChecked(query->SQLFiltered());
    FilterOnSBtn->setChecked(query->SQLFiltered());
}

// Does nothing while the window is being built or destroyed, when the save button or the subgroup
// query may be unusable.
void TSignForm::followChanges()
{
    if (m_going || !SaveBtn || !SignSubQ)
        return;
    SaveBtn->setEnabled(IsModified());
    SaveMI->setEnabled(SaveBtn->isEnabled());
    UpdateActions();
}

// The base class sets its actions first, then the filter commands are set again for the active
// grid. They stay enabled on an empty list while a filter is on; otherwise a filter that matches
// no row could not be switched off.
void TSignForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    if (!SignSubQ)
        return;
    const bool hasData = HasData();
    const bool filterOn = ActiveQuery()->SQLFiltered();
    FilterSBtn->setEnabled((hasData || filterOn) && controls::TKivQuery::CanEditConditions());
    FilterOnSBtn->setEnabled(hasData || filterOn);
    FilterMI->setEnabled(FilterSBtn->isEnabled());
    FilterOnMI->setEnabled(FilterOnSBtn->isEnabled());
    followFilterState();
}

bool TSignForm::HasData()
{
    return !ActiveQuery()->IsEmpty();
}

// The lists of deleted keys count as changes too, since their clean-up still has to run.
bool TSignForm::IsModified()
{
    return ListQ->HasChanges() || (SignSubQ && SignSubQ->HasChanges()) || !m_deletedSigns.empty()
           || !m_deletedSignSubs.empty();
}

// Writes everything or nothing. An exception before the commit leaves the caches and the lists of
// deleted keys as they are, because they are cleared after it, so the same changes can be saved
// again.
bool TSignForm::Save()
{
    // The view remembers the current subgroup, even when there is nothing to write, and
    // RefreshData uses it to come back to that row.
    if (TSignRef *view = SignView())
        view->SetcdSignSub(internal::fieldInt(*SignSubQ, "CDSIGNSUB"));
    if (!IsModified())
        return true;
    data::Connection *db = ListQ->connection();
    if (!db)
        throw rtl::Error(QStringLiteral("Набор данных не связан с базой данных"));
    {
        data::Transaction tr(*db);
        // Groups go before subgroups, so a new group is in the table before a subgroup that names
        // it. An open edit is posted first, which also runs the checks of BeforePost.
        for (controls::TKivQuery *q : {ListQ, SignSubQ}) {
            if (q->isEditing())
                q->Post();
            if (q->UpdatesPending())
                q->ApplyUpdates();
        }
        // What the deleted groups and subgroups leave behind, with them or
        // not at all. Each statement runs only for a row that is really gone.
        for (const int sign : m_deletedSigns) {
            // For a deleted group 12, goods in it get group 0 and subgroup 0, and its rows in
            // SignSubRef and AttrSignList are removed. Each statement carries the NOT EXISTS test,
            // so if SignRef still has a group 12, none of them changes a row.
            const shell::Bindings key{{QStringLiteral("K"), sign}};
            for (const char *sql :
                 {"UPDATE MainRef SET cdSign = 0, cdSignSub = 0 WHERE (cdSign = :K)",
                  "DELETE FROM SignSubRef WHERE (cdSign = :K)", "DELETE FROM AttrSignList WHERE (cdSign = :K)"})
                shell::ExecSQLStatement(QLatin1String(sql)
                                            + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM SignRef G WHERE "
                                                             "G.cdSign = :K)"),
                                        key);
        }
        // Goods of a deleted subgroup lose the subgroup but keep their group.
        for (const int sub : m_deletedSignSubs)
            shell::ExecSQLStatement(QStringLiteral("UPDATE MainRef SET cdSignSub = 0 WHERE (cdSignSub = :K) AND NOT "
                                                   "EXISTS (SELECT 1 FROM SignSubRef S WHERE S.cdSignSub = :K)"),
                                    {{QStringLiteral("K"), sub}});
        tr.commit();
    }
    // The caches let go of their changes after the commit, when the database is sure to have them.
    for (controls::TKivQuery *q : {ListQ, SignSubQ})
        q->CommitUpdates();
    m_deletedSigns.clear();
    m_deletedSignSubs.clear();
    followChanges();
    return true;
}

void TSignForm::SaveBtnClick()
{
    if (Save())
        RefreshData();
}

// The subgroup key is read before the groups reopen, because that reopening changes the lower list
// and its current row. A key kept in the view wins over the current row; without one the current
// row's key is used.
void TSignForm::RefreshData()
{
    const TSignRef *view = SignView();
    const int sub = view && view->cdSignSub() != 0 ? view->cdSignSub() : internal::fieldInt(*SignSubQ, "CDSIGNSUB");
    shell::ReopenAndLocate(*ListQ, QStringLiteral("CDSIGN"));
    shell::ReopenAndLocateValue(*SignSubQ, QStringLiteral("CDSIGNSUB"), sub);
    followChanges();
}

// No closes the window and drops the changes, Cancel keeps it open, and Yes closes it if Save
// succeeds.
bool TSignForm::CanClose()
{
    if (!IsModified())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Справочник был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    if (answer == ui::Button::No)
        return true;
    return answer == ui::Button::Yes && Save();
}

// The statement must have a parameter :K and give its count in the first field. TmpQ is shared by
// all the counts, so it is closed before its text changes and again after the result is read.
int TSignForm::countOf(const QString &sql, int key)
{
    TmpQ->Close();
    TmpQ->setSQL(sql);
    TmpQ->ParamByName(QStringLiteral("K")).setAsInteger(key);
    TmpQ->Open();
    const int count = TmpQ->IsEmpty() ? 0 : TmpQ->Fields(0)->AsInteger();
    TmpQ->Close();
    return count;
}

// Nothing is changed until the questions are answered: one if goods use the group, another if it
// has subgroups. The counts come from the database, so subgroups not yet saved are not among them.
void TSignForm::DeleteSignClick()
{
    if (ListQ->IsEmpty())
        return;
    const int key = internal::fieldInt(*ListQ, "CDSIGN");
    if (countOf(QStringLiteral("SELECT Count(*) FROM MainRef WHERE (cdSign = :K)"), key) > 0
        && !askWarning(QStringLiteral("Группа используется. Продолжить удаление ?")))
        return;
    if (countOf(QStringLiteral("SELECT Count(*) FROM SignSubRef WHERE (cdSign = :K)"), key) > 0
        && ui::DialogService::instance().MessageDlg(QStringLiteral("Удалить с подгруппами ?"),
                                                    ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No},
                                                    ui::Button::No)
               != ui::Button::Yes)
        return;
    // The group's subgroups go with it: none of them is written on its own.
    SignSubQ->CancelUpdates();
    // The key is noted before Delete, while the row is still current. Save needs it later for the
    // clean-up in the other tables; a key of 0 names no group and is skipped.
    if (key != 0)
        m_deletedSigns.push_back(key);
    ListQ->Delete();
    followChanges();
}

// Unlike a group, a subgroup is confirmed each time, after the extra warning if goods use it. The
// row leaves the list at once, while the table changes with the next Save.
void TSignForm::DeleteSignSubClick()
{
    if (SignSubQ->IsEmpty())
        return;
    const int key = internal::fieldInt(*SignSubQ, "CDSIGNSUB");
    if (countOf(QStringLiteral("SELECT Count(*) FROM MainRef WHERE (cdSignSub = :K)"), key) > 0
        && !askWarning(QStringLiteral("Подгруппа используется. Продолжить удаление ?")))
        return;
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Подтверждение действия"),
                                                 QStringLiteral("Удалить запись?"), ui::MessageKind::Confirmation,
                                                 {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    if (key != 0)
        m_deletedSignSubs.push_back(key);
    SignSubQ->Delete();
    followChanges();
}

// The callback renews the check marks, since editing the conditions can change whether the filter
// is on.
void TSignForm::FilterClick()
{
    views::EditListConditions(*ActiveQuery(), [this] { followFilterState(); });
}

void TSignForm::FilterOnClick()
{
    views::ToggleListFilter(*ActiveQuery(), [this] { followFilterState(); });
    // The filter may have emptied or refilled the list, and the buttons depend on whether it has
    // rows.
    UpdateActions();
}

void TSignForm::PrintClick()
{
    if (!HasData())
        return;
    // Both grids share one print object, so it is pointed at the active one before each printing.
    PrintGrid->setDBGrid(m_subActive ? SignSubGrid : ListGr);
    PrintGrid->Title = windowTitle();
    PrintGrid->PopupPrintMenu(PrintSBtn->mapToGlobal(QPoint(0, 0)));
}

// While a value is being chosen, a double click does the same as the select button; otherwise it
// starts editing the row.
void TSignForm::subgroupDblClick()
{
    if (SelectMode())
        SelectSBtn->click();
    else if (!SignSubQ->IsEmpty())
        SignSubQ->Edit();
}

// The present layout of the lower grid is the starting point, and what Node holds is read over it.
// The node name "SignSubGrid" has to match the one in SaveSettings.
void TSignForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = SignSubGrid->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, SignSubQ, QStringLiteral("SignSubGrid"));
    SignSubGrid->applyLayoutDesc(layout);
    // Without a stored height the upper pane gets 150.
    SignPanel->resize(SignPanel->width(), controls::ReadXmlInt(Node, QStringLiteral("SignGridHeight"), 150));
}

// The upper pane's height is stored beside the lower grid's layout, so LoadSettings can restore
// where the splitter stood.
void TSignForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, SignSubGrid->layoutDesc(), SignSubQ, QStringLiteral("SignSubGrid"));
    controls::WriteXmlInt(Node, QStringLiteral("SignGridHeight"), SignPanel->height());
}

} // namespace masterdata
