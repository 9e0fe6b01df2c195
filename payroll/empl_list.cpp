/*
 * Shows the staff of a firm or department and serves as a reference for picking an employee, by
 * client key or by personnel number. The view holds the firm to list; the form's RefreshList reads
 * it, reopens the query and returns to the user's row. For input, InputValue takes the firm from
 * the caller's context, runs the window and reads back the values that StoreSelection took from
 * the current row. The buttons open other windows through entry points, delete an employee by a
 * stored procedure or switch the session to another firm.
 */
#include "payroll/empl_list.h"
#include "payroll/empl_pay_card.h"

#include "payroll/ndfl2_statement.h"
#include "payroll/payroll_common.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/field.h"
#include "platform/data/stored_proc.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/client_hooks.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace payroll {

using detail::column;
using detail::displayHidden;
using detail::fieldInt;
using detail::fieldText;

namespace {

// Makes a column the user fills from a reference. The field holds the text shown and the key field
// the chosen key: UCHASTOK is displayed, for instance, while CDUCHASTOK is what the update
// statement stores.
controls::TKivColumnDesc referenceColumn(const char *field, const char *title, int width, const char *reference,
                                         const char *key)
{
    controls::TKivColumnDesc c = column(field, title, width);
    c.ReadOnly = false;
    c.Kind = controls::ColumnKind::Reference;
    c.Reference = QLatin1String(reference);
    c.KeyFieldName = QLatin1String(key);
    return c;
}

// RefreshList binds both parameters before each opening. SHOWCHILD is 1 normally and 101 when the
// dismissed are wanted too, the same two values contextMode returns.
const QString kEmployeeListSQL = QStringLiteral("select * from SELECT_EMPLOYEELIST(:CDCLIENTSELF, :SHOWCHILD)");

// The client sign of a firm (a department has its own).
constexpr int kEmplListFirmSign = 3;

} // namespace

// --- the view and the references ----------------------------------------------

TEmplList::TEmplList(Token token, const QString &params)
    : TViewList(token, params)
    , m_cdClientSelf(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0)
{
    // The list starts with the session's firm, or with 0 when there is no session store. The key
    // field has to be the one the form's query uses, CDCLIENT.
    SetKeyFieldName(QStringLiteral("CDCLIENT"));
}

std::unique_ptr<views::TViewForm> TEmplList::FormClass()
{
    return std::make_unique<TEmplListForm>();
}

// Choosing the same firm again does not reopen the list. While there is no form the firm is only
// remembered, and RefreshList picks it up when the form is initialised.
void TEmplList::SetFirm(int firm)
{
    if (firm == m_cdClientSelf)
        return;
    m_cdClientSelf = firm;
    if (auto *form = dynamic_cast<TEmplListForm *>(Form()))
        form->RefreshList();
}

// A missing context and a context without a firm are treated alike: both fall back on
// kOwnFirmClient, so the lookups have a firm to ask for in either case.
int TEmplList::ContextFirm(controls::TobContext *Context)
{
    if (!Context)
        return shell::kOwnFirmClient;
    const rtl::Variant firm = Context->GetValue(QStringLiteral("cdClientSelf"));
    return firm.isEmpty() || firm.isNull() ? shell::kOwnFirmClient : firm.toInt();
}

// Searches only the staff list of the context's firm. The mode is fixed at 1 here, so the
// dismissed are not looked up, whereas TEmplListTabNom lets the context ask for them.
void TEmplList::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    Accept = false;
    QueryValue(QStringLiteral("select Client from Select_EmployeeList(:FIRM, 1) where cdClient = :K"),
               {{QStringLiteral("FIRM"), ContextFirm(Context)}, {QStringLiteral("K"), cdVal}}, Val, Accept);
}

// The arguments are not used: the firm arrives later, with the context that InputValue receives.
views::ViewPtr<views::TRefer> TEmplList::CreateForInput(int, const QString &, bool, controls::TobContext *)
{
    return TView::make<TEmplList>(QString());
}

// The values are cleared before anything is checked, so a closed or empty list leaves no employee
// from an earlier choice behind.
void TEmplList::StoreSelection()
{
    shell::TVariantMap &values = Values();
    values.Clear();
    auto *form = dynamic_cast<TEmplListForm *>(Form());
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty())
        return;
    values.SetValue(QStringLiteral("cdClient"), fieldInt(*form->ListQ, "CDCLIENT"));
    values.SetValue(QStringLiteral("Client"), fieldText(*form->ListQ, "CLIENT"));
    values.SetValue(QStringLiteral("TabNom"), fieldText(*form->ListQ, "TABNOM"));
}

// The firm is assigned directly instead of through SetFirm, since the window that Execute runs
// reads it when it loads the list. When the choice is cancelled, cdVal and Val keep what the
// caller passed in.
void TEmplList::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    m_cdClientSelf = ContextFirm(Context);
    Accept = Execute();
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdClient")).toInt();
    Val = Values().GetValue(QStringLiteral("Client")).toString();
}

namespace {

// Mode 101 (the dismissed too) when the context's Full_Mode is 1.
int contextMode(controls::TobContext *Context)
{
    return Context && Context->GetValue(QStringLiteral("Full_Mode")).toInt() == 1 ? 101 : 1;
}

} // namespace

// Here the code is a personnel number, not a client key. Code 0 is accepted as "nobody" and
// empties the name and the context's two values. Any other code needs exactly one match, and the
// context then receives the client key behind the number.
void TEmplListTabNom::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    if (cdVal == 0) {
        Val.clear();
        Accept = true;
        if (Context) {
            Context->Values().SetValue(QStringLiteral("cdClient"), 0);
            Context->Values().SetValue(QStringLiteral("TabNom"), QString());
        }
        return;
    }
    Accept = false;
    if (!shell::DrugDataModule)
        return;
    data::Query q(shell::DrugDataModule->MainBase());
    // The number is typed as digits: "0123" and "123" are one number.
    q.setSQL(QStringLiteral("select Client, cdClient, TabNom from Select_EmployeeList(:FIRM, :MODE) "
                            "where TabNom similar to '0*' || :N"));
    q.ParamByName(QStringLiteral("FIRM")).setValue(ContextFirm(Context));
    q.ParamByName(QStringLiteral("MODE")).setValue(contextMode(Context));
    // The number is bound as text because it is appended to the pattern: 123 gives '0*123', which
    // matches "123" and "00123" but not "1230".
    q.ParamByName(QStringLiteral("N")).setValue(QString::number(cdVal));
    q.Open();
    int rows = 0;
    QString name;
    QString number;
    int client = 0;
    // Two rows are enough to know that the number is ambiguous, so reading stops there. With no
    // row at all Accept stays false and no message is shown.
    for (; !q.Eof() && rows < 2; q.Next(), ++rows) {
        name = q.Fields(0)->AsString();
        client = q.Fields(1)->AsInteger();
        number = q.Fields(2)->AsString().trimmed();
    }
    q.Close();
    if (rows > 1) {
        ui::DialogService::instance().MessageBox(
            QStringLiteral("Ошибка подбора по табельному номеру"),
            QStringLiteral("Существует более одного сотрудника с табельным номером") + QString::number(cdVal),
            ui::MessageKind::Error, {ui::Button::Ok});
        return;
    }
    if (rows == 1) {
        Val = name;
        Accept = true;
        if (Context) {
            // This empties all the context's values, not only the two set next, while the branch
            // for code 0 above overwrites just those two.
            Context->Values().Clear();
            Context->Values().SetValue(QStringLiteral("cdClient"), client);
            // The number as stored, leading zeroes kept: the code is its value.
            Context->Values().SetValue(QStringLiteral("TabNom"), number);
        }
    }
}

views::ViewPtr<views::TRefer> TEmplListTabNom::CreateForInput(int, const QString &, bool, controls::TobContext *)
{
    return TView::make<TEmplListTabNom>(QString());
}

// WideMode is set before the base method runs the window, because RefreshList derives the query's
// mode from it. The base returns the client key in cdVal, which is then replaced by the personnel
// number, the code of this reference. "0123" becomes 123, a code GetValue finds again, while the
// context keeps the text with its zero.
void TEmplListTabNom::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    WideMode = contextMode(Context) == 101;
    TEmplList::InputValue(cdVal, Val, Accept, Context);
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("TabNom")).toString().trimmed().toInt();
    if (Context) {
        Context->Values().SetValue(QStringLiteral("cdClient"), Values().GetValue(QStringLiteral("cdClient")));
        Context->Values().SetValue(QStringLiteral("TabNom"),
                                   Values().GetValue(QStringLiteral("TabNom")).toString().trimmed());
    }
}

// --- the window -----------------------------------------------------------------

TEmplListForm::TEmplListForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("EmplListForm"));
    setWindowTitle(QStringLiteral("Штат"));
    resize(1000, 560);
    MainMI->setTitle(QStringLiteral("Список"));

    ListQ->setSQL(kEmployeeListSQL);
    ListQ->setKeyField(QStringLiteral("CDCLIENT"));
    // The reference columns write the current move.
    ListUpd->setModifySQL(QStringLiteral(
        "update EmployeeMove EM set EM.cdPayGraph = :cdPayGraph, EM.cdBrigade = :cdBrigade, EM.cdUchastok = "
        ":cdUchastok, EM.cdPayForm = :cdPayForm, EM.Debet = :Debet, EM.Debet_Anl = :Debet_Anl where "
        "EM.cdEmployeeMove = :old_cdEmployeeMove"));
    // Runs after each opening, so the count in the status bar follows the firm and the mode. An
    // empty set skips the walk and shows 0.
    ListQ->AfterOpen = [this](data::DataSet &set) {
        int count = 0;
        if (!set.IsEmpty()) {
            // Counting moves the cursor; the row the user was on stays.
            const int key = fieldInt(set, "CDCLIENT");
            for (set.First(); !set.Eof(); set.Next())
                ++count;
            set.Locate(QStringLiteral("CDCLIENT"), key);
        }
        StatusPanel2->setText(QStringLiteral("Сотрудников %1").arg(count));
        UpdateActions();
    };
    // Keeps GlbRec on the employee under the cursor; his key is stored both as the document and as
    // the move.
    ListQ->AfterScroll = [this](data::DataSet &set) {
        const int key = fieldInt(set, "CDCLIENT");
        GlbRec().SetcdDocum(key);
        GlbRec().cdMove = key;
    };

    // The section and the debit account are chosen within the row's
    // department; the account brings its analytic.
    const auto rowContext = [this](const char *name, const QStringList &fields) {
        auto *c = new controls::TobContext(this);
        // The columns below refer to their context by this name, so the strings have to agree.
        c->setObjectName(QLatin1String(name));
        controls::TobContextItem &i = c->Items().Add(QStringLiteral("cdClientSelf"));
        i.SetDataSet(ListQ);
        i.SetExpression(QStringLiteral("CDCLIENTWHERE"));
        c->SetFieldList(fields);
        return c;
    };
    rowContext("RowDepC", {});
    // The pair reads as list field = value of the chosen account: Analytic goes to DEBET_ANL,
    // which the update statement writes together with the account.
    rowContext("RowDebetC", {QStringLiteral("DEBET_ANL=Analytic")});
    controls::TKivColumnDesc uchastok = referenceColumn("UCHASTOK", "Участок", 120, "UchastokRef", "CDUCHASTOK");
    uchastok.Context = QStringLiteral("RowDepC");
    // The account serves as its own key: the field and the key field are both DEBET, so what is
    // shown is also what is stored.
    controls::TKivColumnDesc debet = referenceColumn("DEBET", "Дебет", 60, "BlnAccRef", "DEBET");
    debet.RefDirectInput = true;
    debet.Context = QStringLiteral("RowDebetC");
    // The editable columns are the five reference ones, and the key field of each has its
    // parameter in the update statement above. A further editable column needs its field added
    // there, or the change would not reach EmployeeMove.
    ListGr->SetColumns({column("CLIENT", "Ф.И.О.", 200),
                        column("CLIENTWHERE", "Подразделение", 140),
                        uchastok,
                        column("TABNOM", "Таб.№", 50),
                        referenceColumn("PAYFORM", "Форма оплаты", 100, "PayFormRef", "CDPAYFORM"),
                        column("CLIENTFIRM", "Организация", 120),
                        column("SEX", "Пол", 40),
                        column("MOVESIGNDESC", "Признак работы", 90),
                        column("DATEFILL", "Дата приема", 75),
                        column("DATEBORN", "Дата рождения", 75),
                        column("RETIRING", "Пенсионный код", 100),
                        column("ACCOUNT", "Код банк.карты", 120),
                        column("TARIF", "Оклад/тариф", 70),
                        column("DOLGNOST", "Должность", 120),
                        column("CATEG", "Категория", 90),
                        column("FAMILYSTATE", "Сем.положение", 90),
                        column("INN", "ИНН", 90),
                        column("ACCMAESTRO", "Карточка MAESTRO", 100),
                        referenceColumn("GRAPHNAME", "График", 120, "PayGraphRef", "CDPAYGRAPH"),
                        column("CLASS", "Разряд", 60),
                        referenceColumn("BRIGADE", "Бригада", 100, "ClientRef", "CDBRIGADE"),
                        column("CDPAYFORM", "Код формы оплаты", 50),
                        debet,
                        column("DEBET_ANL", "Аналитика дебет", 90),
                        column("CDCLIENT", "Код", 50, false),
                        column("CDEMPLOYEEMOVE", "Код движения", 50, false)});

    const auto button = [this](const char *name, const char *hint, const char *glyph, bool toggles = false) {
        QAbstractButton *b =
            makeSpeedButton(SpeedBtnPanel, QLatin1String(name), QString::fromUtf8(hint), QLatin1String(glyph), toggles);
        addSpeedButton(b);
        return b;
    };
    NewSBtn = button("NewSBtn", "Новый документ <F3>", "New");
    EditSBtn = button("EditSBtn", "Редактировать документ <F4>", "Edit");
    DelSBtn = button("DelSBtn", "Удалить документ <Ctrl+Delete>", "Delete");
    SaveSBtn = button("SaveSBtn", "Сохранить", "Save");
    FirmSBtn = button("FirmSBtn", "Выбрать фирму (подразделение)", "FirmSelect");
    ShowNoFirmSubB = button("ShowNoFirmSubB", "Сотрудники не в штате", "PersonSelect", true);
    PayEmplCardBtn = button("PayEmplCardBtn", "Карточка сотрудника по расчету З/П", "View");
    PayRollAll = button("PayRollAll", "Расшифровка НУ по сотруднику", "Panels");
    // These are the keys the buttons' hints promise, so a change here has to be made in the hint
    // as well.
    NewSBtn->setShortcut(QKeySequence(Qt::Key_F3));
    EditSBtn->setShortcut(QKeySequence(Qt::Key_F4));
    DelSBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(NewSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { NewSBtnClick(); }, this); });
    connect(EditSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { EditSBtnClick(); }, this); });
    connect(DelSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { DelSBtnClick(); }, this); });
    connect(SaveSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveSBtnClick(); }, this); });
    connect(FirmSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { FirmSBtnClick(); }, this); });
    connect(ShowNoFirmSubB, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { ShowNoFirmSubBClick(); }, this); });
    connect(PayEmplCardBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { PayEmplCardBtnClick(); }, this); });
    connect(PayRollAll, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { PayRollAllClick(); }, this); });
    if (EditNavBtn) {
        // Drops what was connected from this button to the form before, so that one click runs
        // EditSBtnClick and not a second handler besides.
        EditNavBtn->disconnect(this);
        connect(EditNavBtn, &QAbstractButton::clicked, this,
                [this] { ui::guarded([this] { EditSBtnClick(); }, this); });
    }
    using B = controls::TobNavigateBtn;
    // The navigator is limited to moving and refreshing; adding and deleting go through the
    // buttons above, which open the employee card or call the delete procedure.
    ListDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});

    NDFL_2 = PrintMI->addAction(QStringLiteral("2 НДФЛ"));
    NDFL_2->setObjectName(QStringLiteral("NDFL_2"));
    connect(NDFL_2, &QAction::triggered, this, [this] { ui::guarded([this] { NDFL_2Click(); }, this); });

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel2 = new QLabel(this);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    // The order of the calls is the order on the bar: date, firm, count. The stretch of 1 gives
    // the spare width to the firm's name.
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);
    statusBar()->addWidget(StatusPanel2);
}

// Both handlers capture this form, and AfterOpen writes to its label. Clearing them keeps a late
// event of the query from reaching a form that is being destroyed.
TEmplListForm::~TEmplListForm()
{
    ListQ->AfterOpen = nullptr;
    ListQ->AfterScroll = nullptr;
}

// The result is null when the form has no view or one of another class, so callers have to test
// it.
TEmplList *TEmplListForm::EmplView() const
{
    return dynamic_cast<TEmplList *>(View());
}

// When the base cancels, the method stops before the buttons are checked and before the list is
// queried.
void TEmplListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The windows of the employee card and of the pay breakdowns come with
    // their own parts; until then their buttons say so.
    const auto offer = [&entries](QAbstractButton *button, const char *entry) {
        const bool available = entries.HasView(QLatin1String(entry));
        button->setEnabled(available);
        if (!available)
            button->setToolTip(button->toolTip() + QLatin1Char('\n') + views::notAvailableText());
    };
    // New and edit open the same card window, so both depend on the same entry.
    offer(NewSBtn, "TEmployeeFull");
    offer(EditSBtn, "TEmployeeFull");
    offer(PayEmplCardBtn, "TEmplPayCard.Create");
    offer(PayRollAll, "TPayRollAll.Create");
    // The report menu is optional: its builder is called only when registered, and it gets the
    // menu bar to fill.
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                       {QVariant::fromValue<QObject *>(menuBar()), QStringLiteral("EmplListMain")});
    RefreshList();
}

void TEmplListForm::RefreshData()
{
    RefreshList();
}

int TEmplListForm::currentEmployee() const
{
    return fieldInt(*ListQ, "CDCLIENT");
}

// Key 0 means there is no row to go to, so the cursor stays where it is; the same holds while the
// list is closed.
void TEmplListForm::locate(int cdClient)
{
    if (cdClient != 0 && ListQ->Active())
        ListQ->Locate(QStringLiteral("CDCLIENT"), cdClient);
}

// Reloads the list for the view's firm and mode: it notes the current employee, renews the status
// texts and the caption, reopens the query and goes back to him. Without a view there is no firm
// to ask for and nothing happens.
void TEmplListForm::RefreshList()
{
    TEmplList *view = EmplView();
    if (!view)
        return;
    // The key has to be read before the query is closed, since the current row is gone after that.
    const int key = currentEmployee();
    const int firm = view->cdClientSelf();
    QString firmName;
    int sign = 0;
    int parent = 0;
    shell::GetClientInfo(firm, firmName, sign, parent);
    const QDate today = QDate::currentDate();
    StatusPanel0->setText(today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ")
                          + QLocale().dayName(today.dayOfWeek(), QLocale::LongFormat));
    // Firm 0 is the list of employees outside any staff, requested by ShowNoFirmSubBClick, so it
    // gets a fixed text instead of a firm's name.
    StatusPanel1->setText(firm == 0 ? QStringLiteral("Сотрудники не в штате") : firmName);
    // The caption names the firm the staff belongs to: a department's parent,
    // a firm itself (its parent is the holding, whose staff this is not).
    QString parentName;
    if (parent != 0 && sign != kEmplListFirmSign)
        shell::GetClientName(parent, parentName);
    // The parent's name stays empty for a firm or for a client without a parent, and the caption
    // then uses the client's own name.
    setWindowTitle(QStringLiteral("Штат ") + (parentName.isEmpty() ? firmName : parentName));
    // The query is closed first so that the new parameter values take effect with the opening
    // below.
    if (ListQ->Active())
        ListQ->Close();
    ListQ->ParamByName(QStringLiteral("CDCLIENTSELF")).setValue(firm);
    ListQ->ParamByName(QStringLiteral("SHOWCHILD")).setValue(view->WideMode ? 101 : 1);
    ListQ->Open();
    locate(key);
}

// When a client was saved, the list is reloaded and the cursor goes to the key the message
// carries. RefreshList itself returns to the previous row, so the second locate has to follow it.
// The base class gets the message whatever its code.
void TEmplListForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == views::kNotifyClientSaved) {
        RefreshList();
        locate(Message.payload().toInt());
    }
    TViewListForm::WMViewNotify(Message);
}

bool TEmplListForm::hidden(const char *key, int firm) const
{
    return displayHidden(key, firm);
}

namespace {

// Opens an entry of another part when this build has it.
void openEntry(const QString &name, const QVariantList &args)
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (!entries.HasView(name)) {
        shell::InfoBox(views::notAvailableText());
        return;
    }
    views::TView::Show(entries.MakeView(name, args));
}

} // namespace

void TEmplListForm::EditSBtnClick()
{
    if (ListQ->IsEmpty())
        return;
    // The setting is read for the session's firm, not for the firm the list happens to show.
    if (hidden("HIDE_FULL_EMPL_CARD", shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0)) {
        shell::InfoBox(QStringLiteral("Карточка сотрудника закрыта для просмотра"));
        return;
    }
    openEntry(QStringLiteral("TEmployeeFull"), {QStringLiteral("ID=%1").arg(currentEmployee())});
}

void TEmplListForm::NewSBtnClick()
{
    // Passes -1 where EditSBtnClick passes the key of an existing employee.
    openEntry(QStringLiteral("TEmployeeFull"), {QStringLiteral("ID=-1")});
}

// True means that the delete procedure ran. An empty list, a missing right, a declined question or
// a missing data module gives false, with nothing deleted.
bool TEmplListForm::DelSBtnClick()
{
    if (ListQ->IsEmpty())
        return false;
    const int key = currentEmployee();
    // The employee's firm; outside every staff the list's own.
    int firm = fieldInt(*ListQ, "CDCLIENTFIRM");
    if (firm == 0 && EmplView())
        firm = EmplView()->cdClientSelf();
    // The right is checked before the question, so nobody confirms a deletion that would then be
    // refused.
    if (!shell::CheckFirmRight(1003, firm, true))
        return false;
    if (shell::Confirm(QStringLiteral("Вы уверены, что хотите удалить все сведения о сотруднике?")) != ui::Button::Yes)
        return false;
    // The neighbour is looked up before the deletion, as the place of the deleted row cannot be
    // found afterwards. Past the last row it is 0 and the locate below does nothing. The cursor
    // has now left the employee, so the procedure must get the key saved at the start.
    ListQ->Next();
    const int next = ListQ->Eof() ? 0 : currentEmployee();
    if (!shell::DrugDataModule)
        return false;
    data::StoredProc proc(shell::DrugDataModule->MainBase());
    proc.setStoredProcName(QStringLiteral("DELETE_EMPLOYEE"));
    proc.ParamByName(QStringLiteral("ACDCLIENT")).setValue(key);
    proc.ExecProc();
    RefreshList();
    locate(next);
    return true;
}

// Returns false, with nothing changed, when there is no view, no chooser, no choice or no right to
// the chosen firm. The checks come first because the steps after them change the state of the
// whole session.
bool TEmplListForm::FirmSBtnClick()
{
    TEmplList *view = EmplView();
    if (!view)
        return false;
    if (!views::HasFirmChooser()) {
        shell::InfoBox(views::notAvailableText());
        return false;
    }
    const std::optional<views::ChosenFirm> chosen = views::ChooseFirm(view->cdClientSelf(), this);
    if (!chosen)
        return false;
    if (!shell::FirmAllowed(chosen->cdClient)) {
        shell::ErrorBox(QStringLiteral("Нет прав на фирму «%1»").arg(chosen->ClientName));
        return false;
    }
    // The firm is kept in the session store, in the view's context and in the shell's globals. All
    // three are set before the list is reloaded and the main caption renewed, so code reading any
    // of them meets the new firm.
    if (shell::StoreVars) {
        shell::StoreVars->SetcdClientSelf(chosen->cdClient);
        shell::StoreVars->SetcdClientFirm(chosen->cdClient);
    }
    view->Context().SetcdClientSelf(chosen->cdClient);
    view->Context().SetcdClientFirm(chosen->cdClient);
    shell::cdSignClientSelfGlb = chosen->cdSignClient;
    shell::ClientSelfGlb = chosen->ClientName;
    shell::cdAccountClientSelfGlb = rtl::Variant::fromQVariant(chosen->cdAccount);
    shell::cdClientSelfParentGlb = chosen->cdClientParent;
    // A chosen firm ends the display of employees outside any staff, so that button is released.
    ShowNoFirmSubB->setChecked(false);
    // Reloads only when the firm differs from the one listed, as SetFirm returns early otherwise.
    view->SetFirm(chosen->cdClient);
    // The main window's caption names the session's firm.
    views::TEntryPoints &points = views::TEntryPoints::instance();
    if (points.HasCall(QStringLiteral("MainWindow.ReInitCaption")))
        points.Invoke(QStringLiteral("MainWindow.ReInitCaption"), {});
    return true;
}

// The button toggles on a click, so a second click would release it while the list still shows
// firm 0; setting it checked keeps the two in step. Only the view's firm becomes 0, the session's
// firm stays, and FirmSBtnClick is the way back.
void TEmplListForm::ShowNoFirmSubBClick()
{
    ShowNoFirmSubB->setChecked(true);
    if (TEmplList *view = EmplView())
        view->SetFirm(0);
}

// Without changes nothing is saved or read again. The list is reloaded only after a successful
// save, so a save that returns false leaves the rows on screen as they are.
void TEmplListForm::SaveSBtnClick()
{
    if (!IsModified())
        return;
    const int key = currentEmployee();
    if (Save()) {
        RefreshList();
        locate(key);
    }
}

void TEmplListForm::PayEmplCardBtnClick()
{
    if (ListQ->IsEmpty())
        return;
    TEmplList *view = EmplView();
    // The setting is read for the firm in the view's context, the same context that is handed to
    // the card below.
    if (hidden("HIDE_SALARY_PARAMS", view ? view->Context().cdClientSelf() : 0)) {
        shell::InfoBox(QStringLiteral("Карточка сотрудника по расчету З/П закрыта для просмотра"));
        return;
    }
    // The card works in the list's context, for the firm the list shows.
    views::ViewPtr<TEmplPayCard> card = TEmplPayCard::Create(currentEmployee(), view ? &view->Context() : nullptr);
    // Firm 0, the list of those outside any staff, is not passed on, so the card keeps the firm it
    // was created with.
    if (view && view->cdClientSelf() != 0)
        card->Context().SetcdClientFirm(view->cdClientSelf());
    // Ownership of the card passes to Show, so the pointer must not be used after this line.
    views::TView::Show(std::move(card));
}

// Follows the same setting as the pay card, so an employee whose pay parameters are hidden cannot
// be opened through the breakdown either.
void TEmplListForm::PayRollAllClick()
{
    if (ListQ->IsEmpty())
        return;
    TEmplList *view = EmplView();
    const int firm = view ? view->Context().cdClientSelf() : 0;
    if (hidden("HIDE_SALARY_PARAMS", firm)) {
        shell::InfoBox(QStringLiteral("Карточка сотрудника по расчету З/П закрыта для просмотра"));
        return;
    }
    // The arguments are matched by position: the firm, the employee, then two zeros.
    openEntry(QStringLiteral("TPayRollAll.Create"), {firm, currentEmployee(), 0, 0});
}

// Copies what the statement needs from the current row into a plain structure, so ShowNdfl2 does
// not depend on the list's query. Its result is kept in LastNdfl2File.
void TEmplListForm::NDFL_2Click()
{
    if (ListQ->IsEmpty())
        return;
    Ndfl2Employee employee;
    employee.cdClient = currentEmployee();
    employee.cdClientFirm = fieldInt(*ListQ, "CDCLIENTFIRM");
    employee.tabNom = fieldText(*ListQ, "TABNOM");
    employee.client = fieldText(*ListQ, "CLIENT");
    employee.clientFirm = fieldText(*ListQ, "CLIENTFIRM");
    LastNdfl2File = ShowNdfl2(employee);
}

// Both classes are registered as references to pick from, but only TEmplList also as a window that
// can be opened by name. The arguments of that entry are ignored, since the view takes its firm
// from the session store.
void RegisterEmplList()
{
    views::ReferenceCollector().RegisterReference(views::referClass<TEmplList>());
    views::ReferenceCollector().RegisterReference(views::referClass<TEmplListTabNom>());
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TEmplList"), [](const QVariantList &) {
        return views::ViewPtr<views::TView>(views::TView::make<TEmplList>(QString()));
    });
}

} // namespace payroll
