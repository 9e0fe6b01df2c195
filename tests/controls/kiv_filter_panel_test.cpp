/*
 * Checks that two filter controls and the query they are bound to stay in step: a switch made on
 * one side shows on the other, and destroying one side clears the pointer held by the other. The
 * fixture gives each test a new two-row table and a closed query with one condition, and puts a
 * counting hook in place of the conditions editor. Tests bind a control, then click it or drive
 * the query directly, and compare the two.
 */
#include "controls/kiv_conditions.h"
#include "controls/kiv_filter_button_panel.h"
#include "controls/kiv_filter_panel.h"
#include "controls/kiv_query.h"
#include "controls/ob_speed_button.h"
#include "platform/data/connection.h"
#include "tests/support/database_test.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using controls::TKivFilterButtonPanel;
using controls::TKivFilterPanel;
using controls::TKivQuery;

namespace {

// A query over two rows with the condition "key = 1" ready but switched off;
// the conditions editor is a stand-in that confirms.
class FilterPanelTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<data::Connection>(QStringLiteral("PANELTEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        m_db->setParams(p);
        m_db->Open();
        m_db->ExecSQL(QStringLiteral("create table t (id integer not null primary key, name varchar(10))"));
        m_db->ExecSQL(QStringLiteral("insert into t values (1, 'a')"));
        m_db->ExecSQL(QStringLiteral("insert into t values (2, 'b')"));
        query = std::make_unique<TKivQuery>(*m_db);
        query->SetSQL(QStringLiteral("select id, name from t"));
        controls::TKivCondition *c = query->Conditions().Add();
        c->SetFieldName(QStringLiteral("ID"));
        c->SetValue(QStringLiteral("1"));
        c->SetIsNumeric(true);
        // Returning true stands for a confirmed edit; the counter shows that a click reached the
        // editor even when the query stays closed.
        TKivQuery::setEditConditionsHook([this](TKivQuery &) {
            ++edits;
            return true;
        });
    }
    void TearDown() override
    {
        // The hook is static and captures this fixture, so left in place it would outlive the
        // object it counts into.
        TKivQuery::setEditConditionsHook(nullptr);
        // The query was built on the connection and has to go first. Plain member destruction
        // would do the reverse, because m_db is declared last.
        query.reset();
        m_db.reset();
    }

    std::unique_ptr<TKivQuery> query;
    int edits = 0;

private:
    std::unique_ptr<data::Connection> m_db;
};

} // namespace

TEST_F(FilterPanelTest, PanelIsDisabledUnboundAndFollowsTheQuerysSwitch)
{
    TKivFilterPanel panel;
    EXPECT_EQ(panel.size(), QSize(212, 36));
    EXPECT_FALSE(panel.isEnabled());
    query->Open();
    query->SetFilterPanel(&panel);
    EXPECT_EQ(panel.Query(), query.get());
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_TRUE(panel.OffBtn->isChecked());
    query->SetFiltered(true);
    EXPECT_TRUE(panel.OnBtn->isChecked());
    // The condition ID = 1 keeps one of the two rows; switching off below brings the count back to
    // 2.
    EXPECT_EQ(query->RecordCount(), 1);
    panel.OffBtn->click();
    EXPECT_FALSE(query->SQLFiltered());
    EXPECT_EQ(query->RecordCount(), 2);
    panel.OnBtn->click();
    EXPECT_TRUE(query->SQLFiltered());
}

TEST_F(FilterPanelTest, ButtonPairFollowsTheSwitchInBothLayouts)
{
    TKivFilterButtonPanel pair;
    EXPECT_EQ(pair.size(), QSize(48, 24));
    EXPECT_EQ(pair.FilterBtn->pos(), QPoint(24, 0));
    // The buttons are 24 by 24, so turning the pair swaps 48x24 for 24x48 and moves the second
    // button from x = 24 to y = 24.
    pair.SetLayout(controls::kplVertical);
    EXPECT_EQ(pair.size(), QSize(24, 48));
    EXPECT_EQ(pair.FilterBtn->pos(), QPoint(0, 24));
    EXPECT_FALSE(pair.isEnabled());
    query->Open();
    pair.SetQuery(query.get());
    EXPECT_EQ(query->FilterButtons(), &pair);
    EXPECT_TRUE(pair.isEnabled());
    query->SetFiltered(true);
    EXPECT_TRUE(pair.FilterBtn->Down());
    // The button is down at this point, so the click releases it and has to switch the filter off.
    pair.FilterBtn->click();
    EXPECT_FALSE(query->SQLFiltered());
    EXPECT_FALSE(pair.FilterBtn->Down());
}

TEST_F(FilterPanelTest, OnlyTheButtonPairOpensAClosedQueryAfterTheConditions)
{
    TKivFilterPanel panel;
    TKivFilterButtonPanel pair;
    query->SetFilterPanel(&panel);
    query->SetFilterButtons(&pair);
    // Both controls reach the same hook, which confirms; the query staying closed here is what
    // sets the panel apart from the pair.
    panel.ConditionsBtn->click();
    EXPECT_EQ(edits, 1);
    EXPECT_FALSE(query->Active());
    pair.ConditionsBtn->click();
    EXPECT_EQ(edits, 2);
    EXPECT_TRUE(query->Active());
}

TEST_F(FilterPanelTest, BindingMovesBetweenQueriesAndADestroyedQueryIsForgotten)
{
    TKivFilterPanel panel;
    TKivFilterButtonPanel pair;
    query->SetFilterPanel(&panel);
    query->SetFilterButtons(&pair);
    // Built without a connection, which is enough because this query is bound and destroyed but
    // never opened.
    auto other = std::make_unique<TKivQuery>();
    panel.SetQuery(other.get());
    EXPECT_EQ(query->FilterPanel(), nullptr);
    EXPECT_EQ(other->FilterPanel(), &panel);
    other.reset();
    EXPECT_EQ(panel.Query(), nullptr);
    EXPECT_FALSE(panel.isEnabled());
    query.reset();
    EXPECT_EQ(pair.Query(), nullptr);
    EXPECT_FALSE(pair.isEnabled());
}

TEST_F(FilterPanelTest, ADestroyedPanelIsDroppedByTheQuery)
{
    {
        TKivFilterPanel panel;
        // The inner scope ends the panel's life while the query still points to it.
        query->SetFilterPanel(&panel);
    }
    EXPECT_EQ(query->FilterPanel(), nullptr);
    query->Open();
    query->SetFiltered(true); // tells no dead panel
    EXPECT_TRUE(query->SQLFiltered());
}
