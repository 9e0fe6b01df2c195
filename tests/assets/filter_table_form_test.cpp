/*
 * Checks the editor of the stored filter conditions in its two modes, which the global user group
 * decides when the table is opened. The administrators' group may copy a row, complete it and post
 * it, and the test follows the copy from the form's table into FILTERCOND. Any other group that is
 * tried gets the same window with its editing controls locked.
 */
#include "assets/filter_table_form.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/my_db_navigator.h"
#include "shell/services/drug_data_module.h"
#include "tests/assets/assets_fixture.h"

#include <QAbstractButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class FilterTableFormTest : public assetstest::AssetsTest
{
protected:
    // Reads FILTERCOND itself rather than FilterT, so a row that is still being inserted in the
    // form does not count.
    int conditions(const QString &ident)
    {
        return count(QStringLiteral("select 1 from FILTERCOND where IDENTCODE = :I"), {{QStringLiteral("I"), ident}});
    }
};

TEST_F(FilterTableFormTest, CopyStartsANewRowWithTheCurrentRowsTextsAndPostWritesIt)
{
    // Has to be set before OpenTable for the form to be editable; the fixture's TearDown puts it
    // back to 0.
    shell::cdClientUserGroupGlb = 73958; // the administrators' group
    const int before = conditions(QStringLiteral("EconomyTypeForm"));
    ASSERT_GT(before, 0) << "the demo conditions of the operation types";
    assets::TFilterTableForm form;
    form.OpenTable();
    ASSERT_TRUE(form.Editable());
    ASSERT_TRUE(form.FilterT->Locate(QStringLiteral("IDENTCODE"), QStringLiteral("EconomyTypeForm")));
    const QString field = form.FilterT->FieldByName(QStringLiteral("FIELDANG"))->AsString();
    // Kept to tell the source row from its copy once both are in the table.
    const int code = form.FilterT->FieldByName(QStringLiteral("CODE"))->AsInteger();

    form.CopyBtn->click();
    ASSERT_EQ(form.FilterT->State(), data::DataSetState::Insert) << "left for the user to complete";
    EXPECT_TRUE(form.FilterT->FieldByName(QStringLiteral("CODE"))->IsNull()) << "the key is not copied";
    EXPECT_EQ(form.FilterT->FieldByName(QStringLiteral("FIELDANG"))->AsString(), field);
    EXPECT_EQ(form.FilterT->FieldByName(QStringLiteral("IDENTCODE"))->AsString(), QStringLiteral("EconomyTypeForm"));
    EXPECT_EQ(conditions(QStringLiteral("EconomyTypeForm")), before) << "nothing written before the post";

    form.FilterT->FieldByName(QStringLiteral("FIELDRUS"))->setValue(QStringLiteral("Копия"));
    form.FilterT->Post();
    EXPECT_EQ(conditions(QStringLiteral("EconomyTypeForm")), before + 1) << "the post is written at once";
    EXPECT_TRUE(form.Saved());
    // Excluding the source's key leaves exactly the copy, which shows that it was stored under a
    // key of its own.
    EXPECT_EQ(count(QStringLiteral("select 1 from FILTERCOND where FIELDRUS = 'Копия' and CODE <> :C"),
                    {{QStringLiteral("C"), code}}),
              1);
}

TEST_F(FilterTableFormTest, OthersOnlyRead)
{
    shell::cdClientUserGroupGlb = 1; // not the administrators'
    assets::TFilterTableForm form;
    form.OpenTable();
    EXPECT_FALSE(form.Editable());
    EXPECT_FALSE(form.CopyBtn->isEnabled());
    EXPECT_TRUE(form.AddAndMemo->isReadOnly());
    EXPECT_FALSE(form.FilterGR->Editing());
    EXPECT_TRUE(form.FilterT->ReadOnly());
    // The buttons that change data are taken away from the navigator, while refreshing stays open
    // to readers.
    for (controls::TNavigateBtn hidden : {controls::TNavigateBtn::nbInsert, controls::TNavigateBtn::nbDelete,
                                          controls::TNavigateBtn::nbEdit, controls::TNavigateBtn::nbPost})
        EXPECT_FALSE(form.FilterDBN->VisibleButtons().contains(hidden));
    EXPECT_TRUE(form.FilterDBN->VisibleButtons().contains(controls::TNavigateBtn::nbRefresh));
}

} // namespace
