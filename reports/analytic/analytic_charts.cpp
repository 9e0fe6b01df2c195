// The charts of the analytic window: the main chart, the separate charts
// below it, the point box, the editing dialog and printing.
#include "reports/analytic/analytic_form.h"

#include "platform/rtl/number_format.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "reports/analytic/chart_grid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace reports::analytic {

namespace {

// The order must follow TSeriesKind: the enum's number is the index here and also the row of the
// kind box in the editing dialog. A new kind needs its name at the same position, or the lookup
// returns another kind's name or reads past the table.
const char *const kKindNames[] = {"Линия",   "Сглаженная линия",       "Точки",   "Область",
                                  "Столбцы", "Горизонтальные столбцы", "Круговая"};

QString kindName(TSeriesKind kind)
{
    return QString::fromUtf8(kKindNames[static_cast<int>(kind)]);
}

// Figures read best on round steps (1, 2 or 5 times a power of ten), from a
// multiple of the step to one, about five of them on an axis.
void setRoundRange(QValueAxis *axis, double low, double high)
{
    // An empty or reversed range would lead to the logarithm of zero or of a negative number, so
    // it is widened by one. With low and high both 0 the axis runs from 0 to 1 in steps of 0.2.
    if (!(high > low))
        high = low + 1;
    // For 0 to 105 the raw step is 21 and the power is 10. Steps of 10 and 20 are too small and 50
    // fits, so the axis runs from 0 to 150 with four ticks.
    const double raw = (high - low) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Used when the raw step is above five powers: a raw step of 7 gets step 10.
    double step = 10 * power;
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power * (1 + 1e-9)) {
            // The small tolerance in the test keeps a raw step that should be exactly 2, but was
            // computed a hair above it, from jumping to 5.
            step = m * power;
            break;
        }
    // Both ends move outward to a multiple of the step. The tolerance leaves an end that already
    // is a multiple where it stands: a high of 100 with step 20 stays 100 even if the division
    // gives slightly more than 5.
    const double from = std::floor(low / step + 1e-9) * step;
    const double to = std::ceil(high / step - 1e-9) * step;
    axis->setRange(from, to);
    axis->setTickCount(static_cast<int>(std::lround((to - from) / step)) + 1);
    // As many decimals as the step needs: none from 1 up, one for 0.2 or 0.5, two for 0.05. The
    // labels then differ from tick to tick instead of being rounded to the same figure.
    const int decimals = step < 1 ? static_cast<int>(std::ceil(-std::log10(step) - 1e-9)) : 0;
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

// The nearest point of a series to an X value.
int nearestPoint(const TSeriesData &series, double x)
{
    // Stays -1 for a series without points; PointInfoText answers that index with an empty text,
    // so a click shows nothing. Of two points equally far away the earlier one wins, because the
    // comparison is strict.
    int best = -1;
    double distance = 0;
    for (size_t i = 0; i < series.points.size(); ++i) {
        const double d = std::fabs(series.points[i].x - x);
        if (best < 0 || d < distance) {
            best = static_cast<int>(i);
            distance = d;
        }
    }
    return best;
}

} // namespace

// The size in pixels of one chart panel below the main chart. With a box 820 wide and two charts a
// row, (820 - 20) / 2 gives a width of 400 and a height of 400 * 9 / 16 = 225. A single chart a
// row takes the whole 800 and a fixed height of 200.
QSize SeparateChartSize(int scrollBoxWidth, int chartsPerRow)
{
    // Guards the division below against zero or a negative count.
    const int perRow = chartsPerRow < 1 ? 1 : chartsPerRow;
    const int width = (scrollBoxWidth - 20) / perRow;
    const int height = perRow == 1 ? 200 : width * 9 / 16;
    return {width, height};
}

QColor SeriesColor(int n)
{
    static const QColor palette[] = {QColor(0, 0, 128),   QColor(0, 128, 0),    QColor(128, 0, 0), QColor(0, 128, 128),
                                     QColor(128, 0, 128), QColor(128, 128, 0),  QColor(255, 0, 0), QColor(0, 0, 255),
                                     QColor(255, 0, 255), QColor(128, 128, 128)};
    // Ten colours, then from the start again: series 12 gets the colour at index 2. A negative
    // number counts as 0, since the remainder of a negative number would index before the table.
    return palette[(n < 0 ? 0 : n) % static_cast<int>(std::size(palette))];
}

// Builds the figure shown in the point box. The value is first formatted with two decimals, then
// blanks are put into its integer part: 1234567.5 becomes 1 234 567 followed by the separator and
// 50.
QString PointValueText(double value)
{
    // The program's decimal separator, the integer part grouped by three with blanks.
    const QString plain = rtl::formatFloat(u"0.00", value);
    // The sign comes off before grouping, or it would count as a digit: -123 has four characters
    // and would get a blank right after the minus.
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString body = negative ? plain.mid(1) : plain;
    // The last three characters are the separator and the two decimals the format always writes;
    // they are put back unchanged at the end.
    const QString integer = body.left(body.size() - 3);
    QString grouped;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A blank goes before a digit when the number of digits from it to the end is a multiple
        // of three. In 1234567 that happens before 2 (six left) and before 5 (three left), and
        // never before the first digit.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += integer.at(i);
    }
    return ((negative ? QStringLiteral("-") : QString()) + grouped + body.right(3)).trimmed();
}

QChart *TAnalyticForm::MainChart() const
{
    return TeeChart->chart();
}

QString TAnalyticForm::ChartTitle() const
{
    return m_title;
}

// A negative index means the main chart. An index past the separate charts gives null, so callers
// have to check the result.
QChart *TAnalyticForm::chartAt(int chartIndex) const
{
    if (chartIndex < 0)
        return MainChart();
    return chartIndex < m_charts.size() ? m_charts.at(chartIndex)->chart() : nullptr;
}

// An index outside the series is ignored. The kind decides which Qt series class is built, so
// changing it means building the charts again, not altering the series on the screen.
void TAnalyticForm::SetSeriesKind(int index, TSeriesKind kind)
{
    if (index < 0 || index >= static_cast<int>(m_series.size()))
        return;
    m_series[static_cast<size_t>(index)].kind = kind;
    chartsChanged();
}

// Builds a new chart from the listed entries of m_series and leaves the stored data alone. It
// serves the main chart with several series and a separate chart with one. The chart has no parent
// here: the caller must hand it to a chart view, which then owns it. Series of different kinds may
// share the chart; the XY kinds share one pair of axes, while each bar series brings a pair of its
// own.
QChart *TAnalyticForm::makeChart(const std::vector<int> &seriesIndexes, bool main)
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(m_showLegend);
    chart->setMargins(QMargins(1, 4, 1, 4));
    // The axes' figures grouped by thousands, as the window's other figures.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    if (main)
        chart->setTitle(m_title);
    else if (!seriesIndexes.empty())
        chart->setTitle(m_series[static_cast<size_t>(seriesIndexes.front())].title);

    // The X labels of every XY series, in X order.
    std::map<int, QString> labels;
    // Stays false when the chart holds nothing but bars and pies; the XY axes are then not made,
    // and axisX and axisY stay null.
    bool hasXY = false;
    for (const int i : seriesIndexes) {
        const TSeriesData &s = m_series[static_cast<size_t>(i)];
        if (s.kind == TSeriesKind::Bar || s.kind == TSeriesKind::HorizontalBar || s.kind == TSeriesKind::Pie)
            continue;
        hasXY = true;
        // emplace keeps the first label met for an X, so when two series name the same X
        // differently the earlier series decides. The map also gives the ascending order that the
        // category axis needs for its end values.
        for (const TSeriesPoint &p : s.points)
            labels.emplace(p.x, p.label);
    }
    QCategoryAxis *axisX = nullptr;
    QValueAxis *axisY = nullptr;
    if (hasXY) {
        axisX = new QCategoryAxis;
        // Puts each label at its X value; by default a category axis centres the label in the
        // interval between two values.
        axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        QStringList used;
        for (const auto &[x, label] : labels) {
            QString text = label;
            // Two X values with the same label would otherwise lose one of them. The added blanks
            // make the texts differ without a visible change: a second "A" is stored as "A" and
            // one blank.
            while (used.contains(text)) // the axis keeps one category a text
                text += QLatin1Char(' ');
            used << text;
            axisX->append(text, x);
        }
        if (!labels.empty())
            axisX->setRange(labels.begin()->first, labels.rbegin()->first);
        axisX->setTitleText(m_bottomTitle);
        // Small charts turn their labels, so that each shows whole.
        if (!main && m_chartsPerRow > 1)
            axisX->setLabelsAngle(-90);
        else if (!labels.empty()) {
            // The last label stands centred on the plot's right edge: half
            // of it lies beyond, where the chart's margin must hold it.
            const int half = QFontMetrics(axisX->labelsFont()).horizontalAdvance(used.constLast()) / 2 + 4;
            // Only the right margin grows, and never below the value it already has. With a last
            // label 60 pixels wide it becomes 60 / 2 + 4 = 34.
            QMargins margins = chart->margins();
            margins.setRight(std::max(margins.right(), half));
            chart->setMargins(margins);
        }
        axisY = new QValueAxis;
        axisY->setTitleText(m_leftTitle);
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
    }
    // Both start at 0, so the value axis always includes zero: values from 40 to 90 are drawn on
    // an axis that begins at 0.
    double minY = 0;
    double maxY = 0;
    for (const int i : seriesIndexes) {
        const TSeriesData &s = m_series[static_cast<size_t>(i)];
        for (const TSeriesPoint &p : s.points) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // The position in m_series, not in this chart. The two differ as soon as a series is
        // hidden, and the click handlers below look the data up by this number. It is copied into
        // the handlers because the loop variable is gone when they run.
        const int seriesIndex = i;
        switch (s.kind) {
        case TSeriesKind::Line:
        case TSeriesKind::Spline:
        case TSeriesKind::Scatter:
        case TSeriesKind::Area: {
            QXYSeries *xy = s.kind == TSeriesKind::Spline    ? static_cast<QXYSeries *>(new QSplineSeries)
                            : s.kind == TSeriesKind::Scatter ? static_cast<QXYSeries *>(new QScatterSeries)
                                                             : static_cast<QXYSeries *>(new QLineSeries);
            for (const TSeriesPoint &p : s.points)
                xy->append(p.x, p.y);
            if (s.kind == TSeriesKind::Scatter)
                static_cast<QScatterSeries *>(xy)->setMarkerSize(8);
            else {
                // Points of a line are drawn as small dots that the button can switch off; a
                // scatter series consists of its markers and so has them whatever m_showDots says.
                xy->setPointsVisible(m_showDots);
                xy->setMarkerSize(2);
            }
            QAbstractSeries *added = xy;
            QAreaSeries *area = nullptr;
            if (s.kind == TSeriesKind::Area) {
                // The line becomes the upper edge of the area, and the area is what the chart
                // gets. Name, axes and colour therefore go to the area, not to the line inside it.
                area = new QAreaSeries(static_cast<QLineSeries *>(xy));
                added = area;
            }
            added->setName(s.title);
            chart->addSeries(added);
            // After adding: the chart gives a new series its theme's colour.
            if (s.color.isValid()) {
                if (area)
                    area->setColor(s.color);
                else
                    xy->setColor(s.color);
            }
            // Qt attaches an axis only to a series of the same chart, so the series has to be
            // added first; the axes were added before this loop.
            added->attachAxis(axisX);
            added->attachAxis(axisY);
            // Qt reports the clicked position in chart values, not the number of a point, so the
            // nearest X is searched in the stored data.
            connect(xy, &QXYSeries::clicked, this, [this, seriesIndex](const QPointF &point) {
                ui::guarded(
                    [&] {
                        ShowPointInfo(seriesIndex, nearestPoint(m_series[static_cast<size_t>(seriesIndex)], point.x()));
                    },
                    this);
            });
            break;
        }
        case TSeriesKind::Bar:
        case TSeriesKind::HorizontalBar: {
            // One set holds the whole series, one bar a point in the order of the points; the
            // click handler below relies on that order.
            auto *set = new QBarSet(s.title);
            QStringList categories;
            for (const TSeriesPoint &p : s.points) {
                *set << p.y;
                categories << p.label;
            }
            QAbstractBarSeries *bars = s.kind == TSeriesKind::Bar ? static_cast<QAbstractBarSeries *>(new QBarSeries)
                                                                  : new QHorizontalBarSeries;
            bars->append(set);
            bars->setName(s.title);
            chart->addSeries(bars);
            if (s.color.isValid())
                set->setColor(s.color);
            // A bar series is placed by category number and not by the X of its points, so it
            // cannot use the axes of the XY series.
            auto *categoryAxis = new QBarCategoryAxis;
            categoryAxis->append(categories);
            auto *valueAxis = new QValueAxis;
            double barLow = 0;
            double barHigh = 0;
            for (const TSeriesPoint &p : s.points) {
                barLow = std::min(barLow, p.y);
                barHigh = std::max(barHigh, p.y);
            }
            // Five per cent of the span is added on top so that the highest bar does not end at
            // the edge. For 0 to 100 the range asked for is 0 to 105, which rounds to 0 to 150;
            // without the addition the axis would end at exactly 100.
            setRoundRange(valueAxis, barLow, barHigh + (barHigh - barLow) * 0.05);
            valueAxis->setTitleText(m_leftTitle);
            // Horizontal bars swap the sides: categories stand at the left and values at the
            // bottom.
            const bool vertical = s.kind == TSeriesKind::Bar;
            chart->addAxis(categoryAxis, vertical ? Qt::AlignBottom : Qt::AlignLeft);
            chart->addAxis(valueAxis, vertical ? Qt::AlignLeft : Qt::AlignBottom);
            bars->attachAxis(categoryAxis);
            bars->attachAxis(valueAxis);
            // The number Qt passes is the bar's position in the set, which equals the point's
            // index, so no search is needed here.
            connect(set, &QBarSet::clicked, this,
                    [this, seriesIndex](int index) { ui::guarded([&] { ShowPointInfo(seriesIndex, index); }, this); });
            break;
        }
        case TSeriesKind::Pie: {
            auto *pie = new QPieSeries;
            for (size_t p = 0; p < s.points.size(); ++p) {
                QPieSlice *slice = pie->append(s.points[p].label, s.points[p].y);
                // A slice's click signal does not tell which slice it was, so each handler carries
                // the index of its own point. A pie needs no axes.
                const int pointIndex = static_cast<int>(p);
                connect(slice, &QPieSlice::clicked, this, [this, seriesIndex, pointIndex] {
                    ui::guarded([&] { ShowPointInfo(seriesIndex, pointIndex); }, this);
                });
            }
            pie->setName(s.title);
            chart->addSeries(pie);
            break;
        }
        }
    }
    // Set after the loop, once the points of all the listed series have been seen. The same five
    // per cent as for the bars is left above the highest value.
    if (axisY)
        setRoundRange(axisY, minY, maxY + (maxY - minY) * 0.05);
    return chart;
}

void TAnalyticForm::renderMainChart()
{
    // The hidden series are left out, but the numbers kept are still positions in m_series, as
    // makeChart expects.
    std::vector<int> visible;
    for (size_t i = 0; i < m_series.size(); ++i)
        if (m_series[i].visible)
            visible.push_back(static_cast<int>(i));
    // The old chart is fetched before the exchange, since the view no longer knows it afterwards,
    // and is deleted after it, so that the view never shows a deleted chart.
    QChart *old = TeeChart->chart();
    TeeChart->setChart(makeChart(visible, true));
    delete old; // the view hands the old chart back to us
}

void TAnalyticForm::refreshChartList()
{
    // Adding items and setting their ticks sends itemChanged, whose handler would change the
    // series and rebuild the charts in the middle of this loop. The flag makes that handler return
    // at once. Row n must stay series n, because the handler takes the row as the index.
    m_filling = true;
    TeeChartLB->clear();
    for (const TSeriesData &s : m_series) {
        auto *item =
            new QListWidgetItem(s.title + QStringLiteral(" (") + kindName(s.kind) + QLatin1Char(')'), TeeChartLB);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(s.visible ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// Brings everything on the page in line with m_series, the titles and the flags. Whoever changes
// these calls it once after the last change, as each call rebuilds all the charts.
void TAnalyticForm::chartsChanged()
{
    renderMainChart();
    BuildSeparateCharts();
    refreshChartList();
}

// Builds one panel, with its buttons and chart, for each visible series and puts them into rows of
// m_chartsPerRow. The panels are placed by hand in a plain widget, so a change of the number per
// row builds them anew.
void TAnalyticForm::BuildSeparateCharts()
{
    // The list holds pointers to views inside the widget deleted next, so it is emptied first.
    // takeWidget hands the widget over to the caller; on the first call it gives null, which
    // delete accepts.
    m_charts.clear();
    delete SeparateSB->takeWidget();
    m_chartArea = new QWidget;
    m_chartArea->setObjectName(QStringLiteral("SeparateChartArea"));
    const QSize size = SeparateChartSize(SeparateSB->width(), m_chartsPerRow);
    // k counts the panels and i the series. With series 1 hidden, series 2 is panel 1.
    int k = 0;
    for (size_t i = 0; i < m_series.size(); ++i) {
        if (!m_series[i].visible)
            continue;
        auto *panel = new QWidget(m_chartArea);
        // With two charts a row, panel 3 goes to column 3 % 2 = 1 and row 3 / 2 = 1.
        panel->setGeometry((k % m_chartsPerRow) * size.width(), (k / m_chartsPerRow) * size.height(), size.width(),
                           size.height());
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *tools = new QWidget(panel);
        tools->setFixedWidth(29);
        auto *toolsLayout = new QVBoxLayout(tools);
        toolsLayout->setContentsMargins(2, 2, 2, 2);
        toolsLayout->setSpacing(2);
        const QString name = QStringLiteral("TeeChart") + QString::number(i);
        tools->setToolTip(name);
        auto *view = new QChartView(makeChart({static_cast<int>(i)}, false), panel);
        view->setObjectName(name);
        // Keeps the series number with the view: the buttons know only the panel number, and
        // EditChartBtnClick reads the series back from here.
        view->setProperty("Tag", static_cast<int>(i));
        view->setRenderHint(QPainter::Antialiasing);
        const int chartIndex = k;
        QAbstractButton *edit = makeSpeedButton(tools, QStringLiteral("EditBtn"), QStringLiteral("Редактировать"),
                                                QStringLiteral("editchart"));
        QAbstractButton *print =
            makeSpeedButton(tools, QStringLiteral("PrintBtn"), QStringLiteral("Печать"), QStringLiteral("print"));
        QAbstractButton *legend =
            makeSpeedButton(tools, QStringLiteral("LegendBtn"), QStringLiteral("Показывать значения / подписи"),
                            QStringLiteral("view"), true);
        QAbstractButton *dots =
            makeSpeedButton(tools, QStringLiteral("DotsBtn"), QStringLiteral("Показывать точки на графике"),
                            QStringLiteral("view"), true);
        // The states are set before the handlers are connected, so building a panel triggers none
        // of them.
        legend->setChecked(m_showLegend);
        dots->setChecked(m_series[i].kind == TSeriesKind::Line && m_showDots);
        for (QAbstractButton *b : {edit, print, legend, dots})
            toolsLayout->addWidget(b);
        toolsLayout->addStretch();
        connect(edit, &QAbstractButton::clicked, this,
                [this, chartIndex] { ui::guarded([&] { EditChartBtnClick(chartIndex); }, this); });
        connect(print, &QAbstractButton::clicked, this,
                [this, chartIndex] { ui::guarded([&] { PrintChartBtnClick(chartIndex); }, this); });
        // These two buttons act on this chart alone and store nothing: the next rebuild starts
        // again from m_showLegend and m_showDots.
        connect(legend, &QAbstractButton::toggled, this, [view](bool on) { view->chart()->legend()->setVisible(on); });
        connect(dots, &QAbstractButton::toggled, this, [view](bool on) {
            // A spline is a line series in Qt and is switched too; series of the other kinds fail
            // the cast and are left as they are.
            for (QAbstractSeries *s : view->chart()->series())
                if (auto *xy = qobject_cast<QLineSeries *>(s))
                    xy->setPointsVisible(on);
        });
        layout->addWidget(tools);
        layout->addWidget(view, 1);
        m_charts.append(view);
        ++k;
    }
    // Rounds up, so a part-filled last row counts: five charts, two a row, give (5 + 1) / 2 = 3
    // rows.
    const int rows = (k + m_chartsPerRow - 1) / m_chartsPerRow;
    // The scroll area does not resize its widget, so the full size is set here for scrolling to
    // reach the last row. The height is at least 1 when no series is visible.
    m_chartArea->resize(size.width() * m_chartsPerRow, std::max(1, rows * size.height()));
    SeparateSB->setWidget(m_chartArea);
    // An open chart grid has to refill, since the data it shows has changed. When none is open the
    // pointer is null and the cast gives null as well.
    if (auto *grid = qobject_cast<TChartGridF *>(m_chartGridForm.data()))
        grid->Fill();
}

// The text has the series title, a blank line, the point's label, its value, another blank line
// and the captions stored for the array. Either index out of range gives an empty text, which
// ShowPointInfo takes as nothing to show.
QString TAnalyticForm::PointInfoText(int seriesIndex, int pointIndex) const
{
    if (seriesIndex < 0 || seriesIndex >= static_cast<int>(m_series.size()))
        return {};
    const TSeriesData &s = m_series[static_cast<size_t>(seriesIndex)];
    if (pointIndex < 0 || pointIndex >= static_cast<int>(s.points.size()))
        return {};
    const TSeriesPoint &p = s.points[static_cast<size_t>(pointIndex)];
    QString text =
        s.title + QStringLiteral("\n\n") + p.label + QLatin1Char('\n') + PointValueText(p.y) + QStringLiteral("\n\n");
    // Looked up by the array's name and not by the title, which the user may edit. PrepareValues
    // fills these captions.
    const auto captions = m_arrayCaptions.find(s.arrayName);
    if (captions != m_arrayCaptions.end())
        text += captions->second.join(QLatin1Char('\n'));
    return text;
}

void TAnalyticForm::ShowPointInfo(int seriesIndex, int pointIndex)
{
    const QString text = PointInfoText(seriesIndex, pointIndex);
    if (!text.isEmpty())
        ui::DialogService::instance().InfoBox(text);
}

// The main chart changes at once without a rebuild. Separate charts keep their own state until
// they are built again from the stored flag.
void TAnalyticForm::ShowLegend(bool show)
{
    m_showLegend = show;
    MainChart()->legend()->setVisible(show);
}

void TAnalyticForm::ShowDots(bool show)
{
    m_showDots = show;
    for (QAbstractSeries *s : MainChart()->series())
        if (auto *line = qobject_cast<QLineSeries *>(s))
            line->setPointsVisible(show);
}

// Edits titles, colours, kinds and visibility in a modal dialog. A negative index stands for the
// main chart, otherwise it is a panel number. The series are written after OK alone, so Cancel
// leaves everything as it was.
void TAnalyticForm::EditChartBtnClick(int chartIndex)
{
    // The series the chart shows: all of the main chart's, or one.
    std::vector<int> indexes;
    if (chartIndex < 0) {
        // Hidden series are listed as well; otherwise one that was switched off could not be
        // switched on again here.
        for (size_t i = 0; i < m_series.size(); ++i)
            indexes.push_back(static_cast<int>(i));
    } else if (chartIndex < m_charts.size()) {
        indexes.push_back(m_charts.at(chartIndex)->property("Tag").toInt());
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ChartEditDialog"));
    dialog.setWindowTitle(QStringLiteral("Редактирование"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    auto *title = new QLineEdit(chartIndex < 0 ? m_title : QString(), &dialog);
    // A separate chart takes its title from its series, which is edited in the table, so this
    // field serves the main chart only.
    title->setEnabled(chartIndex < 0);
    auto *left = new QLineEdit(m_leftTitle, &dialog);
    auto *bottom = new QLineEdit(m_bottomTitle, &dialog);
    auto *legend = new QCheckBox(QStringLiteral("Показывать подписи"), &dialog);
    legend->setChecked(m_showLegend);
    form->addRow(QStringLiteral("Заголовок"), title);
    form->addRow(QStringLiteral("Ось Y"), left);
    form->addRow(QStringLiteral("Ось X"), bottom);
    form->addRow(QString(), legend);
    layout->addLayout(form);
    auto *table = new QTableWidget(static_cast<int>(indexes.size()), 4, &dialog);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Ряд"), QStringLiteral("Цвет"), QStringLiteral("Вид"), QStringLiteral("Показывать")});
    table->horizontalHeader()->setStretchLastSection(true);
    // Chosen colours wait here until OK. The button handlers hold a reference to this vector,
    // which is sound because they can run only while exec below keeps this function alive.
    std::vector<QColor> colors;
    for (size_t r = 0; r < indexes.size(); ++r) {
        const TSeriesData &s = m_series[static_cast<size_t>(indexes[r])];
        table->setItem(static_cast<int>(r), 0, new QTableWidgetItem(s.title));
        colors.push_back(s.color);
        auto *colorBtn = new QPushButton(s.color.isValid() ? s.color.name() : QStringLiteral("авто"), table);
        const int row = static_cast<int>(r);
        connect(colorBtn, &QPushButton::clicked, &dialog, [&colors, row, colorBtn, &dialog] {
            const QColor c = QColorDialog::getColor(colors[static_cast<size_t>(row)], &dialog);
            // Cancelling the colour dialog gives an invalid colour, and the former choice stays.
            if (c.isValid()) {
                colors[static_cast<size_t>(row)] = c;
                colorBtn->setText(c.name());
            }
        });
        table->setCellWidget(row, 1, colorBtn);
        auto *kind = new QComboBox(table);
        // The rows follow the numbers of TSeriesKind, so the current row can be cast back to a
        // kind after OK. The loop relies on Pie being the last kind.
        for (int k = 0; k <= static_cast<int>(TSeriesKind::Pie); ++k)
            kind->addItem(kindName(static_cast<TSeriesKind>(k)));
        kind->setCurrentIndex(static_cast<int>(s.kind));
        table->setCellWidget(row, 2, kind);
        auto *shown = new QTableWidgetItem;
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        shown->setCheckState(s.visible ? Qt::Checked : Qt::Unchecked);
        table->setItem(row, 3, shown);
    }
    layout->addWidget(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(560, 360);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (chartIndex < 0)
        m_title = title->text();
    // The axis titles and the legend flag are shared by all the charts, also when the dialog was
    // opened from a separate one.
    m_leftTitle = left->text();
    m_bottomTitle = bottom->text();
    m_showLegend = legend->isChecked();
    // If the state changes, the button's handler calls ShowLegend, which stores the same value
    // again.
    DoShowLegendBtn->setChecked(m_showLegend);
    for (size_t r = 0; r < indexes.size(); ++r) {
        TSeriesData &s = m_series[static_cast<size_t>(indexes[r])];
        s.title = table->item(static_cast<int>(r), 0)->text();
        // An invalid colour, shown as "авто", stays invalid when none was picked, and makeChart
        // then leaves the theme's colour.
        s.color = colors[r];
        s.kind = static_cast<TSeriesKind>(
            static_cast<QComboBox *>(table->cellWidget(static_cast<int>(r), 2))->currentIndex());
        s.visible = table->item(static_cast<int>(r), 3)->checkState() == Qt::Checked;
    }
    chartsChanged();
}

void TAnalyticForm::PrintChartBtnClick(int chartIndex)
{
    // The same meaning of the index as in editing: negative for the main chart, past the end for
    // nothing to print.
    QChartView *view = chartIndex < 0 ? TeeChart : chartIndex < m_charts.size() ? m_charts.at(chartIndex) : nullptr;
    if (!view)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("ChartPrintPreview"));
    preview.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // Sent each time the preview needs its pages, so the chart is drawn again for the printer
    // settings of that moment.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [view](QPrinter *target) {
        QPainter painter(target);
        const QRect page = painter.viewport();
        QSize size = view->size();
        // Fills the page as far as the proportions allow: a view of 800 by 400 on a page of 6000
        // by 4000 becomes 6000 by 3000, drawn from the top left corner.
        size.scale(page.size(), Qt::KeepAspectRatio);
        view->render(&painter, QRectF(page.topLeft(), size), view->rect());
    });
    preview.exec();
}

} // namespace reports::analytic
