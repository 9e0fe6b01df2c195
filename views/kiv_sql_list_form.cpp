/*
 * Turns a TKivSQLList description into a working list window. LoadSettings copies the select, the
 * write statements, columns, ordering and handlers into the window, Init then opens the query and
 * finds the row to stand on, and SaveSettings stores the layout and the current key. User commands
 * run through guarded handlers, while the query's own events refuse inserts, edits and deletes
 * that the description does not allow, wherever they start. The window keeps copies of what it
 * needs, so it can outlive its list; handlers copied from the list run after listAlive has been
 * asked. The query is also published as a report data set, with its position remembered when a
 * report opens it and restored when the report closes it.
 */
#include "views/kiv_sql_list_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_add_field_list.h"
#include "controls/ob_additional_fields.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/report/evaluator.h"
#include "platform/report/variables.h"
#include "platform/report/window_data_sets.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/sql_utils.h"
#include "shell/services/wait_window.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <QScopeGuard>

#include <atomic>
#include <optional>

namespace views {

namespace {

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The value of a Name=Value line (names compared without regard to case,
// both sides trimmed); nullopt when no line has the name.
std::optional<QString> lineValue(const QStringList &lines, const QString &name)
{
    // The first line with the name wins, and the split is at the first "=", so "A=b=c" gives
    // "b=c". A line without "=" counts as a name with an empty value, which callers can tell from
    // nullopt, the name not being listed at all.
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString lineName = (eq < 0 ? line : line.left(eq)).trimmed();
        if (lineName.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

// Each window lends its query under a name of its own.
int nextFormNumber()
{
    // Counts up from 1 and does not go back when a window closes, so a number is not reused during
    // the run.
    static std::atomic<int> number{0};
    return ++number;
}

// Names of calls that other code may register in TEntryPoints. Each is looked up with HasCall
// before it is invoked, so the window also works when none is registered.
constexpr char kParamControlQuery[] = "TMenuGenerator.SetParamControlQuery";
constexpr char kLoadParamControlState[] = "TMenuGenerator.LoadParamControlState";
constexpr char kSaveParamControlState[] = "TMenuGenerator.SaveParamControlState";
constexpr char kBuildReportMenu[] = "TMenuGenerator.BuildReportMenu";
constexpr char kBuildReportPanel[] = "TMenuGenerator.BuildReportPanel";

} // namespace

TKivSQLListForm::TKivSQLListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("KivSQLListForm_%1").arg(nextFormNumber()));
    // Derived from the object name, so it is as unique as the window number. The constructor
    // publishes the query under this name, the destructor withdraws it by the same name, and Init
    // puts it into GlbRec.
    m_dataSetName = objectName() + QStringLiteral(".frListDS");
    resize(614, 291);

    NewSBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("NewSBtn"), QStringLiteral("Новый <F3>"), QStringLiteral("New"));
    EditSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("EditSBtn"), QStringLiteral("Редактировать <F4>"),
                               QStringLiteral("Edit"));
    SaveSBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveSBtn"), QStringLiteral("Сохранить"), QStringLiteral("Save"));
    DelSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("DelSBtn"), QStringLiteral("Удалить <Ctrl+Delete>"),
                              QStringLiteral("Delete"));
    ReReadSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("ReReadSBtn"), QStringLiteral("Перечитать <F5>"),
                                 QStringLiteral("Refresh"));
    RestoreDefaultOrderingSBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("RestoreDefaultOrderingSBtn"),
                        QStringLiteral("Восстановить исходную сортировку"), QStringLiteral("DefaultOrdering"));
    // The window's own commands lead the tool panel.
    if (QLayout *panel = SpeedBtnPanel->layout()) {
        // A box layout takes widgets by position, so the six buttons go in at 0 to 5 and push the
        // base window's buttons to the right. Other layouts have no such insertion, so there the
        // buttons go through addSpeedButton.
        if (auto *box = qobject_cast<QBoxLayout *>(panel)) {
            int at = 0;
            for (QAbstractButton *button :
                 {NewSBtn, EditSBtn, SaveSBtn, DelSBtn, ReReadSBtn, RestoreDefaultOrderingSBtn})
                box->insertWidget(at++, button);
        } else {
            for (QAbstractButton *button :
                 {NewSBtn, EditSBtn, SaveSBtn, DelSBtn, ReReadSBtn, RestoreDefaultOrderingSBtn})
                addSpeedButton(button);
        }
    }

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel = new QLabel(QStringLiteral("Количество строк:"), StatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setMinimumWidth(50);
    StatusBar->addWidget(StatusPanel);
    setStatusBar(StatusBar);

    // Remembered before anything is inserted: putting each action before this same one keeps the
    // order New, Save, Edit, Delete, separator. In an empty menu it is null, and insertAction then
    // appends.
    QAction *first = MainMI->actions().value(0);
    NewMI = new QAction(QStringLiteral("&Новый..."), this);
    NewMI->setObjectName(QStringLiteral("NewMI"));
    NewMI->setShortcut(QKeySequence(Qt::Key_F3));
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    EditMI = new QAction(QStringLiteral("&Редактировать..."), this);
    EditMI->setObjectName(QStringLiteral("EditMI"));
    EditMI->setShortcut(QKeySequence(Qt::Key_F4));
    DelMI = new QAction(QStringLiteral("&Удалить"), this);
    DelMI->setObjectName(QStringLiteral("DelMI"));
    DelMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    N17 = new QAction(this);
    N17->setObjectName(QStringLiteral("N17"));
    N17->setSeparator(true);
    for (QAction *action : {NewMI, SaveMI, EditMI, DelMI, N17})
        MainMI->insertAction(first, action);
    N9 = new QMenu(QStringLiteral("&Сервис"), this);
    N9->setObjectName(QStringLiteral("N9"));
    RestoreDefaultOrderingMI = N9->addAction(QStringLiteral("Восстановить исходную сортировку"));
    RestoreDefaultOrderingMI->setObjectName(QStringLiteral("RestoreDefaultOrderingMI"));
    RereadMI = N9->addAction(QStringLiteral("Перечитать"));
    RereadMI->setObjectName(QStringLiteral("RereadMI"));
    RereadMI->setShortcut(QKeySequence(Qt::Key_F5));
    menuBar()->insertMenu(HelpMainMI->menuAction(), N9);
    for (QAction *action : {NewMI, SaveMI, EditMI, DelMI, RestoreDefaultOrderingMI, RereadMI})
        action->setShortcutContext(Qt::WindowShortcut);

    ListCtx = new controls::TobContext(this);
    ListCtx->setObjectName(QStringLiteral("ListCtx"));

    // Connects a signal to a member through ui::guarded, so an exception from the handler is dealt
    // with there instead of escaping into Qt's event loop. The lambda takes no arguments, so the
    // checked flag of clicked and triggered is dropped.
    const auto on = [this](auto signalOwner, auto signal, void (TKivSQLListForm::*handler)()) {
        connect(signalOwner, signal, this, [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); });
    };
    on(NewSBtn, &QAbstractButton::clicked, &TKivSQLListForm::NewBtnClick);
    on(NewMI, &QAction::triggered, &TKivSQLListForm::NewBtnClick);
    on(EditSBtn, &QAbstractButton::clicked, &TKivSQLListForm::EditBtnClick);
    on(EditMI, &QAction::triggered, &TKivSQLListForm::EditBtnClick);
    on(SaveSBtn, &QAbstractButton::clicked, &TKivSQLListForm::SaveBtnClick);
    on(SaveMI, &QAction::triggered, &TKivSQLListForm::SaveBtnClick);
    on(DelSBtn, &QAbstractButton::clicked, &TKivSQLListForm::DelBtnClick);
    on(DelMI, &QAction::triggered, &TKivSQLListForm::DelBtnClick);
    on(ReReadSBtn, &QAbstractButton::clicked, &TKivSQLListForm::ReopenQBtnClick);
    on(RereadMI, &QAction::triggered, &TKivSQLListForm::ReopenQBtnClick);
    on(RestoreDefaultOrderingSBtn, &QAbstractButton::clicked, &TKivSQLListForm::RestoreDefaultOrderingBtnClick);
    on(RestoreDefaultOrderingMI, &QAction::triggered, &TKivSQLListForm::RestoreDefaultOrderingBtnClick);

    // Printing and choosing are this window's own: the base window's
    // handlers of these commands are replaced.
    disconnect(PrintSBtn, &QAbstractButton::clicked, this, nullptr);
    disconnect(PrintListMI, &QAction::triggered, this, nullptr);
    disconnect(SelectSBtn, &QAbstractButton::clicked, this, nullptr);
    disconnect(SelectMI, &QAction::triggered, this, nullptr);
    // These must come after the disconnects above, which drop the signal's connections to this
    // window whatever the slot; in the opposite order the new handlers would be removed as well.
    on(PrintSBtn, &QAbstractButton::clicked, &TKivSQLListForm::PrintListMIClick);
    on(PrintListMI, &QAction::triggered, &TKivSQLListForm::PrintListMIClick);
    on(SelectSBtn, &QAbstractButton::clicked, &TKivSQLListForm::SelectMIClick);
    on(SelectMI, &QAction::triggered, &TKivSQLListForm::SelectMIClick);
    // Both a change of the data and a plain move to another row must republish the row's values,
    // so the two signals share one handler.
    on(ListDS, &data::DataSource::dataSetChanged, &TKivSQLListForm::ListDSDataChange);
    on(ListDS, &data::DataSource::dataSetScrolled, &TKivSQLListForm::ListDSDataChange);
    // The navigator's edit action and a double click outside select mode
    // run Edit.
    if (EditNavBtn) {
        disconnect(EditNavBtn, &QAbstractButton::clicked, this, nullptr);
        on(EditNavBtn, &QAbstractButton::clicked, &TKivSQLListForm::EditBtnClick);
    }
    ListGr->onDblClick = [this](controls::TKivDBGrid &) {
        ui::guarded(
            [this] {
                // click() does nothing on a disabled button, so a double click cannot choose a row
                // while choosing is not allowed.
                if (SelectMode())
                    SelectSBtn->click();
                else
                    EditBtnClick(); // refused there while the button is disabled
            },
            this);
    };

    // The query's events are the window's guards. They run inside the data
    // set's operations, whose callers (buttons, the grid) are guarded.
    ListQ->BeforeOpen = [this](data::DataSet &) { ListQBeforeOpen(); };
    ListQ->AfterOpen = [this](data::DataSet &) { ListQAfterOpen(); };
    ListQ->BeforeInsert = [this](data::DataSet &) { ListQBeforeInsert(); };
    ListQ->AfterInsert = [this](data::DataSet &) { ListQAfterInsert(); };
    ListQ->BeforeEdit = [this](data::DataSet &) { ListQBeforeEdit(); };
    ListQ->BeforeDelete = [this](data::DataSet &) { ListQBeforeDelete(); };
    ListQ->AfterPost = [this](data::DataSet &) { ListQAfterPostDelete(); };
    ListQ->AfterDelete = [this](data::DataSet &) { ListQAfterPostDelete(); };

    // The two callbacks bracket a report's run over the query: the first hides the movement and
    // notes the key, the second returns to it. They capture this window, so the destructor has to
    // withdraw the name.
    report::WindowDataSets::instance().publish(
        m_dataSetName, *ListQ, [this] { frListDSOpen(); }, [this] { frListDSClose(); });
    UpdateActions();
}

TKivSQLListForm::~TKivSQLListForm()
{
    // Withdrawn first, so that no report can call frListDSOpen or frListDSClose on a window that
    // is being destroyed.
    report::WindowDataSets::instance().withdraw(m_dataSetName);
    // The query's handlers reach this window's members: none may run while
    // the members go.
    for (data::DataSet::Event *event :
         {&ListQ->BeforeOpen, &ListQ->AfterOpen, &ListQ->BeforeInsert, &ListQ->AfterInsert, &ListQ->BeforeEdit,
          &ListQ->BeforeDelete, &ListQ->AfterPost, &ListQ->AfterDelete})
        *event = nullptr;
    ListQ->OnCalcFields = nullptr;
}

// Null when there is no view or the view is of another class, so callers test the result before
// using it.
TKivSQLView *TKivSQLListForm::SQLView() const
{
    return dynamic_cast<TKivSQLView *>(View());
}

// The New, Edit, Print and NeedUpdate handlers are copies held by the window and remain callable
// after the list is gone, but what they refer to may have gone with it. Ask this just before
// calling one of them.
bool TKivSQLListForm::listAlive() const
{
    const TKivSQLView *view = SQLView();
    return view && view->List();
}

QString TKivSQLListForm::ReportDataSetName() const
{
    return m_dataSetName;
}

// Invokes a registered call once for each widget lying directly on the tool panel. The widget is
// the first argument and args follow it, so the registered code decides for itself which controls
// concern it.
void TKivSQLListForm::forEachToolControl(const QString &entry, const QVariantList &args)
{
    const TEntryPoints &entries = TEntryPoints::instance();
    if (!entries.HasCall(entry))
        return;
    for (QObject *child : SpeedBtnPanel->children()) {
        // The panel's children also include its layout, which is an object but not a widget.
        if (!child->isWidgetType())
            continue;
        QVariantList all{QVariant::fromValue(child)};
        all += args;
        entries.Invoke(entry, all);
    }
}

void TKivSQLListForm::showAddFields(const QString &table)
{
    if (table.trimmed().isEmpty())
        return;
    // The values belong to the table, firm and date, not to a row: read once.
    controls::TobAdditionalFields &fields = *ListQ->OwnAddFields();
    // Undoes the setAddFields call that LoadSettings has just made: a list that names a table
    // shows that table's fields, not those of its AddFields object.
    ListQ->setAddFields(nullptr);
    if (fields.SetTableName(table.trimmed())) {
        fields.DefineFields();
        fields.LoadValues();
    }
    // Created once; a later LoadSettings reloads the values above and keeps the same control. A
    // changed value asks for UpdateActions, because the Save command depends on HasChanges.
    if (!AddFieldList) {
        AddFieldList = new controls::TobAddFieldList(PanelMain);
        AddFieldList->setMaximumHeight(120);
        PanelMain->layout()->addWidget(AddFieldList);
        AddFieldList->SetDataSource(ListDS);
        connect(AddFieldList, &controls::TobAddFieldList::valuesChanged, this,
                [this] { ui::guarded([this] { UpdateActions(); }, this); });
    }
}

// Copies the description into the window in a fixed order and then lays the stored settings from
// Node over it. The query is left closed; Init opens it. When the list is already gone, just the
// base window's settings are read.
void TKivSQLListForm::LoadSettings(const controls::XmlNode &Node)
{
    TKivSQLView *view = SQLView();
    TKivSQLList *list = view ? view->List() : nullptr;
    if (!list) {
        TReferForm::LoadSettings(Node);
        return;
    }
    // 1. The query.
    if (ListQ->DatabaseName().compare(list->DatabaseName(), Qt::CaseInsensitive) != 0
        && data::Connection::find(list->DatabaseName()))
        ListQ->setDatabaseName(list->DatabaseName());
    ListQ->SetSQL(joined(list->SQL()));
    ListQ->setAddFields(list->AddFields());
    showAddFields(list->AddFieldsTable());
    ListQ->Aggregates().setItems(list->Aggregates());
    ListQ->OnCalcFields = list->OnCalcFields;
    // Our data sets run the calculation only for calculated fields; a list
    // whose handler turns picked texts back into the codes it writes gets it
    // before each post as well.
    const TDataSetNotifyEvent calc = list->OnCalcFields;
    // Both handlers are taken by value, so BeforePost does not reach back into the list object
    // when a row is posted later.
    const TDataSetNotifyEvent check = list->OnBeforePost;
    if (calc || check)
        ListQ->BeforePost = [calc, check](data::DataSet &dataSet) {
            // The calculation runs first, so that the check sees the codes it has written into the
            // row. An exception from either one leaves the lambda at once and refuses the post.
            if (calc)
                calc(dataSet);
            if (check)
                check(dataSet);
        };
    else
        ListQ->BeforePost = nullptr;
    m_readOnly = list->ReadOnly();
    // In an editable list, posted rows wait in the cache until Save writes them with the
    // statements below. ReopenQBtnClick relies on this to drop them, and frListDSOpen to read a
    // key's old value.
    ListQ->setCachedUpdates(!m_readOnly);
    // 2. Parameters, 3. statements and the context's field list.
    m_params = list->Params();
    // The three statements must be in ListUpd before the capabilities are worked out in step 5,
    // which reads them back from there.
    ListUpd->setDeleteSQL(joined(list->DeleteSQL()));
    ListUpd->setInsertSQL(joined(list->InsertSQL()));
    ListUpd->setModifySQL(joined(list->ModifySQL()));
    ListCtx->SetFieldList(list->FieldListCtx());
    // 4. The grid.
    ListGr->setEditing(!m_readOnly);
    ListGr->SetColumns(list->Columns());
    ListGr->SetDrawConditions(list->DrawConditions());
    // 5. Capabilities.
    m_canDelete = !ListUpd->DeleteSQL().trimmed().isEmpty() && !m_readOnly;
    // With ReadOnly off, a filled InsertSQL and a blank DeleteSQL, the list can insert but not
    // delete. ReadOnly is on by default in TKivSQLList, and then all three capabilities are false
    // whatever statements are given.
    m_canInsert = !ListUpd->InsertSQL().trimmed().isEmpty() && !m_readOnly;
    m_canModify = !ListUpd->ModifySQL().trimmed().isEmpty() && !m_readOnly;
    // Opening something by Edit needs no ModifySQL and is allowed in a read-only list too: a
    // handler or a view kind other than vkNone is enough.
    m_canEditView = bool(list->OnEditBtnClick) || list->ViewKind() != TViewKind::vkNone;
    // 6. The rest of the description.
    m_formCaption = list->FormCaption();
    m_needUpdate = list->NeedUpdate;
    m_onNewBtnClick = list->OnNewBtnClick;
    m_onEditBtnClick = list->OnEditBtnClick;
    m_onPrintBtnClick = list->OnPrintBtnClick;
    m_hasNewHandler = bool(m_onNewBtnClick);
    EditSBtn->setToolTip(list->EditBtnCaption() + QStringLiteral(" <F4>"));
    EditMI->setText(list->EditBtnCaption());
    // Kept as Name=Value lines so that ListQAfterOpen can find a title with lineValue; the field
    // DocDate titled "Дата" becomes "DocDate=Дата".
    m_columnCaptions.clear();
    for (const controls::TKivColumnDesc &column : list->Columns())
        m_columnCaptions << column.FieldName + QLatin1Char('=') + column.TitleCaption;
    m_defaultOrdering = list->DefaultOrderingList();
    m_defaultValues = list->DefaultValues();
    m_viewKind = list->ViewKind();
    m_viewField = list->ViewField();
    m_saveAfterPost = list->SaveAfterPost();
    // The copy from an earlier load goes first, so a list without a ViewList leaves none behind.
    delete m_drillList.data();
    if (TKivSQLList *drill = list->ViewList()) {
        // The window takes its own copy because the list does not own its ViewList, which may be
        // destroyed sooner. Assign leaves UniqueID out, hence the separate call.
        m_drillList = new TKivSQLList(this);
        m_drillList->Assign(*drill);
        m_drillList->SetUniqueID(drill->UniqueID());
    }
    m_reportGroup = list->ReportGroup;
    // F2 saves in a window that edits; a read-only one keeps it for the
    // filter.
    if (!m_readOnly) {
        // Freed before SaveMI takes the key: with two enabled actions on one shortcut in the same
        // window, Qt reports it as ambiguous and triggers neither.
        FilterMI->setShortcut(QKeySequence());
        SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    }
    // 7. Reports of the group.
    ListQ->Close();
    // A list without a report group gets no report menu or buttons. The group is passed to both
    // calls, so the menu and the panel are built for the same one.
    if (!m_reportGroup.trimmed().isEmpty()) {
        const TEntryPoints &entries = TEntryPoints::instance();
        if (entries.HasCall(QLatin1String(kBuildReportMenu)))
            entries.Invoke(QLatin1String(kBuildReportMenu), {QVariant::fromValue<QObject *>(menuBar()), m_reportGroup});
        if (entries.HasCall(QLatin1String(kBuildReportPanel)))
            entries.Invoke(QLatin1String(kBuildReportPanel),
                           {QVariant::fromValue<QObject *>(SpeedBtnPanel), m_reportGroup,
                            QVariant::fromValue<QObject *>(menuBar())});
    }
    // 8. Parameters as texts; an empty one is null.
    setParamsOf(*ListQ);
    // 9. Report parameter controls of the tool panel.
    forEachToolControl(QLatin1String(kParamControlQuery), {QVariant::fromValue<QObject *>(ListQ)});
    // The node travels as an untyped pointer, const here and non-const in SaveSettings. A
    // registered call has to take it out of the variant as exactly that type, and the pointer
    // refers to the caller's node.
    forEachToolControl(QLatin1String(kLoadParamControlState), {QVariant::fromValue(static_cast<const void *>(&Node))});
    // 10. Ordering, 11. the grid's default and stored layout, the size.
    applyDefaultOrdering();
    // Called while the grid still has the columns and ordering of the description, before the
    // user's stored layout is laid on. After applyLayoutDesc it would record the user's layout
    // instead.
    ListGr->StoreLayout();
    // The stored layout is read into a copy of the current one, and the grid changes just once,
    // when the finished copy is applied.
    controls::GridLayoutDesc layout = ListGr->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, QStringLiteral("ListGR"));
    ListGr->applyLayoutDesc(layout);
    TReferForm::LoadSettings(Node);
    // 12. The key to return to.
    view->SetKeyFieldName(list->KeyField());
    // The text "0" matches what SaveSettings writes for an empty key. Without a key field the
    // stored key stays an invalid variant, so there is no value for Init to return to.
    if (!list->KeyField().trimmed().isEmpty())
        m_storedKey = controls::ReadXmlString(Node, QStringLiteral("KeyField"), QStringLiteral("0"));
    else
        m_storedKey = QVariant();
}

// Goes by the names the query asks for, so a line in m_params that matches no parameter is
// ignored. "cdMoney=5" binds the text "5", while "cdMoney=" or a missing line binds null.
void TKivSQLListForm::setParamsOf(controls::TKivQuery &query) const
{
    data::Params &params = query.params();
    for (int i = 0; i < params.Count(); ++i) {
        data::Param &param = params[i];
        const std::optional<QString> text = lineValue(m_params, param.Name());
        // Texts are bound as strings whatever the column's type, in the form SetParam gave them.
        // The null is typed as a string too, so a parameter keeps one type whether or not it has a
        // value.
        if (text && !text->isEmpty())
            param.setAsString(*text);
        else
            param.setValue(QVariant(), data::FieldType::String);
    }
}

// Rebuilds the node from nothing, so entries of an earlier save do not linger. Clearing must come
// first, since the tool controls, the grid and the base window then all write into the same node.
void TKivSQLListForm::SaveSettings(controls::XmlNode &Node)
{
    Node.clearChildren();
    forEachToolControl(QLatin1String(kSaveParamControlState), {QVariant::fromValue(static_cast<void *>(&Node))});
    controls::SaveGridLayoutNode(Node, ListGr->layoutDesc(), ListQ, QStringLiteral("ListGR"));
    TReferForm::SaveSettings(Node);
    const TKivSQLView *view = SQLView();
    const QString keyField = view ? view->KeyFieldName() : QString();
    // The key is written just when there is a current row to take it from. For a closed or empty
    // query the cleared node stays without a KeyField entry.
    if (ListQ->Active() && !ListQ->IsEmpty() && !keyField.trimmed().isEmpty()) {
        if (const data::Field *key = ListQ->FindField(keyField)) {
            const QString text = key->AsString();
            controls::WriteXmlString(Node, QStringLiteral("KeyField"), text.isEmpty() ? QStringLiteral("0") : text);
        }
    }
}

// Opens the query and picks the starting row. LoadSettings must have run before it, as the select,
// parameters, key field and stored key come from there. A cancel by the base window ends it before
// the select runs.
void TKivSQLListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    const TKivSQLView *view = SQLView();
    const QString keyField = view ? view->KeyFieldName() : QString();
    if (!ListQ->SQL().trimmed().isEmpty()) {
        // Goes to the row remembered from the last session first. A valid LocateValue is tried
        // after it and so takes precedence when the list holds that value.
        shell::ReopenAndLocateValue(*ListQ, keyField, m_storedKey);
        // A choice opens on the value it is asked about, when the list has it.
        if (const TKivSQLList *list = view ? view->List() : nullptr; list && list->LocateValue().isValid())
            LocateKey(list->LocateValue());
    }
    // Filled after the query is opened, when its fields are known. Each field becomes an item
    // whose expression is the field's own name, so a reference cell can use the other columns of
    // its row.
    ListCtx->Items().Clear();
    for (int i = 0; i < ListQ->FieldCount(); ++i) {
        const QString name = ListQ->Fields(i)->FieldName();
        controls::TobContextItem &item = ListCtx->Items().Add(name);
        item.SetDataSet(ListQ);
        item.SetExpression(name);
    }
    // Works on a copy and hands it back just when something changed. A visible reference column
    // whose field is in the select and whose Context is empty gets "ListCtx"; a column that names
    // a context of its own keeps it.
    std::vector<controls::TKivColumnDesc> columns = ListGr->Columns();
    bool changed = false;
    for (controls::TKivColumnDesc &column : columns) {
        if (column.Kind == controls::ColumnKind::Reference && column.Visible && ListQ->FindField(column.FieldName)
            && column.Context.isEmpty()) {
            column.Context = ListCtx->objectName();
            changed = true;
        }
    }
    if (changed)
        ListGr->SetColumns(columns);
    // Lets other code find the window opened last: for the third window these are
    // "KivSQLListForm_3.frListDS" and "KivSQLListForm_3".
    GlbRec().SQLList = m_dataSetName;
    GlbRec().SQLListName = objectName();
    UpdateActions();
}

// A caption that starts with an apostrophe is an expression for the report evaluator; anything
// else is returned exactly as written, blanks included.
QString TKivSQLListForm::CaptionText() const
{
    const QString caption = m_formCaption.trimmed();
    if (!caption.startsWith(QLatin1Char('\'')))
        return m_formCaption;
    const report::Evaluator evaluator(
        [this](const QString &name, QVariant &value) {
            // Names resolve against the parameter lines, so with "cdMoney=840" the name cdMoney
            // gives "840". The answer is true even for an unlisted name, which makes it an empty
            // text instead of an unknown variable.
            value = lineValue(m_params, name).value_or(QString());
            return true;
        },
        {});
    return evaluator.evaluate(caption).toString();
}

// Runs at each opening, rereads included, so the title is worked out again each time. The wait
// window shown here is taken down in ListQAfterOpen.
void TKivSQLListForm::ListQBeforeOpen()
{
    const QString caption = CaptionText();
    setWindowTitle(caption);
    shell::ShowWait(QStringLiteral("Построение отчета - ") + caption);
    shell::HourglassOff();
}

void TKivSQLListForm::ListQAfterOpen()
{
    for (int i = 0; i < ListQ->FieldCount(); ++i) {
        data::Field *field = ListQ->Fields(i);
        // A field without a column line keeps its own label; one whose title is empty gets an
        // empty label, because lineValue then returns an empty text and not nullopt.
        if (const std::optional<QString> title = lineValue(m_columnCaptions, field->FieldName()))
            field->setDisplayLabel(*title);
    }
    shell::HideWait();
    shell::HourglassOff();
    StatusPanel->setText(QStringLiteral("Количество строк: ") + QString::number(ListQ->RecordCount()));
}

// Works out the state of the commands from the query and the capabilities. Nothing here watches
// for changes, so code that changes rows or capabilities has to call it afterwards.
void TKivSQLListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    if (!NewSBtn)
        return; // the base window's constructor asks before these exist
    const bool hasData = HasData();
    // New needs an open query but no rows, so the first row of an empty list can be entered. Edit
    // and Delete act on the current row and therefore need data.
    NewSBtn->setEnabled(ListQ->Active() && (m_canInsert || m_hasNewHandler));
    EditSBtn->setEnabled(hasData && (m_canEditView || m_canModify));
    DelSBtn->setEnabled(hasData && m_canDelete);
    SaveSBtn->setEnabled(ListQ->HasChanges() && !m_readOnly);
    ReReadSBtn->setEnabled(true);
    RestoreDefaultOrderingSBtn->setEnabled(true);
    // Menu items copy the state of their buttons, so the handlers can test the button alone and
    // still be right for the menu and the shortcuts.
    NewMI->setEnabled(NewSBtn->isEnabled());
    EditMI->setEnabled(EditSBtn->isEnabled());
    DelMI->setEnabled(DelSBtn->isEnabled());
    SaveMI->setEnabled(SaveSBtn->isEnabled());
    // Printing goes through this window's handler, which the base window's
    // rule would leave disabled until it prints itself.
    if (m_onPrintBtnClick) {
        PrintSBtn->setEnabled(true);
        PrintListMI->setEnabled(true);
    }
}

// The same condition that enables SaveSBtn, so the window counts as modified exactly when there is
// something for Save to do.
bool TKivSQLListForm::IsModified()
{
    return ListQ->HasChanges() && !m_readOnly;
}

// Passes another view's change on to the list's NeedUpdate handler, which decides whether to
// reread. Without a handler, or once the list is gone, the change is ignored.
void TKivSQLListForm::ViewChanged(TViewForm *Sender)
{
    if (m_needUpdate && listAlive())
        m_needUpdate(*ListQ, Sender);
}

void TKivSQLListForm::applyDefaultOrdering()
{
    controls::TKivOrderingList &ordering = ListQ->Ordering();
    // Groups the clearing and the additions into one update. The pair must stay balanced, so the
    // catch block ends the update before passing the exception on.
    ordering.BeginUpdate();
    try {
        ordering.Clear();
        for (const QString &line : m_defaultOrdering) {
            const QString text = line.trimmed();
            if (text.isEmpty())
                continue;
            // Whatever follows the first blank makes the second argument true: "DocDate desc" adds
            // DocDate with true, and "DocNumber" adds DocNumber with false. The word itself is not
            // examined.
            const int blank = text.indexOf(QLatin1Char(' '));
            if (blank >= 0)
                ordering.Add(text.left(blank), true);
            else
                ordering.Add(text, false);
        }
    } catch (...) {
        ordering.EndUpdate();
        throw;
    }
    ordering.EndUpdate();
}

void TKivSQLListForm::RestoreDefaultOrderingBtnClick()
{
    applyDefaultOrdering();
}

// The list's own handler replaces the plain insert altogether; when it exists but its list is
// gone, nothing is inserted. Without one, Insert goes on through ListQBeforeInsert like an insert
// from the grid.
void TKivSQLListForm::NewBtnClick()
{
    if (!NewSBtn->isEnabled())
        return;
    if (m_onNewBtnClick) {
        if (listAlive()) {
            // Tells ListQBeforeInsert to let the handler's own inserts pass; without the flag they
            // would start the handler again. The scope guard lowers it even when the handler
            // throws.
            m_inNewHandler = true;
            const auto reset = qScopeGuard([this] { m_inNewHandler = false; });
            m_onNewBtnClick(*ListQ, NewSBtn);
        }
        return;
    }
    if (m_canInsert)
        ListQ->Insert();
}

// Applies the rules of the New command to inserts that start elsewhere, such as in the grid. An
// insert goes on in two cases: from inside the New handler, or when the list has no handler and
// can insert.
void TKivSQLListForm::ListQBeforeInsert()
{
    // While the list's own New handler runs, its inserts go on.
    if (m_inNewHandler)
        return;
    const bool newEnabled = ListQ->Active() && (m_canInsert || m_hasNewHandler);
    if (newEnabled && m_onNewBtnClick) {
        if (listAlive()) {
            m_inNewHandler = true;
            const auto reset = qScopeGuard([this] { m_inNewHandler = false; });
            m_onNewBtnClick(*ListQ, NewSBtn);
        }
        // The handler has already done the work of New, so the insert that led here is cancelled;
        // otherwise a second, blank row would follow.
        data::abortSilently();
    }
    if (newEnabled && m_canInsert)
        return;
    data::abortSilently();
}

void TKivSQLListForm::ListQAfterInsert()
{
    // One select gives every default at once. A text that names a parameter
    // of the list is bound as that parameter, never pasted into the SQL.
    QStringList expressions;
    // Every field adds one expression, "null" where it has no default, so column i of the select
    // belongs to field i. With fields DocDate and cdMoney and the line "cdMoney=840", the select
    // is "select null, 840 from RDB$Database". A default must therefore yield exactly one column.
    for (int i = 0; i < ListQ->FieldCount(); ++i) {
        const QString text = lineValue(m_defaultValues, ListQ->Fields(i)->FieldName()).value_or(QString());
        if (text.isEmpty())
            expressions << QStringLiteral("null");
        else if (ListQ->params().FindParam(text))
            expressions << QStringLiteral("cast(:%1 as varchar(1000))").arg(text);
        else
            expressions << text;
    }
    const QString list = expressions.join(QStringLiteral(", "));
    // With no fields the list is empty and there is no select to run.
    if (list.size() <= 2)
        return;
    data::Query q;
    if (data::Connection *connection = ListQ->connection())
        q.setConnection(connection);
    // Defaults draw keys (Next_Key): committed before the new record holds
    // them, so a crash cannot hand them out again.
    q.setCommitsApart(true);
    // RDB$Database is the Firebird system table with a single row, so each expression is evaluated
    // once. The cast above gives a bare parameter a type, which Firebird needs in a select list.
    q.setSQL(QStringLiteral("select ") + list + QStringLiteral(" from RDB$Database"));
    data::Params &params = q.params();
    for (int i = 0; i < params.Count(); ++i) {
        data::Param &param = params[i];
        // Values come from the list's own query under the same name, so a parameter written inside
        // a longer default expression must be one of the list's parameters too.
        const data::Param &source = ListQ->ParamByName(param.Name());
        param.setValue(source.Value(), source.DataType());
    }
    q.Open();
    for (int i = 0; i < q.FieldCount() && i < ListQ->FieldCount(); ++i) {
        // A null result leaves the field as it is, so a value already in the new record is not
        // wiped.
        if (!q.Fields(i)->IsNull())
            ListQ->Fields(i)->setValue(q.Fields(i)->Value());
    }
}

void TKivSQLListForm::ListQBeforeEdit()
{
    // A row that is already being edited passes: in a list with an InsertSQL but no ModifySQL, the
    // user can still go on filling in a new row.
    if (!m_canModify && !ListQ->isEditing())
        data::abortSilently();
}

// Refuses deletes that do not come through DelBtnClick as well, since the data set raises this
// event for any caller.
void TKivSQLListForm::ListQBeforeDelete()
{
    if (!m_canDelete)
        data::abortSilently();
}

void TKivSQLListForm::ListQAfterPostDelete()
{
    // Saving may itself post a row and bring control back here, so the counter stops a second save
    // inside the first. ReopenQBtnClick raises it too, so that rows being discarded are not saved
    // on the way.
    if (!m_saveAfterPost || m_reentrancy != 0)
        return;
    ++m_reentrancy;
    const auto lower = qScopeGuard([this] { --m_reentrancy; });
    SaveBtnClick();
}

void TKivSQLListForm::SaveBtnClick()
{
    // Rows are reread after a successful save alone; when Save returns false, the changes stay in
    // the window as they were.
    if (ListQ->HasChanges() && Save())
        RefreshData();
    UpdateActions();
}

// An invalid variant means there is no key to return to: no key field, a closed or empty query, or
// a select without that field.
QVariant TKivSQLListForm::keyValue() const
{
    const TKivSQLView *view = SQLView();
    const QString keyField = view ? view->KeyFieldName() : QString();
    if (keyField.isEmpty() || !ListQ->Active() || ListQ->IsEmpty())
        return {};
    const data::Field *key = ListQ->FindField(keyField);
    return key ? key->Value() : QVariant();
}

// Discards what is not saved and runs the select again, returning to the same key when it is still
// there. Answering No leaves the rows and the edit untouched.
void TKivSQLListForm::ReopenQBtnClick()
{
    // Rows posted but not saved are lost as well as a row being edited.
    if (ListQ->isEditing() || ListQ->HasChanges()) {
        if (ui::DialogService::instance().MessageBox(
                QStringLiteral("Подтверждение"), QStringLiteral("Внимание! Все изменения будут утеряны. Продолжить?"),
                ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
            != ui::Button::Yes)
            return;
    }
    ++m_reentrancy;
    const auto lower = qScopeGuard([this] { --m_reentrancy; });
    // Read before the cancel and the close, while the current row still exists.
    const QVariant key = keyValue();
    if (ListQ->isEditing())
        ListQ->Cancel();
    // The row being edited is cancelled above first, then the posted rows waiting in the cache are
    // dropped, so that nothing is pending when the query closes.
    if (ListQ->CachedUpdates() && ListQ->UpdatesPending())
        ListQ->CancelUpdates();
    ListQ->Close();
    ListQ->Open();
    const TKivSQLView *view = SQLView();
    // The key of a new, unsaved row is not found after the reread, and the list then opens on its
    // first row, as it does without a key field.
    if (!key.isValid() || !view || !ListQ->Locate(view->KeyFieldName(), key))
        ListQ->First();
    UpdateActions();
}

// Does nothing while a row is being edited, so the cursor is not moved away from unfinished input.
// Whether the value was found is not reported to the caller.
void TKivSQLListForm::LocateKey(const QVariant &Value)
{
    const TKivSQLView *view = SQLView();
    if (!view || view->KeyFieldName().trimmed().isEmpty() || !ListQ->Active() || ListQ->IsEmpty() || ListQ->isEditing())
        return;
    ListQ->Locate(view->KeyFieldName(), Value);
}

void TKivSQLListForm::DelBtnClick()
{
    if (!DelSBtn->isEnabled())
        return;
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Подтверждение действия"),
                                                 QStringLiteral("Удалить запись?"), ui::MessageKind::Confirmation,
                                                 {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    // Passes through ListQBeforeDelete and ListQAfterPostDelete: with SaveAfterPost the deletion
    // is saved at once, otherwise it waits in the cache for Save.
    ListQ->Delete();
    UpdateActions();
}

void TKivSQLListForm::EditBtnClick()
{
    // A reference cell of an editable list is edited by choosing its value
    // (F4, a double click), a new row's too: it takes no typing.
    if (m_viewKind == TViewKind::vkNone && !m_onEditBtnClick && !m_readOnly && ListGr->viewEditing()) {
        // Stands before the test of EditSBtn, which is disabled when the list has no ModifySQL: a
        // reference in a new row must be choosable there too.
        if (const controls::TKivColumnDesc *column = ListGr->columnOfModel(ListGr->selectedColumn());
            column && column->Kind == controls::ColumnKind::Reference) {
            ListGr->ChooseReference(*column, false);
            return;
        }
    }
    if (!EditSBtn->isEnabled())
        return;
    // The list's own handler takes precedence over ViewKind, and nothing else is tried when its
    // list is gone.
    if (m_onEditBtnClick) {
        if (listAlive())
            m_onEditBtnClick(*ListQ, EditSBtn);
        return;
    }
    editByViewKind();
}

// vkNone edits the row in place, and vkSQLList opens the drill-down list without needing
// ViewField. The other kinds take an integer key from ViewField and do nothing when the select
// lacks that field.
void TKivSQLListForm::editByViewKind()
{
    if (m_viewKind == TViewKind::vkNone) {
        ListQ->Edit();
        return;
    }
    if (m_viewKind == TViewKind::vkSQLList) {
        if (m_drillList)
            openDrillDown();
        return;
    }
    const data::Field *field = m_viewField.isEmpty() ? nullptr : ListQ->FindField(m_viewField);
    if (!field)
        return;
    const int key = field->AsInteger();
    switch (m_viewKind) {
    case TViewKind::vkDocument117: {
        const data::Field *type = ListQ->FindField(QStringLiteral("cdSignDocum"));
        // A row with cdSignDocum 117 opens the drill-down list, and one with 118 opens the
        // document. A row with 117 also opens the document when there is no drill-down list.
        if (type && type->AsInteger() == 117 && m_drillList) {
            openDrillDown();
            return;
        }
        OpenDocument(key, 0, 0, false);
        return;
    }
    case TViewKind::vkDocument:
        OpenDocument(key, 0, 0, false);
        return;
    case TViewKind::vkClient: {
        // The client's kind is optional in the select; without the column, 0 is passed.
        const data::Field *sign = ListQ->FindField(QStringLiteral("cdSignClient"));
        OpenClientCard(key, sign ? sign->AsInteger() : 0);
        return;
    }
    case TViewKind::vkInvCard:
        TView::Show(TEntryPoints::instance().MakeView(QStringLiteral("TInvCard.CreateByMain"), {key}));
        return;
    default:
        return;
    }
}

// Makes a new copy at each call, so several drill-down windows can be open at once with their own
// parameters. This window owns the copies and they live as long as it does, as the modeless Show
// requires.
void TKivSQLListForm::openDrillDown()
{
    auto *drill = new TKivSQLList(this);
    drill->Assign(*m_drillList);
    drill->SetUniqueID(m_drillList->UniqueID());
    const data::Params &params = ListQ->params();
    for (int i = 0; i < params.Count(); ++i)
        drill->SetParam(params[i].Name(), params[i].Value());
    // Set after the query's parameters, so for a column and a parameter of the same name the row's
    // value is the one set last. An empty list passes its parameters alone.
    if (!ListQ->IsEmpty()) {
        for (int i = 0; i < ListQ->FieldCount(); ++i)
            drill->SetParam(ListQ->Fields(i)->FieldName(), ListQ->Fields(i)->Value());
    }
    drill->Show();
}

void TKivSQLListForm::PrintListMIClick()
{
    ListQ->DisableControls();
    // The mark -1 stands for no position, so a closed query is not moved afterwards.
    const data::Bookmark mark = ListQ->Active() ? ListQ->GetBookmark() : -1;
    // Runs on every way out, an exception included. The row is restored before the controls are
    // enabled, so the grid does not show the rows that printing passed through.
    const auto restore = qScopeGuard([this, mark] {
        if (mark >= 0 && ListQ->Active() && ListQ->BookmarkValid(mark))
            ListQ->GotoBookmark(mark);
        ListQ->EnableControls();
    });
    if (m_onPrintBtnClick) {
        if (listAlive())
            m_onPrintBtnClick(PrintSBtn);
    } else {
        TViewListForm::PrintListMIClick();
    }
}

// Puts the chosen row into the global report variables, DocNumber as List_DocNumber for example,
// before the base window carries out the choice.
void TKivSQLListForm::SelectMIClick()
{
    if (!SelectSBtn->isEnabled())
        return;
    report::Variables &globals = report::globalVariables();
    for (int i = 0; i < ListQ->FieldCount(); ++i) {
        const data::Field *field = ListQ->Fields(i);
        globals.set(QStringLiteral("List_") + field->FieldName(), field->Value());
    }
    TViewListForm::SelectMIClick();
}

// Keeps the List_ values in GlbRec in step with the current row. A closed or empty list leaves the
// values of the last row in place.
void TKivSQLListForm::ListDSDataChange()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    for (int i = 0; i < ListQ->FieldCount(); ++i) {
        const data::Field *field = ListQ->Fields(i);
        GlbRec().Vars.SetValue(QStringLiteral("List_") + field->FieldName(),
                               rtl::Variant::fromQVariant(field->Value()));
    }
}

// First half of the pair around a report's run. The controls disabled and the wait window shown
// here are undone in frListDSClose, so the two calls must be matched.
void TKivSQLListForm::frListDSOpen()
{
    ListQ->DisableControls();
    shell::ShowWait(windowTitle());
    const TKivSQLView *view = SQLView();
    const data::Field *key = view && ListQ->Active() ? ListQ->FindField(view->KeyFieldName()) : nullptr;
    m_reportKeyExists = key != nullptr;
    if (key && !ListQ->IsEmpty()) {
        m_reportKey = key->Value();
        // With cached updates the key itself may have been changed but not saved, so its old value
        // is kept as a second way to find the row.
        m_reportOldKey = ListQ->CachedUpdates() ? key->OldValue() : QVariant();
    } else {
        m_reportKey = QVariant();
        m_reportOldKey = QVariant();
    }
}

void TKivSQLListForm::frListDSClose()
{
    // Declared before the early returns, so the controls and the wait window are put right on each
    // of them, even when the query was closed meanwhile.
    const auto after = qScopeGuard([this] {
        ListQ->EnableControls();
        shell::HideWait();
    });
    if (!ListQ->Active())
        return;
    const TKivSQLView *view = SQLView();
    if (m_reportKeyExists && view) {
        const QString keyField = view->KeyFieldName();
        // For a key changed from 5 to 7 in the cache, 7 is looked for first and then 5. When
        // neither is found, or there was no row to remember, the list goes to its first row.
        if (m_reportKey.isValid() && ListQ->Locate(keyField, m_reportKey))
            return;
        if (m_reportOldKey.isValid() && ListQ->Locate(keyField, m_reportOldKey))
            return;
    }
    ListQ->First();
}

} // namespace views
