// The older grid, its reference edit and the navigator bar offscreen over a
// data set in memory: Enter, marked rows, the column search, the selection
// field, the reference window found by name, and the navigator's buttons.
#include "controls/my_db_navigator.h"
#include "controls/ref_db_edit.h"
#include "controls/ref_grid.h"
#include "platform/data/data_source.h"
#include "platform/data/mem_data_set.h"
#include "platform/ui/guarded.h"
#include "shell/services/register_form.h"
#include "tests/support/scripted_answerer.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Global because the handler is a plain function with no access to the fixture. It outlives each
// test, so SetUp clears it.
QStringList g_errors;
void recordError(const std::exception *e, QObject *) noexcept
{
    g_errors << (e ? QString::fromUtf8(e->what()) : QStringLiteral("?"));
}

// Three rows in name order, shown in a real dialog with the cursor on the first. Only banana has
// SEL at 1, so the first row can still be selected by a test.
class RefGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("ID"), data::FieldType::Integer, data::FieldKind::Data);
        ds.AddField(QStringLiteral("NAME"), data::FieldType::String, data::FieldKind::Data, 40);
        ds.AddField(QStringLiteral("SEL"), data::FieldType::Integer, data::FieldKind::Data);
        ds.Open();
        ds.AppendRecord({1, QStringLiteral("apple"), 0});
        ds.AppendRecord({2, QStringLiteral("banana"), 1});
        ds.AppendRecord({3, QStringLiteral("cherry"), 0});
        ds.First();
        auto *layout = new QVBoxLayout(&window);
        grid = new controls::TRefGrid(&window);
        label = new QLabel(&window);
        layout->addWidget(grid);
        layout->addWidget(label);
        grid->setDataSource(&source);
        window.show();
        grid->setFocus();
        g_errors.clear();
        // Errors raised while an event is handled come to recordError, which lets a test read
        // their text afterwards.
        ui::setExceptionHandler(&recordError);
    }
    void TearDown() override { ui::setExceptionHandler(nullptr); }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(grid, Qt::Key(k), mods); }

    // The window owns the grid and the label. It is declared after the source and the data set so
    // that it is destroyed before them.
    data::MemDataSet ds;
    data::DataSource source{&ds, nullptr};
    QDialog window;
    controls::TRefGrid *grid = nullptr;
    QLabel *label = nullptr;
    ui::ScriptedAnswerer answers;
};

TEST_F(RefGridTest, EnterEndsAChoiceOnRowsAndPostsAnEdit)
{
    grid->SetStopModalEnter(true);
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("apricot"));
    // Enter does one thing at a time: the first press posts the edit and leaves the dialog open,
    // the second accepts the dialog.
    key(Qt::Key_Return);
    EXPECT_FALSE(ds.isEditing()) << "Enter posts while editing";
    EXPECT_EQ(window.result(), 0);
    EXPECT_TRUE(window.isVisible());
    key(Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);

    // The dialog was accepted and hidden above; both are undone so that the last check starts from
    // an open one.
    window.setResult(0);
    window.show();
    ds.EmptyDataSet();
    key(Qt::Key_Return);
    EXPECT_TRUE(window.isVisible()) << "an empty list keeps the window";
}

TEST_F(RefGridTest, ShiftArrowsMarkRowsAndCtrlShiftClearsThem)
{
    grid->KeyField = QStringLiteral("ID");
    grid->SelCountLebel = label;
    label->hide();
    // The third press finds the cursor on the last row with nowhere to go, yet still marks it,
    // giving 1, 2, 3. Shift+Up from there takes the mark of 3 away again.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->markedRows(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("3"));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(grid->markedRows(), (QStringList{"1", "2"}));
    key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(grid->markedRows().isEmpty());
    EXPECT_FALSE(label->isVisible());
}

TEST_F(RefGridTest, ASearchWithoutAMatchAsksAndStaysOnTheLastRow)
{
    grid->setCurrentIndex(grid->model()->index(0, 1));
    key(Qt::Key_F12);
    EXPECT_EQ(answers.messageTexts(), QStringList{QStringLiteral("Нет справочника для этого поля.")})
        << "no search dialog for the column";
    grid->SearchInScreen = true;
    // The answer is queued before the key press because the question is put while the key is being
    // handled. "ERR" finds cherry, so the search looks inside the text and ignores letter case.
    answers.answerInput(QStringLiteral("ERR"));
    key(Qt::Key_F12);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 3) << "cherry holds err";
    answers.answer(ui::Button::No);
    // Ctrl+F12 goes on from cherry, the last row. Nothing follows it, so the grid asks whether to
    // start again from the top, and No leaves the cursor where it is.
    key(Qt::Key_F12, Qt::ControlModifier);
    ASSERT_FALSE(answers.messageTexts().isEmpty());
    EXPECT_EQ(answers.messageTexts().last(), QStringLiteral("Поиск завершен. Продолжить с начала ?"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_EQ(answers.inputs().at(0).caption, QStringLiteral("Поиск по полю \"NAME\""));
    EXPECT_EQ(answers.inputs().at(0).prompt, QStringLiteral("Значение"));
}

TEST_F(RefGridTest, SetSelectedHonoursTheHandlerAndTheCurrentValue)
{
    grid->SelField = QStringLiteral("SEL");
    int before = 0, after = 0;
    bool allow = false;
    grid->OnBeforeSelect = [&](controls::TRefGrid &, bool &can) {
        ++before;
        can = allow;
    };
    grid->OnAfterSelect = [&](controls::TRefGrid &) { ++after; };
    // allow is still false, so the handler turns the change down. OnAfterSelect is not raised
    // either, which the count of 1 further down confirms.
    grid->SetSelected(1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SEL"))->AsInteger(), 0) << "refused by the handler";
    allow = true;
    // Now the grid opens the record, writes 1 and posts it by itself, so the data set is no longer
    // editing afterwards.
    grid->SetSelected(1);
    EXPECT_TRUE(grid->IsSelected());
    EXPECT_FALSE(ds.isEditing());
    EXPECT_EQ(after, 1);
    before = after = 0;
    grid->SetSelected(1);
    EXPECT_EQ(before + after, 0) << "a row already 1 raises nothing";
}

TEST_F(RefGridTest, QuickSearchFindsTheFirstRowNotBelowTheCharacter)
{
    grid->QuickSearch = true;
    grid->setCurrentIndex(grid->model()->index(0, 1));
    // "apple" sorts below "b" and "banana" does not, so the cursor lands on the row with ID 2.
    QTest::keyClicks(grid, QStringLiteral("b"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    // The apostrophe sorts below the letters, so apple already qualifies. The search has to
    // consider the rows from the top again, or it could not move back from 2 to 1.
    QTest::keyClicks(grid, QStringLiteral("'"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 1) << "compared in the client, no filter text";
}

TEST_F(RefGridTest, ReferenceEditOpensItsWindowByName)
{
    data::MemDataSet edited;
    edited.AddField(QStringLiteral("CDCOLOR"), data::FieldType::Integer, data::FieldKind::Data);
    edited.AddField(QStringLiteral("COLOR"), data::FieldType::String, data::FieldKind::Data, 40);
    edited.Open();
    edited.AppendRecord({0, QStringLiteral("Нет")});
    data::DataSource editedSource(&edited, nullptr);
    // On the stack and declared after its source, the edit is destroyed before both the source and
    // its parent window, so the window does not try to delete it.
    controls::TRefDBEdit edit(&window);
    edit.setDataSource(&editedSource);
    edit.setDataField(QStringLiteral("COLOR"));
    edit.NameRefForm = QStringLiteral("NoSuchForm");
    QFocusEvent focusIn(QEvent::FocusIn);
    // Getting the focus makes the edit look for its window by name; the failure is raised inside
    // the event and reaches recordError.
    QApplication::sendEvent(&edit, &focusIn);
    ASSERT_FALSE(g_errors.isEmpty());
    EXPECT_EQ(g_errors.last(), QStringLiteral("Форма NoSuchForm не найдена."));

    // The fixture's own window plays the reference window, and the edit finds it by this object
    // name.
    window.setObjectName(QStringLiteral("GridWindow"));
    edit.NameRefForm = QStringLiteral("GridWindow");
    edit.RefDataSet = &ds;
    edit.cdCur = QStringLiteral("CDCOLOR");
    edit.cdRef = QStringLiteral("ID");
    edit.InfoRef = QStringLiteral("NAME");
    edit.AddOptions = controls::adSetInfo;
    int shown = 0;
    edit.OnRefShow = [&](controls::TRefDBEdit &, QWidget *ref, bool &ok) {
        ++shown;
        EXPECT_EQ(ref, &window);
        // Setting ok tells the edit that the handler has dealt with the look-up, so LookUp must
        // not copy ID 1 from the reference row into CDCOLOR.
        ok = true;
    };
    edit.EnsureRefForm();
    edit.LookUp(false);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(edited.FieldByName(QStringLiteral("CDCOLOR"))->AsInteger(), 0) << "handled: nothing written";
    EXPECT_FALSE(edited.isEditing());
}

TEST(MyDBNavigatorTest, LaysOutTenButtonsAndFollowsTheDataSet)
{
    ui::ScriptedAnswerer answers;
    data::MemDataSet ds;
    ds.AddField(QStringLiteral("ID"), data::FieldType::Integer, data::FieldKind::Data);
    data::DataSource source(&ds, nullptr);
    controls::TMyDBNavigator nav;
    nav.show();
    EXPECT_EQ(nav.width(), 240) << "241 cut to ten buttons of 24";
    EXPECT_EQ(nav.button(controls::TNavigateBtn::nbRefresh)->geometry().width(), 24);
    EXPECT_EQ(nav.button(controls::TNavigateBtn::nbDelete)->toolTip(), QStringLiteral("Удалить запись"));
    nav.SetDataSource(&source);
    for (int i = 0; i < controls::kNavigateBtnCount; ++i)
        EXPECT_FALSE(nav.button(static_cast<controls::TNavigateBtn>(i))->isEnabled()) << i;
    ds.Open();
    ds.AppendRecord({1});
    ds.AppendRecord({2});
    // Appending leaves the cursor on the second record, so there is one to go back to.
    EXPECT_TRUE(nav.button(controls::TNavigateBtn::nbPrior)->isEnabled());
    EXPECT_FALSE(nav.button(controls::TNavigateBtn::nbPost)->isEnabled());
    EXPECT_TRUE(nav.button(controls::TNavigateBtn::nbRefresh)->isEnabled()) << "not a query";

    // Deleting asks first: Cancel keeps both records, and Ok further down removes one.
    answers.answer(ui::Button::Cancel);
    nav.BtnClick(controls::TNavigateBtn::nbDelete);
    EXPECT_EQ(answers.messageTexts(), QStringList{QStringLiteral("Удалить запись?")});
    EXPECT_EQ(ds.RecordCount(), 2);
    answers.answer(ui::Button::Ok);
    nav.BtnClick(controls::TNavigateBtn::nbDelete);
    EXPECT_EQ(ds.RecordCount(), 1);

    int clicks = 0;
    // The handler runs before the button's own action and stops it through CancelAction. Its own
    // calls are not held back, so two presses count 2.
    nav.OnClick = [&](controls::TMyDBNavigator &n, controls::TNavigateBtn) {
        ++clicks;
        n.CancelAction = true;
    };
    nav.BtnClick(controls::TNavigateBtn::nbInsert);
    nav.BtnClick(controls::TNavigateBtn::nbInsert);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(ds.isEditing()) << "CancelAction keeps the data set untouched";
    // Flag and handler are both put back so that the next insert reaches the data set. Inserting
    // counts as editing, which turns nbPost on and nbEdit off.
    nav.CancelAction = false;
    nav.OnClick = {};
    nav.BtnClick(controls::TNavigateBtn::nbInsert);
    EXPECT_TRUE(ds.isEditing());
    EXPECT_TRUE(nav.button(controls::TNavigateBtn::nbPost)->isEnabled());
    EXPECT_FALSE(nav.button(controls::TNavigateBtn::nbEdit)->isEnabled());

    nav.SetVisibleButtons({controls::TNavigateBtn::nbFirst, controls::TNavigateBtn::nbPrior,
                           controls::TNavigateBtn::nbNext, controls::TNavigateBtn::nbLast});
    // Hidden buttons are placed past the right edge, so their x is at least the width of the bar.
    EXPECT_GT(nav.button(controls::TNavigateBtn::nbPost)->x(), nav.width() - 1) << "hidden ones sit outside";
    nav.setFocus();
    QTest::keyClick(&nav, Qt::Key_Right);
    EXPECT_EQ(nav.focusedButton(), 1);
}

} // namespace
