#include "platform/ui/window_ties.h"

#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A main window and a card opened from it, both shown; the card active.
class WindowTiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::DialogService::instance().setAnswerer(nullptr);
        main.setWindowTitle(QStringLiteral("main"));
        ui::setMainWindow(&main);
        main.setGeometry(0, 0, 800, 100);
        main.show();
        card.setWindowTitle(QStringLiteral("card"));
        card.setGeometry(100, 200, 300, 200);
        card.show();
        activate(card);
    }
    void TearDown() override { ui::setMainWindow(nullptr); }

    static void activate(QWidget &window)
    {
        window.activateWindow();
        processEvents();
    }

    // The box or dialog the body is about to run modally, as it is shown.
    static void whileShown(std::function<void(QWidget &)> check)
    {
        QTimer::singleShot(0, [check = std::move(check)] {
            QWidget *modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            check(*modal);
            modal->close();
        });
    }

    QWidget main;
    QWidget card{&main, Qt::Window};
};

TEST_F(WindowTiesTest, MessageBoxesStandOverTheWindowTheyWereAskedFromAndGiveItBack)
{
    struct Case
    {
        const char *name;
        QWidget *askedFrom; // active when asked; none: no window of the program is
        QWidget *owner;
    };
    for (const Case &c : {Case{"from a card", &card, &card}, Case{"from the main window", &main, &main},
                          Case{"with no window active", nullptr, &main}}) {
        SCOPED_TRACE(c.name);
        if (c.askedFrom)
            activate(*c.askedFrom);
        else
            QApplication::setActiveWindow(nullptr);
        whileShown([&](QWidget &box) {
            ASSERT_NE(box.windowHandle(), nullptr);
            // Over the main window it stands as one of the program's group:
            // tied to the main window alone it would open under the cards.
            QWindow *tie = c.owner == &main ? nullptr : c.owner->windowHandle();
            EXPECT_EQ(box.windowHandle()->transientParent(), tie) << "never under it";
            if (c.owner == &main)
                EXPECT_EQ(ui::windowTie(box), ui::WindowTie::Owner);
        });
        ui::DialogService::instance().InfoBox(QStringLiteral("Сохранено"));
        processEvents();
        EXPECT_EQ(QApplication::activeWindow(), c.owner) << "in front again with the keyboard";
    }
}

// A window made without an owner, by code that knew of none, is tied all the
// same when it shows: a dialog to the window it opened from, an ordinary
// window to the main window as one of the program's group.
TEST_F(WindowTiesTest, WindowsShownWithoutAnOwnerAreTiedAsTheyShow)
{
    QDialog chooser;
    whileShown([&](QWidget &dialog) {
        EXPECT_EQ(&dialog, &chooser);
        EXPECT_EQ(ui::windowTie(dialog), ui::WindowTie::Owner);
        EXPECT_EQ(dialog.windowHandle()->transientParent(), card.windowHandle());
    });
    chooser.exec();

    QWidget memo(nullptr, Qt::Window);
    memo.show();
    EXPECT_EQ(ui::windowTie(memo), ui::WindowTie::Program) << "above the main window, minimised alone";
    EXPECT_EQ(memo.windowHandle()->transientParent(), nullptr) << "transient for one window, it goes with it";

    EXPECT_EQ(ui::windowTie(main), ui::WindowTie::None) << "the main window itself";
    QDialog owned(&card);
    owned.show();
    EXPECT_EQ(ui::windowTie(owned), ui::WindowTie::None) << "its parent ties it";
    EXPECT_EQ(owned.windowHandle()->transientParent(), card.windowHandle());
}

} // namespace
