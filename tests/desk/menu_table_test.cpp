// erpdesk's menu table with every subsystem registered as the program does
// it: each row runs a window or command that exists, names and captions do
// not repeat, the buttons stand where their rows put them.
#include "desk/main_menu_form.h"
#include "payroll/registration.h"
#include "reports/analytic/analytic_form.h"
#include "tests/desk/menu_table_checks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainMenuTableTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registrations = std::make_unique<menutest::ProgramRegistrations>(
            assets::Program::ErpDesk,
            [] {
                payroll::RegisterPayroll();
                reports::analytic::RegisterAnalytic();
            },
            views::FindCatalogueList);
    }
    static void TearDownTestSuite() { registrations.reset(); }
    void SetUp() override { form = std::make_unique<shell::TMainMenuForm>(); }

    static std::unique_ptr<menutest::ProgramRegistrations> registrations;
    std::unique_ptr<shell::TMainMenuForm> form;
};

std::unique_ptr<menutest::ProgramRegistrations> MainMenuTableTest::registrations;

TEST_F(MainMenuTableTest, EveryRowRunsAWindowOrCommandThatExists)
{
    // The writs' load is the one item payroll does not offer yet (its own
    // tests hold it unregistered): it stays greyed. Once it is registered,
    // this list loses it.
    EXPECT_EQ(menutest::unresolvedRows(shell::mainMenuCommands(), form->commands()),
              menutest::Faults{"LoadWritItem -> LoadWritFromFile"});
}

TEST_F(MainMenuTableTest, NamesAndCaptionsDoNotRepeat)
{
    EXPECT_EQ(menutest::repeatedNames(shell::mainMenuCommands()), menutest::Faults{});
    EXPECT_EQ(menutest::repeatedCaptions(*form), menutest::Faults{});
}

TEST_F(MainMenuTableTest, ButtonsStandInTheirRowsPositions)
{
    EXPECT_EQ(menutest::misplacedButtons(shell::mainMenuCommands(), *form), menutest::Faults{});
}

} // namespace
