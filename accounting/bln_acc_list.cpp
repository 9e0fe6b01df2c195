/*
 * Shows a firm's chart of accounts for a period, with the analytic accounts of the current account
 * below, and offers the list as a reference whose value is the account text. The view holds the
 * firm, the two dates and a flag per date that switches the bound on; the form reads them through
 * AccView, and bindParams binds them to both queries before each opening. Handlers that change the
 * firm or period therefore write the view first and then call SetPeriod, which reopens the
 * queries. A choice passes from the grids through StoreSelection into the view's Values, from
 * which InputValue hands it to the caller.
 */
#include "accounting/bln_acc_list.h"

#include "accounting/accounting_common.h"
#include "controls/kiv_date_dialog.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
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
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <set>

namespace accounting {

using detail::column;
using detail::contextValue;
using detail::fieldInt;
using detail::fieldText;
using detail::firmName;
using detail::fromDays;
using detail::toDays;

namespace {

// Used when the context holds no firm at all. A firm of 0 in the context is a valid value and is
// kept, since the callers test isValid and not the number.
constexpr int kAllFirms = 1004;
// The notification's payload is the key of an account; WMViewNotify reloads the list and moves to
// that key.
constexpr int kNotifyAccountSaved = 7;

} // namespace

// --- the view --------------------------------------------------------------------

TBlnAccList::TBlnAccList(Token token, const QString &params, const QString &Acc)
    : TViewList(token, params)
    , BlnAcc(Acc)
{
    SetKeyFieldName(QStringLiteral("CDBLNACC"));
    // The session as the view starts; its own copy of the context is made
    // only once the view is complete.
    if (shell::StoreVars) {
        // These are only defaults: InputValue, ShowBlnAccList and CopyToFirmClick overwrite some
        // or all of them. Without StoreVars the dates stay invalid and the firm stays 0, the
        // standard chart.
        StartDate = detail::sessionDate(shell::StoreVars->StartDate());
        StopDate = detail::sessionDate(shell::StoreVars->StopDate());
        cdClientSelf = shell::StoreVars->cdClientSelf();
    }
}

std::unique_ptr<views::TViewForm> TBlnAccList::FormClass()
{
    return std::make_unique<TBlnAccListForm>();
}

// Looks the typed text up in the chart of the context's firm and dates. The numeric key is
// ignored, because the account text is itself the code.
void TBlnAccList::GetValue(int, QString &Val, bool &Accept, controls::TobContext *Context)
{
    const QVariant firm = contextValue(Context, "cdClientSelf");
    // Kept apart because Val is also handed to QueryValue for its result.
    const QString account = Val;
    // Every value is bound: an account text is what the user typed.
    QueryValue(QStringLiteral("SELECT blnAcc FROM Select_BlnAcc_List(:F, :FD, :TD) WHERE blnAcc = :A"),
               {{QStringLiteral("F"), firm.isValid() ? firm.toInt() : kAllFirms},
                {QStringLiteral("FD"), detail::toDate(contextValue(Context, "FromDate"))},
                {QStringLiteral("TD"), detail::toDate(contextValue(Context, "ToDate"))},
                {QStringLiteral("A"), account}},
               Val, Accept);
    // A typed account comes without an analytic: the callers that copy the
    // chosen one get an empty one, never the last choice's. The rest of the
    // context is the caller's firm and date, and stays.
    if (Accept && Context)
        Context->Values().SetValue(QStringLiteral("Analytic"), QString());
}

// The empty choice is accepted without a query. Unlike GetValue it clears the whole context, firm
// and dates included, and leaves only an empty Analytic.
void TBlnAccList::ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    cdVal = 0;
    Val.clear();
    Accept = true;
    if (Context) {
        Context->Values().Clear();
        Context->Values().SetValue(QStringLiteral("Analytic"), QString());
    }
}

// The typed text becomes the view's BlnAcc, which Init uses to place the cursor. Firm and period
// are not taken from the context here, since InputValue sets them before it runs the view.
views::ViewPtr<views::TRefer> TBlnAccList::CreateForInput(int, const QString &Val, bool, controls::TobContext *)
{
    return TView::make<TBlnAccList>(QStringLiteral("ID=0"), Val);
}

void TBlnAccList::StoreSelection()
{
    // Cleared before the form is tested, so without a form no earlier choice is left behind.
    Values().Clear();
    auto *form = dynamic_cast<TBlnAccListForm *>(Form());
    if (!form)
        return;
    Values().SetValue(QStringLiteral("BlnAcc"), fieldText(*form->ListQ, "BLNACC"));
    // SetPeriod leaves AnlQ closed when the analytic grid is switched off in the settings; the
    // analytic is then an empty text.
    Values().SetValue(QStringLiteral("Anl"), form->AnlQ->Active() ? fieldText(*form->AnlQ, "ANL") : QString());
    // The pair cdVal and Val is the generic answer. The key stays 0 because this reference is
    // identified by its text, so Val repeats BlnAcc.
    Values().SetValue(QStringLiteral("cdVal"), 0);
    Values().SetValue(QStringLiteral("Val"), Values().GetValue(QStringLiteral("BlnAcc")));
}

// Takes firm and period from the caller's context, runs the window and returns the chosen account.
// When the user declines, cdVal, Val and the context keep what the caller put there.
void TBlnAccList::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    const QVariant firm = contextValue(Context, "cdClientSelf");
    // The same fallback as in GetValue, so a typed account and a picked one are sought in the same
    // firm.
    cdClientSelf = firm.isValid() ? firm.toInt() : kAllFirms;
    const QVariant from = detail::toDate(contextValue(Context, "FromDate"));
    const QVariant to = detail::toDate(contextValue(Context, "ToDate"));
    // A date missing from the context switches its bound off. With only FromDate given,
    // UseStartDate is true and UseStopDate false, so the list has no right limit. The date itself
    // still gets the session's value, ready for use if the bound is switched on again.
    UseStartDate = from.isValid();
    UseStopDate = to.isValid();
    StartDate = from.isValid() ? from : detail::sessionDate(this->Context().StartDate());
    StopDate = to.isValid() ? to : detail::sessionDate(this->Context().StopDate());
    // A form that already exists has to be reloaded, since changing the view's fields does not
    // touch its open queries. A form created later calls SetPeriod in Init.
    if (auto *form = dynamic_cast<TBlnAccListForm *>(Form()))
        form->SetPeriod();
    Accept = Execute();
    if (!Accept)
        return;
    cdVal = 0;
    Val = Values().GetValue(QStringLiteral("BlnAcc")).toString();
    if (Context) {
        // The caller's firm and dates are dropped here; after an accepted choice the context holds
        // Analytic alone.
        Context->Values().Clear();
        Context->Values().SetValue(QStringLiteral("Analytic"), Values().GetValue(QStringLiteral("Anl")));
    }
}

// --- the window ------------------------------------------------------------------

TBlnAccListForm::TBlnAccListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("BlnAccListForm"));
    setWindowTitle(QStringLiteral("План счетов"));
    resize(760, 520);
    MainMI->setTitle(QStringLiteral("С&чет"));

    const auto button = [this](const char *name, const char *hint, const char *glyph, bool toggles = false) {
        QAbstractButton *b =
            makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph), toggles);
        addSpeedButton(b);
        return b;
    };
    NewBtn = button("NewBtn", "Создать новый счет <F3>", "New");
    EditBtn = button("EditBtn", "Редактировать счет <F4>", "Edit");
    DeleteBtn = button("DeleteBtn", "Удалить счет", "Delete");
    CopyBtn = button("CopyBtn", "Копировать выделенные счета", "Copy");
    StandardBtn = button("StandardBtn", "Стандартный План счетов", "View");
    FirmBtn = button("FirmBtn", "Выбрать фирму (подразделение)", "FirmSelect");
    DateBtn = button("DateBtn", "Установить дату", "PeriodSelect");
    PeriodBtn = button("PeriodBtn", "Установить период", "PeriodSelect");
    // A pressed button means that the bound is off, the inverse of UseStartDate or UseStopDate.
    // SetPeriod sets the pressed state from the flags.
    UnlimitedLeftBtn = button("UnlimitedLeftBtn", "Неограниченные слева", "Back", true);
    UnlimitedRightBtn = button("UnlimitedRightBtn", "Неограниченные справа", "Forw", true);

    const auto menuItem = [this](const char *name, const char *caption, const QKeySequence &keys) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        // Each item goes directly before SelectMI, so the menu order is the order of these calls.
        MainMI->insertAction(SelectMI, action);
        return action;
    };
    NewMI = menuItem("NewMI", "&Новый", QKeySequence(Qt::Key_F3));
    EditMI = menuItem("EditMI", "Редактировать", QKeySequence(Qt::Key_F4));
    DeleteMI = menuItem("DeleteMI", "&Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    MainMI->insertSeparator(SelectMI);

    // The three joins are inner ones, so an account is listed only if each of its three type
    // columns matches a row in BlnAnlTypeRef.
    ListQ->setSQL(QStringLiteral(
        "select B.cdBlnAcc, B.BlnAcc, B.BlnAccNamed, B.cdInfo, B.cdClientSelf, B.ClientSelf, B.FromDate, B.ToDate, "
        "B.BlnAccType, B.BlnAcc_Main, B.cdBlnAnlType1, B.cdBlnAnlType2, B.cdBlnAnlType3, T1.Name BlnAnlType1, "
        "T2.Name BlnAnlType2, T3.Name BlnAnlType3 from Select_BlnAcc_List(:cdClientSelf, :FromDate, :ToDate) B, "
        "BlnAnlTypeRef T1, BlnAnlTypeRef T2, BlnAnlTypeRef T3 where (T1.cdBlnAnlType = B.cdBlnAnlType1) and "
        "(T2.cdBlnAnlType = B.cdBlnAnlType2) and (T3.cdBlnAnlType = B.cdBlnAnlType3) order by B.BlnAcc"));
    ListQ->setKeyField(QStringLiteral("CDBLNACC"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from BlnAccRef where cdBlnAcc = :OLD_cdBlnAcc"));
    // Rows are created and changed in the account card, not in this grid, so an insert or edit
    // started here is stopped. That is why ListUpd gets only a delete statement in this
    // constructor.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    ListQ->AfterOpen = [this](data::DataSet &) {
        CountPanel->setText(QStringLiteral("Счетов: %1").arg(ListQ->RecordCount()));
    };
    // Binding at opening time, not when a value changes, lets the plain Close and Open in
    // WMViewNotify pick up the view's current firm and period.
    ListQ->BeforeOpen = [this](data::DataSet &) { bindParams(*ListQ); };
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});
    ListGr->SetEditByDefault(false);
    ListGr->SetColumns({column("BLNACC", "Счёт субсчет", 80), column("BLNACCNAMED", "Наименование", 260),
                        column("CLIENTSELF", "Фирма", 120), column("BLNANLTYPE1", "Тип аналитики 1", 120),
                        column("BLNANLTYPE2", "Тип аналитики 2", 100), column("BLNANLTYPE3", "Тип аналитики 3", 100),
                        column("BLNACC_MAIN", "Счёт главный", 70)});

    AnlQ = detail::newQuery(this, "AnlQ");
    AnlQ->setCachedUpdates(true);
    AnlQ->setSQL(QStringLiteral("select Acc, Anl, AnlAccNamed, cdClientSelf, ClientSelf, FromDate, ToDate from "
                                "Select_AnlAcc_List(:cdClientSelf, :FromDate, :ToDate) where Acc = :blnAcc "
                                "order by Anl"));
    auto *anlUpd = new data::UpdateSql(this);
    // Deletions in this grid are written with the window's save.
    anlUpd->setDeleteSQL(QStringLiteral(
        "execute procedure ANLACC_DELETE (:OLD_ACC, :OLD_ANL, :OLD_CDCLIENTSELF, :OLD_FROMDATE, :OLD_TODATE)"));
    AnlQ->setUpdateObject(anlUpd);
    AnlQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    AnlQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    AnlQ->BeforeOpen = [this](data::DataSet &) { bindParams(*AnlQ); };
    AnlDS = new data::DataSource(AnlQ, this);
    // bindParams does not set blnAcc. It comes from the current row of ListQ through this link, so
    // the lower grid follows the cursor of the upper one. Init removes the link when the lower
    // grid is not wanted.
    AnlQ->setDataSource(ListDS);

    auto *splitter = new QSplitter(Qt::Vertical, PanelMain);
    // The list grid comes from the base form and is moved into the splitter, so the user can
    // divide the height between the two grids.
    ListGr->setParent(splitter);
    splitter->addWidget(ListGr);
    AnlG = new controls::TKivDBGrid(splitter);
    AnlG->setObjectName(QStringLiteral("AnlG"));
    AnlG->setQuery(AnlQ);
    AnlG->SetEditByDefault(false);
    AnlG->SetColumns({column("ANL", "Аналитика", 100), column("ANLACCNAMED", "Наименование", 240),
                      column("CLIENTSELF", "Фирма", 120), column("FROMDATE", "Действует с", 80),
                      column("TODATE", "Действует по", 80)});
    splitter->addWidget(AnlG);
    PanelMain->layout()->addWidget(splitter);

    detail::addStatusPanels(*this, PeriodPanel, FirmPanel, CountPanel);

    // The handlers run inside ui::guarded because Qt does not support exceptions that leave a
    // slot, and the database calls in them can throw.
    const auto on = [this](QAbstractButton *b, void (TBlnAccListForm::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); });
    };
    on(NewBtn, &TBlnAccListForm::NewClick);
    on(EditBtn, &TBlnAccListForm::EditClick);
    on(DeleteBtn, &TBlnAccListForm::DeleteClick);
    const auto onItem = [this](QAction *a, void (TBlnAccListForm::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); });
    };
    onItem(NewMI, &TBlnAccListForm::NewClick);
    onItem(EditMI, &TBlnAccListForm::EditClick);
    onItem(DeleteMI, &TBlnAccListForm::DeleteClick);
    on(CopyBtn, &TBlnAccListForm::CopyToFirmClick);
    on(StandardBtn, &TBlnAccListForm::StandardPlanClick);
    on(FirmBtn, &TBlnAccListForm::SelectFirmClick);
    on(DateBtn, &TBlnAccListForm::SetDateClick);
    on(PeriodBtn, &TBlnAccListForm::SetPeriodClick);
    on(UnlimitedLeftBtn, &TBlnAccListForm::UnlimitedLeftClick);
    on(UnlimitedRightBtn, &TBlnAccListForm::UnlimitedRightClick);
}

// The query hooks capture this form, and the queries may still be alive after this body has run.
// They are detached first so that none is called on a partly destroyed form.
TBlnAccListForm::~TBlnAccListForm()
{
    m_going = true;
    ListQ->AfterOpen = nullptr;
    ListQ->BeforeOpen = nullptr;
    AnlQ->BeforeOpen = nullptr;
}

// Null when the form has no view or one of another class.
TBlnAccList *TBlnAccListForm::AccView() const
{
    return dynamic_cast<TBlnAccList *>(View());
}

// Gives both queries the same firm and period, so the two grids show the same slice of the chart.
// The blnAcc parameter of AnlQ is left to its data source.
void TBlnAccListForm::bindParams(controls::TKivQuery &query)
{
    const TBlnAccList *view = AccView();
    if (!view)
        return;
    controls::SetParamValue(query, QStringLiteral("cdClientSelf"), view->cdClientSelf);
    // A bound that is off is sent as an empty value, while the view keeps its date. With StopDate
    // 31 December and UseStopDate false, ToDate is bound empty, and switching the bound on again
    // brings 31 December back.
    controls::SetParamValue(query, QStringLiteral("FromDate"),
                            view->UseStartDate ? detail::toDate(view->StartDate) : QVariant());
    controls::SetParamValue(query, QStringLiteral("ToDate"),
                            view->UseStopDate ? detail::toDate(view->StopDate) : QVariant());
}

void TBlnAccListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    DataSets() << AnlQ;
    TBlnAccList *view = AccView();
    if (!view)
        return;
    if (view->cdClientSelf == 0)
        setWindowTitle(QStringLiteral("Стандартный план счетов"));
    FirmPanel->setText(firmName(view->cdClientSelf));
    // Without the settings object, or with AnlOld equal to 0 or absent, the analytic accounts are
    // not shown.
    const bool anlOld =
        shell::DBIni && shell::DBIni->ReadInteger(QStringLiteral("General"), QStringLiteral("AnlOld"), 0) != 0;
    AnlG->setVisible(anlOld);
    // Hiding the grid is not enough: SetPeriod opens AnlQ if the grid is shown or the query still
    // has a data source, so both must be off to keep it closed.
    if (!anlOld)
        AnlQ->setDataSource(nullptr);
    // Must come after the choice above, which decides whether AnlQ opens, and before the Locate
    // below, which needs the rows loaded.
    SetPeriod();
    if (!view->BlnAcc.isEmpty())
        ListQ->Locate(QStringLiteral("BLNACC"), view->BlnAcc);
    UpdateActions();
}

// Reloads the lists from the view's current firm and period and keeps the cursor on the same
// account where it still exists. It has to be called after each change to those fields.
void TBlnAccListForm::SetPeriod()
{
    TBlnAccList *view = AccView();
    if (!view)
        return;
    // Read before the query is closed. The place is kept by account text and not by key, because
    // after a change of firm the same account can have another key.
    const QString account = fieldText(*ListQ, "BLNACC");
    // The analytic query is closed before the accounts and opened after them, since its account
    // parameter comes from their current row.
    AnlQ->Close();
    ListQ->Close();
    PeriodPanel->setText(
        detail::periodText(QString(), view->UseStartDate, view->StartDate, view->UseStopDate, view->StopDate, false));
    UnlimitedLeftBtn->setChecked(!view->UseStartDate);
    UnlimitedRightBtn->setChecked(!view->UseStopDate);
    ListQ->Open();
    if (!account.isEmpty())
        ListQ->Locate(QStringLiteral("BLNACC"), account);
    // isVisibleTo asks whether the grid would show if the form did, so it also works during Init,
    // when the window may not be on screen yet; isVisible would be false then.
    if (AnlG->isVisibleTo(this) || AnlQ->dataSource())
        AnlQ->Open();
}

// The view is changed before SetPeriod because the binding reads the firm from it. Choosing the
// firm already shown reloads nothing.
void TBlnAccListForm::SetcdClientSelf(int firm)
{
    TBlnAccList *view = AccView();
    if (!view || view->cdClientSelf == firm)
        return;
    view->cdClientSelf = firm;
    FirmPanel->setText(firmName(firm));
    SetPeriod();
}

void TBlnAccListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    // DeleteBtn stands for the whole set: while it is null the buttons below have not been made.
    if (!DeleteBtn)
        return;
    const TBlnAccList *view = AccView();
    // The standard chart, firm 0, cannot be changed from this window: new, edit, delete and the
    // firm choice are off, while copying to a firm stays possible. In selection mode new, copy,
    // standard, firm and period are off, so the caller's firm and period hold.
    const bool standard = view && view->cdClientSelf == 0;
    const bool select = SelectMode();
    // DeleteClick acts on the grid that has the focus, so the button depends on the rows of that
    // same grid.
    const controls::TKivQuery *focused = AnlG && AnlG->hasFocus() ? AnlQ : ListQ;
    DeleteBtn->setEnabled(!standard && !focused->IsEmpty());
    NewBtn->setEnabled(!standard && !select);
    EditBtn->setEnabled(!standard && !ListQ->IsEmpty());
    CopyBtn->setEnabled(!ListQ->IsEmpty() && !select);
    StandardBtn->setEnabled(!standard && !select);
    FirmBtn->setEnabled(!standard && !select);
    for (QAbstractButton *b : {DateBtn, PeriodBtn, UnlimitedLeftBtn, UnlimitedRightBtn})
        b->setEnabled(!select);
    // The menu items copy the state of the buttons, so each rule above is written once.
    NewMI->setEnabled(NewBtn->isEnabled());
    EditMI->setEnabled(EditBtn->isEnabled());
    DeleteMI->setEnabled(DeleteBtn->isEnabled());
}

bool TBlnAccListForm::IsModified()
{
    return ListQ->HasChanges() || AnlQ->HasChanges();
}

bool TBlnAccListForm::Save()
{
    // Starts as false, so the save counts as failed unless SaveDataSets reports otherwise.
    bool success = false;
    controls::SaveDataSets({AnlQ, ListQ}, success);
    return success;
}

void TBlnAccListForm::RefreshData()
{
    shell::ReopenAndLocate(*ListQ, QStringLiteral("CDBLNACC"));
}

// The key -1 asks the card for a new account. Nothing is added to the list here; the new row
// appears when the notification handled in WMViewNotify arrives.
void TBlnAccListForm::NewClick()
{
    views::TView::Show(views::TEntryPoints::instance().MakeView(QStringLiteral("TBlnAcc"), {-1}));
}

void TBlnAccListForm::EditClick()
{
    if (!ListQ->IsEmpty())
        views::TView::Show(
            views::TEntryPoints::instance().MakeView(QStringLiteral("TBlnAcc"), {fieldInt(*ListQ, "CDBLNACC")}));
}

// Removes the current row of the focused grid after a question whose default answer is No. A
// deleted analytic row waits in the cache of AnlQ until Save.
void TBlnAccListForm::DeleteClick()
{
    controls::TKivQuery *query = AnlG->hasFocus() ? AnlQ : ListQ;
    if (query->IsEmpty())
        return;
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Подтверждение действия"),
                                                 QStringLiteral("Удалить запись?"), ui::MessageKind::Confirmation,
                                                 {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        != ui::Button::Yes)
        return;
    query->Delete();
    UpdateActions();
}

// Makes one day the whole period by writing it to both dates. The flags are not changed: with the
// left bound off, choosing 15 March sends an empty FromDate and 15 March as ToDate.
void TBlnAccListForm::SetDateClick()
{
    TBlnAccList *view = AccView();
    double date = toDays(view->StopDate);
    if (!controls::SelectDate(date, this))
        return;
    view->StartDate = view->StopDate = fromDays(date);
    SetPeriod();
}

void TBlnAccListForm::SetPeriodClick()
{
    TBlnAccList *view = AccView();
    // The dialog works on local copies, so cancelling it leaves the view's period as it was.
    double start = toDays(view->StartDate);
    double stop = toDays(view->StopDate);
    if (!controls::SelectPeriod(start, stop, this))
        return;
    view->StartDate = fromDays(start);
    view->StopDate = fromDays(stop);
    SetPeriod();
}

void TBlnAccListForm::UnlimitedLeftClick()
{
    // The flag is flipped and the button follows it in SetPeriod, so the two cannot drift apart.
    // StartDate is not touched.
    AccView()->UseStartDate = !AccView()->UseStartDate;
    SetPeriod();
}

void TBlnAccListForm::UnlimitedRightClick()
{
    AccView()->UseStopDate = !AccView()->UseStopDate;
    SetPeriod();
}

void TBlnAccListForm::SelectFirmClick()
{
    // Holds the current firm on entry and the chosen one on return.
    int firm = AccView()->cdClientSelf;
    QString name;
    bool accepted = false;
    views::ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QStringLiteral("BlnAccFirm"), firm, name,
                                           accepted, nullptr);
    if (accepted)
        SetcdClientSelf(firm);
}

void TBlnAccListForm::StandardPlanClick()
{
    ShowBlnAccList(0, QString());
}

// Copies the selected accounts, or the current one if none is selected, to a firm the user picks,
// then opens that firm's chart with the same period.
void TBlnAccListForm::CopyToFirmClick()
{
    TBlnAccList *view = AccView();
    int firm = 0;
    QString name;
    bool accepted = false;
    views::ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QStringLiteral("BlnAccCopy"), firm, name,
                                           accepted, nullptr);
    if (!accepted)
        return;
    QStringList keys = ListGr->SelectedKeys();
    if (keys.isEmpty() && !ListQ->IsEmpty())
        keys << QString::number(fieldInt(*ListQ, "CDBLNACC"));
    // Holds the old keys that Copy_BlnAcc reported as copied. One call can report several
    // accounts, and those are not copied again: with 10 and 11 selected, if the call for 10
    // reports both, 11 is skipped.
    std::set<int> copied;
    // The loop moves the list's cursor, and the grid should not follow it. The call must be paired
    // with EnableControls on both ways out, which is why the exception is caught and thrown again.
    ListQ->DisableControls();
    try {
        data::Connection &db = *ListQ->connection();
        for (const QString &text : keys) {
            const int key = text.toInt();
            if (copied.count(key) || !ListQ->Locate(QStringLiteral("CDBLNACC"), key))
                continue;
            data::Query copy(db);
            copy.setSQL(QStringLiteral("select CdBlnAccOld, CdBlnAccNew from Copy_BlnAcc(:K, :F, :FD, :TD, :N)"));
            copy.ParamByName(QStringLiteral("K")).setAsInteger(key);
            // Firm and period are read from the parameters of ListQ, so the copy uses exactly the
            // values with which the rows on screen were selected.
            copy.ParamByName(QStringLiteral("F")).setValue(ListQ->ParamByName(QStringLiteral("cdClientSelf")).Value());
            copy.ParamByName(QStringLiteral("FD")).setValue(ListQ->ParamByName(QStringLiteral("FromDate")).Value());
            copy.ParamByName(QStringLiteral("TD")).setValue(ListQ->ParamByName(QStringLiteral("ToDate")).Value());
            copy.ParamByName(QStringLiteral("N")).setAsInteger(firm);
            // Each key has its own transaction, so accounts already copied stay copied if a later
            // one fails.
            detail::inTransaction(db, [&] {
                copy.Open();
                // The rows are read to the end inside the transaction, because a procedure that is
                // selected from does its work as its rows are fetched.
                for (; !copy.Eof(); copy.Next())
                    copied.insert(copy.Fields(0)->AsInteger());
                copy.Close();
            });
        }
    } catch (...) {
        ListQ->EnableControls();
        throw;
    }
    ListQ->EnableControls();
    auto list = views::TView::make<TBlnAccList>(QStringLiteral("ID=-10000"));
    // These fields replace the session's values set by the constructor, and must be in place
    // before Show, since Init reads them.
    list->cdClientSelf = firm;
    list->StartDate = view->StartDate;
    list->StopDate = view->StopDate;
    list->UseStartDate = view->UseStartDate;
    list->UseStopDate = view->UseStopDate;
    views::TView::Show(std::move(list));
}

void TBlnAccListForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == kNotifyAccountSaved) {
        ListQ->Close();
        ListQ->Open();
        // The account is found by key because its text may have been changed in the card.
        ListQ->Locate(QStringLiteral("CDBLNACC"), Message.payload().toInt());
    }
    TViewListForm::WMViewNotify(Message);
}

void TBlnAccListForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = AnlG->layoutDesc();
    // The node name AnlG must match the one in SaveSettings, or the stored layout is not found.
    controls::LoadGridLayoutNode(Node, layout, AnlQ, QStringLiteral("AnlG"));
    AnlG->applyLayoutDesc(layout);
}

void TBlnAccListForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, AnlG->layoutDesc(), AnlQ, QStringLiteral("AnlG"));
    controls::WriteXmlInt(Node, QStringLiteral("AnlG_Height"), AnlG->height());
    // An empty list has no current account, so no key is written.
    if (!ListQ->IsEmpty())
        controls::WriteXmlInt(Node, QStringLiteral("cdBlnAcc"), fieldInt(*ListQ, "CDBLNACC"));
}

void ShowBlnAccList(int firm, const QString &kind)
{
    views::TRefer *kept = nullptr;
    // The name is the reference's own name, an underscore and the kind: kind X gives blnAccRef_X.
    // A window found under it is shown again instead of making another.
    if (views::ReferenceCollector().FindInstance(kept, QStringLiteral("blnAccRef_") + kind) && kept) {
        kept->ShowModal();
        return;
    }
    auto list = views::TView::make<TBlnAccList>(firm != 0 ? QStringLiteral("ID=0") : QStringLiteral("ID=-10000"));
    list->SetReferenceKind(kind);
    // Set after construction, which took the session's firm, and before ShowModal loads the list.
    list->cdClientSelf = firm;
    list->ShowModal();
}

void RegisterBlnAccList()
{
    views::ReferenceCollector().RegisterReference(views::referClass<TBlnAccList>());
    // The first argument is the ID and the second the account to stand on; left out, they are 0
    // and an empty text.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TBlnAccList"), [](const QVariantList &args) {
        const int id = args.value(0, 0).toInt();
        views::ViewPtr<views::TView> view =
            views::TView::make<TBlnAccList>(QStringLiteral("ID=%1").arg(id), args.value(1).toString());
        return view;
    });
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowBlnAccList"), [](const QVariantList &args) {
        ShowBlnAccList(args.value(0, 0).toInt(), args.value(1).toString());
        return QVariant();
    });
}

} // namespace accounting
