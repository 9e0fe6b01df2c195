/*
 * Shows the cash orders of one person and firm in a period and attaches them to an advance report
 * by writing the report's key into each order's cdDocumParent. ShowOrdersList puts the keys and
 * dates into a view, and the form reads them back through OrdersView whenever it opens the query,
 * marks a row or colours it. Marks are posted into cached updates and reach the database only
 * through Save. After a change, followChanges brings the save controls and the filter check in
 * line with the query.
 */
#include "accounting/orders_list.h"

#include "accounting/accounting_common.h"
#include "controls/kiv_date_dialog.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/sql_utils.h"
#include "views/document_openers.h"
#include "views/view_list_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace accounting {

namespace {

constexpr int kOrdersAdvance = 60;

// Both ends of the period are included. Par is an inner join, so an order with parent 0 is listed
// only if DocumRef has a row with key 0. Apart from parent 0 and this report, an order is also
// listed when its parent's sign is 0, 21 or 22. The parameters are filled in by openList, and the
// code below relies on the selected column names.
const QString kOrdersSelect = QStringLiteral(
    "select D.cdDocum, D.DocNumber, D.DocDate, C.Client, Self.Client ClientSelf, D.SummaDocum, D.cdSignDocum, "
    "S.Name SignDocum, D.cdDocumParent From DocumRef D, Select_cdClientSelf (:cdClientSelf, 1) SS, ClientRef C, "
    "ClientRef Self, SignDocumRef S, DocumRef Par Where (D.DocDate between :StartDate and :StopDate) and "
    "(D.cdClientSelf = SS.cdClientSelf) and (D.cdClient = :cdClient) and (D.cdSignDocum in (21, 22, 64, 65)) and "
    "(D.P1 is null or D.P1 <> '1') and (Self.cdClient = D.cdClientSelf) and (C.cdClient = D.cdClient) and "
    "(D.cdSignDocum = S.cdSignDocum) and (D.cdDocumParent = Par.cdDocum) and "
    "(D.cdDocumParent in (0, :cdDocumParent) or Par.cdSignDocum in (0, 21, 22)) Order By D.DocDate, D.cdDocum");

QString ordersDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// --- the view ----------------------------------------------------------------------

TOrdersList::TOrdersList(Token token, const QString &params, int report, int firm, int person, int order,
                         const QDate &start, const QDate &stop)
    : TView(token, params)
    , cdDocumParent(report)
    , cdClientSelf(firm)
    , cdClient(person)
    , cdDocumFirst(order)
    , StartDate(start)
    , StopDate(stop)
{}

QString TOrdersList::ViewName() const
{
    return QStringLiteral("Списки: Кассовые ордера");
}

int TOrdersList::HelpContext() const
{
    return 1049;
}

// The form receives no keys here; it takes them from the view in Init.
std::unique_ptr<views::TViewForm> TOrdersList::FormClass()
{
    return std::make_unique<TOrdsLstForm>();
}

// The order argument is the key to place the cursor on after opening; 0 leaves the cursor where
// the query puts it.
void ShowOrdersList(int report, int firm, int person, int order, const QDate &start, const QDate &stop)
{
    // Each call a window of its own, whatever is open.
    views::TView::Show(
        views::TView::make<TOrdersList>(QStringLiteral("ID=-10000"), report, firm, person, order, start, stop));
}

// --- the window --------------------------------------------------------------------

TOrdsLstForm::TOrdsLstForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("OrdsLstForm"));
    setWindowTitle(QStringLiteral("Кассовые ордера"));
    resize(760, 420);
    ListQ = detail::newQuery(this, "ListQ");
    // With cached updates the posts of MarkClick stay in memory, which is what lets IsModified
    // detect them and the user decline them on closing.
    ListQ->setCachedUpdates(true);
    ListQ->setSQL(kOrdersSelect);
    ListQ->setKeyField(QStringLiteral("CDDOCUM"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setDataSet(ListQ);
    // The parent is the one column written back; the names and sums come along for display only.
    ListUpd->setModifySQL(
        QStringLiteral("update DocumRef set cdDocumParent = :cdDocumParent where cdDocum = :cdDocum"));
    ListQ->AddField(QStringLiteral("FLSELECTED"), data::FieldType::Integer, data::FieldKind::Calculated);
    // The flag is derived from CDDOCUMPARENT, so marking a row needs to change that field alone.
    // Without a view it is 0.
    ListQ->OnCalcFields = [this](data::DataSet &) {
        const TOrdersList *view = OrdersView();
        ListQ->FieldByName(QStringLiteral("FLSELECTED"))
            ->setAsInteger(
                view && ListQ->FieldByName(QStringLiteral("CDDOCUMPARENT"))->AsInteger() == view->cdDocumParent ? 1
                                                                                                                : 0);
    };
    // Rows are neither added nor removed here: only attached or let go.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    ListQ->AfterOpen = [this](data::DataSet &) {
        // Everything but the parent key and the calculated flag is locked, since the update
        // statement would not store a change to another column. The flag stays writable because
        // OnCalcFields assigns it.
        for (int i = 0; i < ListQ->FieldCount(); ++i)
            if (data::Field *field = ListQ->Fields(i))
                field->setReadOnly(field->FieldName().compare(QLatin1String("CDDOCUMPARENT"), Qt::CaseInsensitive) != 0
                                   && field->FieldName().compare(QLatin1String("FLSELECTED"), Qt::CaseInsensitive)
                                          != 0);
        // The title is rebuilt on each opening because PeriodClick changes the view's dates and
        // then reopens the list.
        const TOrdersList *view = OrdersView();
        if (view)
            setWindowTitle(QStringLiteral("Кассовые ордера (с ") + ordersDateText(view->StartDate)
                           + QStringLiteral(" по ") + ordersDateText(view->StopDate) + QLatin1Char(')'));
    };
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << ListQ;
    // Both signals lead to followChanges, so the save controls react to edits made in the grid as
    // well as to the menu commands.
    connect(ListDS, &data::DataSource::stateChanged, this, [this] { followChanges(); });
    connect(ListDS, &data::DataSource::recordChanged, this, [this] { followChanges(); });

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    ListG->SetEditByDefault(false);
    ListG->SetColumns({detail::column("CDDOCUM", "Код", 60), detail::column("DOCNUMBER", "Номер", 70),
                       detail::column("DOCDATE", "Дата", 80), detail::column("SIGNDOCUM", "Тип документа", 170),
                       detail::column("CLIENT", "Клиент", 180), detail::column("CLIENTSELF", "Фирма", 140),
                       detail::column("SUMMADOCUM", "Сумма", 90)});
    // An attached order is drawn white on black.
    ListG->onRowColors = [this](controls::TKivDBGrid &, int row, const QString &, QColor &background,
                                QColor &foreground, QFont &) {
        // The colour depends on the row being drawn, not on the current record, so the value is
        // fetched by row number. That number is passed to valueAt unchanged, whereas GoToMarked
        // has to subtract 1 from a record number.
        const TOrdersList *view = OrdersView();
        const data::Field *parent = ListQ->FindField(QStringLiteral("CDDOCUMPARENT"));
        if (!view || !parent || ListQ->valueAt(row, *parent).toInt() != view->cdDocumParent)
            return false;
        background = Qt::black;
        foreground = Qt::white;
        return true;
    };
    ListG->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { EditClick(); }, this); };
    layout->addWidget(ListG);
    setCentralWidget(central);

    MainMI->setTitle(QStringLiteral("Список"));
    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    SaveBtn->setEnabled(false);
    addSpeedButton(SaveBtn);
    detail::onGuarded(this, SaveBtn, &QAbstractButton::clicked, &TOrdsLstForm::SaveClick);
    // Each item is inserted right before CloseMI, so the order of the calls below is the order in
    // the menu.
    const auto item = [this](const char *name, const char *caption, const QKeySequence &keys) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        MainMI->insertAction(CloseMI, a);
        return a;
    };
    // The save comes first and takes F2, which the condition item names too.
    SaveMI = item("SaveMI", "Сохранить", QKeySequence(Qt::Key_F2));
    SaveMI->setEnabled(false);
    MarkMI = item("MarkMI", "Выделить / снять выделение", QKeySequence(Qt::Key_Insert));
    // These two items have no shortcut of their own; the Ctrl + arrow keys named in the captions
    // are handled in KeyDown.
    PrevMarkedMI = item("PrevMarkedMI", "Перейти к предыдущему выделенному документу (Ctrl + Стрелка вверх)", {});
    NextMarkedMI = item("NextMarkedMI", "Перейти к следующему выделенному документу (Ctrl + Стрелка вниз)", {});
    EditMI = item("EditMI", "&Редактировать...", QKeySequence(Qt::Key_F4));
    SearchMI = item("SearchMI", "&Поиск по столбцу...", QKeySequence(Qt::Key_F12));
    PeriodMI = item("PeriodMI", "Установить &период...", {});
    FilterMI = item("FilterMI", "Задать &условия отбора...", {});
    FilterOnMI = item("FilterOnMI", "&Отбор включен", QKeySequence(Qt::CTRL | Qt::Key_F2));
    FilterOnMI->setCheckable(true);
    MainMI->insertSeparator(CloseMI);
    using F = TOrdsLstForm;
    detail::onGuarded(this, SaveMI, &QAction::triggered, &F::SaveClick);
    detail::onGuarded(this, MarkMI, &QAction::triggered, &F::MarkClick);
    connect(PrevMarkedMI, &QAction::triggered, this, [this] { ui::guarded([this] { GoToMarked(false); }, this); });
    connect(NextMarkedMI, &QAction::triggered, this, [this] { ui::guarded([this] { GoToMarked(true); }, this); });
    detail::onGuarded(this, EditMI, &QAction::triggered, &F::EditClick);
    connect(SearchMI, &QAction::triggered, this, [this] { ui::guarded([this] { ListG->LocalSearch(); }, this); });
    detail::onGuarded(this, PeriodMI, &QAction::triggered, &F::PeriodClick);
    detail::onGuarded(this, FilterMI, &QAction::triggered, &F::FilterClick);
    detail::onGuarded(this, FilterOnMI, &QAction::triggered, &F::FilterOnClick);
}

TOrdsLstForm::~TOrdsLstForm()
{
    // The data source and the grid are children and are deleted by the base destructor, after this
    // body has run. Cutting the signals and callbacks now keeps them from calling into a form
    // whose own part is already gone.
    disconnect(ListDS, nullptr, this, nullptr);
    ListQ->OnCalcFields = ListQ->BeforeInsert = ListQ->BeforeDelete = ListQ->AfterOpen = nullptr;
    ListG->onRowColors = nullptr;
}

TOrdersList *TOrdsLstForm::OrdersView() const
{
    // Null when there is no view yet or it is of another type, so every caller has to test the
    // result.
    return dynamic_cast<TOrdersList *>(View());
}

void TOrdsLstForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    // A cancelled start leaves the query unopened.
    if (Cancel)
        return;
    const TOrdersList *view = OrdersView();
    openList(view ? view->cdDocumFirst : 0);
}

// Reopens the query with the values the view holds now, which is how a changed period takes
// effect. A key that is no longer in the result is not reported, as the outcome of Locate is
// ignored.
void TOrdsLstForm::openList(int key)
{
    const TOrdersList *view = OrdersView();
    if (!view)
        return;
    ListQ->Close();
    controls::SetParamValue(*ListQ, QStringLiteral("cdDocumParent"), view->cdDocumParent);
    controls::SetParamValue(*ListQ, QStringLiteral("cdClientSelf"), view->cdClientSelf);
    controls::SetParamValue(*ListQ, QStringLiteral("cdClient"), view->cdClient);
    controls::SetParamValue(*ListQ, QStringLiteral("StartDate"), view->StartDate);
    controls::SetParamValue(*ListQ, QStringLiteral("StopDate"), view->StopDate);
    ListQ->Open();
    if (key != 0)
        ListQ->Locate(QStringLiteral("CDDOCUM"), key);
    // Called directly so that the save controls and the filter check match the reopened query even
    // if no signal arrived.
    followChanges();
}

void TOrdsLstForm::RefreshData()
{
    // The current key is read before openList closes the query, so the cursor can return to the
    // same order.
    openList(detail::fieldInt(*ListQ, "CDDOCUM"));
}

bool TOrdsLstForm::IsModified()
{
    return ListQ->Active() && ListQ->HasChanges();
}

void TOrdsLstForm::followChanges()
{
    const bool modified = IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    // Clicking a checkable action flips its check by itself, so the check is set back to what the
    // query really does, for instance when the condition dialog or the toggle changed nothing.
    FilterOnMI->setChecked(ListQ->SQLFiltered());
}

// Yes passes on the result of Save, so a failed save keeps the window open. No allows the closing
// but undoes nothing here: the cached changes stay in the query. Cancel and any other answer
// refuse.
bool TOrdsLstForm::CanClose()
{
    if (!IsModified())
        return true;
    switch (ui::DialogService::instance().MessageBox(
        QStringLiteral("Список был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
    case ui::Button::Yes:
        return Save();
    case ui::Button::No:
        return true;
    default:
        return false;
    }
}

bool TOrdsLstForm::Save()
{
    std::vector<data::DataSet *> sets{ListQ};
    bool success = false;
    controls::SaveDataSets(sets, success);
    // On failure the view is not flagged as saved and the identity stays as it was.
    if (!success)
        return false;
    if (View())
        View()->SetSaved(true);
    // The report's card takes this window's save for its own.
    if (const TOrdersList *view = OrdersView())
        Identity() = views::TViewIdentity{view->cdDocumParent, kOrdersAdvance, false};
    followChanges();
    return true;
}

void TOrdsLstForm::SaveClick()
{
    // The message goes out after Save has put the report's key into the identity, so a receiver
    // that looks at this window finds the report there. A save made from the question in CanClose
    // does not pass through here and sends no message.
    if (Save())
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, ui::windowPayload(this));
}

void TOrdsLstForm::MarkClick()
{
    const TOrdersList *view = OrdersView();
    if (!view || !ListQ->Active() || ListQ->IsEmpty())
        return;
    data::Field *parent = ListQ->FieldByName(QStringLiteral("CDDOCUMPARENT"));
    // With report 500, a parent of 0 or 300 becomes 500, and a parent of 500 becomes 0.
    const int value = parent->AsInteger() == view->cdDocumParent ? 0 : view->cdDocumParent;
    // The row may already be in edit state from the grid; that edit is then continued and posted
    // together with the mark.
    if (!ListQ->isEditing())
        ListQ->Edit();
    parent->setAsInteger(value);
    // This post fills the cache only; the database sees the new parent when Save runs.
    ListQ->Post();
    followChanges();
}

// Searches from the neighbouring row towards the end or the start and does not wrap round. With 10
// rows and the cursor on row 4, forward checks rows 5 to 10 and backward rows 3 to 1. If nothing
// is found, the cursor stays.
bool TOrdsLstForm::GoToMarked(bool forward)
{
    const TOrdersList *view = OrdersView();
    if (!view || !ListQ->Active() || ListQ->IsEmpty())
        return false;
    const data::Field *parent = ListQ->FieldByName(QStringLiteral("CDDOCUMPARENT"));
    const int rows = ListQ->RecordCount();
    const int here = ListQ->RecNo();
    // Record numbers run from 1 while valueAt counts from 0, hence row - 1 below and plain row for
    // setRecNo.
    for (int row = forward ? here + 1 : here - 1; row >= 1 && row <= rows; row += forward ? 1 : -1)
        if (ListQ->valueAt(row - 1, *parent).toInt() == view->cdDocumParent) {
            ListQ->setRecNo(row);
            return true;
        }
    return false;
}

void TOrdsLstForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // The modifiers are compared exactly, so Ctrl + Shift + Down, for example, goes on to the base
    // class.
    if (Shift == Qt::ControlModifier && (Key == Qt::Key_Down || Key == Qt::Key_Up)) {
        // The direction has to be taken before Key is set to 0, which marks the key as used.
        const bool forward = Key == Qt::Key_Down;
        Key = 0;
        ui::guarded([this, forward] { GoToMarked(forward); }, this);
        return;
    }
    // An Insert that arrives as a key press does the same as the MarkMI item.
    if (Shift == Qt::NoModifier && Key == Qt::Key_Insert) {
        Key = 0;
        ui::guarded([this] { MarkClick(); }, this);
        return;
    }
    TViewForm::KeyDown(Key, Shift);
}

void TOrdsLstForm::PeriodClick()
{
    TOrdersList *view = OrdersView();
    if (!view)
        return;
    // The dialog works on copies, so cancelling it leaves the view's period alone.
    double start = rtl::toDate(view->StartDate);
    double stop = rtl::toDate(view->StopDate);
    if (!controls::SelectPeriod(start, stop, this))
        return;
    // The save question comes after the dialog and before the dates are stored. Refusing it
    // therefore keeps the old period together with the old rows; storing the dates first would let
    // the next refresh load the new period unasked.
    if (!CanClose())
        return;
    view->StartDate = rtl::dateOf(start);
    view->StopDate = rtl::dateOf(stop);
    openList(detail::fieldInt(*ListQ, "CDDOCUM"));
}

void TOrdsLstForm::EditClick()
{
    // A closed or empty list has no current order whose key and sign could be passed on.
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    views::OpenDocument(detail::fieldInt(*ListQ, "CDDOCUM"), detail::fieldInt(*ListQ, "CDSIGNDOCUM"), 0, false);
}

void TOrdsLstForm::FilterClick()
{
    // The callback updates the filter check and the save controls once the conditions have been
    // dealt with.
    views::EditListConditions(*ListQ, [this] { followChanges(); });
}

void TOrdsLstForm::FilterOnClick()
{
    views::ToggleListFilter(*ListQ, [this] { followChanges(); });
}

void TOrdsLstForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    // The stored settings are laid over the grid's present layout, and the grid changes only when
    // the result is applied.
    controls::GridLayoutDesc layout = ListG->layoutDesc();
    controls::LoadGridLayout(Node, layout, ListQ);
    ListG->applyLayoutDesc(layout);
}

void TOrdsLstForm::SaveSettings(controls::XmlNode &Node)
{
    // Clearing must come first: it removes the previously stored layout, and done later it would
    // also wipe what the grid and the base class write into the node.
    Node.clearChildren();
    controls::SaveGridLayout(Node, ListG->layoutDesc(), ListQ);
    TViewForm::SaveSettings(Node);
}

} // namespace accounting
