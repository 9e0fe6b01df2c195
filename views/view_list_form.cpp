/*
 * Builds and runs a window around one list: a cached query with its update object and data source,
 * a grid, a navigator, and filter, print and select commands offered both as tool buttons and as
 * menu items. The two faces of a command end in the same handler, and UpdateActions decides from
 * the query's rows and filter state which of them are enabled. Signals of the data source bring
 * control back to UpdateActions whenever rows, position or edit state change. Init must run before
 * Save can reach the query, because Save walks DataSets() and Init is what puts the query there.
 * The filter work sits in two free functions that take a query and a callback, so they are not
 * tied to this form.
 */
#include "views/view_list_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/view_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace views {

TViewListForm::TViewListForm(QWidget *parent)
    : TReferForm(parent)
{
    setObjectName(QStringLiteral("ViewListForm"));
    setWindowTitle(QStringLiteral("ViewListForm"));
    resize(605, 404);

    // Without the data module the query is created with no base, so the window can still be
    // constructed.
    ListQ = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), this)
                                  : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setCachedUpdates(true);
    ListUpd = new data::UpdateSql(this);
    ListUpd->setObjectName(QStringLiteral("ListUpd"));
    ListQ->setUpdateObject(ListUpd);
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));

    FilterSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("FilterSBtn"),
                                 QStringLiteral("Задать условия отбора <F2>"), QStringLiteral("FilterSelect"));
    FilterOnSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("FilterOnSBtn"),
                                   QStringLiteral("Включить отбор <Ctrl+F2>"), QStringLiteral("ApplyFilter"), true);
    PrintSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("PrintSBtn"), QStringLiteral("Печать списка"),
                                QStringLiteral("Print"));
    SelectSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SelectSBtn"), QStringLiteral("Выбрать"),
                                 QStringLiteral("Confirm"));
    // The panel keeps the order of the calls, so these four stand before the navigator, which is
    // added further down.
    for (QAbstractButton *button : {FilterSBtn, FilterOnSBtn, PrintSBtn, SelectSBtn})
        addSpeedButton(button);

    // The navigator over ListDS; its own delete asks before deleting.
    ListDBN = new controls::TobDBNavigator(SpeedBtnPanel);
    ListDBN->setObjectName(QStringLiteral("ListDBN"));
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast,
                         B::btCancel, B::btRefresh});
    ListDBN->SetConfirmDelete(true);
    const std::pair<B, const char *> hints[] = {
        {B::btFirst, "Первая строка"},
        {B::btPrior, "Предыдущая строка"},
        {B::btNext, "Следующая строка"},
        {B::btLast, "Последняя строка"},
        {B::btInsert, "Вставить строку"},
        {B::btAppend, "Добавить строку в конец списка"},
        {B::btDelete, "Удалить строку"},
        {B::btEdit, "Редактировать строку"},
        {B::btEditSpeed, "Редактировать строку (фиксируемый)"},
        {B::btPost, "Сохранить изменения"},
        {B::btCancel, "Отменить изменения"},
        {B::btRefresh, "Перечитать"},
    };
    // Each text is used twice: as the tooltip of its button and, in the same order, in the list
    // given to SetHints. The literals are narrow strings, hence the decoding from UTF-8.
    QStringList hintTexts;
    for (const auto &[button, hint] : hints) {
        hintTexts << QString::fromUtf8(hint);
        ListDBN->button(button)->setToolTip(hintTexts.back());
    }
    ListDBN->SetHints(hintTexts);
    ListDBN->SetDataSource(ListDS);
    // Kept so that a double click on the grid can press the navigator's own edit button.
    EditNavBtn = ListDBN->button(B::btEdit);
    addSpeedButton(ListDBN);

    PanelMain = new QWidget(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    auto *panelLayout = new QVBoxLayout(PanelMain);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    ListGr = new controls::TKivDBGrid(PanelMain);
    ListGr->setObjectName(QStringLiteral("ListGr"));
    ListGr->setQuery(ListQ);
    ListGr->SetEditByDefault(true);
    ListGr->SetIncSearch(true);
    ListGr->IncSearchParams().setTextColor(Qt::white);
    ListGr->IncSearchParams().setBgColor(Qt::blue);
    ListGr->IncSearchParams().SetAutoStopSearch(false);
    ListGr->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ListGRDblClick(); }, this); };
    panelLayout->addWidget(ListGr);
    setCentralWidget(PanelMain);
    PrintGrid = new controls::TKivPrintDBGrid(this);
    PrintGrid->setObjectName(QStringLiteral("PrintGrid"));
    PrintGrid->setDBGrid(ListGr);
    PrintGrid->PageFooter = QStringLiteral("[PAGE#]");

    MainMI->setTitle(QStringLiteral("Список"));
    // The present top item of the menu is the anchor for both insertions, which gives Выбрать,
    // separator, old items. For an empty menu value(0) is null, and insertAction then appends.
    QAction *first = MainMI->actions().value(0);
    SelectMI = new QAction(QStringLiteral("Выбрать"), this);
    SelectMI->setObjectName(QStringLiteral("SelectMI"));
    Delim1 = new QAction(this);
    Delim1->setObjectName(QStringLiteral("Delim1"));
    Delim1->setSeparator(true);
    MainMI->insertAction(first, SelectMI);
    MainMI->insertAction(first, Delim1);
    ParamsMI = new QMenu(QStringLiteral("Параметры"), this);
    ParamsMI->setObjectName(QStringLiteral("ParamsMI"));
    FilterMI = ParamsMI->addAction(QStringLiteral("Задать условия отбора"));
    FilterMI->setObjectName(QStringLiteral("FilterMI"));
    FilterMI->setShortcut(QKeySequence(Qt::Key_F2));
    FilterOnMI = ParamsMI->addAction(QStringLiteral("Отбор включён"));
    FilterOnMI->setObjectName(QStringLiteral("FilterOnMI"));
    FilterOnMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    FilterOnMI->setCheckable(true);
    PrintMI = new QMenu(QStringLiteral("Печать"), this);
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    PrintListMI = PrintMI->addAction(QStringLiteral("Список"));
    PrintListMI->setObjectName(QStringLiteral("PrintListMI"));
    PrintListMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Both menus go in before the help menu, one after the other, so the bar ends with Параметры,
    // Печать, help.
    menuBar()->insertMenu(HelpMainMI->menuAction(), ParamsMI);
    menuBar()->insertMenu(HelpMainMI->menuAction(), PrintMI);
    for (QAction *action : {SelectMI, FilterMI, FilterOnMI, PrintListMI})
        action->setShortcutContext(Qt::WindowShortcut);

    // Connects a signal to a handler without arguments, dropping what the signal carries, such as
    // the checked flag. The handler runs inside ui::guarded, and with the form as context object
    // the connection ends with the form.
    const auto on = [this](auto signalOwner, auto signal, void (TViewListForm::*handler)()) {
        connect(signalOwner, signal, this, [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); });
    };
    on(FilterSBtn, &QAbstractButton::clicked, &TViewListForm::FilterMIClick);
    on(FilterMI, &QAction::triggered, &TViewListForm::FilterMIClick);
    on(FilterOnSBtn, &QAbstractButton::clicked, &TViewListForm::FilterOnMIClick);
    on(FilterOnMI, &QAction::triggered, &TViewListForm::FilterOnMIClick);
    on(PrintSBtn, &QAbstractButton::clicked, &TViewListForm::PrintListMIClick);
    on(PrintListMI, &QAction::triggered, &TViewListForm::PrintListMIClick);
    on(SelectSBtn, &QAbstractButton::clicked, &TViewListForm::SelectMIClick);
    on(SelectMI, &QAction::triggered, &TViewListForm::SelectMIClick);
    on(ListDS, &data::DataSource::activeChanged, &TViewListForm::ListDSDataChange);
    on(ListDS, &data::DataSource::dataSetChanged, &TViewListForm::ListDSDataChange);
    on(ListDS, &data::DataSource::dataSetScrolled, &TViewListForm::ListDSDataChange);
    on(ListDS, &data::DataSource::stateChanged, &TViewListForm::ListDSDataChange);
    // A virtual call in a constructor reaches this class's version, not a descendant's override,
    // so a descendant with commands of its own has to update them itself.
    UpdateActions();
}

// ListDS and ListQ are children of the form and are destroyed by the base destructors, when this
// class's members are already gone. Cutting the connections here keeps a late signal from running
// UpdateActions on them.
TViewListForm::~TViewListForm()
{
    m_dataSourceGoing = true;
    ListDS->disconnect(this);
}

// Null when the form has no view or its view is of another type; callers must check.
TViewList *TViewListForm::ListView() const
{
    return dynamic_cast<TViewList *>(View());
}

// Each call appends ListQ once more, so this belongs to a single opening of the window.
void TViewListForm::Init(bool SelectMode, bool &Cancel)
{
    TReferForm::Init(SelectMode, Cancel);
    DataSets().append(ListQ);
    followFilterState();
}

// Copies the query's filter state to the menu item and the button. setChecked emits neither
// triggered nor clicked, so this does not start the toggle handler again.
void TViewListForm::followFilterState()
{
    FilterOnMI->setChecked(ListQ->SQLFiltered());
    FilterOnSBtn->setChecked(FilterOnMI->isChecked());
}

// An active filter keeps the filter commands usable on an empty list: with 0 rows and the filter
// on, the user can still switch it off, while print and select are disabled. With 0 rows and no
// filter all four are disabled. The menu items copy their buttons, so the button lines are the
// ones to change.
void TViewListForm::UpdateActions()
{
    const bool hasData = HasData();
    const bool filterOn = ListQ->SQLFiltered();
    // Editing the conditions needs the filter window; switching the filter
    // on and off does not.
    FilterSBtn->setEnabled((hasData || filterOn) && controls::TKivQuery::CanEditConditions());
    FilterOnSBtn->setEnabled(hasData || filterOn);
    PrintSBtn->setEnabled(hasData);
    SelectSBtn->setEnabled(hasData && SelectMode());
    FilterMI->setEnabled(FilterSBtn->isEnabled());
    FilterOnMI->setEnabled(FilterOnSBtn->isEnabled());
    PrintListMI->setEnabled(PrintSBtn->isEnabled());
    SelectMI->setEnabled(SelectSBtn->isEnabled());
}

bool TViewListForm::HasData()
{
    return !ListQ->IsEmpty();
}

// Without a TViewList the key name passed on is empty.
void TViewListForm::RefreshData()
{
    const TViewList *view = ListView();
    shell::ReopenAndLocate(*ListQ, view ? view->KeyFieldName() : QString());
}

// Counts only ListQ, whereas Save covers every query in DataSets(); a descendant that adds queries
// has to count their changes itself.
bool TViewListForm::IsModified()
{
    return ListQ->HasChanges();
}

// Entries of DataSets() that are not TKivQuery are skipped. The result starts as false, so only
// SaveDataSetList can report success.
bool TViewListForm::Save()
{
    QList<controls::TKivQuery *> queries;
    for (data::DataSet *dataSet : DataSets())
        if (auto *query = qobject_cast<controls::TKivQuery *>(dataSet))
            queries << query;
    bool success = false;
    controls::SaveDataSetList(queries, success);
    return success;
}

void TViewListForm::LoadSettings(const controls::XmlNode &Node)
{
    TReferForm::LoadSettings(Node);
    // The grid's current layout is the starting point; the stored settings are read into this copy
    // and then applied in one step.
    controls::GridLayoutDesc layout = ListGr->layoutDesc();
    controls::LoadGridLayout(Node, layout, ListQ);
    ListGr->applyLayoutDesc(layout);
}

void TViewListForm::SaveSettings(controls::XmlNode &Node)
{
    // Clearing has to come first: done later, it would drop what the grid or the base class has
    // written to the node.
    Node.clearChildren();
    controls::SaveGridLayout(Node, ListGr->layoutDesc(), ListQ);
    TReferForm::SaveSettings(Node);
}

// Return and keypad Enter are treated alike, and Shift makes no difference; with Ctrl or Alt the
// key goes to the base class. Setting Key to 0 stops it from reaching the grid as well.
void TViewListForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Enter chooses unless a row is being edited. Only a modal window has a
    // result to return: a modeless one would merely close.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & (Qt::ControlModifier | Qt::AltModifier))
        && !ListQ->isEditing() && Modal() && isVisible()) {
        SelectMIClick();
        Key = 0;
        return;
    }
    TReferForm::KeyDown(Key, Shift);
}

bool TViewListForm::FillsFreeArea() const
{
    return true;
}

// Opens the query only when EditConditions returns true and the query is closed. The callback runs
// after success and before an exception is passed on, so the filter controls match the query
// either way; with no way to edit conditions, nothing runs at all.
void EditListConditions(controls::TKivQuery &query, const std::function<void()> &follow)
{
    if (!controls::TKivQuery::CanEditConditions())
        return;
    try {
        if (query.EditConditions() && !query.Active())
            query.Open();
    } catch (...) {
        follow();
        throw;
    }
    follow();
}

void ToggleListFilter(controls::TKivQuery &query, const std::function<void()> &follow)
{
    // The state to reach is the query's, not the item's: a checkable item
    // has toggled itself already when its click arrives.
    const bool on = !query.SQLFiltered();
    // On failure the callback matters most: the click has already ticked the item, so if
    // SetFiltered(true) throws and the query stays unfiltered, the callback removes the tick.
    try {
        query.SetFiltered(on);
    } catch (...) {
        follow();
        throw;
    }
    follow();
}

void TViewListForm::FilterMIClick()
{
    EditListConditions(*ListQ, [this] { followFilterState(); });
}

void TViewListForm::FilterOnMIClick()
{
    ToggleListFilter(*ListQ, [this] { followFilterState(); });
    // Enabling depends on the filter state too: if the list is empty once the filter is off, the
    // filter commands become disabled. An exception from the toggle skips this line.
    UpdateActions();
}

void TViewListForm::PrintListMIClick()
{
    if (!HasData())
        return; // Ctrl+P reaches here even while the command is disabled
    // Taken at each print, so the heading follows the current window title.
    PrintGrid->Title = windowTitle();
    // The menu opens at the button; the pointer stays where the user has it.
    PrintGrid->PopupPrintMenu(PrintSBtn->mapToGlobal(QPoint(0, 0)));
}

// Result 1 is OK, and setting it ends the modal run. In a modeless window the command does
// nothing.
void TViewListForm::SelectMIClick()
{
    if (Modal())
        setModalResult(1);
}

void TViewListForm::ListDSDataChange()
{
    if (!m_dataSourceGoing)
        UpdateActions();
}

// In select mode the click goes through the button, so its enabled state, which needs at least one
// row, also governs the double click. Otherwise the double click starts editing through the
// navigator.
void TViewListForm::ListGRDblClick()
{
    if (SelectMode())
        SelectSBtn->click(); // a disabled button does nothing
    else if (EditNavBtn)
        EditNavBtn->click();
}

} // namespace views
