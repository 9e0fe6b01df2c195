/*
 * Checks that references to windows stay usable after the windows are destroyed.
 */
#include "platform/ui/view_notify.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(WindowRefTest, NamesTheWindowAndStillIdentifiesItOnceItIsGone)
{
    auto *window = new QWidget;
    const QVariant payload = ui::windowPayload(window);
    // Taken while the window exists; afterwards the address serves only as a number to compare and
    // is never dereferenced.
    const auto id = reinterpret_cast<quintptr>(window);
    EXPECT_EQ(ui::windowFromPayload(payload).window.data(), window);
    delete window;
    const ui::WindowRef gone = ui::windowFromPayload(payload);
    EXPECT_TRUE(gone.window.isNull());
    EXPECT_EQ(gone.id, id);
    // A payload of another type yields id 0, not the number it holds.
    EXPECT_EQ(ui::windowFromPayload(QVariant(5)).id, 0u);
}

TEST(MainWindowSlotTest, ForgetsAWindowThatIsDestroyed)
{
    auto *window = new QWidget;
    ui::setMainWindow(window);
    EXPECT_EQ(ui::mainWindow(), window);
    delete window;
    EXPECT_EQ(ui::mainWindow(), nullptr);
}
