/*
 * Runs analytic templates against the database and keeps the series that the charts are drawn
 * from. Groups, prepared analytics, templates and functions are read into vectors, and the lists
 * on the first page mirror them by key or by row. A template calls back into the form through
 * CreateArray, PrepareValues and DrawArray, and two mode flags decide what these do: preparing
 * asks for parameters and stores them, building reads them back, computes values and adds series.
 * The m_filling flag is shared by the code that fills the lists and keeps their change signals
 * from being taken for the user's actions. Init must run before the form is used, since it sets
 * the charts per row and loads the data.
 */
#include "reports/analytic/analytic_form.h"

#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "reports/analytic/analytic_options.h"
#include "reports/analytic/analytic_params.h"
#include "reports/analytic/chart_grid.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "shell/services/wait_window.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

namespace reports::analytic {

namespace {

// Rows the user has right 94 on (the template of a prepared analytic).
const char *const kRightOnElement = "exists (select 1 from GetUserDo(%1, 94, 0) r where r.Rights = 1)";

// Gives the condition for one query: rightOn("e.cdElement") yields a test that calls
// GetUserDo(e.cdElement, 94, 0). The name is placed into the SQL as text and not as a parameter,
// so it has to be a column of the query it is added to.
QString rightOn(const char *column)
{
    return QString::fromLatin1(kRightOnElement).arg(QLatin1String(column));
}

// Titles are Russian and are read as UTF-8; field names are plain Latin text.
controls::TKivColumnDesc column(const char *field, const char *title, int width)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    return c;
}

// For a key that the list must fetch, because the chosen row is returned by it, but that the user
// need not see.
controls::TKivColumnDesc hiddenColumn(const char *field)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.Visible = false;
    return c;
}

// A page: its tool column at the left, then what it shows.
QWidget *newPage(QWidget *parent, const char *name)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QLatin1String(name));
    // The layout belongs to the page. Callers fetch it back and cast it to QHBoxLayout, so its
    // class must not change without them.
    new QHBoxLayout(page);
    return page;
}

// A narrow strip for buttons. addButton and the callers cast its layout to QVBoxLayout, so only
// widgets made here may be passed to addButton.
QWidget *toolColumn(QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    column->setFixedWidth(30);
    return column;
}

// Appends below the buttons already there, so the order of the calls is the order on the screen. A
// stretch is added after the last call to keep the buttons at the top.
QAbstractButton *addButton(QWidget *column, const char *name, const char *hint, const char *glyph, bool toggles = false)
{
    QAbstractButton *button = views::TViewForm::makeSpeedButton(column, QLatin1String(name), QString::fromUtf8(hint),
                                                                QLatin1String(glyph), toggles);
    static_cast<QVBoxLayout *>(column->layout())->addWidget(button);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------

TAnalytic::TAnalytic(Token token, const QString &params)
    : TView(token, params.isEmpty() ? QStringLiteral("ID=-10000") : params)
{}

// Gives a new form on each call and passes its ownership to the caller.
std::unique_ptr<views::TViewForm> TAnalytic::FormClass()
{
    return std::make_unique<TAnalyticForm>();
}

// ---------------------------------------------------------------------------

TAnalyticForm::TAnalyticForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("TAnalyticForm"));
    setWindowTitle(QStringLiteral("Аналитический отчёт"));
    resize(1100, 760);
    MainPC = new QTabWidget(this);
    MainPC->setObjectName(QStringLiteral("MainPC"));
    createTemplatesPage();
    createAnalyticPage();
    setCentralWidget(MainPC);
    createMenu();
    // Both choosers are callables held by the form. An empty result means that the user chose
    // nothing, which PrepareBtnClick takes as the end of the command.
    ChooseElement = []() -> std::optional<int> {
        views::TKivSQLList list;
        // The list offers just the templates the user has the right on, the same condition as in
        // loadElements.
        list.SetSQL({QStringLiteral("select e.cdElement, e.Name from Analytic_Elements e where e.cdElement > 0 and ")
                     + rightOn("e.cdElement") + QStringLiteral(" order by e.Name")});
        list.SetColumns({hiddenColumn("CDELEMENT"), column("NAME", "Шаблон", 420)});
        list.SetKeyField(QStringLiteral("cdElement"));
        list.SetViewField(QStringLiteral("Name"));
        list.SetFormCaption(QStringLiteral("Шаблоны аналитики"));
        list.SetMementoID(QStringLiteral("Справочник: Шаблоны аналитики"));
        list.SetReadOnly(true);
        list.SelectBtnEnabled = true;
        if (!list.Execute())
            return std::nullopt;
        return list.Values().GetValue(QStringLiteral("cdElement")).toInt();
    };
    ChooseGroup = []() -> std::optional<int> {
        views::TKivSQLList list;
        // Unlike OpenGroups, this query also lists groups with nothing in them; without that a new
        // group could never receive its first analytic.
        list.SetSQL({QStringLiteral("select cdAnalyticGroup, GroupName from Analytic_Prepared_GroupRef "
                                    "order by GroupName")});
        list.SetColumns({hiddenColumn("CDANALYTICGROUP"), column("GROUPNAME", "Группировка аналитики", 360)});
        list.SetKeyField(QStringLiteral("cdAnalyticGroup"));
        list.SetViewField(QStringLiteral("GroupName"));
        list.SetFormCaption(QStringLiteral("Группировки аналитики"));
        list.SetMementoID(QStringLiteral("Окно: Группировки аналитики"));
        // The groups may be edited while choosing, so the list gets statements for adding,
        // renaming and deleting. The insert gives the name alone and leaves the key to the
        // database.
        list.SetReadOnly(false);
        list.SetNewBtnEnabled(true);
        list.SetEditBtnEnabled(true);
        list.SetDelBtnEnabled(true);
        list.SetSaveBtnEnabled(true);
        list.SetInsertSQL({QStringLiteral("insert into Analytic_Prepared_GroupRef (GroupName) values (:GroupName)")});
        list.SetModifySQL({QStringLiteral("update Analytic_Prepared_GroupRef set GroupName = :GroupName "
                                          "where cdAnalyticGroup = :OLD_cdAnalyticGroup")});
        list.SetDeleteSQL({QStringLiteral("delete from Analytic_Prepared_GroupRef "
                                          "where cdAnalyticGroup = :OLD_cdAnalyticGroup")});
        list.SelectBtnEnabled = true;
        if (!list.Execute())
            return std::nullopt;
        return list.Values().GetValue(QStringLiteral("cdAnalyticGroup")).toInt();
    };
}

TAnalyticForm::~TAnalyticForm()
{
    // The chart grid shows this window's chart: it goes first.
    delete m_chartGridForm.data();
}

// Builds the page with the groups at the left and the prepared analytics of the current group at
// the right. An analytic can be dragged from the right list onto a group, which eventFilter turns
// into a move.
void TAnalyticForm::createTemplatesPage()
{
    AnalyticTemplatesTS = newPage(MainPC, "AnalyticTemplatesTS");
    auto *layout = static_cast<QHBoxLayout *>(AnalyticTemplatesTS->layout());
    QWidget *tools = toolColumn(AnalyticTemplatesTS);
    PrepareBtn = addButton(tools, "PrepareBtn", "Подготовить...", "new");
    BuildPreparedBtn = addButton(tools, "BuildPreparedBtn", "Построить отмеченную аналитику", "chart");
    DoAddBtn = addButton(tools, "DoAddBtn", "Добавлять к построенной аналитике", "insert", true);
    EditPreparedNameBtn = addButton(tools, "EditPreparedNameBtn", "Редактировать наименование аналитики", "edit");
    EditParamsBtn = addButton(tools, "EditParamsBtn", "Редактировать параметры", "applyfilter");
    CopyPreparedBtn = addButton(tools, "CopyPreparedBtn", "Копировать", "copy");
    DeletePreparedBtn = addButton(tools, "DeletePreparedBtn", "Удалить аналитику", "delete");
    EditPreparedColorBtn = addButton(tools, "EditPreparedColorBtn", "Редактировать цвет аналитики", "view");
    EditPreparedColorBtn->hide();
    static_cast<QVBoxLayout *>(tools->layout())->addStretch();
    layout->addWidget(tools);

    auto *groups = new QWidget(AnalyticTemplatesTS);
    auto *groupsLayout = new QVBoxLayout(groups);
    groupsLayout->setContentsMargins(0, 0, 0, 0);
    AnGroupG = new QTableWidget(groups);
    AnGroupG->setObjectName(QStringLiteral("AnGroupG"));
    AnGroupG->setColumnCount(1);
    AnGroupG->setHorizontalHeaderLabels({QStringLiteral("Группировка аналитики")});
    AnGroupG->horizontalHeader()->setStretchLastSection(true);
    AnGroupG->verticalHeader()->setVisible(false);
    AnGroupG->setSelectionBehavior(QAbstractItemView::SelectRows);
    AnGroupG->setSelectionMode(QAbstractItemView::SingleSelection);
    AnGroupG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AnGroupG->setAcceptDrops(true);
    AnGroupG->viewport()->setAcceptDrops(true);
    // Drag events of a table arrive at its viewport, not at the table itself, so both the
    // permission to drop and the filter are set there.
    AnGroupG->viewport()->installEventFilter(this);
    groupsLayout->addWidget(AnGroupG);
    layout->addWidget(groups, 1);

    auto *prepared = new QWidget(AnalyticTemplatesTS);
    auto *preparedLayout = new QVBoxLayout(prepared);
    preparedLayout->setContentsMargins(0, 0, 0, 0);
    preparedLayout->addWidget(new QLabel(QStringLiteral("Подготовленная аналитика"), prepared));
    PreparedLB = new QListWidget(prepared);
    PreparedLB->setObjectName(QStringLiteral("PreparedLB"));
    // The list is a source of drags only; dropping something back on it is not possible.
    PreparedLB->setDragEnabled(true);
    PreparedLB->setDragDropMode(QAbstractItemView::DragOnly);
    // Two columns of names, as many rows as fit.
    PreparedLB->setFlow(QListView::TopToBottom);
    PreparedLB->setWrapping(true);
    PreparedLB->setResizeMode(QListView::Adjust);
    preparedLayout->addWidget(PreparedLB);
    layout->addWidget(prepared, 2);
    MainPC->addTab(AnalyticTemplatesTS, QStringLiteral("Шаблоны аналитики"));

    // Handlers throw rtl::Error when they cannot go on, and Qt does not support exceptions passing
    // through its signal calls, so each one runs inside ui::guarded.
    const auto click = [this](QAbstractButton *button, void (TAnalyticForm::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { ui::guarded([&] { (this->*handler)(); }, this); });
    };
    click(PrepareBtn, &TAnalyticForm::PrepareBtnClick);
    click(BuildPreparedBtn, &TAnalyticForm::BuildPreparedBtnClick);
    click(EditPreparedNameBtn, &TAnalyticForm::EditPreparedNameBtnClick);
    click(EditParamsBtn, &TAnalyticForm::EditParamsBtnClick);
    click(CopyPreparedBtn, &TAnalyticForm::CopyPreparedBtnClick);
    click(DeletePreparedBtn, &TAnalyticForm::DeletePreparedBtnClick);
    click(EditPreparedColorBtn, &TAnalyticForm::EditPreparedColorBtnClick);
    connect(AnGroupG, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        ui::guarded(
            [&] {
                // Reloading the groups also moves the current cell, which m_filling filters out.
                // Without that check OpenGroups would query the analytics while its table is still
                // half filled.
                if (!m_filling && row != previous)
                    SelectGroupRow(row);
            },
            this);
    });
}

// Builds the charts' page. It is added second, so its tab has index 1, and the calls of
// setTabEnabled with 1 here, in DrawArray and in ClearBtnClick depend on that order.
void TAnalyticForm::createAnalyticPage()
{
    AnalyticTS = newPage(MainPC, "AnalyticTS");
    auto *layout = static_cast<QHBoxLayout *>(AnalyticTS->layout());
    QWidget *tools = toolColumn(AnalyticTS);
    ClearBtn = addButton(tools, "ClearBtn", "Очистить всё", "erase");
    ChartGridBtn = addButton(tools, "ChartGridBtn", "Значения аналитики", "view");
    SepBtn1 = addButton(tools, "SepBtn1", "Один график в строке", "chart", true);
    SepBtn2 = addButton(tools, "SepBtn2", "Два графика в строке", "chart", true);
    SepBtn3 = addButton(tools, "SepBtn3", "Три графика в строке", "chart", true);
    SepBtn1->setText(QStringLiteral("1"));
    SepBtn2->setText(QStringLiteral("2"));
    SepBtn3->setText(QStringLiteral("3"));
    // Matches the one chart a row that Init sets.
    SepBtn1->setChecked(true);
    static_cast<QVBoxLayout *>(tools->layout())->addStretch();
    layout->addWidget(tools);

    ChartSplitter = new QSplitter(Qt::Vertical, AnalyticTS);
    ChartSplitter->setObjectName(QStringLiteral("ChartSplitter"));
    auto *top = new QWidget(ChartSplitter);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *chartTools = toolColumn(top);
    EditChartBtn = addButton(chartTools, "EditChartBtn", "Редактировать...", "editchart");
    PrintChartBtn = addButton(chartTools, "PrintChartBtn", "Печать", "print");
    DoShowLegendBtn = addButton(chartTools, "DoShowLegendBtn", "Показывать подписи", "view", true);
    DoShowDotsBtn = addButton(chartTools, "DoShowDotsBtn", "Показывать точки на графике", "view", true);
    // Set before the signal is connected below. At this point TeeChart does not exist yet, and the
    // handler ShowDots would use it.
    DoShowDotsBtn->setChecked(true);
    static_cast<QVBoxLayout *>(chartTools->layout())->addStretch();
    topLayout->addWidget(chartTools);
    TeeChart = new QChartView(top);
    TeeChart->setObjectName(QStringLiteral("TeeChart"));
    TeeChart->setRenderHint(QPainter::Antialiasing);
    // A double click on the chart arrives at the viewport; eventFilter opens the editing dialog
    // for it.
    TeeChart->viewport()->installEventFilter(this);
    topLayout->addWidget(TeeChart, 1);
    TeeChartLB = new QListWidget(top);
    TeeChartLB->setObjectName(QStringLiteral("TeeChartLB"));
    TeeChartLB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TeeChartLB->setFixedWidth(180);
    topLayout->addWidget(TeeChartLB);
    SeparateSB = new QScrollArea(ChartSplitter);
    SeparateSB->setObjectName(QStringLiteral("SeparateSB"));
    SeparateSB->setFrameShape(QFrame::NoFrame);
    // BuildSeparateCharts sets the size of the inner widget itself, and the area scrolls over it.
    SeparateSB->setWidgetResizable(false);
    ChartSplitter->addWidget(top);
    ChartSplitter->addWidget(SeparateSB);
    layout->addWidget(ChartSplitter, 1);
    MainPC->addTab(AnalyticTS, QStringLiteral("Аналитика"));

    connect(ClearBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { ClearBtnClick(); }, this); });
    // Uses clicked and not toggled: SetChartsPerRow sets the state of all three buttons, which
    // would call a toggled handler again for each change.
    const auto sep = [this](QAbstractButton *button, int perRow) {
        connect(button, &QAbstractButton::clicked, this,
                [this, perRow] { ui::guarded([&] { SetChartsPerRow(perRow); }, this); });
    };
    sep(SepBtn1, 1);
    sep(SepBtn2, 2);
    sep(SepBtn3, 3);
    connect(EditChartBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { EditChartBtnClick(); }, this); });
    connect(PrintChartBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { PrintChartBtnClick(); }, this); });
    // With toggled the handler also runs when code changes the state, as the editing dialog does
    // after OK.
    connect(DoShowLegendBtn, &QAbstractButton::toggled, this,
            [this](bool on) { ui::guarded([&] { ShowLegend(on); }, this); });
    connect(DoShowDotsBtn, &QAbstractButton::toggled, this,
            [this](bool on) { ui::guarded([&] { ShowDots(on); }, this); });
    connect(TeeChartLB, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        ui::guarded(
            [&] {
                const int index = TeeChartLB->row(item);
                // The row is the index in m_series, as refreshChartList fills the list in that
                // order. While the list is being filled the change comes from the program and is
                // ignored.
                if (m_filling || index < 0 || index >= static_cast<int>(m_series.size()))
                    return;
                m_series[static_cast<size_t>(index)].visible = item->checkState() == Qt::Checked;
                chartsChanged();
            },
            this);
    });
    // Whichever row is clicked, the dialog opens for the main chart with all its series.
    connect(TeeChartLB, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *) { ui::guarded([this] { EditChartBtnClick(); }, this); });
    connect(ChartGridBtn, &QAbstractButton::clicked, this, [this] {
        ui::guarded(
            [this] {
                // The grid window takes the main chart; one is open at most.
                if (m_chartGridForm) {
                    // An open grid window is brought to the front instead of being made a second
                    // time.
                    m_chartGridForm->raise();
                    m_chartGridForm->activateWindow();
                    return;
                }
                // The chart's view: the chart itself is drawn anew at every rebuild.
                views::ViewPtr<views::TView> grid = views::TEntryPoints::instance().MakeView(
                    QStringLiteral("TChartGrid"), {QVariant::fromValue<QObject *>(TeeChart)});
                // Taken before the pointer is moved away, since the form is asked for after the
                // move. It may be used only when Show succeeds, because the window then keeps the
                // view alive; otherwise m_chartGridForm stays empty and the next click tries
                // again.
                views::TView *view = grid.get();
                if (views::TView::Show(std::move(grid))) // the window owns its view now
                    m_chartGridForm = view->Form();
            },
            this);
    });
    // "Значения аналитики" opens the chart grid once that window is part of
    // the program.
    const bool grid = views::TEntryPoints::instance().HasView(QStringLiteral("TChartGrid"));
    // Asked once, while the window is built: a view registered later does not enable the button of
    // a window already open.
    ChartGridBtn->setEnabled(grid);
    if (!grid)
        ChartGridBtn->setToolTip(ChartGridBtn->toolTip() + QLatin1Char('\n') + views::notAvailableText());
    // The page of the charts opens once there is something drawn.
    MainPC->setTabEnabled(1, false);
}

void TAnalyticForm::createMenu()
{
    QMenu *service = menuBar()->addMenu(QStringLiteral("Сервис"));
    service->setObjectName(QStringLiteral("ServiceMI"));
    QAction *options = service->addAction(QStringLiteral("Функции и шаблоны аналитики"));
    options->setObjectName(QStringLiteral("OptionsMI"));
    connect(options, &QAction::triggered, this, [this] { ui::guarded([this] { OpenOptionsSheet(); }, this); });
    // Hidden until Init has asked the database about the user.
    service->menuAction()->setVisible(false);
}

// Prepares the window before its first use: one chart a row, the menu, the lists from the database
// and an empty chart.
void TAnalyticForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    // Must stand before ClearBtnClick at the end, which builds the separate charts and divides by
    // this number.
    m_chartsPerRow = 1;
    MainPC->setCurrentWidget(AnalyticTemplatesTS);
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The report menu belongs to another part of the program and is added just when that part has
    // registered its call.
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                       {QVariant::fromValue<QObject *>(menuBar()), QStringLiteral("AnalyticMain")});
    // Only administrators see the functions and templates sheet.
    QVariant mayAdminister;
    // A failed query, a NULL or a value other than 1 all count as no, so the menu is shown on a
    // clear yes alone.
    const bool admin =
        shell::SelectValue(QStringLiteral("select SESSION_MAY_ADMINISTER() from RDB$DATABASE"), mayAdminister)
        && mayAdminister.toInt() == 1;
    if (QMenu *service = menuBar()->findChild<QMenu *>(QStringLiteral("ServiceMI")))
        service->menuAction()->setVisible(admin);
    loadFunctions();
    loadElements();
    // With 0 no particular group is looked for and the first one becomes current. The prepared
    // analytics of that group are opened by the same call.
    OpenGroups(0);
    // Draws the empty main chart and closes the charts' tab, the state in which every window
    // starts.
    ClearBtnClick();
}

// Reads everything again and stays on the current group if it is still there. The group's key is
// taken before OpenGroups empties the list it comes from.
void TAnalyticForm::RefreshData()
{
    loadFunctions();
    loadElements();
    OpenGroups(CurrentGroup());
}

void TAnalyticForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    bool ok = false;
    const int height = Node.attribute(QStringLiteral("ChartHeight")).toInt(&ok);
    // A missing, unreadable or too small height gives 266, so a saved 30 cannot leave the main
    // chart squeezed. A saved 51 is still taken.
    m_chartHeight = ok && height > 50 ? height : 266;
    m_optionsPage = Node.attribute(QStringLiteral("OptionsPageIndex"), QStringLiteral("0")).toInt();
    ChartSplitter->setSizes({m_chartHeight, 400});
}

void TAnalyticForm::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    // A chart pulled down to 50 pixels or less is not remembered; the last usable height is
    // written instead. The limit is the same as in LoadSettings.
    const QList<int> sizes = ChartSplitter->sizes();
    if (!sizes.isEmpty() && sizes.first() > 50)
        m_chartHeight = sizes.first();
    Node.setAttribute(QStringLiteral("ChartHeight"), m_chartHeight);
    Node.setAttribute(QStringLiteral("OptionsPageIndex"), m_optionsPage);
}

// --- data -------------------------------------------------------------------

void TAnalyticForm::loadFunctions()
{
    // Reloads the list, so pointers obtained from functionByName before this call are no longer
    // valid. The description comes from the comment on the stored procedure of the same name, in
    // upper case as Firebird keeps ordinary names. The order of the columns has to match the
    // fields of the row.
    m_functions.clear();
    data::Query query(MainBase());
    query.setSQL(QStringLiteral("select f.cdFunction, f.Function_Name, f.DescriptionXML, "
                                "(select p.RDB$DESCRIPTION from RDB$PROCEDURES p "
                                "where p.RDB$PROCEDURE_NAME = upper(f.Function_Name)) as Function_description "
                                "from ANALYTIC_FUNCTIONS f where f.cdFunction > 0 order by f.cdFunction"));
    query.Open();
    for (; !query.Eof(); query.Next())
        m_functions.push_back({query.Fields(0)->AsInteger(), query.Fields(1)->AsString().trimmed(),
                               query.Fields(2)->AsString(), query.Fields(3)->AsString()});
    query.Close();
}

void TAnalyticForm::loadElements()
{
    // Only templates the user has the right on are kept, so element() returning null means either
    // that the template is gone or that the right is missing. Pointers from element() do not
    // survive this call.
    m_elements.clear();
    data::Query query(MainBase());
    query.setSQL(
        QStringLiteral("select e.cdElement, e.Name, e.Code from Analytic_Elements e where e.cdElement > 0 and ")
        + rightOn("e.cdElement") + QStringLiteral(" order by e.Name"));
    query.Open();
    for (; !query.Eof(); query.Next())
        m_elements.push_back({query.Fields(0)->AsInteger(), query.Fields(1)->AsString(), query.Fields(2)->AsString()});
    query.Close();
}

// Lists the groups that hold at least one analytic the user may see, so a group vanishes from the
// table when its last one is moved or deleted. locateGroup is the key to stay on; when it is no
// longer listed, the first group is taken. The analytics of the chosen group are loaded at the
// end.
void TAnalyticForm::OpenGroups(int locateGroup)
{
    m_groups.clear();
    data::Query query(MainBase());
    query.setSQL(QStringLiteral("select g.cdAnalyticGroup, g.GroupName from Analytic_Prepared_GroupRef g "
                                "where exists (select 1 from Analytic_Prepared p "
                                "where p.cdPreparedGroup = g.cdAnalyticGroup and ")
                 + rightOn("p.cdElement") + QStringLiteral(") order by g.GroupName"));
    query.Open();
    for (; !query.Eof(); query.Next())
        m_groups.push_back({query.Fields(0)->AsInteger(), query.Fields(1)->AsString()});
    query.Close();
    // Setting the row count and the current cell sends signals; they are held back so that the
    // analytics are loaded once, by the call at the end.
    m_filling = true;
    AnGroupG->setRowCount(static_cast<int>(m_groups.size()));
    // -1 for an empty table leaves no current cell, and CurrentGroup then gives 0.
    int row = m_groups.empty() ? -1 : 0;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        auto *item = new QTableWidgetItem(m_groups[i].name);
        item->setData(Qt::UserRole, m_groups[i].cdAnalyticGroup);
        AnGroupG->setItem(static_cast<int>(i), 0, item);
        if (m_groups[i].cdAnalyticGroup == locateGroup)
            row = static_cast<int>(i);
    }
    if (row >= 0)
        AnGroupG->setCurrentCell(row, 0);
    m_filling = false;
    // Must come after the current cell is set, because OpenPrepared asks CurrentGroup which group
    // to read.
    OpenPrepared(0);
}

// The key of the selected group, or 0 for none. Table rows and m_groups run in the same order, and
// the check covers a row left over from a longer list.
int TAnalyticForm::CurrentGroup() const
{
    const int row = AnGroupG->currentRow();
    return row >= 0 && row < static_cast<int>(m_groups.size()) ? m_groups[static_cast<size_t>(row)].cdAnalyticGroup : 0;
}

QString TAnalyticForm::groupName(int cdAnalyticGroup) const
{
    for (const TGroupRow &g : m_groups)
        if (g.cdAnalyticGroup == cdAnalyticGroup)
            return g.name;
    return {};
}

// Moves the selection without starting the change handler, then loads the group's analytics once.
// A row outside the table is ignored.
void TAnalyticForm::SelectGroupRow(int row)
{
    if (row < 0 || row >= AnGroupG->rowCount())
        return;
    m_filling = true;
    AnGroupG->setCurrentCell(row, 0);
    m_filling = false;
    OpenPrepared(0);
}

// Fills the right list with the current group's analytics and selects locatePrepared, or the first
// one when that key is not found. The rows in m_prepared are replaced, so a TPreparedRow pointer
// taken earlier must not be used after this call; the commands copy what they need first.
void TAnalyticForm::OpenPrepared(int locatePrepared)
{
    m_prepared.clear();
    const int group = CurrentGroup();
    // Without a group nothing is read, and the list below is simply emptied.
    if (group != 0) {
        data::Query query(MainBase());
        query.setSQL(
            QStringLiteral("select p.cdPrepared, p.Prepared_Name, p.cdElement, p.Color from Analytic_Prepared p "
                           "where p.cdPreparedGroup = :G and ")
            + rightOn("p.cdElement") + QStringLiteral(" order by p.cdPrepared"));
        query.ParamByName(QStringLiteral("G")).setAsInteger(group);
        query.Open();
        for (; !query.Eof(); query.Next())
            m_prepared.push_back({query.Fields(0)->AsInteger(), query.Fields(1)->AsString(),
                                  query.Fields(2)->AsInteger(), query.Fields(3)->AsInteger()});
        query.Close();
    }
    m_filling = true;
    PreparedLB->clear();
    int row = m_prepared.empty() ? -1 : 0;
    for (size_t i = 0; i < m_prepared.size(); ++i) {
        auto *item = new QListWidgetItem(m_prepared[i].name, PreparedLB);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        // After every reload all analytics are ticked, so ticks the user removed do not outlive
        // renaming, copying or changing the group.
        item->setCheckState(Qt::Checked);
        // The key ties the item to its row. SelectPrepared, SetTicked, CurrentPrepared and the
        // drop handler all go by it.
        item->setData(Qt::UserRole, m_prepared[i].cdPrepared);
        if (m_prepared[i].cdPrepared == locatePrepared)
            row = static_cast<int>(i);
    }
    if (row >= 0)
        PreparedLB->setCurrentRow(row);
    m_filling = false;
}

// A key that is not in the list leaves the selection as it was.
void TAnalyticForm::SelectPrepared(int cdPrepared)
{
    for (int i = 0; i < PreparedLB->count(); ++i)
        if (PreparedLB->item(i)->data(Qt::UserRole).toInt() == cdPrepared)
            PreparedLB->setCurrentRow(i);
}

void TAnalyticForm::SetTicked(int cdPrepared, bool ticked)
{
    for (int i = 0; i < PreparedLB->count(); ++i)
        if (PreparedLB->item(i)->data(Qt::UserRole).toInt() == cdPrepared)
            PreparedLB->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Searches the analytics of the current group only; one from another group gives null. The pointer
// is good until the next OpenPrepared.
const TPreparedRow *TAnalyticForm::preparedByKey(int cdPrepared) const
{
    for (const TPreparedRow &p : m_prepared)
        if (p.cdPrepared == cdPrepared)
            return &p;
    return nullptr;
}

// Items carry their key: a copy has the same name as its original.
const TPreparedRow *TAnalyticForm::CurrentPrepared() const
{
    const QListWidgetItem *item = PreparedLB->currentItem();
    // Null in two cases: nothing is selected, or the selected item's key is no longer in
    // m_prepared.
    return item ? preparedByKey(item->data(Qt::UserRole).toInt()) : nullptr;
}

const TElementRow *TAnalyticForm::element(int cdElement) const
{
    for (const TElementRow &e : m_elements)
        if (e.cdElement == cdElement)
            return &e;
    return nullptr;
}

const TFunctionRow *TAnalyticForm::functionByName(const QString &name) const
{
    // The name may come from a template's text, so blanks around it and the case of its letters do
    // not matter. Stored names were trimmed when they were loaded.
    for (const TFunctionRow &f : m_functions)
        if (f.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// --- commands ---------------------------------------------------------------

void TAnalyticForm::PrepareBtnClick()
{
    // Asks for the template and then for the group; cancelling either ends the command with
    // nothing stored. A chooser that is not set counts as cancelled.
    const std::optional<int> chosenElement = ChooseElement ? ChooseElement() : std::nullopt;
    if (!chosenElement)
        return;
    // The list may be older than the chooser's own query, so it is read again before the chosen
    // template is looked up.
    loadElements();
    if (!element(*chosenElement))
        return;
    const std::optional<int> chosenGroup = ChooseGroup ? ChooseGroup() : std::nullopt;
    if (!chosenGroup)
        return;
    m_prepareElement = *chosenElement;
    m_prepareGroup = *chosenGroup;
    // In this mode CreateArray asks for the parameters and stores the analytic, while
    // PrepareValues and DrawArray return false at once, so preparing draws nothing. The guard ends
    // the mode also when the template throws.
    m_prepareMode = true;
    const auto reset = qScopeGuard([this] { m_prepareMode = false; });
    runTemplate(m_prepareElement);
}

// Runs the template of each ticked analytic, either on an empty chart or on top of what is already
// drawn.
void TAnalyticForm::BuildPreparedBtnClick()
{
    const int group = CurrentGroup();
    const QString name = groupName(group);
    if (!DoAddBtn->isChecked()) {
        // Clearing also empties the title, so the new one is set after it.
        ClearBtnClick();
        m_title = name;
    } else {
        const QString title = ChartTitle();
        // Analytics added from the same group keep the group's name as the title. Once they come
        // from different groups the title becomes "Общий" and stays so, as it no longer equals a
        // group's name.
        m_title = title.isEmpty() || title == name ? name : QStringLiteral("Общий");
    }
    // The keys are collected before any template runs, so the loop below does not depend on the
    // list staying unchanged. Each key is looked up again when its turn comes, and one that is
    // gone is skipped.
    std::vector<int> ticked;
    for (int i = 0; i < PreparedLB->count(); ++i)
        if (PreparedLB->item(i)->checkState() == Qt::Checked)
            ticked.push_back(PreparedLB->item(i)->data(Qt::UserRole).toInt());
    // In this mode CreateArray asks nothing and returns the key in m_buildPrepared, so one
    // template text serves both for preparing and for building. The guard resets both fields, also
    // after an exception.
    m_buildPreparedMode = true;
    const auto reset = qScopeGuard([this] {
        m_buildPreparedMode = false;
        m_buildPrepared = 0;
    });
    for (const int cdPrepared : ticked) {
        const TPreparedRow *row = preparedByKey(cdPrepared);
        if (!row)
            continue;
        SelectPrepared(cdPrepared);
        m_buildPrepared = cdPrepared;
        // Reset for every analytic, so that each one can give its stored colour to its first
        // series.
        m_colorUsed = false;
        runTemplate(row->cdElement);
    }
    // DrawArray has already drawn the series. This last pass picks up axis titles that a template
    // set afterwards, and the chart title when nothing was drawn.
    chartsChanged();
}

void TAnalyticForm::runTemplate(int cdElement)
{
    // Read again on each run, so an edited template is used in its present form and a withdrawn
    // right takes effect.
    loadElements();
    const TElementRow *templ = element(cdElement);
    if (!templ)
        throw rtl::Error(QStringLiteral("Нет прав на шаблон аналитики или он удалён"));
    const TTemplateRun run = RunTemplate(templ->code, *this);
    // A template that does not compile is reported in a box and not thrown, so the remaining
    // ticked analytics are still built.
    if (!run.compiled)
        ui::DialogService::instance().ErrorBox(run.error);
}

void TAnalyticForm::EditPreparedNameBtnClick()
{
    const TPreparedRow *row = CurrentPrepared();
    if (!row) {
        const QListWidgetItem *item = PreparedLB->currentItem();
        throw rtl::Error(QStringLiteral("Не найдена подготовленная аналитика ")
                         + InQuotes(item ? item->text() : QString()));
    }
    // Key and name are copied, because OpenPrepared at the end replaces the row this pointer leads
    // to.
    const int key = row->cdPrepared;
    QString name = row->name;
    if (!ui::DialogService::instance().InputQuery(QStringLiteral("Редактирование"),
                                                  QStringLiteral("Наименование подготовленной аналитики"), name))
        return;
    // The name is cut to 250 characters, as in CreateArray. A cancelled input has returned before
    // this point and writes nothing.
    shell::ExecSQLStatement(QStringLiteral("update ANALYTIC_PREPARED set Prepared_Name = :N where cdPrepared = :P"),
                            {{QStringLiteral("N"), name.left(250)}, {QStringLiteral("P"), key}});
    OpenPrepared(key);
}

// Shows the stored parameters of each function of the selected analytic, one dialog after another,
// and writes back those that were confirmed.
void TAnalyticForm::EditParamsBtnClick()
{
    const TPreparedRow *row = CurrentPrepared();
    if (!row)
        return;
    const int key = row->cdPrepared;
    const QString caption = row->name;
    struct FunctionRow
    {
        int cdFunction;
        QString name;
        QString params;
    };
    // The rows are read completely and the query is closed before the first dialog, so no query
    // stays open while the user is typing.
    std::vector<FunctionRow> rows;
    {
        data::Query query(MainBase());
        query.setSQL(
            QStringLiteral("select pf.cdFunction, f.Function_Name, pf.ParamsXML from Analytic_Prepared_Functions pf "
                           "join ANALYTIC_FUNCTIONS f on f.cdFunction = pf.cdFunction "
                           "where pf.cdPrepared = :P order by pf.cdPreparedFunction"));
        query.ParamByName(QStringLiteral("P")).setAsInteger(key);
        query.Open();
        for (; !query.Eof(); query.Next())
            rows.push_back(
                {query.Fields(0)->AsInteger(), query.Fields(1)->AsString().trimmed(), query.Fields(2)->AsString()});
        query.Close();
    }
    for (const FunctionRow &f : rows) {
        const TFunctionRow *function = functionByName(f.name);
        // A function missing from the loaded list has no description to build a dialog from, so it
        // is passed over.
        if (!function)
            continue;
        std::unique_ptr<controls::XmlNode> xml = LoadParamsDocument(f.params);
        shell::TVariantMap values;
        // A 1 in this node of the function's description selects the standard dialog; anything
        // else, a missing value included, selects the function's own one.
        const bool advanced =
            NodeText(*LoadParamsDocument(function->descriptionXML), QStringLiteral("FLADVANCEDINPUT")).trimmed()
            == QLatin1String("1");
        const bool confirmed = advanced ? EditStandardParams(values, *xml)
                                        : EditFunctionParams(function->name, values, *xml, caption, false);
        // Cancelling concerns this function alone: those confirmed before it are already stored,
        // and the next ones are still asked.
        if (!confirmed)
            continue;
        // The pair of analytic and function identifies the row: if it exists, its parameters are
        // replaced, otherwise the row is added.
        shell::ExecSQLStatement(
            QStringLiteral("update or insert into Analytic_Prepared_Functions "
                           "(cdPrepared, cdFunction, ParamsXML) values (:P, :F, :X) "
                           "matching (cdPrepared, cdFunction)"),
            {{QStringLiteral("P"), key}, {QStringLiteral("F"), f.cdFunction}, {QStringLiteral("X"), ParamsText(*xml)}});
    }
}

void TAnalyticForm::CopyPreparedBtnClick()
{
    const TPreparedRow *row = CurrentPrepared();
    if (!row)
        return;
    QVariant copy;
    // The copy is made by the database procedure, which returns the new key. If it gives no row or
    // a NULL, the list stays as it is; otherwise it is reloaded with the copy selected.
    if (shell::SelectValue(QStringLiteral("select cdPreparedTo From Analytic_Prepared_Copy (:P)"), copy,
                           {{QStringLiteral("P"), row->cdPrepared}})
        && !copy.isNull())
        OpenPrepared(copy.toInt());
}

void TAnalyticForm::DeletePreparedBtnClick()
{
    const TPreparedRow *row = CurrentPrepared();
    if (!row)
        return;
    // The groups are reopened and not just the analytics, because the group itself disappears from
    // the table with its last analytic.
    const int group = CurrentGroup();
    shell::ExecSQLStatement(QStringLiteral("delete from ANALYTIC_PREPARED where cdPrepared = :P"),
                            {{QStringLiteral("P"), row->cdPrepared}});
    OpenGroups(group);
}

void TAnalyticForm::EditPreparedColorBtnClick()
{
    const TPreparedRow *row = CurrentPrepared();
    if (!row) {
        const QListWidgetItem *item = PreparedLB->currentItem();
        throw rtl::Error(QStringLiteral("Не найдена подготовленная аналитика ")
                         + InQuotes(item ? item->text() : QString()));
    }
    const int key = row->cdPrepared;
    // A negative number means that no colour is stored; the dialog then starts from black.
    const int c = row->color < 0 ? 0 : row->color;
    // Red sits in the lowest byte, green in the next and blue in the third. 33023 is taken apart
    // into red 255, green 128 and blue 0.
    const QColor chosen = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), this);
    if (!chosen.isValid())
        return;
    // Packs in the same order: 255 + 256 * 128 + 65536 * 0 = 33023. DrawArray unpacks it this way,
    // so the two have to change together.
    shell::ExecSQLStatement(QStringLiteral("update ANALYTIC_PREPARED set Color = :C where cdPrepared = :P"),
                            {{QStringLiteral("C"), chosen.red() + 256 * chosen.green() + 65536 * chosen.blue()},
                             {QStringLiteral("P"), key}});
    OpenPrepared(key);
}

void TAnalyticForm::DropPreparedOnGroup(int cdPrepared, int groupRow)
{
    // A drop below the last row arrives with row -1 and is ignored here.
    if (groupRow < 0 || groupRow >= static_cast<int>(m_groups.size()) || cdPrepared <= 0)
        return;
    const int group = m_groups[static_cast<size_t>(groupRow)].cdAnalyticGroup;
    // The target row is selected without loading its analytics, since OpenGroups below does that
    // after the update.
    m_filling = true;
    AnGroupG->setCurrentCell(groupRow, 0);
    m_filling = false;
    shell::ExecSQLStatement(QStringLiteral("update ANALYTIC_PREPARED set cdPreparedGroup = :G where cdPrepared = :P"),
                            {{QStringLiteral("G"), group}, {QStringLiteral("P"), cdPrepared}});
    // Reopens the groups because the one the analytic came from may now be empty and drop out. The
    // target stays current, so the moved analytic is on view.
    OpenGroups(group);
}

void TAnalyticForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == views::kNotifyClosed && m_chartGridForm) {
        const ui::WindowRef sender = ui::windowFromPayload(Message.payload());
        // The payload identifies a window by the address of its QWidget part. The cast to QWidget
        // comes before the conversion to a number, since the address of a base class part can
        // differ from that of the whole object. Clearing the pointer lets the next click open a
        // new grid.
        if (sender.id == reinterpret_cast<quintptr>(static_cast<QWidget *>(m_chartGridForm.data())))
            m_chartGridForm = nullptr;
    }
    // The base class gets every notification, including the one handled above.
    TViewForm::WMViewNotify(Message);
}

void TAnalyticForm::FormClose(views::TCloseAction &Action)
{
    // The grid shows this window's chart: it closes first.
    if (m_chartGridForm)
        m_chartGridForm->close();
    TViewForm::FormClose(Action);
}

bool TAnalyticForm::eventFilter(QObject *watched, QEvent *event)
{
    // The window base watches the application's events too, from before
    // these controls exist.
    if (AnGroupG && watched == AnGroupG->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // The enter and move events derive from QDropEvent in Qt, so one cast covers both.
            auto *drag = static_cast<QDropEvent *>(event);
            // Drags from elsewhere are not accepted here and go on to the base class. Returning
            // true for our own keeps the table from refusing them, as it has no use for the list's
            // data.
            if (drag->source() == PreparedLB) {
                drag->setDropAction(Qt::MoveAction);
                drag->accept();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->source() == PreparedLB && PreparedLB->currentItem()) {
                // The dragged item is the list's current one, so its key is read from there
                // instead of being unpacked from the drag's data.
                const int key = PreparedLB->currentItem()->data(Qt::UserRole).toInt();
                // Gives -1 where there is no row, which DropPreparedOnGroup ignores.
                const int row = AnGroupG->rowAt(drop->position().toPoint().y());
                drop->setDropAction(Qt::CopyAction); // the list keeps its item; the groups reopen
                drop->accept();
                ui::guarded([&] { DropPreparedOnGroup(key, row); }, this);
                return true;
            }
        }
    } else if (TeeChart && watched == TeeChart->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ui::guarded([this] { EditChartBtnClick(); }, this);
        return true;
    }
    return TViewForm::eventFilter(watched, event);
}

void TAnalyticForm::OpenOptionsSheet()
{
    // The dialog opens on the page used last. Its page is kept after closing, and SaveSettings
    // writes it with the window's settings.
    TAnalyticOptionsDialog dialog(m_optionsPage, this);
    dialog.exec();
    m_optionsPage = dialog.PageIndex();
    // Functions and templates may have been changed in the dialog, so they are read again however
    // it was closed.
    RefreshData();
}

// --- the template's functions -------------------------------------------------

int TAnalyticForm::CreateArray(const QString &FuncNames)
{
    // Called by a template to get the key of its analytic. While building, that is the stored key.
    // While preparing, the user is asked for the parameters of the named functions, a new analytic
    // is saved and its key returned. In any other state, or when the user cancels, the answer is
    // -1.
    if (m_buildPreparedMode)
        return m_buildPrepared;
    if (!m_prepareMode)
        return -1;
    const TElementRow *templ = element(m_prepareElement);
    if (!templ)
        return -1;
    // Every name is checked before any dialog, so a wrong one asks nothing.
    std::vector<const TFunctionRow *> functions;
    // Names are separated by commas and blanks around them are ignored: "A, B," gives A and B, and
    // the empty part after the last comma is skipped.
    for (const QString &part : FuncNames.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const TFunctionRow *function = functionByName(name);
        if (!function)
            throw rtl::Error(QStringLiteral("Не найдена функция ") + InQuotes(name));
        functions.push_back(function);
    }
    struct Asked
    {
        int cdFunction;
        QString params;
    };
    // The answers are gathered here and written after the last dialog, so a cancel in the second
    // dialog leaves nothing of the first behind.
    std::vector<Asked> asked;
    QString preparedName;
    for (const TFunctionRow *function : functions) {
        std::unique_ptr<controls::XmlNode> xml = LoadParamsDocument(function->descriptionXML);
        shell::TVariantMap values;
        const bool advanced = NodeText(*xml, QStringLiteral("FLADVANCEDINPUT")).trimmed() == QLatin1String("1");
        const bool confirmed = advanced ? EditStandardParams(values, *xml)
                                        : EditFunctionParams(function->name, values, *xml, templ->name, false);
        if (!confirmed)
            return -1; // nothing is written
        // The name is asked once, after the first function, because its proposal uses that
        // function's PARAMSTR: template "Остатки" with "Склад 3" gives "Остатки (Склад 3)".
        // DrawArray later cuts the name at the bracket for the series title.
        if (asked.empty()) {
            QString name = templ->name + QStringLiteral(" (") + values.GetValue(QStringLiteral("PARAMSTR")).toString()
                           + QLatin1Char(')');
            if (!ui::DialogService::instance().InputQuery(
                    QStringLiteral("Редактирование"), QStringLiteral("Наименование подготовленной аналитики"), name))
                return -1;
            preparedName = name.left(250);
        }
        asked.push_back({function->cdFunction, ParamsText(*xml)});
    }
    // Without a single named function there is nothing to store, and no analytic is created.
    if (asked.empty())
        return -1;
    const int key = shell::NextKey(QStringLiteral("ANALYTIC_PREPARED"));
    {
        data::Connection &db = MainBase();
        // One transaction covers the analytic and its functions, so an analytic with some of its
        // functions missing is never committed. The analytic goes in first, as the function rows
        // carry its key.
        data::Transaction tr(db);
        data::Query insert(db);
        insert.setSQL(QStringLiteral("insert into Analytic_Prepared (cdPrepared, Prepared_name, cdElement, Color, "
                                     "CDPREPAREDGROUP) values (:K, :N, :E, :C, :G)"));
        insert.ParamByName(QStringLiteral("K")).setAsInteger(key);
        insert.ParamByName(QStringLiteral("N")).setAsString(preparedName);
        insert.ParamByName(QStringLiteral("E")).setAsInteger(templ->cdElement);
        // The colour is the one the template last set with ChartSetColor, so it has to set it
        // before calling CreateArray.
        insert.ParamByName(QStringLiteral("C")).setAsInteger(m_color);
        insert.ParamByName(QStringLiteral("G")).setAsInteger(m_prepareGroup);
        insert.ExecSQL();
        for (const Asked &a : asked) {
            data::Query row(db);
            // If a template names the same function twice, the second set of parameters replaces
            // the first instead of adding another row.
            row.setSQL(
                QStringLiteral("update or insert into Analytic_Prepared_Functions (cdPrepared, cdFunction, ParamsXML) "
                               "values (:P, :F, :X) matching (cdPrepared, cdFunction)"));
            row.ParamByName(QStringLiteral("P")).setAsInteger(key);
            row.ParamByName(QStringLiteral("F")).setAsInteger(a.cdFunction);
            row.ParamByName(QStringLiteral("X")).setAsMemo(a.params);
            row.ExecSQL();
        }
        tr.commit();
    }
    // The group may have been empty and thus not listed until now, so the groups come first. Then
    // the new analytic is selected in the group that has become current.
    OpenGroups(m_prepareGroup);
    OpenPrepared(key);
    return key;
}

// Computes the value arrays of one analytic into m_values, where DrawArray picks them up. It
// returns false while preparing, for an analytic not in the current group and after an error; a
// template should then not go on to draw.
bool TAnalyticForm::PrepareValues(int cdPrepared)
{
    if (m_prepareMode)
        return false;
    // Only the arrays of the latest analytic are held. The series drawn before have copied their
    // points and do not need them.
    m_values.clear();
    const TPreparedRow *row = preparedByKey(cdPrepared);
    if (!row)
        return false;
    const QString preparedName = row->name;
    try {
        struct FunctionRow
        {
            QString name;
            QString params;
            QString descriptor;
        };
        // As in EditParamsBtnClick, the rows are read and the query is closed before the functions
        // run. They run in the order in which they were stored.
        std::vector<FunctionRow> rows;
        {
            data::Query query(MainBase());
            query.setSQL(QStringLiteral("select f.Function_Name, pf.ParamsXML, f.DescriptionXML "
                                        "from Analytic_Prepared_Functions pf "
                                        "join ANALYTIC_FUNCTIONS f on f.cdFunction = pf.cdFunction "
                                        "where pf.cdPrepared = :P order by pf.cdPreparedFunction"));
            query.ParamByName(QStringLiteral("P")).setAsInteger(cdPrepared);
            query.Open();
            for (; !query.Eof(); query.Next())
                rows.push_back(
                    {query.Fields(0)->AsString().trimmed(), query.Fields(1)->AsString(), query.Fields(2)->AsString()});
            query.Close();
        }
        for (const FunctionRow &f : rows) {
            std::unique_ptr<controls::XmlNode> xml = LoadParamsDocument(f.params);
            const TFunctionPlan plan = PlanFunctionBuild(*xml, f.name, f.descriptor);
            shell::TVariantMap values;
            // The parameters stored for the function are completed into values here. A refusal
            // ends the loop but is not an error: the arrays computed so far remain and the result
            // is still true.
            if (!EditFunctionParams(plan.procedure, values, *xml, preparedName, true))
                break; // the remaining functions are skipped
            shell::ShowWait(QStringLiteral("Построение графика ") + InQuotes(preparedName));
            // Takes the wait window away at the end of each pass, also when the computation
            // throws, so that it does not cover the error box.
            const auto hide = qScopeGuard([] { shell::HideWait(); });
            // Marks where this function's arrays begin, since each function adds its own behind
            // those of the earlier ones.
            const size_t before = m_values.size();
            BuildValueArrays(*xml, f.name, plan, m_values);
            // Captions are stored apart from m_values because they have to outlive it: a click on
            // a series of an earlier analytic still looks them up by array name. They stay until
            // ClearBtnClick.
            for (size_t i = before; i < m_values.size(); ++i)
                m_arrayCaptions[m_values[i].name] = m_values[i].captions;
        }
    } catch (const std::exception &e) {
        // The template learns only that the values failed; the user, why.
        ui::DialogService::instance().ErrorBox(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Turns the arrays in m_values whose names begin with FuncName into series and shows the charts.
// It returns true if at least one array matched, and needs a successful PrepareValues before it.
bool TAnalyticForm::DrawArray(const QString &FuncName)
{
    if (m_prepareMode)
        return false;
    const TPreparedRow *row = preparedByKey(m_buildPrepared);
    QString title = row ? row->name : QString();
    // The name ends with its parameters in brackets; the title keeps what stands before the first
    // one, so "Остатки (Склад 3)" gives "Остатки". A name without a bracket is used whole.
    const qsizetype bracket = title.indexOf(QLatin1Char('('));
    if (bracket >= 0)
        title = title.left(bracket);
    title = title.trimmed();
    bool drawn = false;
    for (const TValueArray &array : m_values) {
        // The beginning of the name is compared without regard to case, so one function can supply
        // several arrays, such as SALES_1 and SALES_2 for "Sales".
        if (!array.name.startsWith(FuncName.trimmed(), Qt::CaseInsensitive))
            continue;
        TSeriesData series;
        series.title = title;
        series.arrayName = array.name;
        // The analytic's own colour goes to its first series; the others
        // take the window's next ones.
        if (row && row->color >= 0 && !m_colorUsed) {
            // Marks the colour as spent until the next analytic is built. A negative stored colour
            // means none and leaves the choice to the palette below.
            m_colorUsed = true;
            series.color = QColor(row->color & 0xFF, (row->color >> 8) & 0xFF, (row->color >> 16) & 0xFF);
        }
        for (const auto &[key, value] : array.points) {
            // A key holds the X and the label: "12_Север" gives X 12 and the label "Север".
            // Without an underscore the position is -1, left(-1) returns the whole key, and the
            // label stays empty. Further underscores belong to the label.
            const qsizetype underscore = key.indexOf(QLatin1Char('_'));
            bool ok = false;
            const int x = key.left(underscore).toInt(&ok);
            // Points are placed by number, so a key that does not begin with a whole number stops
            // the drawing with an error that names it.
            if (!ok)
                throw rtl::ConvertError(InQuotes(key.left(underscore)) + QStringLiteral(" не является целым числом"));
            series.points.push_back({x, underscore < 0 ? QString() : key.mid(underscore + 1), value});
        }
        // A colour of its own, the same in the main chart and its own one.
        if (!series.color.isValid())
            series.color = SeriesColor(static_cast<int>(m_series.size()));
        m_series.push_back(std::move(series));
        drawn = true;
    }
    if (drawn) {
        // Clearing had closed this tab; it is opened again now that there is something to show,
        // and the user is taken to it.
        MainPC->setTabEnabled(1, true);
        MainPC->setCurrentWidget(AnalyticTS);
        chartsChanged();
    }
    return drawn;
}

void TAnalyticForm::ChartSetLeftTitle(const QString &Title)
{
    // Stored only. The text appears with the next rebuild, so a template may set the titles before
    // or after drawing.
    m_leftTitle = Title;
}

void TAnalyticForm::ChartSetBottomTitle(const QString &Title)
{
    m_bottomTitle = Title;
}

int TAnalyticForm::ChartSetColor(int Color)
{
    // Kept for CreateArray, which writes it with a new analytic; it does not recolour series
    // already drawn. The value is returned unchanged, so a template can use the call inside an
    // expression.
    m_color = Color;
    return Color;
}

// Empties the chart and all that belongs to it. The series go before chartsChanged, which then
// draws an empty main chart and removes the separate ones.
void TAnalyticForm::ClearBtnClick()
{
    m_series.clear();
    m_values.clear();
    m_arrayCaptions.clear();
    m_title.clear();
    chartsChanged();
    // The user is taken back to the templates before the charts' tab is closed, so the page on
    // view is never the disabled one.
    MainPC->setCurrentWidget(AnalyticTemplatesTS);
    MainPC->setTabEnabled(1, false);
}

void TAnalyticForm::SetChartsPerRow(int perRow)
{
    // Kept within 1 to 3, the numbers that have a button; 5 becomes 3 and 0 becomes 1.
    // BuildSeparateCharts divides by it, so it must not be zero.
    m_chartsPerRow = perRow < 1 ? 1 : perRow > 3 ? 3 : perRow;
    // The three buttons work as one choice. A click on the button already pressed releases it, and
    // this presses it again.
    SepBtn1->setChecked(m_chartsPerRow == 1);
    SepBtn2->setChecked(m_chartsPerRow == 2);
    SepBtn3->setChecked(m_chartsPerRow == 3);
    // The main chart does not depend on this number, so it is not drawn again.
    BuildSeparateCharts();
}

// ---------------------------------------------------------------------------

namespace {

// The windows of this library, for registering and taking them back.
const std::vector<std::pair<QString, views::TEntryPoints::ViewMaker>> &analyticViews()
{
    // Built once, on the first call, and shared by registering and unregistering, so the names
    // taken back are the names that were given.
    static const std::vector<std::pair<QString, views::TEntryPoints::ViewMaker>> views = {
        {QStringLiteral("TAnalytic"),
         [](const QVariantList &) {
             // The arguments are not used: the view always starts with this fixed parameter
             // string, the one an empty string would give as well.
             return views::ViewPtr<views::TView>(views::TView::make<TAnalytic>(QStringLiteral("ID=-10000")));
         }},
        {QStringLiteral("TChartGrid"), MakeChartGrid},
    };
    return views;
}

} // namespace

// Makes the windows available by name. It has to run before an analytic window is built, because
// the window asks at that moment whether TChartGrid is registered.
void RegisterAnalytic()
{
    for (const auto &[name, maker] : analyticViews())
        views::TEntryPoints::instance().RegisterView(name, maker);
}

// Takes back the same names, after which MakeView can no longer be asked for these windows.
void UnregisterAnalytic()
{
    for (const auto &entry : analyticViews())
        views::TEntryPoints::instance().Unregister(entry.first);
}

} // namespace reports::analytic
