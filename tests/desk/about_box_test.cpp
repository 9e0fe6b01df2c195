/*
 * Tests the about box directly and through its registered entry point. The box takes its product
 * name from the global StoreVars and looks up the version under the application's object name. The
 * fixture therefore replaces both for the length of a test, and a test fills vars before it shows
 * the box.
 */
#include "desk/about_box.h"

#include "desk/settings_registration.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class AboutBoxTest : public ::testing::Test
{
protected:
    // The old pointer and name are kept before they are overwritten, since both are global to the
    // test program.
    void SetUp() override
    {
        m_previous = shell::StoreVars;
        shell::StoreVars = &vars;
        m_app = qApp->objectName();
        qApp->setObjectName(QStringLiteral("ZIR"));
        vars.Title = QStringLiteral("ЗИР: Организация");
    }
    void TearDown() override
    {
        // The runner set by the last test captures that test's local variables by reference, so it
        // must not outlive the test.
        shell::setAboutBoxRunner(nullptr);
        qApp->setObjectName(m_app);
        shell::StoreVars = m_previous;
    }

    // GoogleTest builds a new fixture object for each test, so versions set in one test are not
    // there in the next.
    shell::TStoreVars vars;

private:
    shell::TStoreVars *m_previous = nullptr;
    QString m_app;
};

TEST_F(AboutBoxTest, ShowsTheTitleAndTheVersionOfTheApplicationKey)
{
    vars.Versions.SetValue(QStringLiteral("ZIR"), rtl::Variant(QStringLiteral("3.1.0")));
    // A second key with another number shows that the version is picked by the application's name.
    vars.Versions.SetValue(QStringLiteral("OS"), rtl::Variant(QStringLiteral("9.9")));
    shell::TAboutBox box;
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(box.ProductL->text(), QStringLiteral("ЗИР: Организация"));
    EXPECT_EQ(box.SysVerL->text(), QStringLiteral("Версия: 3.1.0"));
    EXPECT_TRUE(box.OKButton->isDefault());
    box.OKButton->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

// A long product name is read whole: the box grows to the name it is given
// when it is shown, not to the empty label it was built with.
TEST_F(AboutBoxTest, ALongProductNameIsShownWhole)
{
    vars.Title = QStringLiteral("ЗИР: Учет основных средств и нематериальных активов");
    shell::TAboutBox box;
    box.show();
    // Lets pending layout and resize events run, so that the width measured below is the final
    // one.
    QApplication::processEvents();
    ASSERT_EQ(box.ProductL->text(), vars.Title);
    EXPECT_GE(box.ProductL->width(), box.ProductL->fontMetrics().horizontalAdvance(vars.Title));
}

// Versions is left empty here, and the label falls back to 0 instead of staying blank.
TEST_F(AboutBoxTest, AMissingVersionReadsAsNought)
{
    shell::TAboutBox box;
    box.show();
    EXPECT_EQ(box.SysVerL->text(), QStringLiteral("Версия: 0"));
}

TEST_F(AboutBoxTest, TheRegisteredEntryShowsTheBox)
{
    shell::RegisterSettingsWindows();
    QString shown;
    // The runner calls FormShow itself and keeps the label's text. If Invoke never reached the
    // runner, shown would stay empty and the last check would fail.
    shell::setAboutBoxRunner([&](shell::TAboutBox &box) {
        box.FormShow();
        shown = box.SysVerL->text();
    });
    ASSERT_TRUE(views::TEntryPoints::instance().HasCall(QStringLiteral("TAboutBox")));
    (void)views::TEntryPoints::instance().Invoke(QStringLiteral("TAboutBox"), {});
    EXPECT_EQ(shown, QStringLiteral("Версия: 0"));
}

} // namespace
