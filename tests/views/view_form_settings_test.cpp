// The firm's window settings read when a view window is made.
#include "tests/shell/services/services_fixture.h"
#include "tests/views/test_views.h"

#include <gtest/gtest.h>

namespace {

class ViewFormSettingsTest : public servicestest::ServicesTest
{
protected:
    void setOption(const QString &key, int value)
    {
        // Stores the option for firm 1010, so it applies only while that firm is the current one.
        openIni().SetOptInteger(1010, 0, QString(), QString(), QString(), 0, QString(), 0, QStringLiteral("General"),
                                key, value);
    }
};

TEST_F(ViewFormSettingsTest, ToolWindowOnlyWithTheSmallCaptionAndNoTaskbarButton)
{
    shell::StoreVars->SetcdClientSelf(1010);
    {
        // The window flags are checked right after construction, so the settings are read there. A
        // later change needs a new form to show.
        viewstest::TestForm beforeLogin{viewstest::FormScript{}};
        EXPECT_FALSE(beforeLogin.windowFlags().testFlag(Qt::Tool)) << "defaults: both on";
    }
    const struct
    {
        int small;
        int taskBar;
        // Of the four pairs only small caption 1 with taskbar 0 gives a tool window; either
        // setting alone isn't enough.
        bool tool;
    } cases[] = {{1, 1, false}, {1, 0, true}, {0, 0, false}, {0, 1, false}};
    for (const auto &c : cases) {
        setOption(QStringLiteral("SmallWindowHeader"), c.small);
        setOption(QStringLiteral("TaskBarWindowsShow"), c.taskBar);
        viewstest::TestForm form{viewstest::FormScript{}};
        EXPECT_EQ(form.windowFlags().testFlag(Qt::Tool), c.tool) << c.small << " " << c.taskBar;
    }
    // The options above were written for 1010, and the form made next must read those of 1011.
    shell::StoreVars->SetcdClientSelf(1011);
    viewstest::TestForm otherFirm{viewstest::FormScript{}};
    EXPECT_FALSE(otherFirm.windowFlags().testFlag(Qt::Tool)) << "the settings are the firm's";
}

} // namespace
