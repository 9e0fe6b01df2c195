// View windows and the real main window: its window list follows what the
// views post, and "Закрыть все" goes through each window's own question.
#include "desk/main_menu_form.h"
#include "tests/views/test_views.h"

#include "tests/support/scripted_answerer.h"
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using views::TView;
using viewstest::FormScript;
using viewstest::Live;
using viewstest::TestView;

// Uses the real main window, so closing and listing go through its own code, while
// ScriptedAnswerer replies to the questions that would otherwise wait for a user.
class MainWindowViewsTest : public ::testing::Test
{
protected:
    void SetUp() override { shell::StoreVars = &m_storeVars; }
    void TearDown() override
    {
        // Windows a failed case left open are deleted directly, without their closing question.
        // Events are processed next so that pending work is done before the counters are compared
        // with zero.
        for (views::TViewForm *f : viewstest::openForms())
            delete f;
        viewstest::processEvents();
        shell::StoreVars = nullptr;
        EXPECT_EQ(Live::views(), 0);
        EXPECT_EQ(Live::forms(), 0);
    }

    // The items after the fixed ones of "Окна".
    QStringList listed() const
    {
        QStringList captions;
        const QList<QAction *> items = main.WindowsMI->actions();
        // The first four actions are the fixed ones, so window entries begin at index 4.
        for (qsizetype i = 4; i < items.size(); ++i)
            captions << items.at(i)->text();
        return captions;
    }

    // Members are destroyed in reverse order, so the main window goes first, while the answerer
    // and the variables still exist.
    shell::TStoreVars m_storeVars;
    ui::ScriptedAnswerer answerer;
    shell::TMainMenuForm main;
};

TEST_F(MainWindowViewsTest, WindowListFollowsTheViewsAndCloseAllAsksEachWindow)
{
    ASSERT_EQ(ui::mainWindow(), &main);
    FormScript unsaved;
    unsaved.modified = true;
    ASSERT_TRUE(TView::Show(TView::make<TestView>(QStringLiteral("NAME=Приходы;ID=0"))));
    ASSERT_TRUE(TView::Show(TView::make<TestView>(QStringLiteral("NAME=Карточка;ID=5"), unsaved)));
    viewstest::processEvents();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Тестовое окно"), QStringLiteral("Тестовое окно")}));

    viewstest::openForms().back()->setWindowTitle(QStringLiteral("Приход № 5"));
    // NAME and ID equal those of the second window, so Show returns false and the list stays at
    // two entries.
    EXPECT_FALSE(TView::Show(TView::make<TestView>(QStringLiteral("NAME=Карточка;ID=5")))) << "the twin is focused";
    viewstest::processEvents();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Тестовое окно"), QStringLiteral("Приход № 5")}));

    // Cancel on the changed card stops the whole closing: the count stays at 2, so the unchanged
    // window is still open as well.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(main.CloseAllWindows()) << "the card with unsaved changes refuses";
    viewstest::processEvents();
    EXPECT_EQ(Live::forms(), 2);
    EXPECT_EQ(listed().size(), 2);

    // No gives up the changes, so the same call now closes both windows.
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(main.CloseAllWindows());
    viewstest::processEvents();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(Live::forms(), 0) << "closed windows are freed with their views";
    EXPECT_EQ(Live::views(), 0);
}

} // namespace
