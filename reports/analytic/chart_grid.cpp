/*
 * Reads the series of a live chart into plain texts and lays them out in a table that can be
 * exported. TChartGrid holds a guarded pointer to the chart's object and resolves the chart on
 * each request; TChartGridF asks it for the chart, turns each series into a column and writes
 * titles, labels and values as ordinary cells. Once the chart's object is destroyed the pointer
 * reads as null, and a fill then leaves only an empty corner cell. On closing, the form posts a
 * notice to the chart's window if there is one.
 */
#include "reports/analytic/chart_grid.h"

#include "controls/grid_export.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QXYSeries>

#include <algorithm>
#include <vector>

namespace reports::analytic {

namespace {

// One column of the grid: a series' title, its points' values and labels.
struct ChartGridColumn
{
    QString title;
    QStringList values;
    QStringList labels;
};

// Gives the first attached axis of the wanted type, or null when the series has none; callers then
// do without category labels.
template <class Axis>
Axis *attachedAxis(QAbstractSeries &series)
{
    for (QAbstractAxis *axis : series.attachedAxes())
        if (auto *found = qobject_cast<Axis *>(axis))
            return found;
    return nullptr;
}

// The label the X axis shows at x; the analytic window pads repeated labels
// with blanks (its axis keeps one category a text), which go again here.
QString chartGridXLabel(QCategoryAxis *axis, double x)
{
    if (axis)
        for (const QString &label : axis->categoriesLabels())
            if (axis->endValue(label) == x) {
                QString text = label;
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
                return text;
            }
    return rtl::floatToStr(x);
}

ChartGridColumn chartGridColumn(QAbstractSeries &series)
{
    ChartGridColumn column;
    column.title = series.name();
    // Values and labels are appended only here, always in pairs, so Fill can read both lists with
    // one index.
    const auto point = [&column](double value, const QString &label) {
        column.values << rtl::floatToStr(value);
        column.labels << label;
    };
    QXYSeries *xy = qobject_cast<QXYSeries *>(&series);
    // An area series is not an XY series itself; its values are those of its upper line, and the
    // lower line is not shown. The axis is still looked up on the area series.
    if (auto *area = qobject_cast<QAreaSeries *>(&series))
        xy = area->upperSeries();
    if (xy) {
        QCategoryAxis *axis = attachedAxis<QCategoryAxis>(series);
        for (const QPointF &p : xy->points())
            point(p.y(), chartGridXLabel(axis, p.x()));
    } else if (auto *bars = qobject_cast<QAbstractBarSeries *>(&series)) {
        QBarCategoryAxis *axis = attachedAxis<QBarCategoryAxis>(series);
        const QStringList categories = axis ? axis->categories() : QStringList();
        // The sets follow one another in the same column: 2 sets over 3 categories make 6 points,
        // and the categories repeat for each set. A bar beyond the last category gets an empty
        // label.
        for (const QBarSet *set : bars->barSets())
            for (int i = 0; i < set->count(); ++i)
                point(set->at(i), categories.value(i));
    } else if (auto *pie = qobject_cast<QPieSeries *>(&series)) {
        for (const QPieSlice *slice : pie->slices())
            point(slice->value(), slice->label());
    }
    // A series of another kind still gives a column, with its title and no points.
    return column;
}

// The flags leave out editing, so a cell can be selected and copied only. Fixed cells, the titles
// and labels, take the button colour. The table owns the item once setItem has received it.
QTableWidgetItem *chartGridItem(const QString &text, bool fixed)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (fixed)
        item->setBackground(QPalette().button());
    return item;
}

} // namespace

// ---------------------------------------------------------------------------

TChartGrid::TChartGrid(Token token, const QString &params, QObject *chart)
    // every opening its own window: the grids of two analytic windows are two
    : TView(token, params.isEmpty() ? QStringLiteral("ID=-10000") : params)
    , m_chart(chart)
{}

// The view is asked for its chart each time, never a remembered one. The casts give null for a
// null pointer, so a destroyed object needs no test of its own.
QChart *TChartGrid::Chart() const
{
    if (auto *view = qobject_cast<QChartView *>(m_chart.data()))
        return view->chart();
    return qobject_cast<QChart *>(m_chart.data());
}

// A bare QChart gives no window here, and FormClose then posts nothing.
QWidget *TChartGrid::ChartWindow() const
{
    if (auto *view = qobject_cast<QChartView *>(m_chart.data()))
        return view->window();
    return nullptr;
}

std::unique_ptr<views::TViewForm> TChartGrid::FormClass()
{
    return std::make_unique<TChartGridF>();
}

views::ViewPtr<views::TView> MakeChartGrid(const QVariantList &args)
{
    // Without an argument, or with one that holds no object, the window still opens, with nothing
    // to show.
    QObject *chart = args.isEmpty() ? nullptr : args.front().value<QObject *>();
    return views::ViewPtr<views::TView>(views::TView::make<TChartGrid>(QString(), chart));
}

// ---------------------------------------------------------------------------

TChartGridF::TChartGridF(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("ChartGridF"));
    setWindowTitle(QStringLiteral("Значения аналитики"));
    resize(640, 420);
    MainMI->setTitle(QStringLiteral("Значения"));
    HelpMI->setText(QStringLiteral("Значения аналитики"));

    ExportToExcelBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("ExportToExcelBtn"),
                                       QStringLiteral("Выгрузить в Excel"), QStringLiteral("save"));
    addSpeedButton(ExportToExcelBtn);
    connect(ExportToExcelBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { ExportToExcelBtnClick(); }, this); });
    QAction *exportMI = MainMI->addAction(QStringLiteral("Выгрузить в Excel"));
    exportMI->setObjectName(QStringLiteral("ExportToExcelMI"));
    exportMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // addAction put the item at the end of the menu; inserting the same action again moves it in
    // front of CloseMI.
    MainMI->insertAction(CloseMI, exportMI);
    connect(exportMI, &QAction::triggered, this, [this] { ui::guarded([this] { ExportToExcelBtnClick(); }, this); });

    SGrid = new QTableWidget(this);
    SGrid->setObjectName(QStringLiteral("SGrid"));
    SGrid->setFrameShape(QFrame::NoFrame);
    SGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    SGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    SGrid->verticalHeader()->setVisible(false);
    SGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SGrid->verticalHeader()->setDefaultSectionSize(18);
    // The header stays only as the handles that size the columns: the
    // titles and labels are cells, so that the export takes them.
    SGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SGrid->horizontalHeader()->setFixedHeight(6);
    setCentralWidget(SGrid);
}

TChartGrid *TChartGridF::gridView() const
{
    return dynamic_cast<TChartGrid *>(View());
}

// The base class goes first, and Cancel is left as it set it: a missing chart does not stop the
// window from opening.
void TChartGridF::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    Fill();
}

void TChartGridF::Fill()
{
    const TChartGrid *view = gridView();
    QChart *chart = view ? view->Chart() : nullptr;
    std::vector<ChartGridColumn> columns;
    if (chart) {
        // Only the first line of a chart title of several lines fits a caption; without a chart
        // the title from the constructor stays.
        setWindowTitle(chart->title().section(QLatin1Char('\n'), 0, 0));
        for (QAbstractSeries *series : chart->series())
            columns.push_back(chartGridColumn(*series));
    }
    // The longest series sets the number of rows; below the end of a shorter one its column has no
    // items.
    qsizetype points = 0;
    for (const ChartGridColumn &c : columns)
        points = std::max(points, c.values.size());
    // Drops the items of the previous fill, so Fill can be called again. The extra column and row
    // are for the labels and titles: 2 series, the longer of 5 points, need 3 columns and 6 rows.
    SGrid->clear();
    SGrid->setColumnCount(int(columns.size()) + 1);
    SGrid->setRowCount(int(points) + 1);
    // Blank texts keep the header from showing its default column numbers.
    SGrid->setHorizontalHeaderLabels(QStringList(SGrid->columnCount(), QString()));
    // Column 0 needs its items before the loop below, which calls setText on them without a test
    // for null.
    for (int r = 0; r < SGrid->rowCount(); ++r)
        SGrid->setItem(r, 0, chartGridItem(QString(), true));
    for (size_t s = 0; s < columns.size(); ++s) {
        const int column = int(s) + 1;
        const ChartGridColumn &c = columns[s];
        SGrid->setItem(0, column, chartGridItem(c.title, true));
        for (qsizetype q = 0; q < c.values.size(); ++q) {
            SGrid->setItem(int(q) + 1, column, chartGridItem(c.values[q], false));
            // The series share column 0, so where several fill a row, the label of the last one
            // stays.
            SGrid->item(int(q) + 1, 0)->setText(c.labels[q]);
        }
    }
    // Must come last, since the widths are measured from the texts in the cells.
    SGrid->resizeColumnsToContents();
}

void TChartGridF::ExportToExcelBtnClick()
{
    controls::ExportStringGridToExcel(SGrid);
}

void TChartGridF::FormClose(views::TCloseAction &Action)
{
    TViewForm::FormClose(Action);
    // The analytic window forgets its grid on this, as the main window
    // drops it from its list.
    if (const TChartGrid *view = gridView())
        if (QWidget *owner = view->ChartWindow())
            ui::postViewNotify(owner, ui::WM_VIEWNOTIFY, views::kNotifyClosed, ui::windowPayload(this));
}

} // namespace reports::analytic
