/*
 * Drives the analytic report window end to end against the demo database, from opening it and
 * choosing a group to the drawn series, axes and messages. Clicks are made through the form's own
 * slots, and the results are read back either from the form's getters or by SQL through the
 * fixture. Dialogs are answered in advance: a handler given to whenModal or a reply queued in
 * answerer has to be in place before the click that opens the dialog. The answerer also keeps the
 * messages shown, so an empty list stands for a build that had no complaint.
 */
#include "tests/reports/analytic/analytic_fixture.h"

#include "reports/analytic/analytic_form.h"
#include "reports/analytic/analytic_options.h"
#include "reports/analytic/param_insert.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

namespace analytictest {
namespace {

using namespace reports::analytic;

class AnalyticFormTest : public AnalyticWindowTest
{
protected:
    // Keeps the form's own order and its duplicates, so a function that draws two series gives its
    // title twice. The series numbers used by SetSeriesKind and PointInfoText follow that same
    // order.
    static QStringList titles(const TAnalyticForm &form)
    {
        QStringList result;
        for (const TSeriesData &s : form.Series())
            result << s.title;
        return result;
    }
};

TEST_F(AnalyticFormTest, TheDemoGroupsBuildIntoOneChartTitledWithTheGroup)
{
    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Аналитический отчёт"));
    ASSERT_EQ(form->Groups().size(), 2u);
    EXPECT_EQ(form->Groups()[0].name, QStringLiteral("Продажи"));
    EXPECT_EQ(form->Groups()[1].name, QStringLiteral("Склад"));
    // isEnabledTo leaves the state of the named ancestor out of the answer; isEnabled would be
    // false here merely because the page is still disabled.
    EXPECT_TRUE(form->ChartGridBtn->isEnabledTo(form->AnalyticTS)); // its page opens once a chart is drawn
    EXPECT_TRUE(form->findChild<QMenu *>(QStringLiteral("ServiceMI"))->menuAction()->isVisible());

    // The last argument chooses between replacing and adding: false starts the chart afresh, true
    // appends to what is already drawn.
    build(*form, QStringLiteral("Склад"), false);
    EXPECT_TRUE(answerer.messageTexts().isEmpty()) << answerer.messageTexts().join("\n").toStdString();
    EXPECT_EQ(form->ChartTitle(), QStringLiteral("Склад"));
    // Income and outcome, and the income split over the two demo firms.
    EXPECT_EQ(titles(*form),
              (QStringList{"Приход и расход", "Приход и расход", "Приход по фирмам", "Приход по фирмам"}));
    // The main chart holds all the series together, while the separate view makes one chart for
    // each, so both counts follow Series().
    EXPECT_EQ(form->MainChart()->series().size(), 4);
    EXPECT_EQ(form->SeparateCharts().size(), 4);
    EXPECT_EQ(form->MainPC->currentWidget(), form->AnalyticTS);
    // Twelve months a series, the income of the demo's invoices among them.
    EXPECT_EQ(form->Series()[0].points.size(), 12u);
    // The sum is checked rather than a single point because months without invoices may be zero.
    double income = 0;
    for (const TSeriesPoint &p : form->Series()[0].points)
        income += p.y;
    EXPECT_GT(income, 0);

    // Up: only the second build's series.
    build(*form, QStringLiteral("Склад"), false);
    EXPECT_EQ(form->Series().size(), 4u);
    // Down after another group: "Общий"; the same group again keeps it.
    build(*form, QStringLiteral("Продажи"), true);
    EXPECT_EQ(form->ChartTitle(), QStringLiteral("Общий"));
    EXPECT_EQ(form->Series().size(), 6u);
    // Rebuilding with false drops the six series and leaves two. Adding the same group then gives
    // 2 + 2 = 4, and since both halves come from one group its name stays as the title.
    build(*form, QStringLiteral("Продажи"), false);
    build(*form, QStringLiteral("Продажи"), true);
    EXPECT_EQ(form->ChartTitle(), QStringLiteral("Продажи"));
    EXPECT_EQ(form->Series().size(), 4u);

    form->ClearBtnClick();
    EXPECT_TRUE(form->Series().empty());
    EXPECT_EQ(form->MainPC->currentWidget(), form->AnalyticTemplatesTS);
}

TEST_F(AnalyticFormTest, SeparateChartsTakeTheirRowAndTheirClass)
{
    // The sizes fit 20 pixels being taken off the width before it is shared out: (820 - 20) / 2 =
    // 400, and 400 * 9 / 16 = 225. For three in a row, 600 / 3 = 200 and 112.5 is cut to 112. A
    // chart alone in its row is flatter, 800 by 200, not the 450 that 16:9 would give.
    EXPECT_EQ(SeparateChartSize(820, 2), QSize(400, 225));
    EXPECT_EQ(SeparateChartSize(820, 1), QSize(800, 200));
    EXPECT_EQ(SeparateChartSize(620, 3), QSize(200, 112));

    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    build(*form, QStringLiteral("Склад"), false);
    ASSERT_EQ(form->SeparateCharts().size(), 4);
    // Changing the kind must replace the chart in its place: the count stays four, and the new
    // chart keeps position 1 and the object name that carries this number.
    form->SetSeriesKind(1, TSeriesKind::Pie);
    ASSERT_EQ(form->SeparateCharts().size(), 4);
    // value(0) gives null for a chart without series and qobject_cast passes null on, so an empty
    // chart fails the check instead of crashing.
    EXPECT_NE(qobject_cast<QPieSeries *>(form->SeparateCharts()[1]->chart()->series().value(0)), nullptr);
    EXPECT_EQ(form->SeparateCharts()[1]->objectName(), QStringLiteral("TeeChart1"));
    form->SetChartsPerRow(2);
    EXPECT_EQ(form->ChartsPerRow(), 2);
    EXPECT_TRUE(form->SepBtn2->isChecked());
    // The size is worked out from the scroll area's actual width, so the expected position doesn't
    // depend on how large the window came out.
    const QSize size = SeparateChartSize(form->SeparateSB->width(), 2);
    // With two in a row, chart 3 sits in row 3 / 2 = 1 and column 3 % 2 = 1, which puts its corner
    // one width across and one height down.
    EXPECT_EQ(form->SeparateCharts()[3]->parentWidget()->geometry().topLeft(), QPoint(size.width(), size.height()));
}

TEST_F(AnalyticFormTest, TheAxesShowTheLastMonthWholeAndFiguresOnRoundSteps)
{
    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    build(*form, QStringLiteral("Склад"), false);
    // The plot area gets its real geometry only when the chart is laid out, so the window is shown
    // and its events are run before anything is measured.
    form->show();
    viewstest::processEvents();
    QChart *chart = form->MainChart();
    double highest = 0;
    for (const TSeriesData &s : form->Series())
        for (const TSeriesPoint &p : s.points)
            highest = std::max(highest, p.y);
    ASSERT_GT(highest, 0);

    auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(y, nullptr);
    // More than two ticks also means at least two intervals, so the division below can't be by
    // zero.
    ASSERT_GT(y->tickCount(), 2);
    const double step = (y->max() - y->min()) / (y->tickCount() - 1);
    // Scales the step down to its leading figure: for 5000, log10 is about 3.7, the floor is 3,
    // and 5000 / 1000 = 5. Only 1, 2 and 5 count as round.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 || std::abs(mantissa - 5) < 1e-6)
        << "step " << step;
    // std::remainder measures the signed distance to the nearest multiple. A maximum just below a
    // multiple gives a tiny negative number, where fmod would give almost a whole step and fail.
    EXPECT_NEAR(std::remainder(y->max(), step), 0, step * 1e-6) << y->max();
    EXPECT_NEAR(std::remainder(y->min(), step), 0, step * 1e-6) << y->min();
    EXPECT_GE(y->max(), highest);
    EXPECT_TRUE(chart->localizeNumbers());
    EXPECT_EQ(chart->locale().groupSeparator(), QLocale(QLocale::Russian).groupSeparator());

    auto *x = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(x, nullptr);
    const QString last = x->categoriesLabels().constLast();
    // A label is taken to be centred on its tick, so half of the last one reaches past the right
    // edge of the plot and needs that much margin inside the chart.
    const qreal half = QFontMetrics(x->labelsFont()).horizontalAdvance(last) / 2.0;
    EXPECT_LE(chart->plotArea().right() + half, chart->size().width()) << last.toStdString() << " is cut";
}

TEST_F(AnalyticFormTest, APointTellsItsSeriesLabelValueAndSplit)
{
    // Both possible decimal marks are removed so that the check holds with either. Two decimals
    // are expected: 1234567.5 ends in 567 and 50, which join into 56750.
    EXPECT_EQ(PointValueText(1234567.5).remove(QLatin1Char(',')).remove(QLatin1Char('.')),
              QStringLiteral("1 234 56750"));
    EXPECT_EQ(PointValueText(12), PointValueText(12.0));
    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    build(*form, QStringLiteral("Склад"), false);
    // Series 2 is the first of the two split by firm, after the two of income and outcome, so its
    // text has to name the firm it was split on.
    const QString text = form->PointInfoText(2, 0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Приход по фирмам\n\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Разделяемые параметры\n\nФирма: Ромашка"))) << text.toStdString();
    form->ShowPointInfo(2, 0);
    ASSERT_EQ(answerer.messages().size(), 1u);
    EXPECT_EQ(answerer.messageTexts().value(0), text);
}

TEST_F(AnalyticFormTest, ACopyIsBuiltByItsKey)
{
    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    // A prepared analytic can be selected only after its group, since the list shows the prepared
    // analytics of the current group.
    form->SelectGroupRow(groupRow(*form, QStringLiteral("Склад")));
    form->SelectPrepared(1);
    form->CopyPreparedBtnClick();
    ASSERT_EQ(form->Prepared().size(), 3u);
    // The copy becomes the current row and carries the same name as its source, so the key is all
    // that tells the two apart.
    const int copy = form->CurrentPrepared()->cdPrepared;
    EXPECT_NE(copy, 1);
    EXPECT_EQ(form->CurrentPrepared()->name, QStringLiteral("Приход и расход (за год по месяцам)"));
    // The original now names a procedure its function does not describe.
    asOwner(QStringLiteral("update ANALYTIC_PREPARED_FUNCTIONS set PARAMSXML = "
                           "'<ANALYTIC><FUNCTION>GETUSERDO</FUNCTION></ANALYTIC>' where CDPREPARED = 1"));
    // With both older rows unticked, only the copy is built. It has function rows under its own
    // key, so the damage done to key 1 doesn't reach it and its two series are drawn.
    form->SetTicked(1, false);
    form->SetTicked(2, false);
    form->BuildPreparedBtnClick();
    EXPECT_TRUE(answerer.messageTexts().isEmpty()) << answerer.messageTexts().join("\n").toStdString();
    EXPECT_EQ(form->Series().size(), 2u);
    // Built on its own, the original says why it draws nothing.
    form->OpenPrepared(1);
    form->SetTicked(2, false);
    form->SetTicked(copy, false);
    form->BuildPreparedBtnClick();
    EXPECT_TRUE(form->Series().empty());
    EXPECT_EQ(answerer.messages().size(), 1u);
}

TEST_F(AnalyticFormTest, RenameDeleteAndDragToAGroupActOnTheDatabase)
{
    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    form->SelectGroupRow(groupRow(*form, QStringLiteral("Склад")));
    form->SelectPrepared(2);
    // The apostrophe checks that the name reaches the database whole; pasted unescaped into a
    // statement, it would end the SQL literal early.
    answerer.answerInput(QStringLiteral("Новое имя ' с апострофом"));
    form->EditPreparedNameBtnClick();
    EXPECT_EQ(selectOne(QStringLiteral("select Prepared_Name from ANALYTIC_PREPARED where cdPrepared = 2")).toString(),
              QStringLiteral("Новое имя ' с апострофом"));
    form->DropPreparedOnGroup(2, groupRow(*form, QStringLiteral("Продажи")));
    EXPECT_EQ(selectOne(QStringLiteral("select cdPreparedGroup from ANALYTIC_PREPARED where cdPrepared = 2")).toInt(),
              2);
    // The window follows the dropped row to its new group. The selection of key 2 below relies on
    // that, as the row is no longer in the group it came from.
    EXPECT_EQ(form->CurrentGroup(), 2);
    form->SelectPrepared(2);
    form->DeletePreparedBtnClick();
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_PREPARED where cdPrepared = 2")), 0);
    // The function rows hang on the prepared key, so deletion has to clear both tables or they
    // would be left without an owner.
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_PREPARED_FUNCTIONS where cdPrepared = 2")), 0);
    EXPECT_TRUE(answerer.messages().empty()); // deleting asks nothing
}

TEST_F(AnalyticFormTest, TwoWindowsKeepTheirOwnCharts)
{
    TAnalyticForm *first = open();
    TAnalyticForm *second = open();
    ASSERT_TRUE(first && second);
    build(*first, QStringLiteral("Склад"), false);
    EXPECT_EQ(first->Series().size(), 4u);
    EXPECT_TRUE(second->Series().empty());
    EXPECT_TRUE(second->Values().empty());
    build(*second, QStringLiteral("Продажи"), false);
    // Checked again after the second window has built: series or a title shared between windows
    // would show up here as two series or the other group's name.
    EXPECT_EQ(first->Series().size(), 4u);
    EXPECT_EQ(first->ChartTitle(), QStringLiteral("Склад"));
    EXPECT_EQ(second->Series().size(), 2u);
}

TEST_F(AnalyticFormTest, PreparingAsksEveryDialogThenWritesInOneGo)
{
    // A key of 0 stores a new template and the call returns the key it was given; a later test
    // passes an existing key to overwrite one.
    const int cdElement = SaveTemplate(0, QStringLiteral("Красный"),
                                       QStringLiteral("var cd: longint; begin ChartSetColor(clRed); "
                                                      "cd := CreateArray('AN_DOCUMENTS') end."));
    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    // The two choices are replaceable callbacks returning an optional key, so the test answers
    // them directly and no chooser window opens.
    form->ChooseElement = [cdElement] { return std::optional<int>(cdElement); };
    form->ChooseGroup = [] { return std::optional<int>(2); };
    const int prepared = count(QStringLiteral("select 1 from ANALYTIC_PREPARED"));

    // A cancelled name writes nothing.
    whenModal<TParamInsertF>([](TParamInsertF &dialog) { dialog.SaveBtnClick(); });
    // An empty reply means the input was cancelled. The parameters were already saved in their
    // dialog by then, so this shows that nothing is written before the last question is answered.
    answerer.answerInput(std::nullopt);
    form->PrepareBtnClick();
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_PREPARED")), prepared);

    whenModal<TParamInsertF>([](TParamInsertF &dialog) {
        dialog.TypeValue(0, QStringLiteral("01.01.2026"));
        dialog.TypeValue(1, QStringLiteral("1011"));
        dialog.SaveBtnClick();
    });
    answerer.answerInput(QStringLiteral("Моя аналитика"));
    form->PrepareBtnClick();
    EXPECT_EQ(answerer.inputs().back().caption, QStringLiteral("Редактирование"));
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_PREPARED")), prepared + 1);
    const QVariant key = selectOne(QStringLiteral("select max(cdPrepared) from ANALYTIC_PREPARED"));
    // 255 is the value of clRed, which the template set through ChartSetColor, so the colour has
    // travelled from the script into the stored row.
    EXPECT_EQ(
        selectOne(QStringLiteral("select Color from ANALYTIC_PREPARED where cdPrepared = ") + key.toString()).toInt(),
        255);
    EXPECT_EQ(
        selectOne(QStringLiteral("select cdPreparedGroup from ANALYTIC_PREPARED where cdPrepared = ") + key.toString())
            .toInt(),
        2);
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_PREPARED_FUNCTIONS where cdPrepared = ") + key.toString()),
              1);
    ASSERT_NE(form->CurrentPrepared(), nullptr);
    EXPECT_EQ(form->CurrentPrepared()->name, QStringLiteral("Моя аналитика"));
}

TEST_F(AnalyticFormTest, AnUnknownFunctionAsksAndWritesNothing)
{
    const int cdElement =
        SaveTemplate(0, QStringLiteral("Ошибочный"),
                     QStringLiteral("var cd: longint; begin cd := CreateArray('AN_DOCUMENTS, B') end."));
    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    form->ChooseElement = [cdElement] { return std::optional<int>(cdElement); };
    form->ChooseGroup = [] { return std::optional<int>(1); };
    const int prepared = count(QStringLiteral("select 1 from ANALYTIC_PREPARED"));
    // The timer may outlive the test when no dialog comes: it holds its flag.
    auto asked = std::make_shared<bool>(false);
    whenModal<TParamInsertF>(
        [asked](TParamInsertF &dialog) {
            *asked = true;
            dialog.setModalResult(2);
        },
        20);
    // FAIL returns from the test instead of throwing, so the handler below sees only exceptions
    // raised by the click.
    try {
        form->PrepareBtnClick();
        FAIL() << "B is no function";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Не найдена функция \"B\"")));
    }
    // Gives a pending timer its chance to run before the flag is read; otherwise a dialog waiting
    // in the queue would go unnoticed.
    viewstest::processEvents();
    EXPECT_FALSE(*asked);
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_PREPARED")), prepared);
    // Cancelling either choice runs nothing.
    form->ChooseGroup = [] { return std::optional<int>(); };
    form->PrepareBtnClick();
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_PREPARED")), prepared);
}

TEST_F(AnalyticFormTest, TemplatesOfAnyLengthAreKeptAndOnlyAdministratorsWriteThem)
{
    // The two fixed ends are six characters each, so 40000 - 12 spaces bring the text to exactly
    // 40000.
    const QString code = QStringLiteral("begin\n") + QString(40000 - 12, QLatin1Char(' ')) + QStringLiteral("\nend.\n");
    ASSERT_EQ(code.size(), 40000);
    const int key = SaveTemplate(0, QStringLiteral("Длинный 'шаблон'"), code);
    // The length is counted by the database, so text cut short on the way in would be noticed.
    EXPECT_EQ(selectOne(QStringLiteral("select char_length(Code) from ANALYTIC_ELEMENTS where cdElement = ")
                        + QString::number(key))
                  .toInt(),
              40000);
    EXPECT_EQ(selectOne(QStringLiteral("select Name from ANALYTIC_ELEMENTS where cdElement = ") + QString::number(key))
                  .toString(),
              QStringLiteral("Длинный 'шаблон'"));
    EXPECT_TRUE(
        StandardDescriptor(QStringLiteral("SALES")).contains(QStringLiteral("<MODE4>SALES_by_manager</MODE4>")));

    switchUser(kCashier);
    try {
        (void)SaveTemplate(key, QStringLiteral("Чужой"), QStringLiteral("begin end."));
        FAIL() << "a cashier wrote a template";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("меняет только администратор")));
    }
    // The cashier still works with the demo's prepared analytics.
    RegisterAnalytic();
    TAnalyticForm *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Groups().size(), 2u);
    // The same menu is visible in the first test, so its visibility depends on the user who is
    // logged in.
    EXPECT_FALSE(form->findChild<QMenu *>(QStringLiteral("ServiceMI"))->menuAction()->isVisible());
    form->SelectGroupRow(groupRow(*form, QStringLiteral("Склад")));
    form->SelectPrepared(1);
    // Copying writes to the prepared tables, not to the templates, so the administrator rule
    // doesn't stop it: two rows become three.
    form->CopyPreparedBtnClick();
    EXPECT_EQ(form->Prepared().size(), 3u);
}

} // namespace
} // namespace analytictest
