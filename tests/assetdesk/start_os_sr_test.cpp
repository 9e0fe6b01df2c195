/*
 * Drives the asset program's main window and reads back what the user would see: caption, working
 * period, window list, panels and menus, and what happens on closing. Each test gets its own
 * window from the fixture, while the firm, the database path and the user are shell globals shared
 * with the window. Tests that open windows or views call deliver before checking, so that the main
 * window has handled the events first.
 */
#include "assetdesk/start_os_sr.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/installation.h"
#include "shell/services/store_vars.h"
#include "tests/desk/main_window_stand_ins.h"
#include "tests/support/scripted_answerer.h"
#include "views/client_hooks.h"
#include "views/tool_panels.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using apptest::deliver;
using apptest::StandInView;

class AssetMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs after the fixture's members are built, so the window already exists when
        // these are set. The first-show test still expects the firm in the title, so the caption
        // must be made at show or later.
        shell::ClientSelfGlb = QStringLiteral("ООО «Основа»");
        shell::DatabasePathGlb.clear();
    }
    QAction *closeAll() const { return form.findChild<QAction *>(QStringLiteral("CloseAllWindowsMI")); }
    QStringList windowItems() const
    {
        QStringList texts;
        const QList<QAction *> items = form.WindowsMI->actions();
        // The first two entries belong to the menu itself and are skipped; with no views open the
        // rest is empty.
        for (qsizetype i = 2; i < items.size(); ++i)
            texts << items.at(i)->text();
        return texts;
    }

    // Members are built in order and destroyed in reverse, so the context is there before the
    // window and outlasts it. Keep it declared first.
    apptest::ContextScope context;
    assetdesk::TStartOs_Sr form;
};

// The date, firm and path are passed in, so the expected texts hold on any day. An empty path
// leaves out the square brackets altogether.
TEST_F(AssetMainWindowTest, CaptionNamesTheFirmTodayAndThePath)
{
    EXPECT_EQ(assetdesk::TStartOs_Sr::captionFor(QDate(2026, 12, 15), QStringLiteral("ООО «Основа»"), QString()),
              QStringLiteral("ЗИР: Учет основных средств - ООО «Основа» (вторник, 15 декабря 2026 года)"));
    EXPECT_EQ(
        assetdesk::TStartOs_Sr::captionFor(QDate(2027, 3, 1), QStringLiteral("Склад"), QStringLiteral("/db/a.fdb")),
        QStringLiteral("ЗИР: Учет основных средств - Склад (понедельник, 1 марта 2027 года) [/db/a.fdb]"));
}

TEST_F(AssetMainWindowTest, FirstShowSetsTheMonthPeriodWhateverTheStoredFormat)
{
    // Set before the first show to a format unlike the expected one: the period must come out as
    // dd.MM.yyyy in the panel and in StoreVars all the same.
    rtl::formatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    form.show();
    deliver();
    const QDate today = QDate::currentDate();
    const QString start = QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy"));
    const QString stop = today.toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("MainBarPanel2"))->text(),
              QStringLiteral("Рабочий период: ") + start + QStringLiteral(" - ") + stop);
    EXPECT_EQ(shell::StoreVars->StartDate(), start);
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("ЗИР: Учет основных средств - ООО «Основа» (")));
    // The period is kept in two forms, as text in StoreVars and as a date for the views, and both
    // must name the first of the month.
    EXPECT_EQ(views::PeriodStart(), QDate(today.year(), today.month(), 1)) << "the date dialogs start from it";
}

TEST_F(AssetMainWindowTest, WindowListFollowsTheViewsAndCloseAllStopsAtARefusal)
{
    EXPECT_FALSE(closeAll()->isEnabled());
    StandInView first(QStringLiteral("Журнал"));
    StandInView second(QStringLiteral("Карточка"));
    first.show();
    second.show();
    deliver();
    EXPECT_EQ(windowItems(), (QStringList{QStringLiteral("Журнал"), QStringLiteral("Карточка")}));
    EXPECT_TRUE(closeAll()->isEnabled());
    // The list must follow a title changed while the view is open, not just views that come and
    // go.
    second.rename(QStringLiteral("Карточка 7"));
    deliver();
    EXPECT_EQ(windowItems().last(), QStringLiteral("Карточка 7"));

    // One refusal makes CloseAllWindows return false, but the other view is closed by then and is
    // not brought back. The action stays enabled while a view is left.
    first.refuse = true;
    EXPECT_FALSE(form.CloseAllWindows());
    deliver();
    EXPECT_EQ(windowItems(), QStringList{QStringLiteral("Журнал")});
    EXPECT_TRUE(closeAll()->isEnabled());
    first.refuse = false;
    EXPECT_TRUE(form.CloseAllWindows());
    deliver();
    EXPECT_TRUE(windowItems().isEmpty());
    EXPECT_FALSE(closeAll()->isEnabled());
}

TEST_F(AssetMainWindowTest, CloseAsksOnlyWithViewsOpenAndARefusingWindowKeepsTheProgram)
{
    form.show();
    deliver();
    {
        // The block ends the view's life before the last part, which needs a program with no
        // views.
        StandInView card(QStringLiteral("Карточка"));
        card.show();
        deliver();
        // With Yes answered, the refusal of the card is what keeps the program open, and its
        // request count of 1 shows that it was asked.
        card.refuse = true;
        ui::ScriptedAnswerer answers;
        answers.answer(ui::Button::Yes);
        EXPECT_FALSE(form.close());
        ASSERT_EQ(answers.messages().size(), 1U);
        EXPECT_EQ(answers.messages().front().text, QStringLiteral("Завершить работу?"));
        EXPECT_EQ(card.closeRequests, 1);
        // Now the card would agree to close, so the answer No alone must stop it. The count
        // staying at 1 shows that the question comes before any view is asked.
        card.refuse = false;
        answers.answer(ui::Button::No);
        EXPECT_FALSE(form.close());
        EXPECT_EQ(card.closeRequests, 1) << "No keeps everything open";
        card.close();
        deliver();
    }
    // No answer is prepared: with no views open, the window must close without a question.
    ui::ScriptedAnswerer none;
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(none.messages().empty());
}

TEST_F(AssetMainWindowTest, ThePanelsMenuComesLastAndListsTheThreeKindPanels)
{
    form.show();
    deliver();
    ASSERT_NE(form.PanelsMI, nullptr);
    EXPECT_EQ(form.menuBar()->actions().last(), form.PanelsMI->menuAction());
    QStringList panels;
    for (QAction *item : form.PanelsMI->actions())
        panels << item->text();
    // The empty text is the separator. It takes index 2, which puts the panel triggered below, "ОС
    // до 10000 рублей", at index 4.
    EXPECT_EQ(panels, (QStringList{QStringLiteral("Показать все"), QStringLiteral("Скрыть все"), QString(),
                                   QStringLiteral("Основные средства"), QStringLiteral("ОС до 10000 рублей"),
                                   QStringLiteral("Нематериальные активы")}));
    form.PanelsMI->actions().at(4)->trigger();
    EXPECT_FALSE(views::PanelShown(form.MCP));
    // Switching one panel off must leave the others as they were.
    EXPECT_TRUE(views::PanelShown(form.OSP));
}

TEST_F(AssetMainWindowTest, F10ClosesThroughTheExitButton)
{
    form.show();
    deliver();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    // The key goes straight to the button's panel and sendEvent returns after it is handled, so
    // the result can be checked at once. No views are open, so no question stands in the way.
    QCoreApplication::sendEvent(form.MainSBP, &press);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AssetMainWindowTest, ServiceItemsOnlyForTheServiceUser)
{
    // Set before the window is shown, so that the items are judged for this user when they are
    // checked.
    shell::cdClientUserGlb = 12345;
    form.show();
    deliver();
    for (const char *name : {"HistoryMI", "LoadFromCSVMI", "ImpDBFMI"})
        EXPECT_FALSE(form.findChild<QAction *>(QString::fromLatin1(name))->isVisible()) << name;
}

TEST_F(AssetMainWindowTest, DocumentMenuListsTheJournalsAndKindButtonsSetTheKind)
{
    // The window is not shown in this test, so the menu must be filled by its construction.
    QStringList captions;
    for (QAction *item : form.MenuDocs->actions())
        captions << item->text();
    EXPECT_EQ(captions.size(), 12);
    EXPECT_EQ(captions.front(), QStringLiteral("Приход"));
    EXPECT_EQ(captions.back(), QStringLiteral("Входящие акты работ/услуг"));
    // The choice is kept both in the window and in the shell's global, and the two must agree.
    form.chooseKind(2);
    EXPECT_EQ(form.menuAssetKind(), 2);
    EXPECT_EQ(shell::cdSignInvGlb, 2);
}

TEST_F(AssetMainWindowTest, NoReportItemReadsAsAnUnfinishedPlaceholder)
{
    int items = 0;
    for (QMenu *menu : {form.RefMenu, form.RefMenuMC, form.RefMenuNA})
        for (QAction *item : menu->actions()) {
            ++items;
            EXPECT_FALSE(item->text().contains(QStringLiteral("?"))) << item->text().toStdString();
        }
    // Without this check, empty menus would let the loop pass with nothing examined.
    EXPECT_GT(items, 0);
    auto *move = form.findChild<QAction *>(QStringLiteral("VedMoveAmMI"));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->text(), QStringLiteral("Движение амортизации ОС по счету затрат"));
}

} // namespace
