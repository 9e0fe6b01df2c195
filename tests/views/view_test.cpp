/*
 * Follows views and their windows from making to freeing along the three ways of opening: Show,
 * which takes the view over, and ShowModal and Execute, which leave it with the caller. FormScript
 * tells a test form how its init and save behave, Live counts the views and forms that exist, and
 * the fixture records the questions asked and the codes sent to the main window. Focus changes,
 * notifications and the freeing of closed windows are posted, so a check before processEvents sees
 * the state in between and one after it sees the result. Modal calls block, so their checks are
 * queued beforehand with whileModal.
 */
#include "views/view.h"

#include "platform/rtl/errors.h"
#include "platform/system/help.h"
#include "platform/ui/window_ties.h"
#include "shell/services/kiv_memento_list.h"
#include "tests/views/test_views.h"
#include "views/glb_rec.h"
#include "views/view_form.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {

using views::TView;
using viewstest::FormScript;
using viewstest::Live;
using viewstest::TestForm;
using viewstest::TestView;

class ViewTest : public ::testing::Test, protected viewstest::ViewsFixture
{
protected:
    void SetUp() override { setUpViews(); }
    void TearDown() override { tearDownViews(); }

    // True means a window was opened; false means an open twin was used instead or init was
    // cancelled. The view is given away in either case, so tests reach it afterwards only through
    // its form.
    static bool show(const QString &params, FormScript script = {})
    {
        return TView::Show(TView::make<TestView>(params, std::move(script)));
    }

    // Hidden modal windows still held by their caller are counted too. The cast to TestForm holds
    // only while the named views here are TestViews, and callers that take front() must have
    // opened a window of that name first.
    [[nodiscard]] static std::vector<TestForm *> formsNamed(const QString &name)
    {
        std::vector<TestForm *> result;
        for (views::TViewForm *f : viewstest::openForms())
            if (f->View() && f->View()->ViewName() == name)
                result.push_back(static_cast<TestForm *>(f));
        return result;
    }

    // Runs `body` once the modal loop that is about to start is running.
    static void whileModal(std::function<void()> body) { QTimer::singleShot(0, std::move(body)); }
};

TEST_F(ViewTest, OpeningTheSameNameAndKeyAgainFocusesTheTwinAndOpensNothing)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=125")));
    // Opening posts codes to the main window. They have to arrive before the list is cleared, or
    // they would be taken for codes of the second opening.
    viewstest::processEvents();
    TestForm *first = formsNamed(QStringLiteral("Карточка")).front();
    mainWindow.notices.clear();

    EXPECT_FALSE(show(QStringLiteral("NAME=Карточка;ID=125")));
    EXPECT_EQ(Live::views(), 1) << "the duplicate is freed by Show";
    EXPECT_EQ(Live::forms(), 1);
    // The request is only posted by now, so the flag is still up; handling the event below takes
    // it down.
    EXPECT_TRUE(first->FocusPending());
    viewstest::processEvents();
    EXPECT_FALSE(first->FocusPending()) << "code 11 made the twin take the focus";
    EXPECT_TRUE(mainWindow.notices.empty()) << "the window list does not change";
}

TEST_F(ViewTest, WhichSecondOpeningFindsATwin)
{
    struct Case
    {
        const char *first;
        const char *second;
        bool twin;
    };
    // A twin needs the same name and the same key. The key -10000 does not match even itself,
    // while -1 does, so the exception is that one value and not negative keys in general.
    const Case cases[] = {
        {"NAME=Карточка;ID=125", "NAME=Карточка;ID=126", false},
        {"NAME=Карточка;ID=125", "NAME=карточка;ID=125", false}, // names compare exactly
        {"NAME=Карточка;ID=-10000", "NAME=Карточка;ID=-10000", false},
        {"NAME=Список;ID=0", "NAME=Список", true}, // a missing ID is 0
        {"NAME=Карточка;ID=-1", "NAME=Карточка;ID=-1", true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(show(QString::fromUtf8(c.first))) << c.first;
        viewstest::processEvents();
        // Show returns true when it opened a window, so the expected result is the opposite of
        // finding a twin. With a twin one form is left, without one there are two.
        EXPECT_EQ(show(QString::fromUtf8(c.second)), !c.twin) << c.first << " then " << c.second;
        EXPECT_EQ(Live::forms(), c.twin ? 1 : 2) << c.second;
        EXPECT_EQ(Live::views(), Live::forms());
        // Deleting a form frees its view as well, so the counts of the next case start from zero.
        for (views::TViewForm *f : viewstest::openForms())
            delete f;
        viewstest::processEvents();
    }
}

TEST_F(ViewTest, ListWithShiftHeldOpensASecondWindowButACardDoesNot)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Список;ID=0")));
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=5")));
    viewstest::processEvents();
    QWindow *window = viewstest::openForms().front()->windowHandle();
    ASSERT_NE(window, nullptr);
    // The key goes through the window so that the application's own modifier state changes, which
    // the next line confirms. Shift stays down over both openings.
    QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);

    EXPECT_TRUE(show(QStringLiteral("NAME=Список;ID=0")));
    EXPECT_FALSE(show(QStringLiteral("NAME=Карточка;ID=5")));
    // Released before the test ends, or Shift would still count as held in later tests. The checks
    // in between are EXPECTs, so a failure there does not skip this line.
    QTest::keyRelease(window, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(formsNamed(QStringLiteral("Список")).size(), 2u);
    EXPECT_EQ(formsNamed(QStringLiteral("Карточка")).size(), 1u);
}

TEST_F(ViewTest, ListAfterAContextChangeAsksAndYesOpensANewWindowWithTheTwinTakingTheContext)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Приходы;ID=0")));
    viewstest::processEvents();
    TestForm *first = formsNamed(QStringLiteral("Приходы")).front();
    // The open list keeps the context it was opened with. Changing the current one makes the two
    // differ, and that difference brings up the question.
    m_storeVars.SetcdClientSelf(1011);
    m_storeVars.SetcdClientFirm(2000);

    // The answer is queued first, because the question is asked and answered inside the call to
    // show.
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(show(QStringLiteral("NAME=Приходы;ID=0")));
    ASSERT_EQ(answerer.messages().size(), 1u);
    EXPECT_EQ(answerer.messages()[0].text,
              QStringLiteral("Текущая фирма/подразделение и/или период работы были изменены!!! Открыть "
                             "\"Приходы\" в новом окне?"));
    EXPECT_EQ(answerer.messages()[0].buttons, (QList<ui::Button>{ui::Button::Yes, ui::Button::No}));
    EXPECT_EQ(formsNamed(QStringLiteral("Приходы")).size(), 2u);
    // The window already open moves to the new context as well, so the next opening of this list
    // finds both windows in step with the current one.
    EXPECT_EQ(first->View()->Context().cdClientSelf(), 1011);
    EXPECT_EQ(first->View()->Context().cdClientFirm(), 2000) << "the firm of the department is taken too";
    EXPECT_FALSE(first->FocusPending());
}

TEST_F(ViewTest, ListAfterAContextChangeAnsweredNoFocusesTheOpenWindow)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Приходы;ID=0")));
    viewstest::processEvents();
    TestForm *first = formsNamed(QStringLiteral("Приходы")).front();
    // The end of the period alone is enough of a difference to ask.
    m_storeVars.SetStopDate(QStringLiteral("31.12.2026"));

    answerer.answer(ui::Button::No);
    EXPECT_FALSE(show(QStringLiteral("NAME=Приходы;ID=0")));
    EXPECT_EQ(answerer.messages().size(), 1u);
    EXPECT_EQ(Live::forms(), 1);
    EXPECT_EQ(Live::views(), 1);
    EXPECT_TRUE(first->FocusPending());
    EXPECT_EQ(first->View()->Context().StopDate(), QStringLiteral("15.12.2026")) << "No keeps the old context";
}

// The firm is left out of the comparison, so no question comes up and the open window is found as
// a twin. It is still copied along when another change is answered with Yes.
TEST_F(ViewTest, DepartmentFirmAloneIsNoContextChange)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Приходы;ID=0")));
    m_storeVars.SetcdClientFirm(3000);
    EXPECT_FALSE(show(QStringLiteral("NAME=Приходы;ID=0")));
    EXPECT_TRUE(answerer.messages().empty());
}

TEST_F(ViewTest, ModalWindowInFrontStopsTheTwinSearch)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=7")));
    auto modal = TView::make<TestView>(QStringLiteral("NAME=Выбор;ID=1"));
    bool openedBehind = false;
    // The card is asked for while the modal window is in front. The search stops at that window
    // and does not see the card behind it, so a second card opens. Setting the result ends the
    // loop; without it ShowModal would not return.
    whileModal([&] {
        openedBehind = show(QStringLiteral("NAME=Карточка;ID=7"));
        modal->Form()->setModalResult(1);
    });
    EXPECT_EQ(modal->ShowModal(), 1);
    EXPECT_TRUE(openedBehind);
    EXPECT_EQ(formsNamed(QStringLiteral("Карточка")).size(), 2u);
}

TEST_F(ViewTest, ClosedModalWindowStillHeldByItsCallerNeitherStopsTheSearchNorIsATwin)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=7")));
    // Execute ignores the open twin, so this view gets a window with the same name and key as the
    // card. After OK that window is hidden but still alive, as its view is held here.
    auto modal = TView::make<TestView>(QStringLiteral("NAME=Карточка;ID=7"));
    whileModal([&] { modal->Form()->setModalResult(1); });
    ASSERT_TRUE(modal->Execute());
    ASSERT_TRUE(modal->Form()->isHidden());

    EXPECT_FALSE(show(QStringLiteral("NAME=Карточка;ID=7"))) << "the open card behind the hidden one is found";
    // The two forms are the open card and the hidden modal one. The view given to show was freed
    // as a duplicate, which also leaves two views.
    EXPECT_EQ(formsNamed(QStringLiteral("Карточка")).size(), 2u);
    EXPECT_EQ(Live::views(), 2);
}

TEST_F(ViewTest, AClosedChoiceGivesTheKeyboardBackToTheWindowItWasAskedFrom)
{
    // Another window behind, as the journal lies behind the card it opened.
    ASSERT_TRUE(show(QStringLiteral("NAME=Журнал;ID=0")));
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=7")));
    TestForm *behind = formsNamed(QStringLiteral("Журнал")).front();
    TestForm *card = formsNamed(QStringLiteral("Карточка")).front();
    // The keyboard has to come back both after a choice and after a dismissal: result 1 makes
    // Execute return true, result 2 false.
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen);
        card->activateWindow();
        QApplication::setActiveWindow(card);
        ASSERT_EQ(QApplication::activeWindow(), card);
        auto choice = TView::make<TestView>(QStringLiteral("NAME=Выбор;ID=1"));
        whileModal([&] {
            // The choice's own window had the keyboard, and the pointer is
            // over the window behind.
            QApplication::setActiveWindow(behind);
            choice->Form()->setModalResult(chosen ? 1 : 2);
        });
        EXPECT_EQ(choice->Execute(), chosen);
        viewstest::processEvents();
        // The window behind was active when the loop ended, so the card is active here only
        // because closing the choice activated it again.
        EXPECT_EQ(QApplication::activeWindow(), card);
    }
}

TEST_F(ViewTest, ShowModalOfAViewWhoseTwinIsOpenReturnsZeroAndLeavesTheViewToItsCaller)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=7")));
    viewstest::processEvents();
    {
        auto duplicate = TView::make<TestView>(QStringLiteral("NAME=Карточка;ID=7"));
        EXPECT_TRUE(duplicate->AlreadyOpen());
        // Returns 0 before a form is made. Unlike Show it does not free the duplicate, so two
        // views exist until the scope ends, and it does not ask the twin to take the focus.
        EXPECT_EQ(duplicate->ShowModal(), 0);
        EXPECT_EQ(duplicate->Form(), nullptr);
        EXPECT_EQ(Live::views(), 2);
    }
    EXPECT_EQ(Live::views(), 1);
    viewstest::processEvents();
    EXPECT_FALSE(formsNamed(QStringLiteral("Карточка")).front()->FocusPending());
}

TEST_F(ViewTest, ExecuteNeverReusesATwinAndStoresTheSelectionOnOk)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Клиенты;ID=0")));
    auto choice = TView::make<TestView>(QStringLiteral("NAME=Клиенты;ID=0"));
    // The view knows of its twin from the moment it is made; Execute opens a window of its own all
    // the same, since a choice needs a window in select mode.
    EXPECT_TRUE(choice->AlreadyOpen());
    whileModal([&] {
        EXPECT_TRUE(choice->Form()->isVisible());
        EXPECT_TRUE(choice->testForm()->initSelectMode);
        EXPECT_TRUE(choice->Form()->SelectMode());
        choice->Form()->setModalResult(1);
    });
    EXPECT_TRUE(choice->Execute());
    // The selection was copied into the view's values, so the caller reads it from the view after
    // the window has closed.
    EXPECT_EQ(choice->Values().GetValue(QStringLiteral("cdVal")).toInt(), 42);
    EXPECT_TRUE(choice->Form()->isHidden()) << "a modal window is hidden, not freed";

    // The same view can be executed again; closing the window without a result counts as no
    // choice.
    whileModal([&] { choice->Form()->close(); });
    EXPECT_FALSE(choice->Execute()) << "closed without OK";
}

TEST_F(ViewTest, ResidentViewReusesItsHiddenWindowForEveryChoice)
{
    auto resident = TView::make<TestView>(QStringLiteral("NAME=Клиенты;ID=0"));
    resident->setResident(true);
    whileModal([&] { resident->Form()->setModalResult(1); });
    ASSERT_TRUE(resident->Execute());
    // A QPointer turns null when the form is deleted, which is how the check below tells a hidden
    // window from a freed one.
    const QPointer<views::TViewForm> form = resident->Form();
    EXPECT_TRUE(resident->HasResidentForm());

    whileModal([&] {
        EXPECT_TRUE(form->SelectMode());
        form->close();
    });
    EXPECT_FALSE(resident->Execute());
    // Gives a posted deletion the chance to happen, so that the form being alive afterwards means
    // something.
    viewstest::processEvents();
    ASSERT_FALSE(form.isNull()) << "a resident window only hides";
    EXPECT_EQ(resident->Form(), form.data());
    EXPECT_EQ(resident->testForm()->inits, 1) << "made and prepared once";
    // The mode is set at each showing: the form was in select mode for both Execute calls and
    // leaves it for ShowModal.
    whileModal([&] {
        EXPECT_FALSE(form->SelectMode());
        form->setModalResult(1);
    });
    EXPECT_EQ(resident->ShowModal(), 1);
    EXPECT_EQ(Live::forms(), 1);
}

// Show owns what it was given and frees view and form when init is cancelled. ShowModal and
// Execute return 0 and false and leave the form with the view, so both forms last until their
// views are reset.
TEST_F(ViewTest, InitCancelledShowsNothingOnAnyPath)
{
    FormScript cancel;
    cancel.cancelInit = true;
    EXPECT_FALSE(show(QStringLiteral("NAME=А;ID=1"), cancel));
    EXPECT_EQ(Live::views(), 0);
    EXPECT_EQ(Live::forms(), 0);
    EXPECT_TRUE(mainWindow.notices.empty());

    auto modal = TView::make<TestView>(QStringLiteral("NAME=А;ID=1"), cancel);
    EXPECT_EQ(modal->ShowModal(), 0);
    auto choice = TView::make<TestView>(QStringLiteral("NAME=А;ID=2"), cancel);
    EXPECT_FALSE(choice->Execute());
    EXPECT_EQ(Live::forms(), 2) << "the forms stay with their views";
    modal.reset();
    choice.reset();
    EXPECT_EQ(Live::forms(), 0);
    EXPECT_EQ(Live::views(), 0);
}

// Who frees the form depends on the path. Show frees it with the view, ShowModal frees it at once
// but leaves the view, and Execute keeps it until the view goes. The live counts would show both a
// leak and a second freeing.
TEST_F(ViewTest, ExceptionFromInitFreesEverythingExactlyOnce)
{
    FormScript failing;
    failing.throwInit = true;
    EXPECT_THROW(show(QStringLiteral("NAME=А;ID=1"), failing), std::runtime_error);
    EXPECT_EQ(Live::views(), 0);
    EXPECT_EQ(Live::forms(), 0);

    auto modal = TView::make<TestView>(QStringLiteral("NAME=А;ID=1"), failing);
    EXPECT_THROW(modal->ShowModal(), std::runtime_error);
    EXPECT_EQ(modal->Form(), nullptr) << "outside select mode the form is freed at once";
    EXPECT_EQ(Live::forms(), 0);

    auto choice = TView::make<TestView>(QStringLiteral("NAME=А;ID=2"), failing);
    EXPECT_THROW(choice->Execute(), std::runtime_error);
    EXPECT_NE(choice->Form(), nullptr) << "in select mode it stays with the view";
    // Only the form of the choice is left; the modal view has already lost its own.
    EXPECT_EQ(Live::forms(), 1);
    choice.reset();
    modal.reset();
    EXPECT_EQ(Live::forms(), 0);
    EXPECT_EQ(Live::views(), 0);
}

// Names no form class, so asking for one reaches the base method, which throws.
class BareView : public TView
{
public:
    using TView::TView;
};

TEST_F(ViewTest, ViewWithoutAFormClassAndABadKeyFail)
{
    // Caught by hand rather than with EXPECT_THROW, because the text of the error is compared too.
    try {
        TView::Show(TView::make<BareView>(QStringLiteral("ID=3")));
        FAIL() << "no form class";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Abstract method called: TView.FormClass");
    }
    // The key is converted while the view is being made, so a key that is no number fails before
    // there is a view to show or free.
    EXPECT_THROW((void)TView::make<TestView>(QStringLiteral("NAME=А;ID=abc")), rtl::ConvertError);
    EXPECT_EQ(Live::views(), 0);
}

TEST_F(ViewTest, ClosingWithUnsavedChanges)
{
    struct Case
    {
        ui::Button answer;
        bool saveResult;
        bool closes;
        int saves;
        bool notified;
    };
    // Cancel keeps the window and saves nothing. No closes it without saving. Yes calls Save once,
    // and what follows depends on the result: false keeps the window open and tells no one, true
    // closes it and notifies the other windows.
    const Case cases[] = {
        {ui::Button::Cancel, true, false, 0, false},
        {ui::Button::No, true, true, 0, false},
        {ui::Button::Yes, false, false, 1, false},
        {ui::Button::Yes, true, true, 1, true},
    };
    for (const Case &c : cases) {
        // The journal takes no part in the closing; it is there to receive the notification of a
        // successful save.
        ASSERT_TRUE(show(QStringLiteral("NAME=Журнал;ID=0")));
        FormScript script;
        script.modified = true;
        script.saveResult = c.saveResult;
        ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=9"), script));
        viewstest::processEvents();
        TestForm *journal = formsNamed(QStringLiteral("Журнал")).front();
        TestForm *card = formsNamed(QStringLiteral("Карточка")).front();

        answerer.answer(c.answer);
        EXPECT_EQ(card->close(), c.closes) << static_cast<int>(c.answer);
        ASSERT_EQ(answerer.messages().size(), 1u);
        EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Внимание! Были внесены изменения."));
        EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
        EXPECT_EQ(answerer.messages().back().buttons,
                  (QList<ui::Button>{ui::Button::Yes, ui::Button::No, ui::Button::Cancel}));
        // The card can still be read after close, because the closed window is freed by a posted
        // event that runs further down.
        EXPECT_EQ(card->saves, c.saves);
        if (c.answer == ui::Button::No) {
            EXPECT_EQ(card->ModalResult(), 2);
        }
        viewstest::processEvents();
        EXPECT_EQ(journal->changedBy.size(), c.notified ? 1u : 0u);
        EXPECT_EQ(formsNamed(QStringLiteral("Карточка")).size(), c.closes ? 0u : 1u);

        // Deleted, not closed: a card that stayed open is still modified and would ask again.
        for (views::TViewForm *f : viewstest::openForms())
            delete f;
        viewstest::processEvents();
        // The answerer keeps the messages of earlier passes, and the check for exactly one message
        // needs an empty list each time.
        const_cast<std::vector<ui::MessageRequest> &>(answerer.messages()).clear();
    }
}

TEST_F(ViewTest, SavedNotificationReachesEveryOtherWindowWithItsSender)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Журнал;ID=0")));
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=9")));
    TestForm *journal = formsNamed(QStringLiteral("Журнал")).front();
    TestForm *card = formsNamed(QStringLiteral("Карточка")).front();
    // A successful save refreshes the card itself once and posts the notification to the other
    // windows.
    EXPECT_TRUE(card->SaveAndNotify(true));
    viewstest::processEvents();
    EXPECT_EQ(card->refreshes, 1);
    ASSERT_EQ(journal->changedBy.size(), 1u);
    EXPECT_EQ(journal->changedBy.front(), card);
    EXPECT_TRUE(card->changedBy.empty()) << "the sender skips itself";

    // Refreshing with true posts a notification as well. Its sender is deleted before delivery, so
    // the journal still hears of the change but gets a null sender instead of a pointer to a freed
    // window. Receivers must expect null.
    card->Refresh(true);
    delete card; // gone before the notification arrives
    viewstest::processEvents();
    ASSERT_EQ(journal->changedBy.size(), 2u);
    EXPECT_EQ(journal->changedBy.back(), nullptr);
}

TEST_F(ViewTest, PostedCodesReachTheMainWindow)
{
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=9")));
    TestForm *card = formsNamed(QStringLiteral("Карточка")).front();
    card->setWindowTitle(QStringLiteral("Карточка: новая"));
    EXPECT_TRUE(card->close());
    EXPECT_TRUE(mainWindow.notices.empty()) << "posted, never sent";
    viewstest::processEvents();
    // The codes arrive in the order they were posted, which for this opening, retitling and
    // closing is 1, 3, 2.
    ASSERT_EQ(mainWindow.codes(), (std::vector<int>{1, 3, 2}));
    // The window is gone by now and only its address is compared. The id is the address of the
    // QWidget part, hence the cast to QWidget before the conversion to a number.
    for (const auto &n : mainWindow.notices)
        EXPECT_EQ(n.window.id, reinterpret_cast<quintptr>(static_cast<QWidget *>(card)));
    EXPECT_EQ(Live::forms(), 0) << "a closed modeless window is freed with its view";
    EXPECT_EQ(Live::views(), 0);
}

TEST_F(ViewTest, WithoutAMainWindowNothingIsPosted)
{
    // Opening and closing have to work with no main window set; the codes are simply not posted.
    ui::setMainWindow(nullptr);
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=9")));
    EXPECT_TRUE(formsNamed(QStringLiteral("Карточка")).front()->close());
    viewstest::processEvents();
    EXPECT_TRUE(mainWindow.notices.empty());
}

TEST_F(ViewTest, MinimumSizeDefaultsTo200By100)
{
    // A form can stand without a view. Resizing to 10 by 10 stops at the minimum, first 200 by
    // 100, then 300 by 150 once both limits are raised.
    TestForm form{FormScript{}};
    form.resize(10, 10);
    EXPECT_EQ(form.size(), QSize(200, 100));
    form.setWidthMin(300);
    form.setHeightMin(150);
    form.resize(10, 10);
    EXPECT_EQ(form.size(), QSize(300, 150));
}

// Windows open owned by the main window, so a click on it never buries them,
// and by one rule: below its panels where it fills the screen, below it where
// it is a strip; lists fill that area, cards keep their size cut to it, and a
// size the user stored wins.
TEST_F(ViewTest, WindowsOpenOwnedByTheMainWindowBelowItsPanels)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool filling : {false, true}) {
        SCOPED_TRACE(filling ? "a main window filling the screen" : "a strip of a main window");
        shell::KivMementoList().Clear(); // no layout stored yet
        mainWindow.setGeometry(filling ? screen : QRect(screen.left(), screen.top(), 400, 100));
        // The bar is a child of the main window but owned here. It is deleted at the end of the
        // pass, before its parent, which would otherwise delete it too.
        std::unique_ptr<QToolBar> panel;
        if (filling) {
            panel = std::make_unique<QToolBar>(&mainWindow);
            panel->setGeometry(0, 0, screen.width(), 60);
        }
        mainWindow.show();
        // The first free row on the screen. QRect::bottom() is the last row inside the rectangle,
        // so a strip of 100 rows starting at 0 ends at 99 and the free area starts at 100.
        const int freeTop = filling ? panel->mapToGlobal(QPoint(0, 60)).y() : mainWindow.frameGeometry().bottom() + 1;

        FormScript list;
        list.fillsFreeArea = true;
        ASSERT_TRUE(show(QStringLiteral("NAME=Список;ID=0"), list));
        views::TViewForm *journal = formsNamed(QStringLiteral("Список")).front();
        EXPECT_EQ(journal->parentWidget(), &mainWindow) << "owned: it opens above the main window and goes with it";
        EXPECT_TRUE(journal->isWindow()) << "still a window of its own";
        EXPECT_TRUE(journal->windowFlags() & Qt::WindowMinimizeButtonHint);
        // The window manager minimises a dialog, or any window transient for
        // another, together with its owner: the whole program.
        EXPECT_EQ(journal->windowType(), Qt::Window) << "minimises alone";
        ASSERT_NE(journal->windowHandle(), nullptr);
        EXPECT_EQ(journal->windowHandle()->transientParent(), nullptr) << "minimises alone";
        // Transient for no window, it is kept above the main window as one
        // of the program's group: a click on the main window's menus,
        // panels or status bar raises the main window under it.
        EXPECT_EQ(ui::windowTie(*journal), ui::WindowTie::Program) << "stays above the main window";
        viewstest::processEvents();
        EXPECT_EQ(QGuiApplication::focusWindow(), journal->windowHandle()) << "opens on top with the keyboard";
        // The frame is compared, not the client area, so the title bar has to fit too. With a
        // screen of rows 0 to 599 and a free top of 60 the height is 599 + 1 - 60 = 540.
        EXPECT_EQ(journal->frameGeometry(),
                  QRect(screen.left(), freeTop, screen.width(), screen.bottom() + 1 - freeTop));

        // A modal window stands over the window it was asked from (here the
        // journal, not the main window under it) and cannot be minimised:
        // the blocked program would have nothing left to click. Closed, it
        // leaves the journal in front with the keyboard.
        auto choice = TView::make<TestView>(QStringLiteral("NAME=Выбор;ID=1"));
        whileModal([&] {
            views::TViewForm *form = choice->Form();
            EXPECT_EQ(form->windowType(), Qt::Dialog);
            EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
            EXPECT_EQ(ui::windowTie(*form), ui::WindowTie::Owner);
            EXPECT_EQ(form->windowHandle()->transientParent(), journal->windowHandle()) << "never under the journal";
            form->setModalResult(1);
        });
        EXPECT_EQ(choice->ShowModal(), 1);
        // The view keeps its hidden form after ShowModal, so it is freed before asking which
        // window is in front.
        choice.reset();
        viewstest::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), journal) << "the journal is in front again";

        // Asked from the main window, it stands over the main window as one
        // of the program's group, so over the journal too.
        mainWindow.activateWindow();
        viewstest::processEvents();
        auto fromMain = TView::make<TestView>(QStringLiteral("NAME=Выбор;ID=2"));
        whileModal([&] {
            // Asked from the main window, the form gets no transient parent, yet its tie is still
            // Owner, as for the one asked from the journal.
            EXPECT_EQ(fromMain->Form()->windowHandle()->transientParent(), nullptr);
            EXPECT_EQ(ui::windowTie(*fromMain->Form()), ui::WindowTie::Owner);
            fromMain->Form()->setModalResult(2);
        });
        EXPECT_EQ(fromMain->ShowModal(), 2);
        fromMain.reset();

        FormScript tall;
        // Init makes the form 40 rows taller than the screen. The size is cut afterwards, so
        // placing has to come after init.
        tall.onInit = [&](views::TViewForm &form) { form.resize(300, screen.height() + 40); };
        ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=9"), tall));
        views::TViewForm *card = formsNamed(QStringLiteral("Карточка")).front();
        EXPECT_EQ(card->frameGeometry().top(), freeTop);
        EXPECT_EQ(card->frameGeometry().bottom(), screen.bottom()) << "cut to the screen";
        EXPECT_EQ(card->width(), 300) << "its own width";
        // Centres are whole numbers, so a frame and a screen of different parity can miss each
        // other by one pixel.
        EXPECT_LE(std::abs(card->frameGeometry().center().x() - screen.center().x()), 1) << "centred";

        // Closing stores the layout; the next opening keeps what the user made of it.
        card->setGeometry(screen.left() + 20, screen.top() + 30, 320, 200);
        card->close();
        viewstest::processEvents();
        ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=9")));
        card = formsNamed(QStringLiteral("Карточка")).front();
        EXPECT_EQ(card->geometry(), QRect(screen.left() + 20, screen.top() + 30, 320, 200));

        // Closing stores layouts again; the Clear at the top of the next pass drops them, so each
        // pass starts with default placing.
        for (views::TViewForm *form : viewstest::openForms())
            form->close();
        viewstest::processEvents();
        mainWindow.hide();
    }
}

TEST_F(ViewTest, KeysMoveTheFocusAndEscCloses)
{
    FormScript script;
    // Qt puts children into the tab order as they are created, so the keys below walk from A to B
    // to the memo.
    script.onInit = [](views::TViewForm &form) {
        auto *central = new QWidget(&form);
        auto *a = new QLineEdit(central);
        a->setObjectName(QStringLiteral("A"));
        auto *b = new QLineEdit(central);
        b->setObjectName(QStringLiteral("B"));
        b->move(0, 30);
        auto *memo = new QPlainTextEdit(central);
        memo->setObjectName(QStringLiteral("Memo"));
        memo->move(0, 60);
        form.setCentralWidget(central);
    };
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=9"), script));
    TestForm *form = formsNamed(QStringLiteral("Карточка")).front();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    auto *a = form->findChild<QLineEdit *>(QStringLiteral("A"));
    auto *b = form->findChild<QLineEdit *>(QStringLiteral("B"));
    auto *memo = form->findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
    a->setFocus();
    ASSERT_EQ(form->focusWidget(), a);

    QWindow *window = form->windowHandle(); // keys come to the window first, as from the keyboard
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), b);
    EXPECT_TRUE(b->text().isEmpty());
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(form->focusWidget(), a);
    QTest::keyClick(window, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form->focusWidget(), a) << "a modifier keeps the focus";
    // Two steps: from A to B, then from B to the memo.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(form->focusWidget(), memo);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), memo) << "a memo keeps Enter";
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));

    // The form is deleted by Esc, so it may be looked at afterwards only through a guarded
    // pointer.
    const QPointer<TestForm> guard(form);
    QTest::keyClick(window, Qt::Key_Escape);
    viewstest::processEvents();
    EXPECT_TRUE(guard.isNull()) << "Esc closed and freed the window, whichever control had the focus";
}

TEST_F(ViewTest, EscInAGridCellEditorCancelsTheEditAndKeepsTheWindow)
{
    FormScript script;
    script.onInit = [](views::TViewForm &form) {
        auto *grid = new QTableWidget(2, 2, &form);
        grid->setObjectName(QStringLiteral("ListGR"));
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Ромашка")));
        form.setCentralWidget(grid);
    };
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=9"), script));
    TestForm *form = formsNamed(QStringLiteral("Карточка")).front();
    QApplication::setActiveWindow(form);
    auto *grid = form->findChild<QTableWidget *>(QStringLiteral("ListGR"));
    grid->setFocus();
    grid->editItem(grid->item(0, 0));
    // The editor opened by editItem takes the focus, so it is found as the form's focus widget.
    auto *editor = qobject_cast<QLineEdit *>(form->focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Василёк"));

    QWindow *window = form->windowHandle();
    // Enter commits the first text to the cell; the form must not treat it as a step to the next
    // control outside the grid.
    QTest::keyClick(window, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(grid->isAncestorOf(form->focusWidget()) || form->focusWidget() == grid) << "Enter stays in the grid";
    grid->editItem(grid->item(0, 0));
    // Fetched again, because committing closed the first editor and the old pointer no longer
    // counts.
    editor = qobject_cast<QLineEdit *>(form->focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Лютик"));
    QTest::keyClick(window, Qt::Key_Escape);
    viewstest::processEvents();
    // The cell holds the text committed by Enter, not the one typed before Esc. That key was used
    // up by the editor, so the form did not close on it.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Василёк")) << "Esc cancelled the second edit";
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ViewTest, HelpOpensTheViewsTopic)
{
    QTemporaryDir folder;
    // The pages can stay empty: the opener below only records the address and shows nothing.
    for (const char *name : {"index.html", "topic-77.html"}) {
        QFile page(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    }
    sys::setHelpFolder(folder.path());
    QList<QUrl> opened;
    sys::setHelpOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    ASSERT_TRUE(show(QStringLiteral("NAME=Карточка;ID=9")));
    formsNamed(QStringLiteral("Карточка")).front()->HelpContextBtn->click();
    // The opener refers to a local list, so it is taken out before the test ends, and before the
    // ASSERT, which could leave the test early.
    sys::setHelpOpener({});
    sys::setHelpFolder(QString());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().toLocalFile().endsWith(QStringLiteral("topic-77.html")));
}

TEST_F(ViewTest, FormPartsAndTheReportRecord)
{
    // The parts are made with the form, before init runs, so they can be checked even though init
    // is cancelled and CreateForm returns false.
    auto view = TView::make<TestView>(QStringLiteral("NAME=Карточка;ID=9"), viewstest::cancellingInit());
    EXPECT_FALSE(view->CreateForm(false));
    TestForm *form = view->testForm();
    for (const char *name : {"SpeedBtnPanel", "MainMI", "CloseMI", "HelpMainMI", "HelpMI"})
        EXPECT_NE(form->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form->CloseBtn->objectName(), QStringLiteral("CloseBtn"));
    EXPECT_EQ(form->HelpContextBtn->toolTip(), QStringLiteral("Справка"));
    EXPECT_EQ(form->MainMI->title(), QStringLiteral("Окно"));
    EXPECT_EQ(form->HelpMI->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(form->DesignCaption(), QStringLiteral("Тестовое окно"));
    EXPECT_EQ(form->View(), view.get());
    // Made without a parent; adding it to the panel's layout gives it one, and the form then frees
    // it.
    auto *added = new QToolButton;
    form->addSpeedButton(added);
    EXPECT_EQ(form->SpeedBtnPanel->layout()->indexOf(added), 2) << "after Help and Close, before the stretch";
    // QMainWindow would build a menu here for hiding its tool bars; null means that no such menu
    // comes up.
    EXPECT_EQ(form->createPopupMenu(), nullptr);

    views::TGlbRec &rec = form->GlbRec();
    // Setting a new document key also sets the list key, here to 15. Setting 15 again is no
    // change, so the 3 written in between stays.
    rec.SetcdDocum(15);
    EXPECT_EQ(rec.cdDocumList, 15);
    rec.cdDocumList = 3;
    rec.SetcdDocum(15);
    EXPECT_EQ(rec.cdDocumList, 3) << "an unchanged document leaves the list key";
    EXPECT_TRUE(rec.SaveCard()) << "bound to the actual form's Save";
    EXPECT_EQ(form->saves, 1);
    // Reopening goes back to the form too and runs its refresh once.
    rec.ReopenDocument();
    EXPECT_EQ(form->refreshes, 1);
}

} // namespace
