#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QPointer>
#include <QVariantList>

class QAbstractButton;
class QChart;
class QChartView;
class QTableWidget;

namespace reports::analytic {

// "Окно: Редактирование графика аналитики": the numbers behind a chart of the
// analytic window, a column a series and a row a point, with the points'
// labels in column 0, for the spreadsheet. It keeps the chart's view, whose
// chart the analytic window draws anew at every rebuild, so a refill reads
// the chart it shows then. Each opening is a window of its own.
class TChartGrid : public views::TView
{
public:
    // chart: the QChartView (or a QChart) whose chart is shown.
    TChartGrid(Token token, const QString &params, QObject *chart);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Окно: Редактирование графика аналитики"); }
    [[nodiscard]] int HelpContext() const override { return 1085; }

    // The chart shown; null once its window is gone.
    [[nodiscard]] QChart *Chart() const;
    // The window that tells about this one's closing: the chart's.
    [[nodiscard]] QWidget *ChartWindow() const;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    QPointer<QObject> m_chart;
};

class TChartGridF : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TChartGridF(QWidget *parent = nullptr);

    void Init(bool SelectMode, bool &Cancel) override;
    void FormClose(views::TCloseAction &Action) override;

    // Fills the grid from the chart as it stands now.
    void Fill();
    void ExportToExcelBtnClick();

    QTableWidget *SGrid = nullptr;
    QAbstractButton *ExportToExcelBtn = nullptr;

private:
    [[nodiscard]] TChartGrid *gridView() const;
};

// The view "TChartGrid" makes: the chart (its view) as the one argument.
[[nodiscard]] views::ViewPtr<views::TView> MakeChartGrid(const QVariantList &args);

} // namespace reports::analytic
