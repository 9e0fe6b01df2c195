// "Значения аналитики": the grid a chart's series fill, its refill, its
// closing, and its numbers in the spreadsheet.
#include "tests/reports/analytic/analytic_fixture.h"

#include "platform/rtl/format_settings.h"
#include "platform/system/excel.h"
#include "platform/system/zip_package.h"
#include "reports/analytic/analytic_form.h"
#include "reports/analytic/chart_grid.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

namespace analytictest {
namespace {

using namespace reports::analytic;

// The grids are looked up among the open windows each time instead of being remembered, so the
// same helper can show that a window has opened, was reused or is gone.
class ChartGridTest : public AnalyticWindowTest
{
protected:
    static std::vector<TChartGridF *> grids()
    {
        std::vector<TChartGridF *> result;
        for (views::TViewForm *f : viewstest::openForms())
            if (auto *g = qobject_cast<TChartGridF *>(f))
                result.push_back(g);
        return result;
    }

    // Opens the grid through the view registry by its name, with the chart view passed as a
    // QObject pointer in a QVariant. The function returns a value, so it cannot use ASSERT macros;
    // it returns null when no grid is open, and callers must check that before using the result.
    static TChartGridF *showGrid(QObject *chart)
    {
        EXPECT_TRUE(views::TView::Show(views::TEntryPoints::instance().MakeView(
            QStringLiteral("TChartGrid"), {QVariant::fromValue<QObject *>(chart)})));
        return grids().empty() ? nullptr : grids().back();
    }

    // QTableWidget returns null for a cell that was never set. Such a cell reads as an empty
    // string here, so an unset cell and an empty one compare equal.
    static QString cell(const QTableWidget &grid, int row, int column)
    {
        const QTableWidgetItem *item = grid.item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(ChartGridTest, AChartWithoutSeriesGivesOneCell)
{
    QChartView view;
    view.chart()->setTitle(QStringLiteral("Пусто"));
    TChartGridF *grid = showGrid(&view);
    ASSERT_NE(grid, nullptr);
    // One row is kept for the series titles and one column for the row labels, so with no series
    // just the corner cell is left.
    EXPECT_EQ(grid->SGrid->columnCount(), 1);
    EXPECT_EQ(grid->SGrid->rowCount(), 1);
    EXPECT_EQ(grid->windowTitle(), QStringLiteral("Пусто"));
    EXPECT_EQ(grid->View()->HelpContext(), 1085);
    EXPECT_EQ(grid->View()->ViewName(), QStringLiteral("Окно: Редактирование графика аналитики"));
}

TEST_F(ChartGridTest, EverySeriesGivesAColumnAndTheLastOneLabelsTheRows)
{
    rtl::FormatSettings &settings = rtl::formatSettings();
    // The format settings are shared by the whole process. The comma is set only while the grid is
    // filled, and the old separator is put back before the first ASSERT that could leave the test
    // early.
    const QChar separator = settings.decimalSeparator;
    settings.decimalSeparator = QLatin1Char(',');
    QChartView view;
    QChart *chart = view.chart();
    // The window title is expected to take just the first line of this two-line chart title.
    chart->setTitle(QStringLiteral("Продажи\nза год"));
    // a line of 3 points over a category axis, as the analytic window draws
    auto *line = new QLineSeries;
    line->setName(QStringLiteral("Приход"));
    line->append(1, 10.5);
    line->append(2, -3);
    line->append(3, 1e20);
    chart->addSeries(line);
    auto *axis = new QCategoryAxis;
    axis->append(QStringLiteral("янв"), 1);
    axis->append(QStringLiteral("фев"), 2);
    axis->append(QStringLiteral("янв "), 3); // a repeated label, padded to stay a category
    chart->addAxis(axis, Qt::AlignBottom);
    line->attachAxis(axis);
    // bars of 5 values with their own labels
    auto *set = new QBarSet(QStringLiteral("Расход"));
    *set << 1 << 2 << 3.25 << 4 << 5;
    auto *bars = new QBarSeries;
    bars->append(set);
    bars->setName(QStringLiteral("Расход"));
    chart->addSeries(bars);
    auto *categories = new QBarCategoryAxis;
    categories->append(
        {QStringLiteral("к1"), QStringLiteral("к2"), QStringLiteral("к3"), QStringLiteral("к4"), QStringLiteral("к5")});
    chart->addAxis(categories, Qt::AlignLeft);
    bars->attachAxis(categories);

    TChartGridF *grid = showGrid(&view);
    settings.decimalSeparator = separator;
    ASSERT_NE(grid, nullptr);
    const QTableWidget &g = *grid->SGrid;
    EXPECT_EQ(grid->windowTitle(), QStringLiteral("Продажи"));
    // Two series and the label column make 3 columns; the longest series has 5 values, which with
    // the title row makes 6 rows.
    ASSERT_EQ(g.columnCount(), 3);
    ASSERT_EQ(g.rowCount(), 6);
    EXPECT_EQ(cell(g, 0, 1), QStringLiteral("Приход"));
    EXPECT_EQ(cell(g, 0, 2), QStringLiteral("Расход"));
    EXPECT_EQ(cell(g, 1, 1), QStringLiteral("10,5"));
    EXPECT_EQ(cell(g, 2, 1), QStringLiteral("-3"));
    // 1e20 is expected in exponent form, not as a long run of digits.
    EXPECT_EQ(cell(g, 3, 1), QStringLiteral("1E20"));
    // The line has 3 points against 5 bars, so its column stays empty in rows 4 and 5.
    EXPECT_EQ(cell(g, 4, 1), QString());
    EXPECT_EQ(cell(g, 5, 1), QString());
    EXPECT_EQ(cell(g, 3, 2), QStringLiteral("3,25"));
    EXPECT_EQ(cell(g, 5, 2), QStringLiteral("5"));
    // The line's month labels would fit rows 1 to 3, but the bars were added later and their
    // categories replace them.
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(cell(g, r, 0), QStringLiteral("к%1").arg(r)) << "the last series labels row " << r;
    EXPECT_EQ(g.verticalHeader()->defaultSectionSize(), 18);
    EXPECT_EQ(g.frameShape(), QFrame::NoFrame);

    // a pie's slices and their labels; the line's own labels, padding gone
    chart->removeSeries(bars);
    // removeSeries gives ownership back to the caller, so the bars must be deleted here.
    delete bars;
    auto *pie = new QPieSeries;
    pie->setName(QStringLiteral("Доли"));
    pie->append(QStringLiteral("А"), 2);
    pie->append(QStringLiteral("Б"), 1);
    chart->addSeries(pie);
    // The grid is refilled in place from the changed chart, so the reference g still points to the
    // same table. The longest series is now the line with 3 points, hence 4 rows.
    grid->Fill();
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(cell(g, 1, 0), QStringLiteral("А"));
    // The pie is last but has 2 slices, so it labels rows 1 and 2. Row 3 keeps the line's third
    // label, with its trailing space trimmed.
    EXPECT_EQ(cell(g, 3, 0), QStringLiteral("янв"));
    // Column 2 held the bars before the refill; now it holds the pie, whose second slice is 1.
    EXPECT_EQ(cell(g, 2, 2), QStringLiteral("1"));
}

TEST_F(ChartGridTest, FollowsTheAnalyticWindowAndExportsNumbers)
{
    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    build(*form, QStringLiteral("Склад"), false);
    ASSERT_TRUE(form->ChartGridBtn->isEnabled());
    form->ChartGridBtn->click();
    ASSERT_EQ(grids().size(), 1u);
    TChartGridF *grid = grids().front();
    EXPECT_EQ(form->ChartGridForm(), grid);
    EXPECT_EQ(grid->windowTitle(), QStringLiteral("Склад"));
    // Four series and the label column.
    EXPECT_EQ(grid->SGrid->columnCount(), 5);
    EXPECT_EQ(grid->SGrid->rowCount(), 13); // twelve months
    EXPECT_EQ(cell(*grid->SGrid, 0, 1), form->Series()[0].title);

    // a second press brings the same window forward
    form->ChartGridBtn->click();
    EXPECT_EQ(grids().size(), 1u);

    // refilled at each rebuild
    build(*form, QStringLiteral("Продажи"), true);
    // The pointer taken before the rebuild is used again: the open grid is refilled and not
    // replaced by a new window.
    EXPECT_EQ(grid->SGrid->columnCount(), static_cast<int>(form->Series().size()) + 1);
    EXPECT_EQ(grid->windowTitle(), QStringLiteral("Общий"));

    // "Выгрузить в Excel": the values are number cells
    QTemporaryDir folder;
    QStringList opened;
    // The export is sent to a temporary folder and the opener only records the path, so no
    // spreadsheet program starts. Both settings are global and the opener refers to a local list,
    // so they are reset right after the click, before an ASSERT can leave the test.
    sys::setSpreadsheetFolder(folder.path());
    sys::setSpreadsheetOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    grid->ExportToExcelBtn->click();
    sys::setSpreadsheetOpener(nullptr);
    sys::setSpreadsheetFolder({});
    ASSERT_EQ(opened.size(), 1);
    QFile file(opened.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto package = sys::ZipPackage::read(file.readAll());
    ASSERT_TRUE(package.has_value());
    const QString sheet = QString::fromUtf8(package->entry(QStringLiteral("xl/worksheets/sheet1.xml")));
    // In a worksheet a cell without a type attribute is a number, while t="s" marks a shared
    // string. B2 is the first value of the first series and may carry a style; B1 is that series'
    // title.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\"><v>")) || sheet.contains(QStringLiteral("<c r=\"B2\" s=")))
        << sheet.left(600).toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B1\" t=\"s\">"))) << "the title stays a text";

    // closing it is reported, and the analytic window forgets it
    grid->close();
    // Events are processed before the checks so that whatever the close has posted is done by
    // then.
    viewstest::processEvents();
    EXPECT_TRUE(grids().empty());
    EXPECT_EQ(form->ChartGridForm(), nullptr);

    // a new one, closed with the analytic window
    form->ChartGridBtn->click();
    ASSERT_EQ(grids().size(), 1u);
    // The grid is still open at this point: closing the analytic window has to take it along.
    form->close();
    viewstest::processEvents();
    EXPECT_TRUE(grids().empty());
}

} // namespace
} // namespace analytictest
