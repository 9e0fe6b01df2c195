// The date controls: the text correction, the masked edit, the date edit and
// its data-aware form, the date panel and the date and period dialogs, every
// date through the date-limit hook.
#include "controls/kiv_date_dialog.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_date_panel.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_edit_dt.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include "tests/support/scripted_answerer.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using controls::TKivDateEdit;
using controls::TKivDatePanel;
using controls::TKivEditDT;

namespace {

// Gives a calendar date as the number the controls store: whole days, with the time of day as a
// fraction on top, so noon on a date is day(...) + 0.5.
double day(int y, int m, int d)
{
    return rtl::toDate(QDate(y, m, d));
}

// Runs `step` on the modal dialog once it is shown.
void onDialog(std::function<void(QDialog &)> step)
{
    // A modal dialog blocks its caller until it closes, so the step has to be queued before
    // SelectDate or SelectPeriod is called. The zero timer then fires inside the dialog's own
    // event loop, when the dialog is already the active modal widget.
    QTimer::singleShot(0, [step] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        step(*dialog);
    });
}

// Records what reaches the exception hook.
struct CaughtExceptions
{
    // The list outlives the object, so it is emptied here; otherwise the messages of an earlier
    // test would be counted in this one. The handler captures nothing and therefore reaches the
    // list through the static function.
    CaughtExceptions()
    {
        texts().clear();
        ui::setExceptionHandler([](const std::exception *e, QObject *) noexcept {
            texts().push_back(e ? QString::fromUtf8(e->what()) : QStringLiteral("?"));
        });
    }
    // Takes the handler out again for the tests that follow. Declared ahead of the edit in each
    // test, the object is destroyed after it, so errors raised while the edit goes away still have
    // a handler.
    ~CaughtExceptions() { ui::setExceptionHandler(nullptr); }
    static QStringList &texts()
    {
        static QStringList list;
        return list;
    }
};

TEST(DateTextTest, ADateOrTimeThatDoesNotExistIsRefusedNotPulledIntoRange)
{
    struct Case
    {
        const char *typed;
        bool time;
    };
    // The rows cover days past the month's end (29.02 in a common year), a zero day, month or
    // year, months above 12, and times past 23:59. 24:00 is refused as well and is not read as
    // midnight of the next day. The flag tells the conversion whether a time belongs to the text.
    const Case refused[] = {
        {"30.02.2021", false},      {"29.02.2021", false},      {"31.02.2024", false}, {"31.04.2021", false},
        {"39.01.2021", false},      {"00.00.2021", false},      {"00.01.2021", false}, {"15.00.2021", false},
        {"15.13.2021", false},      {"15.20.2021", false},      {"01.01.0000", false}, {"10.10.2021 25:70", true},
        {"10.10.2021 24:00", true}, {"10.10.2021 12:60", true},
    };
    for (const Case &c : refused)
        EXPECT_THROW((void)controls::DateTextToValue(QString::fromLatin1(c.typed), c.time), rtl::ConvertError)
            << c.typed;

    // Each blank place takes the character at the same place of the second text: "1_" over "25"
    // gives 15, and the blank month and year become 07 and 2026.
    EXPECT_EQ(controls::CompleteDateText(QStringLiteral("1_.__.____"), QStringLiteral("25.07.2026")),
              QStringLiteral("15.07.2026"));
    // A mask with nothing filled in is no error: it gives 0, the value that stands for no date
    // throughout these controls.
    EXPECT_EQ(controls::DateTextToValue(QStringLiteral("__.__.____"), false), 0);
    EXPECT_DOUBLE_EQ(controls::DateTextToValue(QStringLiteral("29.02.2024 12:00"), true), day(2024, 2, 29) + 0.5);
    // 23:59 is 23 * 60 + 59 = 1439 minutes out of the 1440 in a day, the last time of day that is
    // accepted.
    EXPECT_DOUBLE_EQ(controls::DateTextToValue(QStringLiteral("31.12.2021 23:59"), true),
                     day(2021, 12, 31) + (23 * 60 + 59) / 1440.0);
}

class DateEditTest : public ::testing::Test
{
protected:
    // The hook is global, so it is removed after each test of this fixture, also after one that
    // stopped at a failed ASSERT. Left set, it would raise the dates of later tests.
    void TearDown() override { shell::DateLimitHook = nullptr; }

    // Types text over the whole edit, as a user does after focusing it.
    static void type(TKivEditDT &edit, const QString &text)
    {
        edit.setFocus();
        edit.selectAll();
        // Moving the cursor drops the selection made just before, so the digits go into the mask
        // from its first place and overwrite what stands there. The separators belong to the mask
        // and are not typed: "31122026" becomes 31.12.2026.
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, text);
    }
};

TEST_F(DateEditTest, TypingIsTakenAsAWholeWhenConfirmed)
{
    TKivDateEdit edit;
    edit.show();
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    edit.SetDate(day(2026, 9, 30));
    EXPECT_EQ(edit.edit()->text(), QStringLiteral("30.09.2026"));
    // Zeroed after SetDate so that the single change expected below can come from nothing but the
    // typing and the Return key.
    changes = 0;
    type(*edit.edit(), QStringLiteral("31122026"));
    EXPECT_DOUBLE_EQ(edit.GetDate(), day(2026, 9, 30)) << "nothing stored while typing";
    QTest::keyClick(edit.edit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit.GetDate(), day(2026, 12, 31));
    EXPECT_EQ(edit.edit()->text(), QStringLiteral("31.12.2026"));
    EXPECT_EQ(changes, 1);

    // Empty places come from today.
    edit.SetDate(0);
    // With no date the text is just the mask's two separators, since text() leaves the blank
    // places out. An empty edit therefore cannot be recognised by an empty string.
    EXPECT_EQ(edit.edit()->text(), QStringLiteral(".."));
    EXPECT_EQ(edit.GetDate(), 0);
    // Two digits fill the day and leave the month and year blank. Return completes them from the
    // current date and then stores the result.
    type(*edit.edit(), QStringLiteral("05"));
    QTest::keyClick(edit.edit(), Qt::Key_Return);
    const QDate today = QDate::currentDate();
    EXPECT_DOUBLE_EQ(edit.GetDate(), day(today.year(), today.month(), 5));
}

TEST_F(DateEditTest, ADateThatDoesNotExistReachesTheHookAndKeepsTheStoredDate)
{
    CaughtExceptions caught;
    TKivDateEdit edit;
    edit.show();
    edit.SetDate(day(2021, 3, 1));
    // The eight digits read 29.02.2021, and 2021 is no leap year. The conversion error is raised
    // while Return is handled and ends in the handler, so the test sees it in the recorded texts
    // and not as an exception.
    type(*edit.edit(), QStringLiteral("29022021"));
    QTest::keyClick(edit.edit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit.GetDate(), day(2021, 3, 1));
    ASSERT_EQ(caught.texts().size(), 1);
    EXPECT_TRUE(caught.texts()[0].contains(QStringLiteral("29.02.2021")));
}

// Typed fast or pasted, a whole date is taken as it stands: one that does not
// exist is refused with the stored date kept, never changed into another.
TEST_F(DateEditTest, AWholeTypedOrPastedDateThatDoesNotExistIsRefused)
{
    CaughtExceptions caught;
    TKivDateEdit edit;
    edit.show();
    // Each row pairs the digits as typed with the date text the message has to quote. Finding the
    // quoted text unchanged proves that 30.02 was not turned into 28.02 or 02.03 on the way.
    const struct
    {
        const char *typed;
        const char *shown;
    } cases[] = {
        {"30022021", "30.02.2021"}, {"15202021", "15.20.2021"}, {"00012021", "00.01.2021"}, {"31042021", "31.04.2021"}};
    for (const auto &c : cases) {
        // Cleared for each row because the size is compared with exactly 1: one refused date must
        // give one message, not a second one when the text is examined again.
        caught.texts().clear();
        edit.SetDate(day(2021, 3, 1));
        type(*edit.edit(), QString::fromLatin1(c.typed));
        QTest::keyClick(edit.edit(), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(edit.GetDate(), day(2021, 3, 1)) << c.typed;
        ASSERT_EQ(caught.texts().size(), 1) << c.typed;
        EXPECT_TRUE(caught.texts()[0].contains(QString::fromLatin1(c.shown))) << caught.texts()[0].toStdString();
        EXPECT_TRUE(caught.texts()[0].contains(QStringLiteral("не является правильной датой")));
    }

    // Pasted over the whole text.
    caught.texts().clear();
    edit.SetDate(day(2021, 3, 1));
    edit.edit()->setFocus();
    edit.edit()->selectAll();
    // Inserting replaces the selected text in one go, as a paste does, and here the separators
    // come with the digits. The mask has to line them up with its own.
    edit.edit()->insert(QStringLiteral("30.02.2021"));
    QTest::keyClick(edit.edit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit.GetDate(), day(2021, 3, 1));
    EXPECT_EQ(caught.texts().size(), 1);

    edit.SetEditTime(true);
    caught.texts().clear();
    edit.SetDate(day(2021, 3, 1) + 0.5);
    // The digits read 01.03.2021 25:70, a good date with an impossible time. The value is refused
    // as a whole: the stored noon stays and the date part is not taken alone.
    type(*edit.edit(), QStringLiteral("010320212570"));
    QTest::keyClick(edit.edit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit.GetDate(), day(2021, 3, 1) + 0.5);
    ASSERT_EQ(caught.texts().size(), 1);
    EXPECT_TRUE(caught.texts()[0].contains(QStringLiteral("25:70")));
}

TEST_F(DateEditTest, FocusAndCtrlASelectTheWholeText)
{
    QWidget form;
    // A second edit holds the focus first, so that the date edit really receives it later. The
    // window is made active as well, because Qt gives keyboard focus inside the active window.
    auto *other = new QLineEdit(&form);
    auto *edit = new TKivDateEdit(&form);
    edit->move(0, 40);
    form.show();
    QApplication::setActiveWindow(&form);
    edit->SetDate(day(2026, 9, 30));
    other->setFocus();
    edit->edit()->setFocus();
    // Pending events are run before the check, so a selection made after the focus event has been
    // handled is counted too.
    QApplication::processEvents();
    EXPECT_EQ(edit->edit()->selectedText(), QStringLiteral("30.09.2026"));
    // Placing the cursor inside the text removes the selection made on focus; what is selected
    // afterwards is the work of Ctrl+A alone.
    edit->edit()->setCursorPosition(3);
    QTest::keyClick(edit->edit(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->edit()->selectedText(), QStringLiteral("30.09.2026"));
}

TEST_F(DateEditTest, WidthAndLimitAndTime)
{
    TKivDateEdit edit;
    EXPECT_EQ(edit.width(), 91);
    edit.show();
    // Both requested sizes are too small: the width stops at 85 and the height follows the inner
    // edit. The button takes 21 of the width, which leaves 64 for the text.
    edit.resize(50, 10);
    EXPECT_EQ(edit.width(), 85);
    EXPECT_EQ(edit.height(), edit.edit()->height());
    EXPECT_EQ(edit.edit()->width(), 85 - 21);
    // A layout gives it room for the whole date beside its button.
    const QFontMetrics fm = edit.edit()->fontMetrics();
    const int dateHint = edit.sizeHint().width();
    // The hint is checked against the font in use and not a fixed number: what remains beside the
    // 21 wide button must hold ten characters of a date and 8 pixels more.
    EXPECT_GE(dateHint - 21, fm.horizontalAdvance(QStringLiteral("00.00.0000")) + 8);

    // The hook changes the date through its reference. Here it lifts anything earlier to 1
    // December 2026, so 15 November comes back as 1 December.
    shell::DateLimitHook = [](double &date) {
        date = std::max(date, day(2026, 12, 1));
        return true;
    };
    edit.SetDate(day(2026, 11, 15));
    EXPECT_DOUBLE_EQ(edit.GetDate(), day(2026, 12, 1));
    // As a number 0 lies below the limit, and the hook's max would turn it into 1 December 2026.
    // An empty date must therefore stay out of the limit, or the edit could not be cleared.
    edit.SetDate(0);
    EXPECT_EQ(edit.GetDate(), 0) << "no date is not a day before the limit";

    edit.SetEditTime(true);
    // 0.75 of a day is 18 hours, hence 18:00. Turning the time on also widens the size hint, as
    // the longer text has to fit.
    edit.SetDate(day(2026, 12, 5) + 0.75);
    EXPECT_EQ(edit.edit()->text(), QStringLiteral("05.12.2026 18:00"));
    EXPECT_GE(edit.sizeHint().width() - 21, fm.horizontalAdvance(QStringLiteral("05.12.2026 18:00")) + 8);
    EXPECT_GT(edit.sizeHint().width(), dateHint);
}

TEST_F(DateEditTest, DataAwareEditWritesTheDateAndClearsTheFieldToNull)
{
    data::MemDataSet ds;
    ds.AddField(QStringLiteral("DATEDOC"), data::FieldType::DateTime, data::FieldKind::Data);
    ds.Open();
    ds.AppendRecord({day(2026, 1, 10)});
    data::DataSource source(&ds, nullptr);
    controls::TKivDBDateEdit edit;
    EXPECT_EQ(edit.width(), 105);
    // Two buttons of 21 stand beside the text here, one of them the clear button, so 105 - 42
    // leaves 63 for the edit.
    EXPECT_EQ(edit.edit()->width(), 105 - 42);
    EXPECT_GE(edit.sizeHint().width() - 42,
              edit.edit()->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 8)
        << "the clear button takes its own room";
    edit.SetDataSource(&source);
    edit.SetFieldName(QStringLiteral("DATEDOC"));
    EXPECT_DOUBLE_EQ(edit.GetDate(), day(2026, 1, 10));

    // The value goes through to the field at once: the data set passes from browsing to Edit, and
    // the field holds 3 February before any Post.
    edit.edit()->SetDateValue(true, day(2026, 2, 3));
    EXPECT_EQ(ds.State(), data::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("DATEDOC"))->AsDateTime(), day(2026, 2, 3));
    // Clearing must leave NULL in the field, not the number 0, which would be stored as a real
    // date.
    edit.ClearClick();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("DATEDOC"))->IsNull());
    ds.Post();

    // Typed and not confirmed: the post collects it.
    edit.show();
    edit.edit()->setFocus();
    edit.edit()->selectAll();
    edit.edit()->setCursorPosition(0);
    QTest::keyClicks(edit.edit(), QStringLiteral("07032026"));
    EXPECT_EQ(ds.State(), data::DataSetState::Edit) << "typing opens the record";
    ds.Post();
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("DATEDOC"))->AsDateTime(), day(2026, 3, 7));

    // The same link in the other direction: the field is emptied from the data side and the edit
    // follows, with 0 for NULL.
    ds.Edit();
    ds.FieldByName(QStringLiteral("DATEDOC"))->Clear();
    EXPECT_EQ(edit.GetDate(), 0) << "a NULL field shows no date";
}

// The user's date limit holds for the dates he enters, not for those the
// record already holds: a card of an asset put into operation years ago
// shows that date, and only a newly chosen earlier date is raised.
TEST_F(DateEditTest, AStoredDateBeforeTheLimitIsShownAsItIs)
{
    // Applied to a value merely shown, this hook would turn the stored 1 September 2020 into 21
    // November 2026, which is what the checks below rule out.
    shell::DateLimitHook = [](double &date) {
        date = std::max(date, day(2026, 11, 21));
        return true;
    };
    data::MemDataSet ds;
    ds.AddField(QStringLiteral("DATEDOC"), data::FieldType::DateTime, data::FieldKind::Data);
    ds.Open();
    ds.AppendRecord({day(2020, 9, 1)});
    ds.AppendRecord({day(2026, 12, 5)});
    ds.First();
    data::DataSource source(&ds, nullptr);
    controls::TKivDBDateEdit edit;
    edit.SetDataSource(&source);
    edit.SetFieldName(QStringLiteral("DATEDOC"));
    EXPECT_DOUBLE_EQ(edit.GetDate(), day(2020, 9, 1));
    EXPECT_EQ(edit.edit()->text(), QStringLiteral("01.09.2020"));
    EXPECT_EQ(ds.State(), data::DataSetState::Browse) << "showing a record does not change it";
    // Leaving the record and coming back makes the edit read the field again, so the old date must
    // pass unchanged on each showing and not just when the field is attached.
    ds.Next();
    EXPECT_EQ(edit.edit()->text(), QStringLiteral("05.12.2026"));
    ds.First();
    EXPECT_EQ(edit.edit()->text(), QStringLiteral("01.09.2020"));

    edit.edit()->SetDateValue(true, day(2026, 1, 10));
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("DATEDOC"))->AsDateTime(), day(2026, 11, 21))
        << "a date the user chooses keeps the limit";
}

// A bare number or a day the month has not, typed into a field's date
// edit, is refused where it is typed under the field's name, the stored
// date kept; a field without a label of its own is not named by its column.
TEST_F(DateEditTest, AFieldsDateEditNamesTheFieldWhenItRefusesADate)
{
    CaughtExceptions caught;
    data::MemDataSet ds;
    ds.AddField(QStringLiteral("STOPUNLOAD"), data::FieldType::DateTime, data::FieldKind::Data);
    ds.AddField(QStringLiteral("DATEDOC"), data::FieldType::DateTime, data::FieldKind::Data);
    ds.Open();
    // One of the two fields gets a label. The other stays bare, so its message must end without
    // brackets and without the column name DATEDOC.
    ds.FieldByName(QStringLiteral("STOPUNLOAD"))->setDisplayLabel(QStringLiteral("Срок действия по"));
    ds.AppendRecord({day(2026, 1, 10), day(2026, 1, 10)});
    data::DataSource source(&ds, nullptr);
    // Just the end of the message is compared. For "50" the blank places are completed from the
    // current date, so the quoted date changes from day to day and is left out of the expected
    // text.
    const struct
    {
        const char *field, *typed, *text;
    } cases[] = {{"STOPUNLOAD", "50", " не является правильной датой (Срок действия по)"},
                 {"STOPUNLOAD", "31022026", "'31.02.2026' не является правильной датой (Срок действия по)"},
                 {"DATEDOC", "31022026", "'31.02.2026' не является правильной датой"}};
    for (const auto &c : cases) {
        controls::TKivDBDateEdit edit;
        edit.SetDataSource(&source);
        edit.SetFieldName(QLatin1String(c.field));
        edit.show();
        caught.texts().clear();
        type(*edit.edit(), QString::fromLatin1(c.typed));
        QTest::keyClick(edit.edit(), Qt::Key_Return);
        ASSERT_EQ(caught.texts().size(), 1) << c.typed;
        EXPECT_TRUE(caught.texts()[0].endsWith(QString::fromUtf8(c.text))) << caught.texts()[0].toStdString();
        EXPECT_DOUBLE_EQ(ds.FieldByName(QLatin1String(c.field))->AsDateTime(), day(2026, 1, 10)) << c.typed;
        // Typing opens the record even when the date is refused afterwards. Cancelling brings the
        // data set back to browsing for the next row.
        if (ds.isEditing())
            ds.Cancel();
    }
}

// The month list was cut on the left (".0 -окт") with a desktop font larger
// than the one it was drawn for: its columns follow the font.
TEST(DatePanelTest, TheMonthListFitsItsTextsInAnyFont)
{
    // The font belongs to the whole application, so it is kept here and put back at the end; the
    // tests that run later measure their texts with it.
    const QFont before = QApplication::font();
    for (const int points : {8, 11, 14}) {
        SCOPED_TRACE(points);
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        // Built after the font is set, once for each size, so its columns are laid out from the
        // font under test.
        TKivDatePanel panel;
        const QWidget *months = panel.findChild<QWidget *>(QStringLiteral("MonthList"));
        ASSERT_NE(months, nullptr);
        const QFontMetrics fm(months->font());
        EXPECT_GE(months->width(), fm.horizontalAdvance(QStringLiteral("12 - ноя")));
        EXPECT_GE(months->height(), 12 * fm.height());
        const QWidget *calendar = panel.findChild<QWidget *>(QStringLiteral("Calendar"));
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->x(), months->width()) << "the calendar begins where the months end";
        // QRect::right() is x + width - 1, so this value means that the calendar ends exactly at
        // the panel's right edge with no gap or overlap.
        EXPECT_EQ(calendar->geometry().right(), panel.width() - 1);
    }
    QApplication::setFont(before);
}

TEST(DatePanelTest, SizeYearRangeAndMonthChange)
{
    TKivDatePanel panel;
    // A height of 20 is below what the panel accepts, and it grows to at least 185.
    panel.setGeometry(0, 0, 500, 20);
    EXPECT_GE(panel.width(), 249);
    EXPECT_GE(panel.height(), 185);

    panel.SetDate(day(2024, 1, 31));
    // A day the new month lacks becomes that month's last day: 31 January goes to 29 February in
    // 2024 and to 28 February in 2023. The panel thus moves to an existing date where typed text
    // would be refused.
    panel.SetMonth(2);
    EXPECT_DOUBLE_EQ(panel.GetDate(), day(2024, 2, 29));
    panel.SetDate(day(2023, 1, 31));
    panel.SetMonth(2);
    EXPECT_DOUBLE_EQ(panel.GetDate(), day(2023, 2, 28));

    panel.SetDate(day(1900, 6, 1));
    // The second step has no effect: the year goes from 1900 to 1899 and stays there. At the other
    // end 2999 goes to 3000 and stops.
    panel.YearBack();
    panel.YearBack();
    EXPECT_EQ(panel.year(), 1899);
    panel.SetDate(day(2999, 6, 1));
    panel.YearForward();
    panel.YearForward();
    EXPECT_EQ(panel.year(), 3000);
    panel.SetDate(day(2024, 2, 29));
    // A change of year shortens the day in the same way, from the leap day of 2024 to 28 February
    // 2025.
    panel.YearForward();
    EXPECT_DOUBLE_EQ(panel.GetDate(), day(2025, 2, 28));
}

TEST_F(DateEditTest, TheDialogGivesTheLimitsFirstDayForAnEarlierChoice)
{
    shell::DateLimitHook = [](double &date) {
        date = std::max(date, day(2026, 12, 1));
        return true;
    };
    double date = day(2026, 12, 10);
    onDialog([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Дата"));
        // The panel is given a day before the limit and OK is pressed all the same. The choice is
        // accepted, and the caller's variable receives 1 December in place of 20 November.
        dialog.findChild<TKivDatePanel *>(QStringLiteral("FirstPanel"))->SetDate(day(2026, 11, 20));
        dialog.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    EXPECT_TRUE(controls::SelectDate(date));
    EXPECT_DOUBLE_EQ(date, day(2026, 12, 1));

    // Cancel returns false and must leave the caller's date as it was.
    onDialog([](QDialog &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click(); });
    date = day(2026, 12, 10);
    EXPECT_FALSE(controls::SelectDate(date));
    EXPECT_DOUBLE_EQ(date, day(2026, 12, 10));
}

TEST(PeriodDialogTest, AnInvertedPeriodIsRefusedAndTheDialogStaysOpen)
{
    // Stands in for the user at message boxes and records their texts. It has to exist before the
    // dialog runs, because the refusal shows a message that would otherwise wait for a click.
    ui::ScriptedAnswerer answers;
    double start = day(2026, 1, 1), stop = day(2026, 1, 31);
    onDialog([&answers](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Период"));
        auto *first = dialog.findChild<TKivDatePanel *>(QStringLiteral("FirstPanel"));
        auto *second = dialog.findChild<TKivDatePanel *>(QStringLiteral("SecondPanel"));
        EXPECT_DOUBLE_EQ(first->GetDate(), day(2026, 1, 1));
        EXPECT_DOUBLE_EQ(second->GetDate(), day(2026, 1, 31));
        first->SetDate(day(2026, 3, 1));
        second->SetDate(day(2026, 2, 1));
        // click() runs the button's handler before it returns, so the message has been shown and
        // answered by the next line and the dialog's state can be checked directly.
        dialog.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(answers.messageTexts(), QStringList{QStringLiteral("Конец периода раньше его начала")});
        // With the end moved behind the start, the second OK closes the dialog. Without it
        // SelectPeriod would not return and the test would hang.
        second->SetDate(day(2026, 3, 31));
        dialog.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    EXPECT_TRUE(controls::SelectPeriod(start, stop));
    EXPECT_DOUBLE_EQ(start, day(2026, 3, 1));
    EXPECT_DOUBLE_EQ(stop, day(2026, 3, 31));
}

} // namespace
