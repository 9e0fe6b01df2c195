#pragma once

#include "tests/support/error_box_hook.h"
#include "tests/views/logged_in_test.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace settingstest {

// The logged-in demo database with exceptions shown as error boxes.
class SettingsWindowTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override { logIn(kAdmin); }

    void logIn(const User &user)
    {
        LoggedInTest::logIn(user);
        errorBoxes = std::make_unique<ui::ErrorBoxHook>();
    }

    void TearDown() override
    {
        closeViews();
        errorBoxes.reset();
        logOut();
    }

    // The windows a test opened go before the connection.
    virtual void closeViews() {}

    std::unique_ptr<ui::ErrorBoxHook> errorBoxes;
};

// Runs `body` on the next modal window of type F that is shown and not yet
// answered, looking for it a while.
template <class F>
void whenShown(std::function<void(F &)> body, int tries = 300)
{
    QTimer::singleShot(tries == 300 ? 0 : 10, [body = std::move(body), tries]() mutable {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<F *>(w); form && form->isVisible() && form->ModalResult() == 0) {
                body(*form);
                return;
            }
        if (tries > 0)
            whenShown<F>(std::move(body), tries - 1);
    });
}

} // namespace settingstest
