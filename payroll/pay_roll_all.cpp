/*
 * Shows the calculated pay of one employee in one period as a master list over three detail lists,
 * and lets the user recalculate it, correct sums, open the source document or save a payslip. The
 * view holds the four codes that select the data, and the form reads them through RollView.
 * openList fills the upper list, and its current row then drives openDetails, which fills
 * accruals, deductions and service rows. Edits are cached in a detail query until saveDetail
 * writes them. Saving, calculating and editing a document end in openList, so that the totals
 * above match the rows below.
 */
#include "payroll/pay_roll_all.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "payroll/base_pay.h"
#include "payroll/pay_empl_doc.h"
#include "payroll/payroll_common.h"
#include "payroll/payslip.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace payroll {

namespace {

// The trailing space matters: makeDetail appends a "where" clause straight to this text. The
// parameters are the ones openDetails sets before each opening.
const QString kDetailSelect =
    QStringLiteral("select * from ZP_SELECT_PAYROLL_ALL (:cdClientSelf, :cdClient, :cdPeriod, :cdDocum) ");

// Column with two decimals, so 1250.5 is shown as 1250.50. It is read-only unless editable is
// passed. The hours columns use it too, not just sums of money.
controls::TKivColumnDesc money(const char *field, const char *title, int width, bool editable = false)
{
    controls::TKivColumnDesc c =
        editable ? detail::editColumn(field, title, width) : detail::column(field, title, width);
    c.DisplayFormat = QStringLiteral("0.00");
    return c;
}

// Editable yes/no column. Its width is fixed at 60, as the detail grids use it just for HANDLE and
// PAYED.
controls::TKivColumnDesc flag(const char *field, const char *title)
{
    controls::TKivColumnDesc c = detail::editColumn(field, title, 60);
    c.Kind = controls::ColumnKind::Boolean;
    return c;
}

} // namespace

// --- the view ---------------------------------------------------------------------

TPayRollAll::TPayRollAll(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
{}

// Builds the view and fills in its codes before anyone shows it, since Init and openList read them
// from the view. A cdPeriod of 0 is replaced here by the pay period of the working period's start
// date, while any other value is taken as given. cdDocum is passed on unchanged, 0 included.
views::ViewPtr<TPayRollAll> TPayRollAll::Create(int cdClientSelf, int cdEmployee, int cdPeriod, int cdDocum)
{
    views::ViewPtr<TPayRollAll> view = TDocument::Create<TPayRollAll>(cdClientSelf, cdEmployee);
    view->cdClientSelf = cdClientSelf;
    view->cdEmployee = cdEmployee;
    view->cdPeriod = cdPeriod != 0 ? cdPeriod : shell::GetPayPeriod(rtl::toDate(detail::workingPeriodStart()));
    view->cdDocum = cdDocum;
    return view;
}

std::unique_ptr<views::TViewForm> TPayRollAll::FormClass()
{
    return std::make_unique<TPayRollAllForm>();
}

// --- the window -------------------------------------------------------------------

TPayRollAllForm::TPayRollAllForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("PayRollAllForm"));
    setWindowTitle(QStringLiteral("Расчет ЗП"));
    HelpMI->setText(QStringLiteral("Ведомость начисления ЗП"));
    resize(1100, 680);
    MainMI->setTitle(QStringLiteral("Расчет"));

    // The queries are made before the grids, because setQuery and makeDetailGrid below need them.
    ListQ = detail::newQuery(this, "ListQ");
    ListQ->setSQL(QStringLiteral(
        "select * from ZP_SELECT_PAYROLL_ALL_EMPLLIST (:cdClientSelf, :cdEmployee, :cdPeriod, :cdDocum)"));
    // The same names become money columns of ClientG further down, so the footer has an aggregate
    // for each total column.
    for (const char *total : detail::kPayrollTotals)
        ListQ->Aggregates().Add(QLatin1String(total));
    ListDS = new data::DataSource(ListQ, this);
    // Moving to another row reloads the details. openList raises m_opening while it reopens and
    // searches the list, otherwise each row stepped over would run the three detail queries.
    ListQ->AfterScroll = [this](data::DataSet &) {
        if (!m_opening)
            openDetails();
    };
    // The conditions split the rows by cdTypeOfPay without overlap: 10 goes to InQ, 0 to OutQ and
    // other values, say 5, to WrkQ. A row with a null type would match none of them, because in
    // SQL a comparison with null is not true.
    InQ = makeDetail("InQ", QStringLiteral("where cdTypeOfPay = 10"));
    OutQ = makeDetail("OutQ", QStringLiteral("where cdTypeOfPay = 0"));
    WrkQ = makeDetail("WrkQ", QStringLiteral("where cdTypeOfPay  not in (0, 10)"));

    CalcBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("CalcBtn"), QStringLiteral("Рассчитать"),
                              QStringLiteral("confirm"));
    addSpeedButton(CalcBtn);
    // The shared parent box makes the two radio buttons exclusive. ЗП is checked at the start, and
    // CalcBtnClick reads WhenZPRB alone to choose the mode.
    auto *when = new QGroupBox(SpeedBtnPanel);
    when->setObjectName(QStringLiteral("WhenZPRG"));
    auto *whenLayout = new QHBoxLayout(when);
    whenLayout->setContentsMargins(4, 0, 4, 0);
    WhenAvansRB = new QRadioButton(QStringLiteral("Аванс"), when);
    WhenAvansRB->setObjectName(QStringLiteral("WhenAvansRB"));
    WhenZPRB = new QRadioButton(QStringLiteral("ЗП"), when);
    WhenZPRB->setObjectName(QStringLiteral("WhenZPRB"));
    WhenZPRB->setChecked(true);
    whenLayout->addWidget(WhenAvansRB);
    whenLayout->addWidget(WhenZPRB);
    addSpeedButton(when);
    BasePayBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("BasePayBtn"), QStringLiteral("ЗП по п/р"),
                                 QStringLiteral("Panels"));
    addSpeedButton(BasePayBtn);
    // Slots run through ui::guarded with this form as the owner, so that an error thrown by a
    // handler, as EditDocument does, does not leave through Qt's event loop.
    connect(CalcBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { CalcBtnClick(); }, this); });
    connect(BasePayBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { BasePayBtnClick(); }, this); });

    QMenu *print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("PrintMI"));
    PayCalcListMI = print->addAction(QStringLiteral("Расчетный лист"));
    PayCalcListMI->setObjectName(QStringLiteral("PayCalcListMI"));
    connect(PayCalcListMI, &QAction::triggered, this, [this] { ui::guarded([this] { PayCalcListMIClick(); }, this); });

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    MainSplitter = new QSplitter(Qt::Vertical, central);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    Panel1 = new QWidget(MainSplitter);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *top = new QVBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    ClientG = new controls::TKivDBGrid(Panel1);
    ClientG->setObjectName(QStringLiteral("ClientG"));
    ClientG->setQuery(ListQ);
    std::vector<controls::TKivColumnDesc> c = {detail::column("TABNOM", "Таб.№", 50),
                                               detail::column("CLIENT", "Ф.И.О.", 200),
                                               detail::column("CLIENTFIRM", "Организаця", 130),
                                               detail::column("CLIENTSELF", "Подразделение", 140),
                                               detail::column("DAYS", "Дней", 45),
                                               money("HOURS", "Часов", 55),
                                               money("EVENINGHOURS", "Вч.часов", 55),
                                               money("NIGHTHOURS", "Нч.Часов", 55),
                                               detail::column("CATEG", "Категория", 90),
                                               money("NTARIF", "Н.Тариф", 70),
                                               money("TARIF", "Тариф", 70),
                                               detail::column("CAUSE", "Приказ", 100),
                                               detail::column("DATESTART", "Дата с", 75),
                                               detail::column("DATESTOP", "Дата по", 75),
                                               detail::column("EMPLOYEEMOVETYPE", "Тип перемещения", 140),
                                               detail::column("DATEFILL", "Дата приема на работу", 90),
                                               detail::column("GRAPHNAME", "График", 100),
                                               detail::column("STAFFPOST", "По штату", 120)};
    // The names and titles are two arrays paired by index: a total added to kPayrollTotals needs
    // its title at the same position in kPayrollTotalTitles.
    for (std::size_t i = 0; i < std::size(detail::kPayrollTotals); ++i)
        c.push_back(money(detail::kPayrollTotals[i], detail::kPayrollTotalTitles[i], 80));
    for (const char *key : {"CDCLIENT", "CDCLIENTFIRM", "CDCLIENTSELF", "CDEMPLOYEEMOVE", "CDPERIOD", "CDDOCUM"})
        c.push_back(detail::column(key, key, 50, false));
    ClientG->SetColumns(c);
    ClientG->SetFooterVisible(true);
    ClientG->StoreLayout();
    top->addWidget(ClientG);

    DetailSplitter = new QSplitter(Qt::Horizontal, MainSplitter);
    DetailSplitter->setObjectName(QStringLiteral("DetailSplitter"));
    Panel2 = new QWidget(DetailSplitter);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    InG = makeDetailGrid(Panel2, "InG", InQ, InN, InEditBtn);
    Panel5 = new QWidget(DetailSplitter);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    OutG = makeDetailGrid(Panel5, "OutG", OutQ, OutN, OutEditBtn);
    auto *panel3 = new QWidget(DetailSplitter);
    panel3->setObjectName(QStringLiteral("Panel3"));
    WrkG = makeDetailGrid(panel3, "WrkG", WrkQ, WrkN, WrkEditBtn);
    layout->addWidget(MainSplitter, 1);
    setCentralWidget(central);
    // 220 for the upper panel is also the value LoadSettings falls back on when no height is
    // stored, so the two should be changed together.
    MainSplitter->setSizes({220, 420});
}

// The sources' signals lead to updateNavigators, which reads members of this form. The links are
// therefore cut here, while the members still exist, and not left to QObject's destructor, which
// runs after them.
TPayRollAllForm::~TPayRollAllForm()
{
    ListQ->AfterScroll = nullptr;
    // The handlers capture this form, gone by the time Qt frees the queries.
    for (data::DataSource *source : m_sources)
        disconnect(source, nullptr, this, nullptr);
    for (controls::TKivQuery *q : {InQ, OutQ, WrkQ}) {
        q->BeforeInsert = q->BeforeEdit = q->BeforeDelete = nullptr;
        q->AfterOpen = nullptr;
        disconnect(q, nullptr, this, nullptr);
    }
}

// Makes one detail query: the common select plus its own condition, with cached updates, so that
// posting a row changes the cache and the database is written later by saveDetail. CDPAYROLL
// identifies a row. There is an update and a delete statement but no insert statement, in line
// with the BeforeInsert handler that refuses new rows.
controls::TKivQuery *TPayRollAllForm::makeDetail(const char *name, const QString &condition)
{
    controls::TKivQuery *q = detail::newQuery(this, name);
    q->setSQL(kDetailSelect + condition);
    q->setCachedUpdates(true);
    q->setKeyField(QStringLiteral("CDPAYROLL"));
    auto *upd = new shell::TScriptUpdateSQL(this);
    // Only the columns listed here reach the database. A further editable column in makeDetailGrid
    // would also need a place in this statement. OLD_cdPayRoll is the key as it was before the
    // edit.
    upd->setModifySQL({QStringLiteral(
        "update PayRoll set SummaPay = :SummaPay, Debet = :Debet, Credit = :Credit, Debet_Anl = :Debet_Anl, "
        "Credit_Anl = :Credit_Anl, Handle = :Handle, Payed = :Payed where cdPayRoll = :OLD_cdPayRoll")});
    upd->setDeleteSQL({QStringLiteral("delete from PayRoll where cdPayRoll = :OLD_cdPayRoll")});
    upd->setDataSet(q);
    m_updates.push_back(upd);
    // Changing a payroll row is the right "Изменение расчёта зарплаты" of
    // its firm; rows come only from the calculation and the documents.
    const auto right = [this](data::DataSet &) {
        if (!shell::CheckFirmRight(1003, firm(), true))
            data::abortSilently();
    };
    // Edit and delete share one check, which aborts the operation when the right is missing. The
    // firm is worked out at the moment of the action by firm(), so it follows the current row of
    // ListQ.
    q->BeforeEdit = q->BeforeDelete = right;
    // Insertion ends in an abort whether or not the right is held.
    q->BeforeInsert = [right](data::DataSet &set) {
        right(set);
        data::abortSilently();
    };
    // A sum typed by hand is kept by the next calculation.
    q->AfterOpen = [](data::DataSet &set) {
        if (data::Field *sum = set.FindField(QStringLiteral("SUMMAPAY")))
            sum->setOnChange([&set](data::Field &) {
                if (data::Field *handle = set.FindField(QStringLiteral("HANDLE")); handle && set.isEditing())
                    handle->setValue(1);
            });
    };
    return q;
}

// Builds one detail pane in parent: a bar with the edit button and navigator, and the grid below.
// The navigator and button are handed back through the reference parameters, which are the form's
// own members, so updateNavigators can find them later.
controls::TKivDBGrid *TPayRollAllForm::makeDetailGrid(QWidget *parent, const char *name, controls::TKivQuery *query,
                                                      controls::TobDBNavigator *&navigator, QAbstractButton *&editBtn)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout();
    // The final letter of the grid name is cut off to name its companions: "InG" gives "In", and
    // from it "InEditBtn" and "InN". A grid name must therefore end in one letter that can be
    // dropped.
    const QString base = QString::fromLatin1(name).left(QString::fromLatin1(name).size() - 1);
    editBtn = makeSpeedButton(parent, base + QStringLiteral("EditBtn"), QStringLiteral("Редактировать документ <F4>"),
                              QStringLiteral("Edit"));
    bar->addWidget(editBtn);
    navigator = new controls::TobDBNavigator(parent);
    navigator->setObjectName(base + QStringLiteral("N"));
    auto *source = new data::DataSource(query, this);
    m_sources.push_back(source);
    navigator->SetDataSource(source);
    using B = controls::TobNavigateBtn;
    navigator->SetButtons({B::btDelete, B::btPost, B::btCancel, B::btRefresh});
    navigator->SetConfirmDelete(true);
    navigator->SetDoDBAction(controls::TobNavigateButtonSet{B::btDelete, B::btCancel});
    // Post goes to saveDetail, because posting alone would leave the change in the query's cache.
    // Refresh reopens all three lists, not just the one the navigator belongs to.
    navigator->PostClick = [this, query](controls::TobSpeedButton *) {
        ui::guarded([this, query] { saveDetail(query); }, this);
    };
    navigator->RefreshClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { openDetails(); }, this); };
    bar->addWidget(navigator);
    // The caption is chosen by the grid's name, and any name other than InG or OutG gets the
    // service caption.
    bar->addWidget(new QLabel(QString::fromUtf8(std::string_view(name) == "InG"    ? "Начисления"
                                                : std::string_view(name) == "OutG" ? "Удержания"
                                                                                   : "Служебные"),
                              parent));
    bar->addStretch();
    layout->addLayout(bar);
    auto *grid = new controls::TKivDBGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setQuery(query);
    std::vector<controls::TKivColumnDesc> c = {detail::column("CODEPAY", "Код Н/У", 50),
                                               detail::column("KINDOFPAY", "Н/У", 160),
                                               detail::column("CALCORDER", "Порядок расчета", 50),
                                               detail::column("PAYCALCMETHOD", "Метод расчета", 100),
                                               money("SUMMAPAY", "Сумма", 80, true),
                                               detail::editColumn("DEBET", "Дебет", 50),
                                               detail::editColumn("DEBET_ANL", "Дебет аналитика", 80),
                                               detail::editColumn("CREDIT", "Кредит", 50),
                                               detail::editColumn("CREDIT_ANL", "Кредит аналитика", 80),
                                               flag("HANDLE", "Вручную"),
                                               flag("PAYED", "Выплачено"),
                                               detail::column("TYPEOFPAY", "Вид суммы", 80),
                                               detail::column("SOURCETYPE", "Тип источника", 100),
                                               detail::column("SRCNAME", "Источник", 140),
                                               detail::column("CDDOCUM_SRC", "Код документа источника", 60),
                                               detail::column("DOCDATE_SRC", "Дата док. источника", 75),
                                               detail::column("DOCNUMBER_SRC", "№ док. источника", 60),
                                               detail::column("SIGNDOCUM_SRC", "Тип док. источника", 140),
                                               detail::column("CLIENTSELF_SRC", "П/р док. источника", 120),
                                               detail::column("VALTYPE", "Тип расчета", 60),
                                               money("VALUEDP", "Величина", 70),
                                               detail::column("CDCLIENTDOC", "Код строки док. источника", 60),
                                               detail::column("DAYS", "Дней", 40),
                                               money("HOURS", "Часов", 50)};
    for (const char *key : {"CDPAYROLL", "CDKINDOFPAY", "CDTYPEOFPAY", "CDEMPLOYEEMOVE", "CDDOCUM", "CDCLIENTSELF",
                            "CDCLIENT", "CDPERIOD"})
        c.push_back(detail::column(key, key, 50, false));
    grid->SetColumns(c);
    grid->StoreLayout();
    layout->addWidget(grid, 1);
    connect(editBtn, &QAbstractButton::clicked, this,
            [this, query] { ui::guarded([this, query] { EditDocument(query); }, this); });
    // F4 does the same as the edit button. The action belongs to this grid and its shortcut works
    // only while the focus is inside it, so the same key can serve all three grids without being
    // ambiguous.
    auto *f4 = new QAction(grid);
    f4->setShortcut(QKeySequence(Qt::Key_F4));
    f4->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid->addAction(f4);
    connect(f4, &QAction::triggered, this,
            [this, query] { ui::guarded([this, query] { EditDocument(query); }, this); });
    // Each signal that may change whether there is something to save refreshes the post buttons.
    const auto changed = [this] { updateNavigators(); };
    connect(source, &data::DataSource::stateChanged, this, changed);
    connect(source, &data::DataSource::dataSetChanged, this, changed);
    connect(source, &data::DataSource::recordChanged, this, changed);
    return grid;
}

// Gives null when the form has no view or a view of another class, so callers test the result
// before using it.
TPayRollAll *TPayRollAllForm::RollView() const
{
    return dynamic_cast<TPayRollAll *>(View());
}

// The firm whose rights are checked: that of the current row, or the code the view was opened with
// when the row gives 0. Without a view the result is 0.
int TPayRollAllForm::firm() const
{
    const int rowFirm = detail::fieldInt(*ListQ, "CDCLIENTFIRM");
    if (rowFirm != 0)
        return rowFirm;
    return RollView() ? RollView()->cdClientSelf : 0;
}

// The right is checked before the base class initialises the window, so a refused user gets Cancel
// and no query is opened. The base class may cancel too, and then nothing more is done. The list
// is opened last, once the reports, the title and the codes in GlbRec are in place.
void TPayRollAllForm::Init(bool SelectMode, bool &Cancel)
{
    // One employee's pay: closed without the payroll right of his department.
    if (TPayRollAll *view = RollView(); view && !detail::PayWindowAllowed(view->cdClientSelf)) {
        Cancel = true;
        return;
    }
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    detail::addPayrollReports(menuBar(), SpeedBtnPanel);
    if (TPayRollAll *view = RollView()) {
        QString name;
        shell::GetClientName(view->cdEmployee, name);
        QString period;
        if (view->cdPeriod != 0)
            shell::GetPeriodText(view->cdPeriod, period);
        // The period is added with its own leading space, so an empty period leaves no blank at
        // the end of the title.
        setWindowTitle(QStringLiteral("Расчет ЗП: ") + name
                       + (period.isEmpty() ? QString() : QStringLiteral(" ") + period));
        GlbRec().SetcdDocum(view->cdDocum);
        GlbRec().cdMove = view->cdEmployee;
    }
    openList();
}

// Reopens the upper list with the view's codes, puts the user back on his row and then loads the
// details once. It serves the first opening as well as the refresh after a change.
void TPayRollAllForm::openList()
{
    TPayRollAll *view = RollView();
    if (!view)
        return;
    // The row the user was on: its department and move.
    const int dept = detail::fieldInt(*ListQ, "CDCLIENTSELF");
    // Both values must be read before Close, which takes the current row away.
    const int move = detail::fieldInt(*ListQ, "CDEMPLOYEEMOVE");
    m_opening = true;
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdClientSelf")).setValue(view->cdClientSelf);
    ListQ->ParamByName(QStringLiteral("cdEmployee")).setValue(view->cdEmployee);
    ListQ->ParamByName(QStringLiteral("cdPeriod")).setValue(view->cdPeriod);
    ListQ->ParamByName(QStringLiteral("cdDocum")).setValue(view->cdDocum);
    ListQ->Open();
    // Department and move together identify the row, and the first match wins. For example,
    // department 12 with move 40 is not satisfied by a row of department 12 with move 41. If the
    // row has disappeared, the search runs to the end and the cursor returns to the first row. A
    // dept of 0 means there was no row to look for.
    if (dept != 0) {
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
            if (detail::fieldInt(*ListQ, "CDCLIENTSELF") == dept && detail::fieldInt(*ListQ, "CDEMPLOYEEMOVE") == move)
                break;
        if (ListQ->Eof())
            ListQ->First();
    }
    // The flag is lowered only after the search, and the details are then loaded by this one
    // direct call for the row finally chosen.
    m_opening = false;
    openDetails();
}

// Closes each detail query and reopens it for the current row. With no view or an empty list the
// queries stay closed, so no rows of the previous selection remain on the screen.
void TPayRollAllForm::openDetails()
{
    TPayRollAll *view = RollView();
    for (controls::TKivQuery *q : {InQ, OutQ, WrkQ}) {
        q->Close();
        if (!view || !ListQ->Active() || ListQ->IsEmpty())
            continue;
        // The department comes from the current row, as one employee can have rows in several,
        // while the employee and period are the view's own.
        q->ParamByName(QStringLiteral("cdClientSelf")).setValue(detail::fieldInt(*ListQ, "CDCLIENTSELF"));
        q->ParamByName(QStringLiteral("cdClient")).setValue(view->cdEmployee);
        q->ParamByName(QStringLiteral("cdPeriod")).setValue(view->cdPeriod);
        // The document is passed as 0 here, whereas openList passes the view's cdDocum to the
        // upper list.
        q->ParamByName(QStringLiteral("cdDocum")).setValue(0);
        q->Open();
    }
    updateNavigators();
}

// The post button is enabled during an edit and also afterwards, while posted rows wait in the
// cache: the row is then no longer in edit state, but HasChanges still holds. A navigator that has
// not been built yet is skipped, since source signals can arrive while the constructor is still
// making the panes.
void TPayRollAllForm::updateNavigators()
{
    using B = controls::TobNavigateBtn;
    const std::pair<controls::TobDBNavigator *, controls::TKivQuery *> pairs[] = {
        {InN, InQ}, {OutN, OutQ}, {WrkN, WrkQ}};
    for (const auto &[navigator, query] : pairs) {
        if (!navigator)
            continue;
        if (controls::TobSpeedButton *post = navigator->button(B::btPost))
            post->setEnabled(query->Active() && (query->isEditing() || query->HasChanges()));
    }
}

void TPayRollAllForm::saveDetail(controls::TKivQuery *Query)
{
    // An edit in progress has to be posted first, or its values would not be among the cached
    // changes written below.
    if (Query->isEditing())
        Query->Post();
    if (!Query->HasChanges())
        return;
    bool success = false;
    controls::SaveDataSets({Query}, success);
    // The lists are reread only after success. After a failure the query is not reopened here, so
    // the user's changes are not dropped by a reload.
    if (success)
        openList();
}

// Recalculates the employee's pay for the department of the current row. It returns true only when
// the procedure answers 1, and false when a check stops it or the procedure reports a refusal.
// Errors raised on the way are passed on to the caller after the lists have been reopened.
bool TPayRollAllForm::CalcBtnClick()
{
    TPayRollAll *view = RollView();
    if (!view)
        return false;
    // Calculating here is the firm's choice (the firm the statement was
    // opened for), and it rewrites payroll rows.
    if (!detail::displayHidden("CALC_PAYROLL", view->cdClientSelf)) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Нет права на расчет"));
        return false;
    }
    if (!ListQ->Active() || ListQ->IsEmpty())
        return false;
    if (!shell::CheckFirmRight(1003, firm(), true))
        return false;
    // The details are closed before their rows are rewritten. From here on, success and failure
    // both go through openList, which opens them again.
    for (controls::TKivQuery *q : {InQ, OutQ, WrkQ})
        q->Close();
    int res = 0;
    QString msg;
    {
        // The block limits the wait cursor to the calculation, so on the normal path it is gone
        // before any message box appears.
        const shell::Hourglass hourglass;
        controls::TKivQuery *calc = detail::newQuery(this, "CalcQ");
        calc->setSQL(
            QStringLiteral("select Res, Msg from Calc_Pay_Empl (:cdClientSelf, :cdEmployee, :cdPeriod, :Mode)"));
        calc->ParamByName(QStringLiteral("cdClientSelf")).setValue(detail::fieldInt(*ListQ, "CDCLIENTSELF"));
        calc->ParamByName(QStringLiteral("cdEmployee")).setValue(view->cdEmployee);
        calc->ParamByName(QStringLiteral("cdPeriod")).setValue(view->cdPeriod);
        // ЗП gives mode 1 and Аванс gives mode 2.
        calc->ParamByName(QStringLiteral("Mode")).setValue(WhenZPRB->isChecked() ? 1 : 2);
        try {
            // PAY_CALC_BEGIN and the calculation use the same connection inside one transaction.
            // The answer is copied into res and msg before Close, since the fields cannot be read
            // afterwards.
            detail::inOwnTransaction(calc->connection(), [&] {
                // One calculation of a firm at a time, as the whole-firm run.
                data::Query begin(*calc->connection());
                begin.setSQL(QStringLiteral("execute procedure PAY_CALC_BEGIN(:F)"));
                begin.ParamByName(QStringLiteral("F")).setValue(detail::fieldInt(*ListQ, "CDCLIENTSELF"));
                begin.ExecSQL();
                calc->Open();
                res = detail::fieldInt(*calc, "RES");
                msg = detail::fieldText(*calc, "MSG");
                calc->Close();
            });
        } catch (...) {
            // calc is a child of the form and would otherwise stay until the window closes, so
            // both the failing and the normal path release it.
            calc->deleteLater();
            openList();
            throw;
        }
        calc->deleteLater();
    }
    // The totals of the rows follow the rows.
    openList();
    if (res != 1) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Зарплата не рассчитана: ") + msg);
        return false;
    }
    return true;
}

// Opens the document line that the current payroll row came from, showing only that line. A row
// without a source line, or whose line no longer yields a document, ends in an error instead of an
// empty window.
void TPayRollAllForm::EditDocument(controls::TKivQuery *Query)
{
    if (!Query->Active() || Query->IsEmpty())
        return;
    const int line = detail::fieldInt(*Query, "CDCLIENTDOC");
    if (line == 0)
        throw rtl::Error(QStringLiteral("Код истроки исходного документа не оределн"));
    // The line's document code and type are both looked up by the line key, and the type goes to
    // CreateForLine as its Mode.
    QVariant docum;
    QVariant type;
    shell::SelectValue(QStringLiteral("select cdDocum From ClientDocList Where cdClientDoc = :K"), docum,
                       {{QStringLiteral("K"), line}});
    shell::SelectValue(QStringLiteral("select cdSignDocum From ClientDocList Where cdClientDoc = :K"), type,
                       {{QStringLiteral("K"), line}});
    if (!docum.isValid())
        throw rtl::Error(QStringLiteral("Код истроки исходного документа не оределн"));
    views::ViewPtr<TPayEmplDoc> card = TPayEmplDoc::CreateForLine(docum.toInt(), type.toInt(), line);
    card->ShowModal();
    // The lists are reread however the document window was closed, as the modal result is not
    // examined.
    openList();
}

// Opens the base pay window for the department of the current row and the view's period. The lists
// here are not reread afterwards.
void TPayRollAllForm::BasePayBtnClick()
{
    TPayRollAll *view = RollView();
    if (!view || !ListQ->Active() || ListQ->IsEmpty())
        return;
    views::ViewPtr<TBasePay> pay = TBasePay::Create(detail::fieldInt(*ListQ, "CDCLIENTSELF"), view->cdPeriod);
    pay->ShowModal();
}

// Saves the payslip of the current row and returns what SavePayslipToFile gives, or an empty
// string when there is no row. The period, department and firm come from the row, the employee
// from the view.
QString TPayRollAllForm::PayCalcListMIClick()
{
    TPayRollAll *view = RollView();
    if (!view || !ListQ->Active() || ListQ->IsEmpty())
        return QString();
    return SavePayslipToFile(detail::fieldInt(*ListQ, "CDPERIOD"), view->cdEmployee,
                             detail::fieldInt(*ListQ, "CDCLIENTSELF"), detail::fieldInt(*ListQ, "CDCLIENTFIRM"),
                             detail::workingPeriodStart());
}

// Each grid's present layout is the starting point, and the stored node is applied over it. The
// node names must be the same as in SaveSettings, or a stored layout will not be found.
void TPayRollAllForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    const std::pair<controls::TKivDBGrid *, const char *> grids[] = {
        {ClientG, "ClientG"}, {InG, "InG"}, {OutG, "OutG"}, {WrkG, "WrkG"}};
    for (const auto &[grid, name] : grids) {
        controls::GridLayoutDesc layout = grid->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, grid->query(), QLatin1String(name));
        grid->applyLayoutDesc(layout);
    }
    const int height = controls::ReadXmlInt(Node, QStringLiteral("Panel1_Height"), 220);
    // The lower part gets what is left, but at least 200: with a height of 650 and 220 stored it
    // gets 430, with a height of 350 it gets 200 instead of 130. QSplitter then scales the sizes
    // to the space it really has.
    MainSplitter->setSizes({height, std::max(200, MainSplitter->height() - height)});
    const int in = controls::ReadXmlInt(Node, QStringLiteral("Panel2_Width"), 360);
    const int out = controls::ReadXmlInt(Node, QStringLiteral("Panel5_Width"), 360);
    // The third pane's width is not stored but derived: 1090 wide with 360 and 360 leaves 370.
    DetailSplitter->setSizes({in, out, std::max(200, DetailSplitter->width() - in - out)});
}

void TPayRollAllForm::SaveSettings(controls::XmlNode &Node)
{
    // The clearing must come before the base class writes its part, otherwise it would remove
    // those settings too.
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
    const std::pair<controls::TKivDBGrid *, const char *> grids[] = {
        {ClientG, "ClientG"}, {InG, "InG"}, {OutG, "OutG"}, {WrkG, "WrkG"}};
    for (const auto &[grid, name] : grids)
        controls::SaveGridLayoutNode(Node, grid->layoutDesc(), grid->query(), QLatin1String(name));
    controls::WriteXmlInt(Node, QStringLiteral("Panel1_Height"), Panel1->height());
    controls::WriteXmlInt(Node, QStringLiteral("Panel2_Width"), Panel2->width());
    controls::WriteXmlInt(Node, QStringLiteral("Panel5_Width"), Panel5->width());
}

// Lets the view be opened by name with a list of arguments in the order firm, employee, period,
// document. A missing argument reads as 0, since QVariantList::value returns an invalid variant
// beyond the end. With two arguments, for instance, the period is 0 and Create takes the working
// one.
void RegisterPayRollAll()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TPayRollAll.Create"), [](const QVariantList &args) {
        return views::ViewPtr<views::TView>(TPayRollAll::Create(args.value(0).toInt(), args.value(1).toInt(),
                                                                args.value(2).toInt(), args.value(3).toInt()));
    });
}

} // namespace payroll
