/*
 * Tests the window that chooses which of nine price columns show in each of three sets for a firm.
 * The tests open a view through the fixture's helper, reach its boxes by column and set, and
 * compare them with PriceColumnInSet, which is asked by firm, column and set alone. Columns count
 * from 0, sets from 1. Saving goes through the SaveMI action; the view is then dropped and
 * reopened, so the second look depends on what was stored.
 */
#include "masterdata/price_options.h"
#include "masterdata/price_options_form.h"
#include "tests/masterdata/client_list_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>

#include <gtest/gtest.h>

namespace {

using masterdata::PriceBoxKey;
using masterdata::PriceColumnInSet;
using masterdata::TPriceOptions;
using masterdata::TPriceOptionsForm;

class PriceOptionsTest : public masterdatatest::ClientListTest
{
protected:
    void TearDown() override
    {
        // The view goes first, while what the base fixture set up still stands.
        m_options.reset();
        ClientListTest::TearDown();
    }

    // Replaces the view held by the fixture, so a reference from an earlier call must not be used
    // after the next one.
    TPriceOptionsForm &openOptions(int firm)
    {
        m_options = views::TView::make<TPriceOptions>(QString(), firm);
        EXPECT_TRUE(m_options->CreateForm(false));
        return *dynamic_cast<TPriceOptionsForm *>(m_options->Form());
    }

    views::ViewPtr<TPriceOptions> m_options;
};

TEST(PriceBoxKeyTest, NamesTheColumnAndTheSet)
{
    struct Case
    {
        int column;
        int set;
        const char *key;
    };
    // Columns 0 to 6 are numbered from 1 in the key, so column 3 in set 2 gives Price4Box2;
    // columns 7 and 8 carry words instead of a number.
    for (const Case &c : {Case{0, 1, "Price1Box1"}, Case{3, 2, "Price4Box2"}, Case{6, 3, "Price7Box3"},
                          Case{7, 1, "PriceInBox1"}, Case{8, 3, "PriceInAverageBox3"}})
        EXPECT_EQ(PriceBoxKey(c.column, c.set), QLatin1String(c.key)) << c.key;
}

TEST_F(PriceOptionsTest, TheWindowNamesItsFirmAndTheThreeSets)
{
    TPriceOptionsForm &form = openOptions(1010);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Настройки прайс-листа (ООО «Ромашка»)"));
    for (int s = 1; s <= 3; ++s) {
        auto *group = form.findChild<QGroupBox *>(QStringLiteral("SetBox") + QString::number(s));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), QStringLiteral("Ctrl+") + QString::number(s));
    }
    EXPECT_EQ(form.findChild<QCheckBox *>(QStringLiteral("PriceInAverageBox2"))->text(), QStringLiteral("Вход сред."));
    EXPECT_EQ(m_options->ViewName(), QStringLiteral("Окно: Настройки прайс-листа"));
    EXPECT_EQ(m_options->HelpContext(), 1054);
}

TEST_F(PriceOptionsTest, MissingSettingsShowEveryColumnInEverySet)
{
    TPriceOptionsForm &form = openOptions(1010);
    for (int s = 1; s <= 3; ++s)
        for (int c = 0; c < 9; ++c) {
            EXPECT_TRUE(form.Box(c, s)->isChecked()) << PriceBoxKey(c, s).toStdString();
            EXPECT_TRUE(PriceColumnInSet(1010, c, s));
        }
}

TEST_F(PriceOptionsTest, SavedBoxesAreReadBackForThatFirmOnly)
{
    TPriceOptionsForm &form = openOptions(1010);
    form.Box(3, 2)->setChecked(false);
    form.Box(7, 1)->setChecked(false);
    form.findChild<QAction *>(QStringLiteral("SaveMI"))->trigger();

    EXPECT_FALSE(PriceColumnInSet(1010, 3, 2));
    EXPECT_FALSE(PriceColumnInSet(1010, 7, 1));
    EXPECT_TRUE(PriceColumnInSet(1010, 3, 1));
    // The same box for another firm keeps its default, checked.
    EXPECT_TRUE(PriceColumnInSet(1011, 3, 2));

    m_options.reset();
    TPriceOptionsForm &again = openOptions(1010);
    EXPECT_FALSE(again.Box(3, 2)->isChecked());
    EXPECT_FALSE(again.Box(7, 1)->isChecked());
    EXPECT_TRUE(again.Box(8, 3)->isChecked());
}

TEST_F(PriceOptionsTest, AnotherFirmRenewsTheCaption)
{
    TPriceOptionsForm &form = openOptions(1010);
    m_options->SetcdClientSelf(1011);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Настройки прайс-листа (ООО «Василёк»)"));
    EXPECT_EQ(form.Firm(), 1011);
}

} // namespace
