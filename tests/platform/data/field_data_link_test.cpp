// The link of a one-field control: the field by name across reopening,
// whether it may be changed, putting the data set into edit state, and when
// the control is told to show the field again.
#include "platform/data/field_data_link.h"

#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using data::FieldKind;
using data::FieldType;

// Ties a link to a small data set through a data source and counts the link's three callbacks. The
// members are destroyed in reverse order, so the link goes before its source and the source before
// the data set.
class FieldDataLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("ID"), FieldType::Integer, FieldKind::Data);
        ds.AddField(QStringLiteral("DATEDOC"), FieldType::DateTime, FieldKind::Data);
        ds.AddField(QStringLiteral("CALC"), FieldType::Integer, FieldKind::Calculated);
        ds.Open();
        ds.AppendRecord({1, 46000.0});
        ds.AppendRecord({2, QVariant()});
        ds.First();
        link.onDataChange = [this] { ++dataChanges; };
        link.onEditingChange = [this] { ++editingChanges; };
        link.onUpdateData = [this] { ++updates; };
        link.setDataSource(&source);
        // Written in lower case on purpose, because the field itself is named DATEDOC.
        link.setFieldName(QStringLiteral("datedoc"));
        // Binding the link already counts as a data change, so the tests start from zero after it.
        dataChanges = 0;
    }

    data::MemDataSet ds;
    data::DataSource source{&ds, nullptr};
    data::FieldDataLink link;
    int dataChanges = 0, editingChanges = 0, updates = 0;
};

// The link keeps the name, not just the field: closing takes the field away and reopening finds it
// again with no new call. An unknown name gives no field and raises no error.
TEST_F(FieldDataLinkTest, FindsTheFieldByNameWithoutRegardToCaseAndAgainAfterReopening)
{
    ASSERT_NE(link.field(), nullptr);
    EXPECT_EQ(link.field()->FieldName(), QStringLiteral("DATEDOC"));
    ds.Close();
    EXPECT_EQ(link.field(), nullptr) << "a closed data set has no current field";
    ds.Open();
    ASSERT_NE(link.field(), nullptr);
    EXPECT_EQ(&link.field()->dataSet(), &ds);
    link.setFieldName(QStringLiteral("NOSUCH"));
    EXPECT_EQ(link.field(), nullptr);
    EXPECT_FALSE(link.canModify());
}

// Each obstacle is set alone and lifted before the next, so every refusal has a single cause.
TEST_F(FieldDataLinkTest, CanModifyOnlyAWritableDataFieldOfAWritableDataSet)
{
    EXPECT_TRUE(link.canModify());
    link.field()->setReadOnly(true);
    EXPECT_FALSE(link.canModify());
    link.field()->setReadOnly(false);
    ds.setReadOnly(true);
    EXPECT_FALSE(link.canModify());
    ds.setReadOnly(false);
    link.setFieldName(QStringLiteral("CALC"));
    EXPECT_FALSE(link.canModify()) << "a calculated field is not stored";
}

// Entering and leaving the edit state each report an editing change, hence 1 and then 2. A refused
// edit() returns false and leaves the data set browsing, whether the source forbids automatic
// editing or the field is read-only.
TEST_F(FieldDataLinkTest, EditPutsTheDataSetIntoEditStateOnlyWhenAllowed)
{
    EXPECT_TRUE(link.edit());
    EXPECT_EQ(ds.State(), data::DataSetState::Edit);
    EXPECT_EQ(editingChanges, 1);
    ds.Cancel();
    EXPECT_EQ(editingChanges, 2);

    source.setAutoEdit(false);
    EXPECT_FALSE(link.edit());
    EXPECT_EQ(ds.State(), data::DataSetState::Browse);
    source.setAutoEdit(true);
    link.field()->setReadOnly(true);
    EXPECT_FALSE(link.edit());
    EXPECT_EQ(ds.State(), data::DataSetState::Browse);
}

// A change of another field in the record must not make the control show its value again.
TEST_F(FieldDataLinkTest, TellsTheControlWhenItsFieldMayShowAnotherValue)
{
    ds.Next();
    EXPECT_EQ(dataChanges, 1) << "scrolled";
    ds.Edit();
    // Starting the edit may itself count as a change, so the comparison starts from here.
    const int editing = dataChanges;
    ds.FieldByName(QStringLiteral("ID"))->setAsInteger(7);
    EXPECT_EQ(dataChanges, editing) << "another field of the record";
    link.field()->setAsDateTime(46001.0);
    EXPECT_EQ(dataChanges, editing + 1) << "its own field";
    ds.Post();
    EXPECT_EQ(updates, 1) << "asked to write its value before the post";

    data::DataSource other(&ds, nullptr);
    link.setDataSource(&other);
    // How often a rebinding or closing tells the control is left open; it must happen at least
    // once.
    EXPECT_GT(dataChanges, editing + 1) << "another data source";
    const int beforeClose = dataChanges;
    ds.Close();
    EXPECT_GT(dataChanges, beforeClose);
}

// The source goes first while the link lives on, so the link must drop its pointer and tell the
// control, or it would later use a freed object.
TEST_F(FieldDataLinkTest, AFreedDataSourceUnbindsTheLink)
{
    auto own = std::make_unique<data::DataSource>(&ds, nullptr);
    link.setDataSource(own.get());
    dataChanges = 0;
    own.reset();
    EXPECT_EQ(link.dataSource(), nullptr);
    EXPECT_EQ(link.field(), nullptr);
    EXPECT_GE(dataChanges, 1) << "the control shows no value any more";
}

} // namespace
