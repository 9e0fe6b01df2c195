/*
 * Maintains the types of analytics and the values belonging to each in one window with two grids,
 * and serves it as two references, one returning a type and the other a value. The lower query
 * takes its type from the current row of the upper one, so types are opened and located before
 * values. Inserted and edited names stay cached until Save writes both queries, while deletions go
 * straight to the database through procedures, after warnings. StoreSelection records both current
 * rows, and each reference's InputValue takes from them the part it returns.
 */
#include "accounting/bln_anl_type_list.h"

#include "accounting/accounting_common.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace accounting {

using detail::fieldInt;
using detail::fieldText;

namespace {

// The names are typed in the grids.
controls::TKivColumnDesc column(const char *field, const char *title, int width)
{
    // The qualified name is needed: a plain column here would be this function calling itself.
    controls::TKivColumnDesc c = detail::column(field, title, width);
    c.ReadOnly = false;
    return c;
}

// True when the query returns a row for the key; the value read is not used. The statement must
// name its parameter K.
bool exists(const QString &sql, int key)
{
    QVariant value;
    return shell::SelectValue(sql, value, {{QStringLiteral("K"), key}});
}

// One procedure over the key in a transaction of its own: the deletion and
// what it sets to "none" are one change or none.
void executeAlone(const QString &procedure, int key)
{
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Query q(db);
    // A procedure name cannot be a bound parameter, so it is put into the text; the callers pass
    // fixed names. The key is bound.
    q.setSQL(QStringLiteral("execute procedure %1 (:K)").arg(procedure));
    q.ParamByName(QStringLiteral("K")).setAsInteger(key);
    detail::inTransaction(db, [&q] { q.ExecSQL(); });
}

// No is the default button, so pressing Enter at once deletes nothing.
bool askWarning(const QString &text)
{
    return ui::DialogService::instance().MessageDlg(text, ui::MessageKind::Warning, {ui::Button::Yes, ui::Button::No},
                                                    ui::Button::No)
           == ui::Button::Yes;
}

} // namespace

// --- the views -----------------------------------------------------------------

TBlnAnlTypeList::TBlnAnlTypeList(Token token, const QString &params, int cdBlnAnlType, int cdBlnAnl)
    : TViewList(token, params)
    , m_cdBlnAnlType(cdBlnAnlType)
    , m_cdBlnAnl(cdBlnAnl)
{
    SetKeyFieldName(QStringLiteral("CDBLNANLTYPE"));
}

std::unique_ptr<views::TViewForm> TBlnAnlTypeList::FormClass()
{
    return std::make_unique<TBlnAnlTypeListForm>();
}

void TBlnAnlTypeList::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    // The zero key is answered by IsZeroValue; only other keys are looked up in the table.
    if (!IsZeroValue(cdVal, Val, Accept))
        QueryValue(QStringLiteral("select Name from BlnAnlTypeRef where cdBlnAnlType = :K"),
                   {{QStringLiteral("K"), cdVal}}, Val, Accept);
}

views::ViewPtr<views::TRefer> TBlnAnlTypeList::CreateForInput(int cdVal, const QString &, bool, controls::TobContext *)
{
    return TView::make<TBlnAnlTypeList>(QString(), cdVal);
}

// Records the current rows of both grids, then copies one of them into the generic pair cdVal and
// Val. The values are cleared first, so without a form nothing remains of an earlier choice.
void TBlnAnlTypeList::StoreSelection()
{
    shell::TVariantMap &values = Values();
    values.Clear();
    auto *form = dynamic_cast<TBlnAnlTypeListForm *>(Form());
    if (!form)
        return;
    values.SetValue(QStringLiteral("cdBlnAnlType"), fieldInt(*form->ListQ, "CDBLNANLTYPE"));
    values.SetValue(QStringLiteral("Name"), fieldText(*form->ListQ, "NAME"));
    values.SetValue(QStringLiteral("cdBlnAnl"), fieldInt(*form->BlnAnlQ, "CDBLNANL"));
    values.SetValue(QStringLiteral("BlnAnlName"), fieldText(*form->BlnAnlQ, "BLNANLNAME"));
    // This is the type stored in the value's own row. TBlnAnlList::InputValue compares it with the
    // type that was asked for.
    values.SetValue(QStringLiteral("cdBlnAnlTypeOfValue"), fieldInt(*form->BlnAnlQ, "CDBLNANLTYPE"));
    // When values are chosen, cdVal and Val repeat cdBlnAnl and BlnAnlName; otherwise they repeat
    // cdBlnAnlType and Name.
    const bool value = ChoosesValues();
    values.SetValue(QStringLiteral("cdVal"),
                    values.GetValue(value ? QStringLiteral("cdBlnAnl") : QStringLiteral("cdBlnAnlType")));
    values.SetValue(QStringLiteral("Val"),
                    values.GetValue(value ? QStringLiteral("BlnAnlName") : QStringLiteral("Name")));
}

// Returns the type row whatever the generic pair holds. If the window is declined, cdVal and Val
// are left as the caller gave them.
void TBlnAnlTypeList::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    Accept = Execute();
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdBlnAnlType")).toInt();
    Val = Values().GetValue(QStringLiteral("Name")).toString();
}

// Finds the name of a value by its key. Without a context the key alone is enough; with one, the
// value must also belong to the context's type.
void TBlnAnlList::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    if (IsZeroValue(cdVal, Val, Accept))
        return;
    if (Context) {
        // With a context the value must be of the level's type; any row will do.
        const int type = detail::contextValue(Context, "cdBlnAnlType").toInt();
        QVariant name;
        Accept = shell::SelectValue(
            QStringLiteral("select BlnAnlName from BlnAnlRef where cdBlnAnlType = :T and cdBlnAnl = :K"), name,
            {{QStringLiteral("T"), type}, {QStringLiteral("K"), cdVal}});
        // Val is written only when the value was found, so a refused key leaves the caller's text
        // in place.
        if (Accept)
            Val = name.toString();
        return;
    }
    QueryValue(QStringLiteral("select BlnAnlName from BlnAnlRef where cdBlnAnl = :K"), {{QStringLiteral("K"), cdVal}},
               Val, Accept);
}

views::ViewPtr<views::TRefer> TBlnAnlList::CreateForInput(int cdVal, const QString &, bool,
                                                          controls::TobContext *Context)
{
    // The type and the value both go to the view; Init moves to the type, hides the types grid and
    // then looks for the value.
    return TView::make<TBlnAnlList>(QString(), detail::contextValue(Context, "cdBlnAnlType").toInt(), cdVal);
}

void TBlnAnlList::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    // Checked before the window opens, because without a type there is no list of values to choose
    // from. A missing context entry also converts to 0.
    if (detail::contextValue(Context, "cdBlnAnlType").toInt() == 0)
        throw rtl::Error(QStringLiteral("Ошибка определения типа аналитики."));
    Accept = Execute();
    if (!Accept)
        return;
    // The chosen value must be of the view's type. For a view made for type 3, a row of type 5
    // ends in this error before cdVal and Val are assigned. A view without a type accepts any.
    if (cdBlnAnlType() != 0 && Values().GetValue(QStringLiteral("cdBlnAnlTypeOfValue")).toInt() != cdBlnAnlType())
        throw rtl::Error(QStringLiteral("Выбран неверный тип аналитики !!!"));
    cdVal = Values().GetValue(QStringLiteral("cdBlnAnl")).toInt();
    Val = Values().GetValue(QStringLiteral("BlnAnlName")).toString();
}

// --- the window ------------------------------------------------------------------

TBlnAnlTypeListForm::TBlnAnlTypeListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("BlnAnlTypeListForm"));
    setWindowTitle(QStringLiteral("Типы аналитики"));
    resize(520, 480);
    MainMI->setTitle(QStringLiteral("Справочник"));

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("Save"));
    addSpeedButton(SaveBtn);
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    // Puts the item first in the menu. On an empty menu value(0) gives a null pointer, and
    // insertAction then appends.
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);

    // Only keys above 0 are listed, so a row with key 0 can be neither renamed nor deleted here.
    ListQ->setSQL(QStringLiteral("Select * From BlnAnlTypeRef Where cdBlnAnlType > 0 Order by Name"));
    ListQ->setKeyField(QStringLiteral("CDBLNANLTYPE"));
    ListUpd->setModifySQL(
        QStringLiteral("update BlnAnlTypeRef set Name = :Name where cdBlnAnlType = :OLD_cdBlnAnlType"));
    ListUpd->setInsertSQL(
        QStringLiteral("insert into BlnAnlTypeRef (cdBlnAnlType, Name) values (:cdBlnAnlType, :Name)"));
    // A new type gets its key when the row is posted, before it is written to the database, so
    // that values entered under it have a key to refer to. A row that already has a key keeps it.
    ListQ->BeforePost = [](data::DataSet &set) {
        data::Field *key = set.FieldByName(QStringLiteral("CDBLNANLTYPE"));
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("BlnAnlTypeRef")));
    };
    using B = controls::TobNavigateBtn;
    const controls::TobNavigateButtonSet buttons{B::btAppend, B::btEditSpeed, B::btDelete, B::btFirst,
                                                 B::btPrior,  B::btNext,      B::btLast,   B::btRefresh};
    ListDBN->SetButtons(buttons);
    // Delete and refresh are taken out of the navigator's own actions and go to the handlers
    // below: deleting needs questions and a procedure, and refreshing has to reload both grids in
    // order.
    ListDBN->SetDoDBAction(buttons.without(B::btDelete).without(B::btRefresh));
    ListDBN->DeleteClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { DeleteTypeClick(); }, this); };
    ListDBN->RefreshClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { RefreshData(); }, this); };
    ListGr->SetColumns({column("NAME", "Тип аналитики", 300)});

    BlnAnlQ = detail::newQuery(this, "BlnAnlQ");
    BlnAnlQ->setCachedUpdates(true);
    // The type parameter is filled from the current row of the types through the data source set
    // below. The second condition keeps the grid empty while that row has key 0.
    BlnAnlQ->setSQL(QStringLiteral("Select * From BlnAnlRef Where cdBlnAnlType = :cdBlnAnlType and cdBlnAnlType > 0 "
                                   "Order by BlnAnlName"));
    BlnAnlQ->setKeyField(QStringLiteral("CDBLNANL"));
    BlnAnlQ->setDataSource(ListDS);
    auto *anlUpd = new data::UpdateSql(this);
    anlUpd->setModifySQL(QStringLiteral(
        "update BlnAnlRef set cdBlnAnl = :cdBlnAnl, cdBlnAnlType = :cdBlnAnlType, BlnAnlName = :BlnAnlName, "
        "cdClientSelf = :cdClientSelf, FromDate = :FromDate, ToDate = :ToDate where cdBlnAnl = :OLD_cdBlnAnl"));
    anlUpd->setInsertSQL(
        QStringLiteral("insert into BlnAnlRef (cdBlnAnl, cdBlnAnlType, BlnAnlName, cdClientSelf, FromDate, ToDate) "
                       "values (:cdBlnAnl, :cdBlnAnlType, :BlnAnlName, :cdClientSelf, :FromDate, :ToDate)"));
    BlnAnlQ->setUpdateObject(anlUpd);
    BlnAnlQ->BeforeInsert = [this](data::DataSet &) {
        // A new type is written first, so its value has a type to point at.
        if (ListQ->HasChanges())
            SaveMIClick();
    };
    // Completes a value before it is posted: a new key if it has none, the current type if it has
    // none, and firm 0 if the firm is null. A value typed under type 4 is thus stored with type 4
    // and firm 0.
    BlnAnlQ->BeforePost = [this](data::DataSet &set) {
        data::Field *key = set.FieldByName(QStringLiteral("CDBLNANL"));
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("BlnAnlRef")));
        data::Field *type = set.FieldByName(QStringLiteral("CDBLNANLTYPE"));
        if (type->IsNull() || type->AsInteger() == 0)
            type->setValue(fieldInt(*ListQ, "CDBLNANLTYPE"));
        data::Field *firm = set.FieldByName(QStringLiteral("CDCLIENTSELF"));
        // Only a null firm is replaced, since 0 is itself a valid entry here.
        if (firm->IsNull())
            firm->setValue(0);
    };
    BlnAnlDS = new data::DataSource(BlnAnlQ, this);

    auto *splitter = new QSplitter(Qt::Vertical, PanelMain);
    splitter->setObjectName(QStringLiteral("Splitter"));
    // The types grid sits in a panel of its own so that Init can hide it as a whole and
    // LoadSettings can restore its height.
    TypesPanel = new QWidget(splitter);
    TypesPanel->setObjectName(QStringLiteral("TypesPanel"));
    auto *typesLayout = new QVBoxLayout(TypesPanel);
    typesLayout->setContentsMargins(0, 0, 0, 0);
    ListGr->setParent(TypesPanel);
    typesLayout->addWidget(ListGr);
    auto *valuesPanel = new QWidget(splitter);
    auto *valuesLayout = new QVBoxLayout(valuesPanel);
    valuesLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("  Аналитика"), valuesPanel));
    BlnAnlDBN = new controls::TobDBNavigator(valuesPanel);
    BlnAnlDBN->setObjectName(QStringLiteral("BlnAnlDBN"));
    BlnAnlDBN->SetButtons(buttons);
    BlnAnlDBN->SetDoDBAction(buttons.without(B::btDelete).without(B::btRefresh));
    BlnAnlDBN->SetDataSource(BlnAnlDS);
    BlnAnlDBN->DeleteClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { DeleteValueClick(); }, this); };
    BlnAnlDBN->RefreshClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { RefreshData(); }, this); };
    bar->addWidget(BlnAnlDBN);
    bar->addStretch(1);
    valuesLayout->addLayout(bar);
    BlnAnlGrid = new controls::TKivDBGrid(valuesPanel);
    BlnAnlGrid->setObjectName(QStringLiteral("BlnAnlGrid"));
    BlnAnlGrid->setQuery(BlnAnlQ);
    BlnAnlGrid->SetEditByDefault(true);
    BlnAnlGrid->SetColumns({column("BLNANLNAME", "Аналитика", 300)});
    // In selection mode a double click presses the select button, which does nothing while
    // UpdateActions keeps it disabled. Otherwise it presses the navigator's edit button, if there
    // is one.
    BlnAnlGrid->onDblClick = [this](controls::TKivDBGrid &) {
        ui::guarded(
            [this] {
                if (SelectMode())
                    SelectSBtn->click();
                else if (auto *edit = BlnAnlDBN->button(controls::TobNavigateBtn::btEditSpeed))
                    edit->click();
            },
            this);
    };
    valuesLayout->addWidget(BlnAnlGrid, 1);
    PanelMain->layout()->addWidget(splitter);

    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveMIClick(); }, this); });
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveMIClick(); }, this); });
    // Both sources are watched, because an edit in either grid changes whether there is something
    // to save.
    for (data::DataSource *ds : {ListDS, BlnAnlDS}) {
        connect(ds, &data::DataSource::stateChanged, this, [this] { followChanges(); });
        connect(ds, &data::DataSource::dataSetChanged, this, [this] { followChanges(); });
    }
}

TBlnAnlTypeListForm::~TBlnAnlTypeListForm()
{
    // The flag makes followChanges return at once, and disconnecting the sources stops their
    // signals, so queries closing during destruction do not reach buttons that may be gone.
    m_going = true;
    BlnAnlDS->disconnect(this);
    ListDS->disconnect(this);
    BlnAnlQ->BeforeInsert = nullptr;
}

TBlnAnlTypeList *TBlnAnlTypeListForm::AnlView() const
{
    return dynamic_cast<TBlnAnlTypeList *>(View());
}

// Opens the types and then their values, and moves to the type and value the view was made for. A
// cancelled base Init opens nothing here.
void TBlnAnlTypeListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    DataSets() << BlnAnlQ;
    // The types come first because the values query takes its parameter from their current row.
    ListQ->Open();
    BlnAnlQ->Open();
    const TBlnAnlTypeList *view = AnlView();
    if (!view)
        return;
    if (view->cdBlnAnlType() != 0) {
        // An unknown type is an error. Otherwise the cursor would stay on some other type, and its
        // values would be shown as the requested ones.
        if (!ListQ->Locate(QStringLiteral("CDBLNANLTYPE"), view->cdBlnAnlType()))
            throw rtl::Error(QStringLiteral("Ошибка поиска типа аналитики %1").arg(view->cdBlnAnlType()));
        // The window shows that type's values only.
        TypesPanel->hide();
        ListDBN->hide();
    }
    // Possible only after the type was located, since BlnAnlQ holds the values of the current type
    // alone.
    if (view->cdBlnAnl() != 0)
        BlnAnlQ->Locate(QStringLiteral("CDBLNANL"), view->cdBlnAnl());
    if (view->ChoosesValues())
        BlnAnlGrid->setFocus();
    followChanges();
}

// Brings the save button, its menu item and the remaining actions into line with the pending
// changes. It runs on signals from both data sources, and is called directly after Init and after
// a reload.
void TBlnAnlTypeListForm::followChanges()
{
    if (m_going || !SaveBtn)
        return;
    SaveBtn->setEnabled(IsModified());
    SaveMI->setEnabled(SaveBtn->isEnabled());
    UpdateActions();
}

void TBlnAnlTypeListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    // When a value is to be chosen, the select button must depend on the values grid: a type
    // without values leaves nothing to choose.
    if (BlnAnlQ && AnlView() && AnlView()->ChoosesValues())
        SelectSBtn->setEnabled(SelectMode() && !BlnAnlQ->IsEmpty());
}

// The answer concerns the grid the user is in: the values when their grid has the focus, otherwise
// whatever the base form reports.
bool TBlnAnlTypeListForm::HasData()
{
    if (BlnAnlGrid && BlnAnlGrid->hasFocus())
        return !BlnAnlQ->IsEmpty();
    return TViewListForm::HasData();
}

bool TBlnAnlTypeListForm::IsModified()
{
    return ListQ->HasChanges() || (BlnAnlQ && BlnAnlQ->HasChanges());
}

bool TBlnAnlTypeListForm::Save()
{
    // The current value is noted in the view before the write, while the cursor still stands on
    // it.
    if (TBlnAnlTypeList *view = AnlView())
        view->SetcdBlnAnl(fieldInt(*BlnAnlQ, "CDBLNANL"));
    const bool saved = controls::SaveMasterDetail(*ListQ, *BlnAnlQ);
    // A false result still counts as success if no changes are left pending, so CanClose and
    // SaveMIClick go on when there was nothing to write.
    return saved || !IsModified();
}

// Reloads only after a successful save; after a failure the user's edits stay in the grids to be
// corrected.
void TBlnAnlTypeListForm::SaveMIClick()
{
    if (Save())
        RefreshData();
}

void TBlnAnlTypeListForm::RefreshData()
{
    // Read first, because reopening the types moves the values query and its cursor is lost. The
    // types are reopened before the values for the same reason as in Init.
    const int value = fieldInt(*BlnAnlQ, "CDBLNANL");
    shell::ReopenAndLocate(*ListQ, QStringLiteral("CDBLNANLTYPE"));
    shell::ReopenAndLocateValue(*BlnAnlQ, QStringLiteral("CDBLNANL"), value);
    followChanges();
}

// Closing is allowed with nothing pending, after No, which gives the changes up, or after Yes with
// a successful save. Cancel or a failed save keeps the window open.
bool TBlnAnlTypeListForm::CanClose()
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

// Deletes the current type directly in the database, outside the cached changes. A type that is
// used by accounts and also has values raises two questions, and No to either one stops before
// anything has been changed.
void TBlnAnlTypeListForm::DeleteTypeClick()
{
    if (ListQ->IsEmpty())
        return;
    const int key = fieldInt(*ListQ, "CDBLNANLTYPE");
    if (key == 0)
        return; // a new row not yet written: nothing in the database to delete
    // An account has three type columns, so the key is compared with each. One row is enough to
    // know that the type is in use.
    if (exists(QStringLiteral("Select First 1 cdBlnAcc From BlnAccRef Where cdBlnAnlType1 = :K or cdBlnAnlType2 = :K "
                              "or cdBlnAnlType3 = :K"),
               key)
        && !askWarning(QStringLiteral("Тип аналитики используется. Продолжить удаление ?")))
        return;
    if (exists(QStringLiteral("Select First 1 cdBlnAnl From BlnAnlRef Where cdBlnAnlType = :K"), key)
        && !askWarning(QStringLiteral("Состав будет удален. Продолжить?")))
        return;
    executeAlone(QStringLiteral("BLNANLTYPE_DELETE"), key);
    // The deletion bypassed the queries, so the grids show the row until they are read again.
    RefreshData();
}

// Works like the deletion of a type, but asks only whether postings use the value in one of their
// three analytic columns.
void TBlnAnlTypeListForm::DeleteValueClick()
{
    if (BlnAnlQ->IsEmpty())
        return;
    const int key = fieldInt(*BlnAnlQ, "CDBLNANL");
    if (key == 0)
        return;
    if (exists(QStringLiteral("Select First 1 cdEconomyPost From EconomyPost Where cdBlnAnl1 = :K or cdBlnAnl2 = :K "
                              "or cdBlnAnl3 = :K"),
               key)
        && !askWarning(QStringLiteral("Аналитика используется. Продолжить удаление ?")))
        return;
    executeAlone(QStringLiteral("BLNANL_DELETE"), key);
    RefreshData();
}

void TBlnAnlTypeListForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = BlnAnlGrid->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, BlnAnlQ, QStringLiteral("BlnAnlGrid"));
    BlnAnlGrid->applyLayoutDesc(layout);
    // Without a stored height the types panel gets 150 pixels; its width is left alone.
    // SaveSettings writes the height under the same name.
    TypesPanel->resize(TypesPanel->width(), controls::ReadXmlInt(Node, QStringLiteral("SignGridHeight"), 150));
}

void TBlnAnlTypeListForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, BlnAnlGrid->layoutDesc(), BlnAnlQ, QStringLiteral("BlnAnlGrid"));
    controls::WriteXmlInt(Node, QStringLiteral("SignGridHeight"), TypesPanel->height());
}

void RegisterBlnAnlTypeList()
{
    views::TReferenceCollector &collector = views::ReferenceCollector();
    collector.RegisterReference(views::referClass<TBlnAnlTypeList>());
    collector.RegisterReference(views::referClass<TBlnAnlList>());
    // The argument is the type to show. Left out it is 0, and the window opens with both grids;
    // any other number limits it to the values of that type.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TBlnAnlTypeList"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view = views::TView::make<TBlnAnlTypeList>(QString(), args.value(0, 0).toInt());
        return view;
    });
}

} // namespace accounting
