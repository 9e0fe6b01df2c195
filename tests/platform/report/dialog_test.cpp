/*
 * Drives the parameter dialogs of a report without a user. A dialog runner set on the report
 * receives the finished QDialog during prepare(), types into its widgets, clicks its buttons and
 * returns the dialog's result, which decides whether preparation goes on. The controls' scripts
 * run inside those calls and pass values on to the report through variables. The tests cover
 * cancelling, values reaching the page, script errors, starting values set on activation, and
 * wrong input that keeps the dialog open. Message boxes are caught by an answerer installed for
 * the length of a case.
 */
#include "platform/report/error.h"
#include "platform/report/value.h"
#include "platform/ui/dialog_service.h"
#include "tests/platform/report/report_fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Firm is declared by the report with a default text, while Mode is assigned by the OK script
// without being declared anywhere in the module. The page reads both, and also Label1 and FromDate
// directly, so control values must still be readable once the dialog has been answered.
const QString kDialogReport = QStringLiteral(R"(<module><report name="Params" tag="1" title="Параметры">
  <variable name="Firm" type="text">ничего</variable>
  <dialog name="Dialog1" caption="Параметры отчёта" width="300" height="140">
    <control class="label" name="Label1" left="8" top="8" width="200" height="20" text="Фирма:"/>
    <control class="edit" name="Edit1" left="8" top="30" width="200" height="24">
      <event name="OnChange">Label1.Text := 'Фирма: ' + Edit1.Text</event>
    </control>
    <control class="checkbox" name="Only" left="8" top="60" width="200" height="20" caption="Только активные"/>
    <control class="date" name="FromDate" left="8" top="84" width="120" height="24" text="01.02.2024"/>
    <control class="button" name="OkBtn" left="120" top="110" width="80" height="24" caption="ОК" modalResult="ok">
      <event name="OnClick">Firm := Edit1.Text; if Only.Checked then Mode := 'активные' else Mode := 'все'</event>
    </control>
    <control class="button" name="CancelBtn" left="210" top="110" width="80" height="24" caption="Отмена" modalResult="cancel"/>
  </dialog>
  <page><band kind="reportTitle" name="T" height="5">
    <text name="A" width="190">[Firm]/[Mode]/[Label1.Text]/[DATETOSTR(FromDate.Date)]</text>
  </band></page>
</report></module>)");

// Finds a widget by type and object name, which the dialog sets to the control's name in the
// module. EXPECT is used because a GoogleTest ASSERT cannot stand in a function that returns a
// value.
template <class W>
W *child(QDialog &dialog, const char *name)
{
    W *w = dialog.findChild<W *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST(DialogTest, CancelledDialogFailsThePreparation)
{
    auto module = loadModule(kDialogReport);
    Report &r = firstReport(*module);
    r.setDialogRunner([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры отчёта"));
        // click() runs the button's handlers before it returns, so result() is already settled on
        // the next line and no event loop is needed.
        child<QPushButton>(dialog, "CancelBtn")->click();
        return dialog.result();
    });
    EXPECT_FALSE(r.prepare());
    // A refused dialog leaves no pages behind, not even the title band, which needs no data.
    EXPECT_EQ(r.preparedReport().pageCount(), 0);

    // Closing the window without a button is a cancel too.
    r.setDialogRunner([](QDialog &dialog) {
        // reject() is what Qt calls when a dialog is closed or Escape is pressed. It sets the
        // result to QDialog::Rejected, the value the runner then returns.
        dialog.reject();
        return dialog.result();
    });
    EXPECT_FALSE(r.prepare());
}

TEST(DialogTest, ControlsAndTheirScriptsFeedTheReport)
{
    auto module = loadModule(kDialogReport);
    Report &r = firstReport(*module);
    // The OK script's Mode ends up in the global variables, which are shared beyond this report,
    // hence the guard around the test.
    GlobalVariablesGuard guard;
    r.setDialogRunner([](QDialog &dialog) {
        // setText() emits the change signal at once, so OnChange has already rewritten the label
        // when the next line reads it.
        child<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("ООО Ромашка"));
        EXPECT_EQ(child<QLabel>(dialog, "Label1")->text(), QStringLiteral("Фирма: ООО Ромашка"));
        // The box starts unchecked, so one click checks it and the OK script takes its first
        // branch.
        child<QCheckBox>(dialog, "Only")->click();
        child<QDateEdit>(dialog, "FromDate")->setDate(QDate(2024, 3, 1));
        child<QPushButton>(dialog, "OkBtn")->click();
        return dialog.result();
    });
    ASSERT_TRUE(r.prepare());
    // The four parts of the text come from the declared variable, the undeclared one, the label as
    // changed by its script, and the date picked in the dialog instead of the 01.02.2024 written
    // in the module.
    EXPECT_EQ(allTexts(r.preparedReport()),
              QStringList{QStringLiteral("ООО Ромашка/активные/Фирма: ООО Ромашка/01.03.2024")});
    // The report's own variable took the value; the unknown one went to the globals.
    EXPECT_EQ(r.variables().get(QStringLiteral("Firm")).toString(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(globalVariables().get(QStringLiteral("Mode")).toString(), QStringLiteral("активные"));
}

TEST(DialogTest, ScriptErrorClosesTheDialogAndIsRaisedAfterIt)
{
    // Two scripts that must fail in different ways: Go assigns to a control that does not exist,
    // and Day gives its own date control a text that is no date.
    auto module = loadModule(QStringLiteral(R"(<module><report name="R"><dialog name="D">
      <control class="button" name="Go" caption="Go"><event name="OnClick">Nowhere.Text := 1</event></control>
      <control class="date" name="Day"><event name="OnChange">Day.Text := 'не дата'</event></control>
    </dialog><page/></report></module>)"));
    Report &r = firstReport(*module);
    // Starts as true, so the check after prepare() also proves that the runner got past the click.
    // An exception thrown out of click() itself would leave it true.
    bool stillOpen = true;
    r.setDialogRunner([&](QDialog &dialog) {
        child<QPushButton>(dialog, "Go")->click();
        stillOpen = dialog.isVisible() && dialog.result() != 0;
        return dialog.result();
    });
    // The error reaches the caller of prepare(), after the runner has returned normally.
    EXPECT_THROW(r.prepare(), Error);
    EXPECT_FALSE(stillOpen);

    r.setDialogRunner([&](QDialog &dialog) {
        // Picking a date different from the one shown fires OnChange and with it the failing
        // script.
        child<QDateEdit>(dialog, "Day")->setDate(QDate(2020, 1, 1));
        // The runner claims acceptance here, since 1 is QDialog::Accepted, yet the script's error
        // still takes precedence over that result.
        return 1;
    });
    EXPECT_THROW(r.prepare(), Error);
}

TEST(DialogTest, TheActivateScriptSetsStartingValuesAndTravelsWithTheBody)
{
    const QString body = QStringLiteral(R"x(<module><report name="Params" tag="1">
  <dialog name="Dialog1" caption="Период">
    <event name="OnActivate">FromDate.Date := StartDay; Edit1.Text := 'с ' + DATETOSTR(StartDay)</event>
    <control class="edit" name="Edit1"/>
    <control class="date" name="FromDate"/>
    <control class="button" name="OkBtn" caption="ОК" modalResult="ok"/>
  </dialog>
</report></module>)x");
    // The first pass uses the module as loaded from the text, the second saves it and loads it
    // back. Both must behave alike, which shows that the dialog's own event survives saving.
    for (int pass = 0; pass < 2; ++pass) {
        auto module = loadModule(body);
        if (pass == 1) {
            const QByteArray saved = module->save();
            module->load(saved);
        }
        // The report is fetched after the possible reload, so that the reference belongs to what
        // the module holds at this point.
        Report &r = firstReport(*module);
        // The activation script reads StartDay, so it must be set before prepare() builds and
        // activates the dialog.
        r.variables().set(QStringLiteral("StartDay"), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        QDate shown;
        QString text;
        r.setDialogRunner([&](QDialog &dialog) {
            // Both values are read before the runner touches anything, so they can come only from
            // the activation script, which has to run before the runner is called.
            shown = child<QDateEdit>(dialog, "FromDate")->date();
            text = child<QLineEdit>(dialog, "Edit1")->text();
            child<QPushButton>(dialog, "OkBtn")->click();
            return dialog.result();
        });
        ASSERT_TRUE(r.prepare()) << pass;
        EXPECT_EQ(shown, QDate(2026, 12, 1)) << pass;
        EXPECT_EQ(text, QStringLiteral("с 01.12.2026")) << pass;
    }
}

namespace {

// Records the boxes instead of showing them.
class BoxRecorder final : public ui::DialogAnswerer
{
public:
    // Registers itself with the application-wide dialog service, so boxes raised anywhere in the
    // process arrive here while the object lives.
    BoxRecorder() { ui::DialogService::instance().setAnswerer(this); }
    // Takes itself off again, so the service does not keep a pointer to a destroyed object.
    ~BoxRecorder() override { ui::DialogService::instance().setAnswerer(nullptr); }
    // A copy would clear the service's answerer when destroyed, while the original still expects
    // to receive boxes.
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;
    // Answers at once with OK. The box is raised in the middle of a button click, and waiting for
    // a user there would hang the test.
    ui::Button message(const ui::MessageRequest &request) override
    {
        texts << request.text;
        return ui::Button::Ok;
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    QStringList texts;
};

} // namespace

// A letter where the dialog wants a number or a date: the dialog stays open
// with what was typed, the box names the field by its label (or its name
// without one), and the corrected answer goes through.
TEST(DialogTest, AValueThatIsNoNumberOrDateKeepsTheDialogOpenAndNamesTheField)
{
    // The price field has a label to its left on the same row, while DayE has none, so the two
    // wrong cases cover both ways of naming a field. The script assigns the name first, then
    // converts the price, then the date, and the name is therefore set even when a conversion
    // fails.
    auto module = loadModule(QStringLiteral(R"(<module><report name="R"><dialog name="D" width="320" height="200">
      <control class="label" name="NameL" left="10" top="14" width="170" height="20" text="Наименование"/>
      <control class="edit" name="NameE" left="185" top="12" width="110" height="24"/>
      <control class="label" name="LowPriceL" left="10" top="44" width="170" height="20" text="Стоимость больше"/>
      <control class="edit" name="LowPriceE" left="185" top="42" width="110" height="24"/>
      <control class="edit" name="DayE" left="185" top="72" width="110" height="24"/>
      <control class="button" name="OkBtn" left="185" top="110" width="80" height="26" caption="ОК" modalResult="ok">
        <event name="OnClick">Name := NameE.Text; LowPrice := STRTOFLOAT(LowPriceE.Text); Day := STRTODATE(DayE.Text)</event>
      </control>
    </dialog><page><band kind="reportTitle" name="T" height="5">
      <text name="A" width="190">[Name]/[LowPrice]/[DATETOSTR(Day)]</text>
    </band></page></report></module>)"));
    Report &r = firstReport(*module);
    struct Case
    {
        const char *price;
        const char *day;
        const char *message;
    };
    // One wrong field per case: in the first the price stops the script before the valid date is
    // reached, in the second the price converts and the date fails.
    const Case wrong[] = {
        {"abc", "01.02.2024", "Стоимость больше: введите число"},
        {"1500", "завтра", "DayE: введите дату"},
    };
    for (const Case &c : wrong) {
        // Created anew for each case, so the list checked below holds the boxes of this case
        // alone.
        BoxRecorder boxes;
        bool openAfterWrong = false;
        QString nameAfterWrong;
        r.setDialogRunner([&](QDialog &dialog) {
            child<QLineEdit>(dialog, "NameE")->setText(QStringLiteral("Станок"));
            child<QLineEdit>(dialog, "LowPriceE")->setText(QString::fromUtf8(c.price));
            child<QLineEdit>(dialog, "DayE")->setText(QString::fromUtf8(c.day));
            child<QPushButton>(dialog, "OkBtn")->click();
            // The OK button would set a nonzero result; zero after the click shows that its
            // modalResult was held back when the script failed.
            openAfterWrong = dialog.result() == 0;
            nameAfterWrong = child<QLineEdit>(dialog, "NameE")->text();
            // The same dialog is corrected and clicked a second time, so a failed attempt must not
            // leave the error behind for prepare() to raise.
            child<QLineEdit>(dialog, "LowPriceE")->setText(QStringLiteral("1500"));
            child<QLineEdit>(dialog, "DayE")->setText(QStringLiteral("01.02.2024"));
            child<QPushButton>(dialog, "OkBtn")->click();
            return dialog.result();
        });
        ASSERT_TRUE(r.prepare()) << c.message;
        EXPECT_TRUE(openAfterWrong) << c.message;
        EXPECT_EQ(nameAfterWrong, QStringLiteral("Станок"));
        // Exactly one box is expected: the wrong click raises it and the corrected click raises
        // none.
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(c.message)});
        // The page shows the corrected values after conversion: the price as a plain 1500, and the
        // date parsed from text and formatted back.
        EXPECT_EQ(r.preparedReport().pageTexts(0), QStringList{QStringLiteral("Станок/1500/01.02.2024")});
    }
}
