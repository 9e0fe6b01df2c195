#pragma once

#include "reports/analytic/analytic_script.h"
#include "reports/analytic/analytic_values.h"
#include "views/view.h"
#include "views/view_form.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QAbstractSeries;
class QChart;
class QChartView;
class QListWidget;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace reports::analytic {

// The kinds of series a chart can take; a separate chart is made for each.
enum class TSeriesKind { Line, Spline, Scatter, Area, Bar, HorizontalBar, Pie };

struct TSeriesPoint
{
    int x = 0;
    QString label;
    double y = 0;
};

// One series of the main chart as the window keeps it; the charts are drawn
// from these.
struct TSeriesData
{
    QString title;
    std::vector<TSeriesPoint> points;
    QString arrayName; // its value array's caption list
    QColor color;
    TSeriesKind kind = TSeriesKind::Line;
    bool visible = true;
};

struct TPreparedRow
{
    int cdPrepared = 0;
    QString name;
    int cdElement = 0;
    int color = -1;
};

struct TGroupRow
{
    int cdAnalyticGroup = 0;
    QString name;
};

struct TElementRow
{
    int cdElement = 0;
    QString name;
    QString code;
};

struct TFunctionRow
{
    int cdFunction = 0;
    QString name;
    QString descriptionXML;
    QString description;
};

// The size of each separate chart in a scroll box of that width.
[[nodiscard]] QSize SeparateChartSize(int scrollBoxWidth, int chartsPerRow);
// The colour the n-th series of a window takes when its analytic has none.
[[nodiscard]] QColor SeriesColor(int n);
// The value as the point box shows it ("### ### ### ##0.00", trimmed).
[[nodiscard]] QString PointValueText(double value);

// "Аналитический отчёт": groups of prepared analytics, preparing one from a
// template, building the ticked ones into the main chart, every series in a
// chart of its own below it. Every opening is a new window.
class TAnalytic : public views::TView
{
public:
    TAnalytic(Token token, const QString &params);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Окно: Аналитический отчёт"); }
    [[nodiscard]] int HelpContext() const override { return 1067; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TAnalyticForm : public views::TViewForm, public TAnalyticTarget
{
    Q_OBJECT

public:
    explicit TAnalyticForm(QWidget *parent = nullptr);
    ~TAnalyticForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void RefreshData() override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;
    void FormClose(views::TCloseAction &Action) override;
    // Opens filling the free area below the main window, as a list does.
    [[nodiscard]] bool FillsFreeArea() const override { return true; }

    // The buttons.
    void PrepareBtnClick();
    void BuildPreparedBtnClick();
    void EditPreparedNameBtnClick();
    void EditParamsBtnClick();
    void CopyPreparedBtnClick();
    void DeletePreparedBtnClick();
    void EditPreparedColorBtnClick();
    void ClearBtnClick();
    void SetChartsPerRow(int perRow);
    void EditChartBtnClick(int chartIndex = -1);
    void PrintChartBtnClick(int chartIndex = -1);
    void ShowLegend(bool show);
    void ShowDots(bool show);
    void OpenOptionsSheet();
    // Moves a prepared analytic to the group of a row of AnGroupG.
    void DropPreparedOnGroup(int cdPrepared, int groupRow);

    // TAnalyticTarget: the template's functions.
    int CreateArray(const QString &FuncNames) override;
    bool PrepareValues(int cdPrepared) override;
    bool DrawArray(const QString &FuncName) override;
    void ChartSetLeftTitle(const QString &Title) override;
    void ChartSetBottomTitle(const QString &Title) override;
    int ChartSetColor(int Color) override;

    // The lists and their current rows.
    void OpenGroups(int locateGroup);
    void OpenPrepared(int locatePrepared);
    void SelectGroupRow(int row);
    void SelectPrepared(int cdPrepared);
    void SetTicked(int cdPrepared, bool ticked);
    [[nodiscard]] int CurrentGroup() const;
    [[nodiscard]] const TPreparedRow *CurrentPrepared() const;
    [[nodiscard]] const std::vector<TGroupRow> &Groups() const { return m_groups; }
    [[nodiscard]] const std::vector<TPreparedRow> &Prepared() const { return m_prepared; }

    // The charts.
    [[nodiscard]] QChart *MainChart() const;
    [[nodiscard]] QString ChartTitle() const;
    [[nodiscard]] const std::vector<TSeriesData> &Series() const { return m_series; }
    void SetSeriesKind(int index, TSeriesKind kind);
    [[nodiscard]] const QList<QChartView *> &SeparateCharts() const { return m_charts; }
    [[nodiscard]] int ChartsPerRow() const { return m_chartsPerRow; }
    [[nodiscard]] const TAnalyticValues &Values() const { return m_values; }
    [[nodiscard]] QString PointInfoText(int seriesIndex, int pointIndex) const;
    void ShowPointInfo(int seriesIndex, int pointIndex);
    void BuildSeparateCharts();
    // "Значения аналитики" while it is open, else null.
    [[nodiscard]] views::TViewForm *ChartGridForm() const { return m_chartGridForm; }

    // Choices of PrepareBtn; the template and group lists unless a test
    // answers instead (nullopt: cancelled).
    std::function<std::optional<int>()> ChooseElement;
    std::function<std::optional<int>()> ChooseGroup;

    QTabWidget *MainPC = nullptr;
    QWidget *AnalyticTemplatesTS = nullptr;
    QWidget *AnalyticTS = nullptr;
    QTableWidget *AnGroupG = nullptr;
    QListWidget *PreparedLB = nullptr;
    QChartView *TeeChart = nullptr;
    QListWidget *TeeChartLB = nullptr;
    QScrollArea *SeparateSB = nullptr;
    QSplitter *ChartSplitter = nullptr;
    QAbstractButton *PrepareBtn = nullptr;
    QAbstractButton *BuildPreparedBtn = nullptr;
    QAbstractButton *DoAddBtn = nullptr;
    QAbstractButton *EditPreparedNameBtn = nullptr;
    QAbstractButton *EditParamsBtn = nullptr;
    QAbstractButton *CopyPreparedBtn = nullptr;
    QAbstractButton *DeletePreparedBtn = nullptr;
    QAbstractButton *EditPreparedColorBtn = nullptr;
    QAbstractButton *ClearBtn = nullptr;
    QAbstractButton *ChartGridBtn = nullptr;
    QAbstractButton *SepBtn1 = nullptr;
    QAbstractButton *SepBtn2 = nullptr;
    QAbstractButton *SepBtn3 = nullptr;
    QAbstractButton *EditChartBtn = nullptr;
    QAbstractButton *PrintChartBtn = nullptr;
    QAbstractButton *DoShowLegendBtn = nullptr;
    QAbstractButton *DoShowDotsBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createTemplatesPage();
    void createAnalyticPage();
    void createMenu();
    void runTemplate(int cdElement);
    [[nodiscard]] const TElementRow *element(int cdElement) const;
    [[nodiscard]] const TFunctionRow *functionByName(const QString &name) const;
    [[nodiscard]] const TPreparedRow *preparedByKey(int cdPrepared) const;
    [[nodiscard]] QString groupName(int cdAnalyticGroup) const;
    void loadElements();
    void loadFunctions();
    void renderMainChart();
    void refreshChartList();
    void chartsChanged();
    [[nodiscard]] QChart *makeChart(const std::vector<int> &seriesIndexes, bool main);
    [[nodiscard]] QChart *chartAt(int chartIndex) const;

    std::vector<TGroupRow> m_groups;
    std::vector<TPreparedRow> m_prepared;
    std::vector<TElementRow> m_elements;
    std::vector<TFunctionRow> m_functions;
    std::vector<TSeriesData> m_series;
    TAnalyticValues m_values;
    std::map<QString, QStringList> m_arrayCaptions;
    QList<QChartView *> m_charts;
    QWidget *m_chartArea = nullptr;
    QString m_leftTitle;
    QString m_bottomTitle;
    QString m_title = QStringLiteral("Общий");
    int m_chartsPerRow = 1;
    int m_color = -1;
    bool m_prepareMode = false;
    bool m_buildPreparedMode = false;
    int m_prepareElement = 0;
    int m_prepareGroup = 0;
    int m_buildPrepared = 0;
    bool m_colorUsed = false;
    bool m_showLegend = false;
    bool m_showDots = true;
    int m_chartHeight = 266;
    int m_optionsPage = 0;
    bool m_filling = false;
    QPointer<views::TViewForm> m_chartGridForm; // "Значения аналитики", at most one
};

void RegisterAnalytic();
// Takes back what RegisterAnalytic registered.
void UnregisterAnalytic();

} // namespace reports::analytic
