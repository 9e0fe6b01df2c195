/*
 * Shows operation templates in a list window filtered by firm, validity period and document type,
 * and also serves as a reference that turns a template key into a name or lets the user pick one.
 * The view object holds the filter; its setters pass a change to the window, if there is one,
 * through ApplyParams, which refills the query parameters and reopens the list. Init does the
 * first opening, after reading the database-stored options. Toolbar buttons, menu items and
 * shortcuts end in the same click handlers. Rows are not edited in the grid: new and changed
 * templates go through the card, and a save notification reloads the list.
 */
#include "accounting/economy_list.h"

#include "accounting/accounting_common.h"
#include "controls/kiv_date_dialog.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace accounting {

using detail::column;
using detail::contextValue;
using detail::fieldInt;
using detail::fieldText;
using detail::firmName;
using detail::fromDays;
using detail::toDays;

namespace {

// Stands in when a lookup context names no firm. The SQL in GetValue repeats the number literally,
// so both must change together; with this value bound as the firm, only templates stored under
// 1004 itself match.
constexpr int kAllFirms = 1004;

// The template card of a key (-1 a new template), through its entry point.
void openCard(int key)
{
    // The card is reached by its registered name, so the list needs no knowledge of the card's
    // class.
    views::TView::Show(views::TEntryPoints::instance().MakeView(QStringLiteral("TEconomyCard"), {key}));
}

} // namespace

// --- the view ----------------------------------------------------------------------

TEconomyList::TEconomyList(Token token, const QString &params, int economy)
    : TViewList(token, params)
    , cdEconomy(economy)
{
    SetKeyFieldName(QStringLiteral("CDECONOMY"));
    // The session as the view starts; its own copy of the context is made
    // only once the view is complete.
    if (shell::StoreVars) {
        // The fields are set directly, not through the setters: there is no list to refresh yet,
        // and Init reads them when the window opens.
        StartDate = detail::sessionDate(shell::StoreVars->StartDate());
        StopDate = detail::sessionDate(shell::StoreVars->StopDate());
        cdClientSelf = shell::StoreVars->cdClientSelf();
    }
}

// StoreSelection and the setters cast Form() back to this class. A window of another type would
// fail that cast, leaving the selection empty and filter changes undisplayed.
std::unique_ptr<views::TViewForm> TEconomyList::FormClass()
{
    return std::make_unique<TEconomyListForm>();
}

// Checks the key against firm and period as well as existence, so an existing template that is out
// of its validity period yields no name.
void TEconomyList::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    if (IsZeroValue(cdVal, Val, Accept))
        return;
    // A template of the firm or of the organisation valid over the bounds;
    // an open validity bound fits any date.
    int firm = detail::sessionFirm();
    // Both stay invalid when there is neither a context nor a session; the null tests in the query
    // then let every validity period through.
    QVariant from;
    QVariant to;
    if (Context) {
        // A context that is given but has no firm narrows the search to 1004, not to the session
        // firm; InputValue falls back to the session firm instead.
        const QVariant f = contextValue(Context, "cdClientSelf");
        firm = f.isValid() ? f.toInt() : kAllFirms;
        from = detail::toDate(contextValue(Context, "FromDate"));
        to = detail::toDate(contextValue(Context, "ToDate"));
    } else if (shell::StoreVars) {
        from = detail::sessionDate(shell::StoreVars->StartDate());
        to = detail::sessionDate(shell::StoreVars->StopDate());
    }
    // The template must cover the whole period, not merely overlap it: for 1 to 31 March, one
    // valid from 10 March is rejected because its FromDate is later than the start. Each date is
    // bound under two names, one for the null test and one for the comparison, and the two must
    // carry the same value.
    QueryValue(QStringLiteral("SELECT Economy FROM EconomyRef WHERE cdEconomy = :K and (cdClientSelf = 1004 or "
                              "cdClientSelf = :F) and (FromDate is null or :FD is null or FromDate <= :FD2) and "
                              "(ToDate is null or :TD is null or ToDate >= :TD2)"),
               {{QStringLiteral("K"), cdVal},
                {QStringLiteral("F"), firm},
                {QStringLiteral("FD"), from},
                {QStringLiteral("FD2"), from},
                {QStringLiteral("TD"), to},
                {QStringLiteral("TD2"), to}},
               Val, Accept);
}

// The key becomes the view's cdEconomy, which Init uses to place the cursor on the value already
// entered.
views::ViewPtr<views::TRefer> TEconomyList::CreateForInput(int cdVal, const QString &, bool, controls::TobContext *)
{
    return TView::make<TEconomyList>(QStringLiteral("ID=0"), cdVal);
}

void TEconomyList::StoreSelection()
{
    // Cleared before the checks, so an empty list cannot hand back the values of an earlier
    // choice.
    Values().Clear();
    auto *form = dynamic_cast<TEconomyListForm *>(Form());
    if (!form || form->ListQ->IsEmpty())
        return;
    Values().SetValue(QStringLiteral("cdEconomy"), fieldInt(*form->ListQ, "CDECONOMY"));
    Values().SetValue(QStringLiteral("Economy"), fieldText(*form->ListQ, "ECONOMY"));
    Values().SetValue(QStringLiteral("blnAccPay"), fieldText(*form->ListQ, "BLNACCPAY"));
    // The same key and name again under the generic names; they are copied from the values just
    // stored, so these lines must come after those.
    Values().SetValue(QStringLiteral("cdVal"), Values().GetValue(QStringLiteral("cdEconomy")));
    Values().SetValue(QStringLiteral("Val"), Values().GetValue(QStringLiteral("Economy")));
}

// Sets the filter from the caller's context, runs the window for selection and reads back the
// values that StoreSelection writes. On refusal the caller's key and name stay as they were.
void TEconomyList::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    // The parameter hides the method of the same name, hence the explicit this.
    const QVariant sessionStart = detail::sessionDate(this->Context().StartDate());
    const QVariant sessionStop = detail::sessionDate(this->Context().StopDate());
    if (Context) {
        SetcdSignDocum(contextValue(Context, "cdSignDocum").toInt());
        const QVariant firm = contextValue(Context, "cdClientSelf");
        SetcdClientSelf(firm.isValid() ? firm.toInt() : detail::sessionFirm());
        const QVariant from = detail::toDate(contextValue(Context, "FromDate"));
        const QVariant to = detail::toDate(contextValue(Context, "ToDate"));
        // A date missing from the context switches that bound off, though the session date is
        // still stored for it. With only FromDate = 1 May, the start is 1 May and in use, while
        // the stop holds the session date and is ignored.
        SetPeriod(from.isValid(), to.isValid(), to.isValid() ? to : sessionStop, from.isValid() ? from : sessionStart);
    } else {
        SetPeriod(true, true, sessionStop, sessionStart);
    }
    Accept = Execute();
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdEconomy")).toInt();
    Val = Values().GetValue(QStringLiteral("Economy")).toString();
}

void TEconomyList::SetcdClientSelf(int firm)
{
    // An unchanged firm returns early, which spares a needless reopening of the list.
    if (cdClientSelf == firm)
        return;
    cdClientSelf = firm;
    if (auto *form = dynamic_cast<TEconomyListForm *>(Form()))
        form->ApplyParams();
}

void TEconomyList::SetcdSignDocum(int type)
{
    if (cdSignDocum == type)
        return;
    cdSignDocum = type;
    if (auto *form = dynamic_cast<TEconomyListForm *>(Form()))
        form->ApplyParams();
}

// The stop date comes before the start date, and as both are QVariant a swapped call would compile
// unnoticed. Unlike the other setters it does not compare with the old values, so each call with a
// window reopens the list.
void TEconomyList::SetPeriod(bool useStart, bool useStop, const QVariant &stop, const QVariant &start)
{
    UseStartDate = useStart;
    UseStopDate = useStop;
    StopDate = stop;
    StartDate = start;
    if (auto *form = dynamic_cast<TEconomyListForm *>(Form()))
        form->ApplyParams();
}

// --- the window --------------------------------------------------------------------

TEconomyListForm::TEconomyListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("EconomyListNewForm"));
    setWindowTitle(QStringLiteral("Справочник шаблонов хозяйственных операций"));
    resize(760, 480);
    MainMI->setTitle(QStringLiteral("Справочник"));

    const auto button = [this](const char *name, const char *hint, const char *glyph, bool toggles = false) {
        QAbstractButton *b =
            makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph), toggles);
        addSpeedButton(b);
        return b;
    };
    NewBtn = button("NewBtn", "Новая хозяйственная операция", "New");
    EditBtn = button("EditBtn", "Редактировать хозяйственную операцию", "Edit");
    CopyBtn = button("CopyBtn", "Копировать хозяйственную операцию <F5>", "Copy");
    DeleteBtn = button("DeleteBtn", "Удалить хозяйственную операцию", "Delete");
    CopyToFirmBtn = button("CopyToFirmBtn", "Копировать выделенные шаблоны хозяйственных операций", "FirmSelectAll");
    DateBtn = button("DateBtn", "Установить дату", "PeriodSelect");
    PeriodBtn = button("PeriodBtn", "Установить период", "PeriodSelect");
    UnlimitedLeftBtn = button("UnlimitedLeftBtn", "Неограниченные слева", "Back", true);
    UnlimitedRightBtn = button("UnlimitedRightBtn", "Неограниченные справа", "Forw", true);
    FirmBtn = button("FirmBtn", "Выбрать фирму (подразделение)", "FirmSelect");

    // Each item goes in at the top of the menu, so the calls below run in reverse: Delete is added
    // first and ends up under New, Edit and Copy.
    const auto item = [this](const char *caption, const QKeySequence &keys, QAbstractButton *b) {
        QAction *a = new QAction(QString::fromUtf8(caption), this);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        MainMI->insertAction(MainMI->actions().value(0), a);
        // Going through the button's click means a disabled button also blocks its menu item and
        // shortcut, since Qt ignores click() on a disabled button.
        connect(a, &QAction::triggered, b, &QAbstractButton::click);
        return a;
    };
    item("&Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete), DeleteBtn);
    item("Копировать", QKeySequence(Qt::Key_F5), CopyBtn);
    item("&Редактировать...", QKeySequence(Qt::Key_F4), EditBtn);
    item("&Новая...", QKeySequence(Qt::Key_F3), NewBtn);

    // All six parameters are filled in ApplyParams, the place that opens this query with a new
    // filter.
    ListQ->setSQL(QStringLiteral("select * from Select_EconomyList (:cdClientSelf, :FromDate, :ToDate, :cdVisible, "
                                 ":EconomyListFull, :cdSignDocum) order by ECONOMY"));
    ListQ->setKeyField(QStringLiteral("CDECONOMY"));
    // Deletion is the one change sent from this list. The OLD_ prefix takes the key as it was read
    // from the database.
    ListUpd->setDeleteSQL(QStringLiteral("delete from EconomyRef where CDECONOMY = :OLD_CDECONOMY"));
    // Inserting and editing in the grid are cancelled without a message, because templates are
    // changed only through the card.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    ListQ->AfterOpen = [this](data::DataSet &) {
        CountPanel->setText(QStringLiteral("Операций: %1").arg(ListQ->RecordCount()));
    };
    using B = controls::TobNavigateBtn;
    // No insert or delete buttons here, so deletion goes through DeleteClick and its question.
    ListDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});
    ListGr->SetEditByDefault(false);
    ListGr->SetColumns({column("CDECONOMY", "Код", 40, false), column("ECONOMY", "Наименование", 260),
                        column("COMMENT", "Примечание", 160), column("BLNACCPAY", "Счет гашения", 70),
                        column("CDCLIENTSELF", "Код фирмы", 40, false), column("CLIENTSELF", "Фирма", 140),
                        column("FROMDATE", "Действие с", 75), column("TODATE", "Действие по", 75)});
    ListGr->onDblClick = [this](controls::TKivDBGrid &) {
        ui::guarded(
            [this] {
                // When a template is being picked, a double click confirms the choice; otherwise
                // it opens the card.
                if (SelectMode())
                    SelectSBtn->click();
                else
                    EditClick();
            },
            this);
    };

    detail::addStatusPanels(*this, PeriodPanel, FirmPanel, CountPanel);

    const auto on = [this](QAbstractButton *b, void (TEconomyListForm::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); });
    };
    on(NewBtn, &TEconomyListForm::NewClick);
    on(EditBtn, &TEconomyListForm::EditClick);
    on(CopyBtn, &TEconomyListForm::CopyClick);
    on(DeleteBtn, &TEconomyListForm::DeleteClick);
    on(CopyToFirmBtn, &TEconomyListForm::CopyToFirmClick);
    on(DateBtn, &TEconomyListForm::SetDateClick);
    on(PeriodBtn, &TEconomyListForm::SetPeriodClick);
    on(UnlimitedLeftBtn, &TEconomyListForm::UnlimitedLeftClick);
    on(UnlimitedRightBtn, &TEconomyListForm::UnlimitedRightClick);
    on(FirmBtn, &TEconomyListForm::SelectFirmClick);
}

TEconomyListForm::~TEconomyListForm()
{
    // Base-class teardown still follows this body. The flag stops ApplyParams, and dropping the
    // handler keeps a late opening from reaching a window that is already gone.
    m_going = true;
    ListQ->AfterOpen = nullptr;
}

TEconomyList *TEconomyListForm::EcoView() const
{
    return dynamic_cast<TEconomyList *>(View());
}

void TEconomyListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    // Read once per window, before ApplyParams passes them to the query; a later change of these
    // options shows only in a newly opened window.
    if (shell::DBIni) {
        m_visible = shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("EconomyVisible"), 0);
        m_full = shell::DBIni->ReadBool(QStringLiteral("General"), QStringLiteral("EconomyListFull"), false) ? 1 : 0;
    }
    ApplyParams();
    const TEconomyList *view = EcoView();
    // The key the view was created with wins over the one remembered from the last session: with
    // 25 requested and 7 stored the cursor goes to 25, with 0 requested to 7.
    const int key = view && view->cdEconomy > 0 ? view->cdEconomy : m_storedKey;
    if (key > 0)
        ListQ->Locate(QStringLiteral("CDECONOMY"), key);
}

// The one route from the view's filter to the screen: parameters, status panels, toggle buttons
// and rows are brought in line together. It does nothing without a view or while the window is
// being destroyed.
void TEconomyListForm::ApplyParams()
{
    const TEconomyList *view = EcoView();
    if (!view || m_going)
        return;
    // Taken before Close, which loses the current row; after reopening the cursor returns to it if
    // the new filter still lets it through.
    const int key = fieldInt(*ListQ, "CDECONOMY");
    ListQ->Close();
    controls::SetParamValue(*ListQ, QStringLiteral("cdClientSelf"), view->cdClientSelf);
    // A bound that is switched off is sent as an empty value, while its date stays in the view for
    // when the bound is switched on again.
    controls::SetParamValue(*ListQ, QStringLiteral("FromDate"),
                            view->UseStartDate ? detail::toDate(view->StartDate) : QVariant());
    controls::SetParamValue(*ListQ, QStringLiteral("ToDate"),
                            view->UseStopDate ? detail::toDate(view->StopDate) : QVariant());
    controls::SetParamValue(*ListQ, QStringLiteral("cdVisible"), m_visible);
    controls::SetParamValue(*ListQ, QStringLiteral("EconomyListFull"), m_full);
    controls::SetParamValue(*ListQ, QStringLiteral("cdSignDocum"), view->cdSignDocum);
    PeriodPanel->setText(detail::periodText(QStringLiteral("Время действия: "), view->UseStartDate, view->StartDate,
                                            view->UseStopDate, view->StopDate, true));
    FirmPanel->setText(firmName(view->cdClientSelf));
    // The toggles mirror the view whichever way the period was changed. setChecked does not emit
    // clicked, so this does not call the handlers again.
    UnlimitedLeftBtn->setChecked(!view->UseStartDate);
    UnlimitedRightBtn->setChecked(!view->UseStopDate);
    ListQ->Open();
    if (key > 0)
        ListQ->Locate(QStringLiteral("CDECONOMY"), key);
    UpdateActions();
}

void TEconomyListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    // Covers a call that arrives before the buttons exist.
    if (!NewBtn)
        return;
    const bool rows = !ListQ->IsEmpty();
    NewBtn->setEnabled(ListQ->Active());
    for (QAbstractButton *b : {EditBtn, DeleteBtn, CopyBtn, CopyToFirmBtn})
        b->setEnabled(rows);
    // While a template is being picked, the period and firm set by the caller must hold, so the
    // user cannot change them.
    for (QAbstractButton *b : {DateBtn, PeriodBtn, UnlimitedLeftBtn, UnlimitedRightBtn, FirmBtn})
        b->setEnabled(!SelectMode());
}

// The list is not touched here; it is reloaded when the kNotifyEconomySaved message reaches
// WMViewNotify.
void TEconomyListForm::NewClick()
{
    openCard(-1);
}

void TEconomyListForm::EditClick()
{
    const int key = fieldInt(*ListQ, "CDECONOMY");
    if (!ListQ->IsEmpty() && key != 0)
        openCard(key);
}

void TEconomyListForm::CopyClick()
{
    if (ListQ->IsEmpty())
        return;
    data::Connection &db = *ListQ->connection();
    data::Query copy(db);
    // The procedure makes the copy and returns its key as a row, so opening this select changes
    // data and has to run inside the transaction. Null is passed where CopyToFirmClick gives a
    // target firm.
    copy.setSQL(QStringLiteral("select cdEconomyTo from Copy_Economy (:K, Null)"));
    copy.ParamByName(QStringLiteral("K")).setAsInteger(fieldInt(*ListQ, "CDECONOMY"));
    int key = 0;
    detail::inTransaction(db, [&] {
        copy.Open();
        key = copy.IsEmpty() ? 0 : copy.Fields(0)->AsInteger();
        copy.Close();
    });
    if (key == 0)
        return;
    // The list is reopened first because the new row was created past it; the card is then opened
    // by key, even if the filter hides the copy.
    shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDECONOMY"), key);
    openCard(key);
}

void TEconomyListForm::DeleteClick()
{
    if (ListQ->IsEmpty())
        return;
    // A template is never deleted unasked; one in use is refused by the
    // database and stays in the list.
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Подтверждение действия"),
                                                 QStringLiteral("Удалить запись?"), ui::MessageKind::Confirmation,
                                                 {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        != ui::Button::Yes)
        return;
    // Only marks the row in the local cache; the database sees the deletion at ApplyUpdates.
    ListQ->Delete();
    try {
        ListQ->ApplyUpdates();
        ListQ->CommitUpdates();
    } catch (...) {
        // Drops the pending deletion so that it is not sent again with a later update, rereads the
        // list, and passes the error on to the caller.
        ListQ->CancelUpdates();
        shell::ReopenAndLocate(*ListQ, QStringLiteral("CDECONOMY"));
        throw;
    }
    shell::ReopenAndLocate(*ListQ, QStringLiteral("CDECONOMY"));
}

void TEconomyListForm::CopyToFirmClick()
{
    TEconomyList *view = EcoView();
    int firm = 0;
    QString name;
    bool accepted = false;
    views::ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QStringLiteral("EconomyCopy"), firm, name,
                                           accepted, nullptr);
    if (!accepted)
        return;
    // Without a marked selection the current row is copied.
    QStringList keys = ListGr->SelectedKeys();
    if (keys.isEmpty())
        keys << QString::number(fieldInt(*ListQ, "CDECONOMY"));
    data::Connection &db = *ListQ->connection();
    // Keeps the grid from following the cursor as the loop moves it. Every way out must call
    // EnableControls, hence the catch that rethrows.
    ListQ->DisableControls();
    try {
        for (const QString &text : keys) {
            // A key that is no longer in the list is skipped rather than stopping the rest.
            if (!ListQ->Locate(QStringLiteral("CDECONOMY"), text.toInt()))
                continue;
            data::Query copy(db);
            copy.setSQL(QStringLiteral("select cdEconomyTo from Copy_Economy (:K, :F)"));
            copy.ParamByName(QStringLiteral("K")).setAsInteger(fieldInt(*ListQ, "CDECONOMY"));
            copy.ParamByName(QStringLiteral("F")).setAsInteger(firm);
            // Each template gets its own transaction call rather than one for the whole selection.
            // An exception ends the loop, so the remaining keys are not tried.
            detail::inTransaction(db, [&copy] {
                copy.Open();
                copy.Close();
            });
        }
    } catch (...) {
        ListQ->EnableControls();
        throw;
    }
    ListQ->EnableControls();
    shell::ReopenAndLocate(*ListQ, QStringLiteral("CDECONOMY"));
    // Opens a second list for the target firm with the same period. The fields replace the session
    // values from the constructor and are set before Show, so the first opening already uses them.
    auto list = views::TView::make<TEconomyList>(QStringLiteral("ID=-10000"));
    list->cdClientSelf = firm;
    list->StartDate = view->StartDate;
    list->StopDate = view->StopDate;
    list->UseStartDate = view->UseStartDate;
    list->UseStopDate = view->UseStopDate;
    views::TView::Show(std::move(list));
}

void TEconomyListForm::SetDateClick()
{
    TEconomyList *view = EcoView();
    double date = toDays(view->StopDate);
    // One day becomes both bounds, leaving templates valid on that day; a side switched off as
    // unlimited stays off and merely remembers the date.
    if (controls::SelectDate(date, this))
        view->SetPeriod(view->UseStartDate, view->UseStopDate, fromDays(date), fromDays(date));
}

void TEconomyListForm::SetPeriodClick()
{
    TEconomyList *view = EcoView();
    double start = toDays(view->StartDate);
    double stop = toDays(view->StopDate);
    if (controls::SelectPeriod(start, stop, this))
        view->SetPeriod(view->UseStartDate, view->UseStopDate, fromDays(stop), fromDays(start));
}

void TEconomyListForm::UnlimitedLeftClick()
{
    TEconomyList *view = EcoView();
    // Only the flag flips; the date is kept, so a second click restores the former bound.
    view->SetPeriod(!view->UseStartDate, view->UseStopDate, view->StopDate, view->StartDate);
}

void TEconomyListForm::UnlimitedRightClick()
{
    TEconomyList *view = EcoView();
    view->SetPeriod(view->UseStartDate, !view->UseStopDate, view->StopDate, view->StartDate);
}

void TEconomyListForm::SelectFirmClick()
{
    TEconomyList *view = EcoView();
    int firm = view->cdClientSelf;
    QString name;
    bool accepted = false;
    views::ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QStringLiteral("EconomyFirm"), firm, name,
                                           accepted, nullptr);
    // Choosing the current firm again changes nothing, as the setter returns early.
    if (accepted)
        view->SetcdClientSelf(firm);
}

void TEconomyListForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    // A list that is not open has nothing to reload, and its next opening will read the saved
    // template anyway.
    if (Message.code() == kNotifyEconomySaved && ListQ->Active()) {
        // A positive payload is the key to move to; with any other value the cursor stays on the
        // current template.
        const int key = Message.payload().toInt();
        if (key > 0)
            shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDECONOMY"), key);
        else
            shell::ReopenAndLocate(*ListQ, QStringLiteral("CDECONOMY"));
    }
    TViewListForm::WMViewNotify(Message);
}

void TEconomyListForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    // Used only by Init, so it must be loaded before that to have an effect. The default 0 means
    // no remembered row.
    m_storedKey = controls::ReadXmlInt(Node, QStringLiteral("cdEconomy"), 0);
}

void TEconomyListForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    // An empty list has no current template, so no key is written.
    if (!ListQ->IsEmpty())
        controls::WriteXmlInt(Node, QStringLiteral("cdEconomy"), fieldInt(*ListQ, "CDECONOMY"));
}

void RegisterEconomyList()
{
    views::ReferenceCollector().RegisterReference(views::referClass<TEconomyList>());
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TEconomyList"), [](const QVariantList &args) {
        // The first argument is the template key and the second the view's ID, each 0 when absent:
        // arguments 25 and 3 give "ID=3" with the cursor sent to template 25.
        views::ViewPtr<views::TView> view = views::TView::make<TEconomyList>(
            QStringLiteral("ID=%1").arg(args.value(1, 0).toInt()), args.value(0, 0).toInt());
        return view;
    });
}

} // namespace accounting
