// The item model the grids show a data set through.
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/mem_data_set.h"
#include "platform/data/query.h"
#include "tests/platform/data/connected_test.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class DataSetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("ID"), data::FieldType::Integer, data::FieldKind::Data);
        ds.AddField(QStringLiteral("NAME"), data::FieldType::String, data::FieldKind::Data, 10);
        ds.AddField(QStringLiteral("SECRET"), data::FieldType::String, data::FieldKind::Data, 10)->setVisible(false);
        ds.FieldByName(QStringLiteral("NAME"))->setDisplayLabel(QStringLiteral("Наименование"));
        ds.Open();
        ds.AppendRecord({1, QStringLiteral("один"), QStringLiteral("x")});
        ds.AppendRecord({2, QStringLiteral("два"), QStringLiteral("y")});
        ds.First();
        model.setDataSource(&source);
    }

    data::MemDataSet ds;
    data::DataSource source{&ds, nullptr};
    data::DataSetModel model;
};

TEST_F(DataSetModelTest, ShowsVisibleFieldsWithLabelsAndFollowsTheCursor)
{
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("два"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::EditRole).toInt(), 2);
    EXPECT_EQ(model.currentRow(), 0);
    QSignalSpy moved(&model, &data::DataSetModel::currentRowChanged);
    ds.Next();
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    ds.FieldByName(QStringLiteral("SECRET"))->setVisible(true);
    EXPECT_EQ(model.columnCount(), 3);
}

TEST_F(DataSetModelTest, EditingThroughTheModelEditsTheDataSet)
{
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("две")));
    EXPECT_EQ(resets.count(), 0) << "a reset would close the grid's editor";
    EXPECT_EQ(ds.State(), data::DataSetState::Edit);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("две"));
    // a bad value is refused without an exception reaching the view
    QString reported;
    model.setErrorHandler([&](const std::exception &e) { reported = QString::fromUtf8(e.what()); });
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("abc")));
    EXPECT_FALSE(reported.isEmpty());
    ds.Post();
    ds.Insert();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.data(model.index(1, 0)).toString().isEmpty()); // the new record stands before the current one
    ds.Cancel();
    EXPECT_EQ(model.rowCount(), 2);
    ds.Delete();
    EXPECT_EQ(model.rowCount(), 1);
}

class DataSetModelQueryTest : public datatest::ConnectedTest
{};

TEST_F(DataSetModelQueryTest, RowsArriveAsTheViewAsksForThem)
{
    exec(QStringLiteral("create table many (n integer)"));
    exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 1000) do begin "
                        "insert into many values (:i); i = i + 1; end end"));
    data::Query q(db());
    q.setSQL(QStringLiteral("select n from many order by n"));
    data::DataSource source(&q, nullptr);
    data::DataSetModel model;
    model.setDataSource(&source);
    q.Open();
    const int first = model.rowCount();
    EXPECT_LT(first, 1000);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.data(model.index(999, 0)).toString(), QStringLiteral("999"));
}

} // namespace
