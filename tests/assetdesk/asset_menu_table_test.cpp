// assetdesk's menu table with every subsystem registered as the program
// does it: each row runs a window or command that exists, names and
// captions do not repeat, the buttons stand where their rows put them.
#include "assetdesk/asset_commands.h"
#include "assetdesk/load_os_form.h"
#include "assetdesk/start_os_sr.h"
#include "tests/desk/menu_table_checks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class AssetMenuTableTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registrations = std::make_unique<menutest::ProgramRegistrations>(
            assets::Program::AssetDesk, [] { assetdesk::RegisterLoadOSForm(); },
            [](const QString &name) {
                views::TKivSQLList *list = assets::FindAssetList(name);
                return list ? list : views::FindCatalogueList(name);
            });
    }
    static void TearDownTestSuite() { registrations.reset(); }
    void SetUp() override { form = std::make_unique<assetdesk::TStartOs_Sr>(); }

    static std::unique_ptr<menutest::ProgramRegistrations> registrations;
    std::unique_ptr<assetdesk::TStartOs_Sr> form;
};

std::unique_ptr<menutest::ProgramRegistrations> AssetMenuTableTest::registrations;

TEST_F(AssetMenuTableTest, EveryRowRunsAWindowOrCommandThatExists)
{
    EXPECT_EQ(menutest::unresolvedRows(assetdesk::assetDeskCommands(), form->commands()), menutest::Faults{});
}

TEST_F(AssetMenuTableTest, NamesAndCaptionsDoNotRepeat)
{
    EXPECT_EQ(menutest::repeatedNames(assetdesk::assetDeskCommands()), menutest::Faults{});
    EXPECT_EQ(menutest::repeatedCaptions(*form), menutest::Faults{});
}

TEST_F(AssetMenuTableTest, ButtonsStandInTheirRowsPositions)
{
    EXPECT_EQ(menutest::misplacedButtons(assetdesk::assetDeskCommands(), *form), menutest::Faults{});
}

} // namespace
