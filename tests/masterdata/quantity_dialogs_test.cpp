// The spirit calculation as a table, the measuring-tank dialogs over the
// demo measurers and settings, and the size dialog over goods attributes.
#include "masterdata/adv_input_form.h"
#include "masterdata/merniky_form.h"
#include "masterdata/merniky_form2.h"
#include "masterdata/quantity_dialogs.h"
#include "masterdata/spirit_calculation.h"
#include "tests/support/error_box_hook.h"
#include "tests/views/logged_in_test.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using masterdata::TSpiritField;
using masterdata::TSpiritInput;

// Zero is a correction that exists and changes nothing. An empty optional would mean that no
// correction is known for the temperature, and the calculation would be refused.
std::optional<double> noCorrection(double)
{
    return 0.0;
}

// Measurers 100 and 50: 20 °C into "1" and 15 °C into "2" from the first,
// 10 °C into "1" from the second.
TSpiritInput threeFillings()
{
    TSpiritInput in;
    in.Strength = QStringLiteral("96,3");
    in.Volumes = {100, 50};
    // Each filling holds the index into Volumes, the row, the temperature and the tank. The third
    // one is blank in both texts and must be skipped, so three fillings count, not four. The
    // average weighs each temperature by its measurer's volume: (100*20 + 100*15 + 50*10) / 250 =
    // 16.
    in.Fillings = {{0, 2, QStringLiteral("20"), QStringLiteral("1")},
                   {0, 3, QStringLiteral("15"), QStringLiteral("2")},
                   {0, 4, QString(), QString()},
                   {1, 2, QStringLiteral("10"), QStringLiteral("1")}};
    return in;
}

// One row of the table below: change edits a fresh threeFillings(), koef is the correction in
// percent handed to the calculation, and the rest is the expected result. Each expected tank is
// its number, its volume with the expansion already added, and the expansion alone.
struct TankCase
{
    const char *name;
    std::function<void(TSpiritInput &)> change;
    double koef;
    double temperature;
    std::vector<std::tuple<const char *, double, double>> tanks;
};

TEST(SpiritCalculationTest, TanksAndTemperatureFollowTheFillingsAndTheRemainder)
{
    // Tank 1 gets 100 + 50 = 150 and tank 2 gets 100. A koef of 0.1 is a percentage, so tank 1
    // expands by 150 * 0.1 / 100 = 0.15 and ends at 150.15.
    const TankCase cases[] = {
        {"rows", [](TSpiritInput &) {}, 0, 16, {{"1", 150, 0}, {"2", 100, 0}}},
        {"rows corrected", [](TSpiritInput &) {}, 0.1, 16, {{"1", 150.15, 0.15}, {"2", 100.1, 0.1}}},
        {"remainder alone",
         [](TSpiritInput &in) {
             // With no fillings there is nothing to average, and the temperature comes out as 20.
             in.Fillings.clear();
             in.RemainderVolume = QStringLiteral("50");
             in.RemainderTank = QStringLiteral("3");
         },
         0,
         20,
         {{"3", 50, 0}}},
        {"remainder into a new tank",
         [](TSpiritInput &in) {
             // The remainder has no temperature of its own and stays out of the average, which
             // remains 16. Its tank was not met among the fillings, so it is added after them.
             in.RemainderVolume = QStringLiteral("30");
             in.RemainderTank = QStringLiteral("4");
         },
         0,
         16,
         {{"1", 150, 0}, {"2", 100, 0}, {"4", 30, 0}}},
        {"remainder into a tank met before",
         [](TSpiritInput &in) {
             // A tank already in the list is added to, not listed twice: 100 from the filling and
             // 30 from the remainder give 130.
             in.RemainderVolume = QStringLiteral("30");
             in.RemainderTank = QStringLiteral("2");
         },
         0,
         16,
         {{"1", 150, 0}, {"2", 130, 0}}},
        {"empty remainder volume with a tank",
         [](TSpiritInput &in) { in.RemainderTank = QStringLiteral("9"); },
         0,
         16,
         {{"1", 150, 0}, {"2", 100, 0}}},
        {"strength 100",
         [](TSpiritInput &in) { in.Strength = QStringLiteral("100"); },
         0,
         16,
         {{"1", 150, 0}, {"2", 100, 0}}},
    };
    for (const TankCase &c : cases) {
        TSpiritInput in = threeFillings();
        c.change(in);
        // No case expects -1, so the check on asked below fails if the calculation never calls for
        // a correction.
        double asked = -1;
        const masterdata::TSpiritResult r = masterdata::CalculateSpirit(in, [&](double t) {
            asked = t;
            return std::optional<double>(c.koef);
        });
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.Refusal->Message.toStdString();
        EXPECT_DOUBLE_EQ(r.Temperature, c.temperature) << c.name;
        // The correction must be looked up for the averaged temperature, not for that of a single
        // filling.
        EXPECT_DOUBLE_EQ(asked, c.temperature) << c.name;
        // Stops the test on a different count, because the loop below indexes both lists by the
        // same i. The order matters too: tanks are compared in the order in which they were first
        // met.
        ASSERT_EQ(r.Tanks.size(), c.tanks.size()) << c.name;
        for (size_t i = 0; i < c.tanks.size(); ++i) {
            EXPECT_EQ(r.Tanks[i].Number, QLatin1String(std::get<0>(c.tanks[i]))) << c.name;
            EXPECT_DOUBLE_EQ(r.Tanks[i].Volume, std::get<1>(c.tanks[i])) << c.name << " tank " << i;
            EXPECT_DOUBLE_EQ(r.Tanks[i].Expansion, std::get<2>(c.tanks[i])) << c.name << " tank " << i;
        }
    }
}

// One row of the refusal table. The measurer and row say which filling is at fault and are -1
// where the refusal is not about a filling; strict goes into StrictChecks, and the cases with
// false stand for the dialog with three measurers.
struct RefusalCase
{
    const char *name;
    bool strict;
    std::function<void(TSpiritInput &)> change;
    const char *message;
    TSpiritField field;
    int measurer;
    int row;
};

// Every case spoils input that is otherwise complete, so the refusal can be traced to that one
// change. The position in the refusal is taken from the filling's own fields, not from its place
// in the list: Fillings[3] is reported as measurer 1, row 2.
TEST(SpiritCalculationTest, TheFirstFailedCheckNamesItsMessageAndField)
{
    const RefusalCase cases[] = {
        {"strength 0", true, [](TSpiritInput &in) { in.Strength = QStringLiteral("0"); },
         "Крепость должна быть больше нуля и не больше ста.", TSpiritField::Strength, -1, -1},
        {"strength 100.5", true, [](TSpiritInput &in) { in.Strength = QStringLiteral("100.5"); },
         "Крепость должна быть больше нуля и не больше ста.", TSpiritField::Strength, -1, -1},
        {"strength no number", true, [](TSpiritInput &in) { in.Strength = QStringLiteral("крепкий"); }, "Не число",
         TSpiritField::Strength, -1, -1},
        {"temperature no number", true, [](TSpiritInput &in) { in.Fillings[3].Temperature = QStringLiteral("тепло"); },
         "Не число", TSpiritField::Temperature, 1, 2},
        {"no tank", true, [](TSpiritInput &in) { in.Fillings[1].Tank = QStringLiteral("  "); }, "Не задана цистерна",
         TSpiritField::Tank, 0, 3},
        {"a letter for a tank", true, [](TSpiritInput &in) { in.Fillings[3].Tank = QStringLiteral("B"); },
         "Номер цистерны должен быть целым числом", TSpiritField::Tank, 1, 2},
        {"three measurers: a letter for a tank", false,
         [](TSpiritInput &in) { in.Fillings[0].Tank = QStringLiteral("1a"); },
         "Номер цистерны должен быть целым числом", TSpiritField::Tank, 0, 2},
        {"a letter for the remainder's tank", true,
         [](TSpiritInput &in) {
             // The volume is given here so that the remainder counts at all; a tank number without
             // a volume is ignored, as the table of results above shows.
             in.RemainderVolume = QStringLiteral("5");
             in.RemainderTank = QStringLiteral("C");
         },
         "Номер цистерны должен быть целым числом", TSpiritField::RemainderTank, -1, -1},
        {"remainder 0", true,
         [](TSpiritInput &in) {
             // Under strict checks a remainder of zero is refused even though the fillings alone
             // would be enough. The field named is the volume, since the tank is valid.
             in.RemainderVolume = QStringLiteral("0");
             in.RemainderTank = QStringLiteral("1");
         },
         "Объем должен быть больше нуля.", TSpiritField::RemainderVolume, -1, -1},
        {"remainder without tank", true, [](TSpiritInput &in) { in.RemainderVolume = QStringLiteral("5"); },
         "Цистерна не задана", TSpiritField::RemainderTank, -1, -1},
        {"nothing filled", true, [](TSpiritInput &in) { in.Fillings.clear(); },
         "Не заполнен ни один мерник и не задан остаток", TSpiritField::None, -1, -1},
        {"three measurers: no number", false,
         [](TSpiritInput &in) {
             // The wording for text that is not a number belongs to the input, so each dialog can
             // keep its own. Here it ends in a full stop, unlike the strict cases above.
             in.NotNumberText = QStringLiteral("Не число.");
             in.Fillings[0].Temperature = QStringLiteral("x");
         },
         "Не число.", TSpiritField::Temperature, 0, 2},
        {"three measurers: a zero remainder alone", false,
         [](TSpiritInput &in) {
             // Without strict checks a zero remainder counts as none given. As the fillings are
             // cleared too, the refusal is the general one and points at no field, where the
             // strict case above names the volume.
             in.Fillings.clear();
             in.RemainderVolume = QStringLiteral("0");
             in.RemainderTank = QStringLiteral("1");
         },
         "Не заполнен ни один мерник и не задан остаток", TSpiritField::None, -1, -1},
    };
    for (const RefusalCase &c : cases) {
        TSpiritInput in = threeFillings();
        in.StrictChecks = c.strict;
        c.change(in);
        const masterdata::TSpiritResult r = masterdata::CalculateSpirit(in, noCorrection);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.Refusal->Message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(r.Refusal->Field, c.field) << c.name;
        EXPECT_EQ(r.Refusal->Measurer, c.measurer) << c.name;
        EXPECT_EQ(r.Refusal->Row, c.row) << c.name;
        // These are refusals about what the user typed. Only the missing correction, tested next,
        // is marked for the exception window.
        EXPECT_FALSE(r.Refusal->ToExceptionWindow) << c.name;
    }
}

TEST(SpiritCalculationTest, AnyStrengthPassesTheThreeMeasurersAndAMissingCorrectionGoesToTheExceptionWindow)
{
    // A strength of 100.5 is refused in the table above under strict checks; with them off the
    // upper limit does not apply.
    TSpiritInput in = threeFillings();
    in.StrictChecks = false;
    in.Strength = QStringLiteral("100.5");
    EXPECT_TRUE(masterdata::CalculateSpirit(in, noCorrection).ok());

    // The input is valid here, so the refusal can come only from the empty optional: the
    // calculation reached the lookup and got no correction.
    const masterdata::TSpiritResult r =
        masterdata::CalculateSpirit(threeFillings(), [](double) { return std::optional<double>(); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.Refusal->Message, QStringLiteral("Для данной температуры не задана объемная поправка"));
    EXPECT_TRUE(r.Refusal->ToExceptionWindow);
}

TEST(SpiritCalculationTest, TheReportListsTheTemperatureEachTankAndTheTotals)
{
    const masterdata::TSpiritResult r =
        masterdata::CalculateSpirit(threeFillings(), [](double) { return std::optional<double>(0.1); });
    ASSERT_TRUE(r.ok());
    // The report shows the volume before the correction, although the result holds it after: tank
    // 1 has 150.15 and 0.15 in the result and is printed as 150.00, 0.15 and 150.15. The totals
    // add the columns up: 150 + 100 = 250, 0.15 + 0.10 = 0.25. Numbers have two decimals and a
    // point, whatever separator the input used.
    EXPECT_EQ(
        masterdata::SpiritReport(r),
        QStringList({QStringLiteral("Средняя температура 16.00"),
                     QStringLiteral("Цистерна: 1; объем: 150.00; на объемн. расш: 0.15; объем с поправк.: 150.15"),
                     QStringLiteral("Цистерна: 2; объем: 100.00; на объемн. расш: 0.10; объем с поправк.: 100.10"),
                     QStringLiteral("Итого объем: 250.00; на объемн. расш: 0.25 объем с поправк.: 250.25")}));
}

// The dialogs on the demo database: measurers, corrections, settings and
// attributes.
class QuantityDialogsTest : public viewstest::LoggedInTest
{
protected:
    void TearDown() override
    {
        // The last tank number outlives the form that set it. Left in place, it would fill empty
        // tank fields in the next test, which may expect them blank.
        masterdata::TMernikyForm::LastTank().clear();
        logOut();
    }

    // Plays the user leaving a field. The event is sent directly and handled before the call
    // returns, so the test does not depend on which window really has the focus.
    static void leave(QWidget *edit)
    {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit, &out);
    }

    // Runs body on the next modal dialog of type D, then lets the caller go on.
    template <class D>
    static void whenShown(std::function<void(D &)> body)
    {
        // Must be called before the dialog is opened, since opening it blocks the caller. The
        // timer fires once the dialog's own event loop runs. The body has to close the dialog, or
        // the blocked call does not return. It is moved into the lambda because this function
        // returns long before the timer fires.
        QTimer::singleShot(0, [body = std::move(body)] {
            if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget()))
                body(*d);
        });
    }
};

TEST_F(QuantityDialogsTest, TheGridHasTheCallersMeasurersAndAnEmptyCellRepeatsTheOneAboveBelowRowTwo)
{
    masterdata::TMernikyForm2 incoming(QStringLiteral("TInCardForm"), 74001, QStringLiteral("Спирт"));
    EXPECT_EQ(incoming.Volumes(), (std::vector<double>{75, 50, 10}));
    // Each measurer takes two columns, temperature and tank, so three volumes give six. The first
    // two rows are headings, which makes row 2 the first one to fill in.
    EXPECT_EQ(incoming.MernikGrid->columnCount(), 6);
    EXPECT_EQ(incoming.MernikGrid->rowCount(), 17);
    EXPECT_EQ(incoming.MernikGrid->item(0, 2)->text(), QStringLiteral("Мерник"));
    EXPECT_EQ(incoming.MernikGrid->item(1, 2)->text(), QStringLiteral("50"));
    EXPECT_EQ(incoming.MernikGrid->item(1, 3)->text(), QStringLiteral("Цистерна"));
    EXPECT_EQ(incoming.MainCodeEdit->text(), QStringLiteral("74001"));

    masterdata::TMernikyForm2 other(QStringLiteral("TSomeOtherForm"), 74001, QString());
    // A caller without measurers of its own gets the pair 100 and 50.
    EXPECT_EQ(other.Volumes(), (std::vector<double>{100, 50}));

    QTableWidget &grid = *incoming.MernikGrid;
    grid.item(2, 0)->setText(QStringLiteral("18"));
    // Moving to an empty cell is what copies the value from the cell above; setText alone does
    // not.
    grid.setCurrentCell(3, 0);
    EXPECT_EQ(grid.item(3, 0)->text(), QStringLiteral("18"));
    grid.item(3, 1)->setText(QStringLiteral("7"));
    grid.setCurrentCell(3, 1);
    EXPECT_EQ(grid.item(3, 1)->text(), QStringLiteral("7")) << "a typed cell stays";
    // The row above row 2 is a heading, so copying from it would put heading text into an input
    // cell.
    grid.setCurrentCell(2, 1);
    EXPECT_EQ(grid.item(2, 1)->text(), QString()) << "row 2 copies nothing";
}

TEST_F(QuantityDialogsTest, BothSpiritDialogsHeadersShowTheItemsWholeCodeAndNameAndRoomForAStrength)
{
    const QString name = QStringLiteral("Спирт этиловый ректификованный «Люкс»");
    masterdata::TMernikyForm2 byMeasurers(QStringLiteral("TInCardForm"), 74001, name);
    masterdata::TMernikyForm threeMeasurers(QStringLiteral("TInCardForm"), 74001, name);
    // Each header box and the longest text it has to show.
    const std::vector<std::pair<QString, QString>> boxes{{QStringLiteral("MainCodeEdit"), QStringLiteral("74001")},
                                                         {QStringLiteral("OboznEdit"), name},
                                                         {QStringLiteral("StrengthEdit"), QStringLiteral("96,5")}};
    for (QDialog *form : {static_cast<QDialog *>(&byMeasurers), static_cast<QDialog *>(&threeMeasurers)}) {
        SCOPED_TRACE(form->metaObject()->className());
        // The form is shown first so that the boxes have their final widths when they are
        // measured.
        form->show();
        for (const auto &[box, text] : boxes) {
            SCOPED_TRACE(box.toStdString());
            auto *edit = form->findChild<QLineEdit *>(box);
            ASSERT_NE(edit, nullptr);
            // A line edit keeps 2 pixels of its own on either side of the text.
            EXPECT_GE(edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right() - 4,
                      edit->fontMetrics().horizontalAdvance(text));
        }
        // With the cursor at the start, a name too long for its box shows its beginning rather
        // than its end.
        EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("OboznEdit"))->cursorPosition(), 0);
        form->hide();
    }
}

TEST_F(QuantityDialogsTest, OkClosesOnlyOnACalculationThatSucceedsAndTheReportFillsTheMemo)
{
    const ui::ErrorBoxHook hook;
    masterdata::TMernikyForm2 form(QStringLiteral("TInCardForm"), 74001, QString());
    form.StrengthEdit->setText(QStringLiteral("96"));
    form.MernikGrid->item(2, 0)->setText(QStringLiteral("50"));
    form.MernikGrid->item(2, 1)->setText(QStringLiteral("1"));
    // Shown without running its own event loop, so each click below returns here and the state of
    // the form can be checked between clicks.
    form.show();
    form.OkBtn->click();
    EXPECT_TRUE(form.isVisible()) << "no correction for 50 °C";
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Для данной температуры не задана объемная поправка"));

    // The demo corrections: 20 °C none, 10 °C +1.1 %.
    form.MernikGrid->item(2, 0)->setText(QStringLiteral("20"));
    // Columns 2 and 3 belong to the second measurer, of 50. Both measurers now go into tank 1, and
    // 75 + 50 = 125 with no correction at 20 °C.
    form.MernikGrid->item(2, 2)->setText(QStringLiteral("20"));
    form.MernikGrid->item(2, 3)->setText(QStringLiteral("1"));
    form.CalcBtn->click();
    EXPECT_EQ(form.ReportMemo->toPlainText().split(QLatin1Char('\n')).value(1),
              QStringLiteral("Цистерна: 1; объем: 125.00; на объемн. расш: 0.00; объем с поправк.: 125.00"));
    // Clearing the temperature is enough to take the measurer of 75 out, although its tank cell
    // still holds 1. What is left is 50 at 10 °C: 1.1 % of 50 is 0.55, which gives 50.55.
    form.MernikGrid->item(2, 0)->setText(QString());
    form.MernikGrid->item(2, 2)->setText(QStringLiteral("10"));
    form.OkBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(form.Result().Tanks.size(), 1u);
    EXPECT_DOUBLE_EQ(form.Result().Temperature, 10);
    EXPECT_DOUBLE_EQ(form.Result().Tanks[0].Volume, 50.55);
    EXPECT_DOUBLE_EQ(form.Result().Tanks[0].Expansion, 0.55);
}

TEST_F(QuantityDialogsTest, TheThreeMeasurersComeFromTheSettingsAndAreWrittenBackOnlyWhenEditable)
{
    // N1 is set in the section shared by all callers and N2 in the section of this caller, and the
    // form must pick up both. N3 is set in neither here and shows 100.
    setOption(1010, QStringLiteral("Merniky"), QStringLiteral("N1"), QStringLiteral("40"));
    setOption(1010, QStringLiteral("Merniky_TOutCardForm"), QStringLiteral("N2"), QStringLiteral("25"));
    {
        masterdata::TMernikyForm form(QStringLiteral("TOutCardForm"), 74001, QString());
        EXPECT_FALSE(form.VolumesEditable());
        EXPECT_TRUE(form.VolumeEdits[0]->isReadOnly());
        EXPECT_EQ(form.VolumeEdits[0]->text(), QStringLiteral("40"));
        EXPECT_EQ(form.VolumeEdits[1]->text(), QStringLiteral("25"));
        EXPECT_EQ(form.VolumeEdits[2]->text(), QStringLiteral("100"));
        form.StrengthEdit->setText(QStringLiteral("150")); // any number passes here
        form.TemperEdits[0][0]->setText(QStringLiteral("20"));
        form.TankEdits[0][0]->setText(QStringLiteral("5"));
        // Read-only stops typing but not setText, so the box really holds 77 when OK is pressed.
        // That makes the query below a real check that the volume is not saved.
        form.VolumeEdits[2]->setText(QStringLiteral("77"));
        form.show();
        form.OkBtn->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(selectOne(QStringLiteral("select count(*) from options_consts where section = "
                                          "'Merniky_TOutCardForm' and keyident = 'N3'"))
                     .toInt());

    // The permission to edit sits in the shared section under a key that ends in the caller's
    // name, so it opens the volumes for this caller alone.
    setOption(1010, QStringLiteral("Merniky"), QStringLiteral("EDIT_TOutCardForm"), QStringLiteral("1"));
    {
        masterdata::TMernikyForm form(QStringLiteral("TOutCardForm"), 74001, QString());
        ASSERT_TRUE(form.VolumesEditable());
        form.StrengthEdit->setText(QStringLiteral("96"));
        form.VolumeEdits[2]->setText(QStringLiteral("77"));
        form.TemperEdits[2][0]->setText(QStringLiteral("20"));
        form.TankEdits[2][0]->setText(QStringLiteral("5"));
        form.show();
        form.OkBtn->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        ASSERT_EQ(form.Result().Tanks.size(), 1u);
        // The volume is 77 without expansion, because the demo correction at 20 °C is zero.
        EXPECT_DOUBLE_EQ(form.Result().Tanks[0].Volume, 77) << "the typed volume counts at once";
    }
    // A new form reads the settings again, so 77 can come only from what the previous OK wrote.
    // The other caller still sees 100, which shows that the write went to this caller's section
    // and not to the shared one.
    masterdata::TMernikyForm again(QStringLiteral("TOutCardForm"), 74001, QString());
    EXPECT_EQ(again.VolumeEdits[2]->text(), QStringLiteral("77"));
    masterdata::TMernikyForm otherCaller(QStringLiteral("TOtherForm"), 74001, QString());
    EXPECT_EQ(otherCaller.VolumeEdits[2]->text(), QStringLiteral("100"));
}

TEST_F(QuantityDialogsTest, TheLastTankNumberFillsEmptyTankFieldsInThisAndTheNextOpening)
{
    {
        masterdata::TMernikyForm form(QStringLiteral("TOutCardForm"), 74001, QString());
        form.TemperEdits[0][0]->setText(QStringLiteral("18"));
        // Leaving a temperature field offers the last tank number, and none has been entered so
        // far.
        leave(form.TemperEdits[0][0]);
        EXPECT_EQ(form.TankEdits[0][0]->text(), QString()) << "no tank yet";
        form.TankEdits[0][0]->setText(QStringLiteral("12"));
        // Leaving the tank field is what remembers 12; the next temperature field that is left,
        // here under another measurer and in another row, passes it on to its empty tank.
        leave(form.TankEdits[0][0]);
        form.TemperEdits[1][3]->setText(QStringLiteral("19"));
        leave(form.TemperEdits[1][3]);
        EXPECT_EQ(form.TankEdits[1][3]->text(), QStringLiteral("12"));
    }
    // The first form is gone by now, so the number has to come from outside it. The remainder's
    // volume field fills the remainder's tank in the same way.
    masterdata::TMernikyForm next(QStringLiteral("TOutCardForm"), 74001, QString());
    next.OstVolEdit->setText(QStringLiteral("3"));
    leave(next.OstVolEdit);
    EXPECT_EQ(next.OstTankEdit->text(), QStringLiteral("12"));
    next.TemperEdits[0][1]->setText(QStringLiteral("18"));
    next.TankEdits[0][1]->setText(QStringLiteral("8"));
    leave(next.TemperEdits[0][1]);
    EXPECT_EQ(next.TankEdits[0][1]->text(), QStringLiteral("8")) << "a typed tank stays";
}

TEST_F(QuantityDialogsTest, TheSizeDialogGivesTheWeightPerCubicMetreOrStaysOpen)
{
    asOwner(QStringLiteral("insert into mainref (cdmain, main, obozn, cdsign, cdmsh) values (90501, 'Плита', 'Плита', "
                           "7401, 166)"));
    asOwner(QStringLiteral("insert into attrlist (cdattr, cdmain, valuestr) values (1, 90501, '2')"));
    // This value has a comma and the thickness added later has a point; both must be read as
    // decimals. The thickness is left out for now to get the refusal.
    asOwner(QStringLiteral("insert into attrlist (cdattr, cdmain, valuestr) values (2, 90501, '0,5')"));
    const std::optional<double> piece = masterdata::PieceVolume(90501);
    EXPECT_FALSE(piece) << "no thickness";
    double kg = -1;
    double perM3 = -1;
    int unit = -1;
    // No dialog is expected, so nothing is set up to close one: the missing attribute must be
    // refused before the window opens.
    EXPECT_FALSE(masterdata::InputQuantityBySize(kg, perM3, unit, 90501));
    EXPECT_EQ(answerer.messages().back().text,
              QStringLiteral("Неверно задано один или несколько параметров - длина(1), ширина(2), толщина(3)"));
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(unit, -1) << "outputs untouched";

    asOwner(QStringLiteral("insert into attrlist (cdattr, cdmain, valuestr) values (3, 90501, '0.1')"));
    whenShown<masterdata::TAdvInputForm>([](masterdata::TAdvInputForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Введите параметры"));
        form.PiecesEdit->setText(QStringLiteral("0"));
        form.KgEdit->setText(QStringLiteral("10"));
        // With 0 pieces the volume is zero and there is nothing to divide the weight by. The form
        // has to stay open so that the input can be corrected.
        form.OkBtn->click();
        EXPECT_TRUE(form.isVisible());
        form.PiecesEdit->setText(QStringLiteral("10"));
        // Called directly because setText does not leave the field. One piece is 2 * 0.5 * 0.1 =
        // 0.1 cubic metres, so ten pieces make 1.
        form.PiecesExit();
        EXPECT_EQ(form.VolumeEdit->text(), QStringLiteral("1"));
        form.KgEdit->setText(QStringLiteral("30"));
        form.OkBtn->click();
    });
    ASSERT_TRUE(masterdata::InputQuantityBySize(kg, perM3, unit, 90501));
    // This message is from the first click on OK. It is still the last one, so the second click
    // raised none.
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Неверно введено количество или нулевой объем"));
    EXPECT_DOUBLE_EQ(kg, 30);
    // 30 kg over 1 cubic metre gives 30. The unit is the cdmsh value of the item inserted above.
    EXPECT_DOUBLE_EQ(perM3, 30);
    EXPECT_EQ(unit, 166);

    whenShown<masterdata::TAdvInputForm>([](masterdata::TAdvInputForm &form) { form.CancelBtn->click(); });
    EXPECT_FALSE(masterdata::InputQuantityBySize(kg, perM3, unit, 90501));
}

TEST_F(QuantityDialogsTest, StartUpInstallsTheDialogsAndTheCostPriceCall)
{
    // Empties the slots first, so that finding them filled afterwards proves that the registration
    // did it.
    views::QuantityDialogs() = views::TQuantityDialogs();
    masterdata::RegisterQuantityDialogs();
    EXPECT_TRUE(views::QuantityDialogs().InputQuantityBySize);
    EXPECT_TRUE(views::QuantityDialogs().InputSpiritByTanks2);
    EXPECT_TRUE(views::QuantityDialogs().InputSpiritByTanks);
    EXPECT_TRUE(views::TEntryPoints::instance().HasCall(QStringLiteral("ShowEditCostPrice")));

    whenShown<masterdata::TMernikyForm2>([](masterdata::TMernikyForm2 &form) {
        form.StrengthEdit->setText(QStringLiteral("96,5"));
        // Only a remainder is entered, so the temperature handed back is the 20 used when there
        // are no fillings. The comma in the strength is read as a decimal separator.
        form.OstVolEdit->setText(QStringLiteral("12"));
        form.OstTankEdit->setText(QStringLiteral("2"));
        form.OkBtn->click();
    });
    double strength = 0;
    double temperature = 0;
    views::TTankList tanks;
    ASSERT_TRUE(views::QuantityDialogs().InputSpiritByTanks2(strength, temperature, tanks,
                                                             QStringLiteral("TInCardForm"), 74001, QString()));
    EXPECT_DOUBLE_EQ(strength, 96.5);
    EXPECT_DOUBLE_EQ(temperature, 20);
    ASSERT_EQ(tanks.size(), 1u);
    EXPECT_EQ(tanks[0].Number, QStringLiteral("2"));

    whenShown<masterdata::TMernikyForm>([](masterdata::TMernikyForm &form) { form.CancelBtn->click(); });
    // A value that the dialog would not return, to show that cancelling leaves the caller's
    // variable alone.
    strength = -1;
    EXPECT_FALSE(views::QuantityDialogs().InputSpiritByTanks(strength, temperature, tanks,
                                                             QStringLiteral("TOutCardForm"), 74001, QString()));
    EXPECT_DOUBLE_EQ(strength, -1) << "nothing written on cancel";
    // The slots and the registered call are shared by the whole process, so they are cleared again
    // for the tests that run after this one.
    views::QuantityDialogs() = views::TQuantityDialogs();
    views::TEntryPoints::instance().Unregister(QStringLiteral("ShowEditCostPrice"));
}

} // namespace
