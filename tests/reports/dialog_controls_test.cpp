// The report dialog controls: the reference edit with its key, text and
// caption, a context passing one edit's key to another's list, the date
// control's text, the choose button keeping the dialog's globals, and a
// body holding the three read back as it was.
#include "controls/ob_context.h"
#include "controls/reference_chooser.h"
#include "platform/report/function_call.h"
#include "platform/report/module.h"
#include "platform/report/report.h"
#include "platform/report/variables.h"
#include "platform/rtl/errors.h"
#include "reports/dialog_controls.h"
#include "reports/fr_date_edit_control.h"
#include "reports/fr_ref_edit.h"
#include "reports/ref_edit_spec.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// The program's references as the edits see them: firms by key, and a
// record of the context values every question carried.
class FakeReferences : public controls::ReferenceChooser
{
public:
    // The edits reach their references through the default chooser. It is set here and cleared in
    // the destructor, since it would otherwise go on pointing at a destroyed object after the
    // test.
    FakeReferences() { setDefaultChooser(this); }
    ~FakeReferences() override { setDefaultChooser(nullptr); }

    // Accepts whatever key it gets. For FirmRef only 1010 has a name of its own and any other key
    // gives the second firm; for another reference the key becomes part of the text, so 7 gives
    // «Подразделение 7».
    void GetValue(const QString &RefName, int cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override
    {
        record(RefName, Context);
        Accept = true;
        if (RefName == QLatin1String("FirmRef"))
            Val = cdVal == 1010 ? QStringLiteral("ООО «Ромашка»") : QStringLiteral("ООО «Василёк»");
        else
            Val = QStringLiteral("Подразделение %1").arg(cdVal);
    }
    // Picks firm 1011 whatever key the edit held before. The hook runs before the key and text are
    // written, so a hook that throws leaves both as the caller passed them.
    void InputValue(const QString &RefName, const QString &, int &cdVal, QString &Val, bool &Accept,
                    controls::TobContext *Context) override
    {
        record(RefName, Context);
        if (onInput)
            onInput();
        cdVal = 1011;
        Val = QStringLiteral("ООО «Василёк»");
        Accept = true;
    }
    // Zeroing is not recorded, so it leaves no line in the list of questions.
    void ZeroValue(const QString &, int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        cdVal = 0;
        Val = QStringLiteral("Нет");
        Accept = true;
    }
    void ReleaseInstance(const QString &) override {}

    // Writes "reference:firm", for example "DepRef:1010", or "FirmRef:-" when no context came with
    // the question. The context is read here, at the time of the question, which is what lets a
    // test see a firm changed later.
    void record(const QString &RefName, controls::TobContext *Context)
    {
        asked << RefName + QLatin1Char(':')
                     + (Context ? Context->GetValue(QStringLiteral("cdClientSelf")).toQVariant().toString()
                                : QStringLiteral("-"));
    }

    QStringList asked;
    std::function<void()> onInput;
};

// FirmE starts with key 1010 and Ctx hands that key on as cdClientSelf. DepE names Ctx plainly
// because they share a dialog, while OtherE sits in Dialog2 and needs the dialog's name in front.
// DateEdit1 gives neither size nor date, which leaves its defaults to be tested.
constexpr char kBody[] = R"(<module version="1">
 <report name="Dlg" tag="1" title="Диалог">
  <dialog name="Dialog1" caption="Параметры" width="400" height="200">
   <control class="frRefEdit" name="FirmE" RefName="FirmRef" cdVal="1010" Caption="Фирма" left="8" top="8" width="300" height="21"/>
   <control class="frContext" name="Ctx">cdClientSelf=FirmE.cdVal</control>
   <control class="frRefEdit" name="DepE" RefName="DepRef" Context="Ctx" Caption="Подразделение" top="40"/>
   <control class="DateTimeControl" name="DateEdit1" top="70"/>
  </dialog>
  <dialog name="Dialog2" caption="Ещё">
   <control class="frRefEdit" name="OtherE" RefName="DepRef" Context="Dialog1.Ctx"/>
  </dialog>
 </report>
</module>)";

class DialogControlsTest : public ::testing::Test
{
protected:
    // The control classes have to be registered before SetUp loads a body that names them.
    static void SetUpTestSuite() { reports::RegisterReportDialogControls(); }
    void SetUp() override { module.load(QByteArray(kBody)); }
    report::Report &dialogReport() { return *module.reports().at(0); }
    // The name must be one from kBody, because the result is dereferenced at once.
    report::DialogControl &control(const char *name) { return *dialogReport().findControl(QLatin1String(name)); }

    // Declared before the module, so the chooser exists before a control is loaded and is
    // destroyed after the controls.
    FakeReferences references;
    report::Module module;
};

TEST_F(DialogControlsTest, TheKeyShowsItsFirmAndValGivesTheShownText)
{
    report::DialogControl &firm = control("FirmE");
    EXPECT_EQ(firm.property(QStringLiteral("cdVal")).toInt(), 1010);
    EXPECT_EQ(dialogReport().evaluate(QStringLiteral("FirmE.VAL()")).toString(), QStringLiteral("ООО «Ромашка»"));
    // The other spelling of cdVal is deliberate: property names are matched without regard to
    // case. The new key also has to replace the shown text.
    firm.setProperty(QStringLiteral("CDVAL"), 1011);
    EXPECT_EQ(dialogReport().evaluate(QStringLiteral("FirmE.VAL()")).toString(), QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(firm.property(QStringLiteral("RefName")).toString(), QStringLiteral("FirmRef"));
}

TEST_F(DialogControlsTest, ACaptionBeginningWithTheLatinTIsIgnored)
{
    report::DialogControl &firm = control("FirmE");
    // The cases run in order on one control, so each starts from the caption the last one left:
    // the third still shows «Тест» from the second.
    const struct
    {
        QString set;
        QString shown;
    } cases[] = {{QStringLiteral("Test"), QStringLiteral("Фирма")},
                 {QStringLiteral("Тест"), QStringLiteral("Тест")}, // Cyrillic Т
                 {QStringLiteral("TobFRRefEdit1"), QStringLiteral("Тест")}};
    for (const auto &c : cases) {
        firm.setProperty(QStringLiteral("Caption"), c.set);
        EXPECT_EQ(firm.property(QStringLiteral("Caption")).toString(), c.shown) << c.set.toStdString();
    }
}

TEST_F(DialogControlsTest, AContextPassesOneEditsKeyToAnothersList)
{
    // Drops whatever was asked while the body was loaded, leaving only the three settings below.
    references.asked.clear();
    // The order matters: DepE asks while the firm is still 1010, FirmE then changes it to 1011 and
    // has no context itself, and OtherE sees 1011 from the other dialog.
    control("DepE").setProperty(QStringLiteral("cdVal"), 7);
    control("FirmE").setProperty(QStringLiteral("cdVal"), 1011);
    control("OtherE").setProperty(QStringLiteral("cdVal"), 8);
    // The context is evaluated when the edit asks: the firm chosen by then.
    EXPECT_EQ(references.asked, (QStringList{"DepRef:1010", "FirmRef:-", "DepRef:1011"}));
    EXPECT_EQ(control("DepE").property(QStringLiteral("Context")).toString(), QStringLiteral("Ctx"));
    EXPECT_EQ(control("OtherE").property(QStringLiteral("Context")).toString(), QStringLiteral("Dialog1.Ctx"));
    EXPECT_EQ(control("FirmE").property(QStringLiteral("Context")).toString(), QString());
}

TEST_F(DialogControlsTest, TheDateControlsTextIsTheShortDate)
{
    report::DialogControl &date = control("DateEdit1");
    EXPECT_EQ(date.property(QStringLiteral("Date")).toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(date.geometry().size(), QSize(100, 25));
    // Goes through the report's own assignment, as a script would; the Date property has to follow
    // the text.
    dialogReport().assign(QStringLiteral("DateEdit1.Text"), QStringLiteral("31.12.2024"));
    EXPECT_EQ(date.property(QStringLiteral("Text")).toString(), QStringLiteral("31.12.2024"));
    EXPECT_EQ(date.property(QStringLiteral("Date")).toDateTime().date(), QDate(2024, 12, 31));
    // A text that is no date ends the script with the conversion error; the date stays.
    const report::Script script = report::Script::parse(QStringLiteral("DateEdit1.Text := 'abc'"));
    EXPECT_THROW(script.run(dialogReport().evaluator(),
                            [this](const QString &t, const QVariant &v) { dialogReport().assign(t, v); }),
                 rtl::ConvertError);
    EXPECT_EQ(date.property(QStringLiteral("Text")).toString(), QStringLiteral("31.12.2024"));
}

TEST_F(DialogControlsTest, AChoiceWhoseListRunsAReportKeepsTheDialogsGlobals)
{
    report::globalVariables().clear();
    report::globalVariables().set(QStringLiteral("FromDate"), QStringLiteral("01.12.2026"));
    // A copy, so it keeps FromDate while the nested run empties the live globals.
    const report::Variables before = report::globalVariables();
    references.onInput = [] {
        // What a nested report run does to the globals.
        report::globalVariables().clear();
        report::globalVariables().set(QStringLiteral("Nested"), 1);
    };
    // An edit made outside a dialog; its button still reaches the fake through the default
    // chooser.
    reports::TRefEditSpec edit;
    edit.SetRefName(QStringLiteral("FirmRef"));
    edit.ButtonClick(1);
    EXPECT_EQ(edit.Key(), 1011);
    EXPECT_TRUE(report::globalVariables() == before);

    // Also when the choice fails.
    references.onInput = [] {
        // Nothing is cleared this time, so at the throw the globals hold FromDate and Nested, and
        // the comparison below fails unless Nested is taken out again.
        report::globalVariables().set(QStringLiteral("Nested"), 2);
        throw rtl::Error(QStringLiteral("сбой"));
    };
    EXPECT_THROW(edit.ButtonClick(1), rtl::Error);
    EXPECT_TRUE(report::globalVariables() == before);
    // The globals are shared by the whole process and would otherwise carry FromDate into later
    // tests.
    report::globalVariables().clear();
}

TEST_F(DialogControlsTest, ABodyWithTheThreeControlsReadsBackAsItWas)
{
    // One saved form is compared with the next, not with kBody, so the spacing and attribute order
    // of the handwritten body do not matter.
    const QByteArray first = module.save();
    report::Module again;
    again.load(first);
    EXPECT_EQ(again.save(), first);
    const report::Report &r = *again.reports().at(0);
    EXPECT_EQ(r.findControl(QStringLiteral("DepE"))->property(QStringLiteral("Context")).toString(),
              QStringLiteral("Ctx"));
    EXPECT_EQ(r.findControl(QStringLiteral("FirmE"))->property(QStringLiteral("Caption")).toString(),
              QStringLiteral("Фирма"));
    EXPECT_TRUE(first.contains("cdClientSelf=FirmE.cdVal"));
}

} // namespace
