// The item model the grids show a data set through.
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/mem_data_set.h"
#include "platform/data/query.h"
#include "tests/platform/data/connected_test.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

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

// A model deleted while it shows an open data set: the views hear it go
// (destroyed), so it announces no reset to lay them out on the way; the
// data set no longer knows it.
TEST_F(DataSetModelTest, ADeletedModelAnnouncesNoReset)
{
    auto shown = std::make_unique<data::DataSetModel>();
    shown->setDataSource(&source);
    ASSERT_EQ(shown->rowCount(), 2);
    QSignalSpy aboutToReset(shown.get(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(shown.get(), &QAbstractItemModel::modelReset);
    QSignalSpy destroyed(shown.get(), &QObject::destroyed);
    shown.reset();
    EXPECT_EQ(aboutToReset.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(destroyed.count(), 1);
    ds.Next(); // the data set moves on without the deleted model
    ds.AppendRecord({3, QStringLiteral("три"), QStringLiteral("z")});
    EXPECT_EQ(model.rowCount(), 3);
}

class DataSetModelQueryTest : public datatest::ConnectedTest
{
protected:
    // A table of the numbers 0 … 999 and a model over a query of them.
    void SetUp() override
    {
        datatest::ConnectedTest::SetUp();
        exec(QStringLiteral("create table many (n integer)"));
        exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 1000) do begin "
                            "insert into many values (:i); i = i + 1; end end"));
        m_query = std::make_unique<data::Query>(db());
        m_query->setSQL(QStringLiteral("select n from many order by n"));
        m_source = std::make_unique<data::DataSource>(m_query.get(), nullptr);
        m_model.setDataSource(m_source.get());
    }
    void TearDown() override
    {
        m_model.setDataSource(nullptr);
        m_source.reset();
        m_query.reset();
        datatest::ConnectedTest::TearDown();
    }

    std::unique_ptr<data::Query> m_query;
    std::unique_ptr<data::DataSource> m_source;
    data::DataSetModel m_model;
};

TEST_F(DataSetModelQueryTest, RowsArriveAsTheViewAsksForThem)
{
    data::Query &q = *m_query;
    data::DataSetModel &model = m_model;
    q.Open();
    const int first = model.rowCount();
    EXPECT_LT(first, 1000);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.data(model.index(999, 0)).toString(), QStringLiteral("999"));
}

// Rows fetched by code (a totals pass, RecordCount) past the ones the view
// was told of still reach it; when the data set then says it changed, they
// are added behind the shown rows without a reset, while a real change of
// the rows (a refilter) still resets.
TEST_F(DataSetModelQueryTest, RowsFetchedByCodeAreAddedWithoutAReset)
{
    data::Query &q = *m_query;
    data::DataSetModel &model = m_model;
    q.Open();
    model.fetchMore(QModelIndex());
    const int shown = model.rowCount();
    ASSERT_LT(shown, 1000);

    // fetched behind the model's back: still more to fetch for the view
    EXPECT_EQ(q.RecordCount(), 1000);
    EXPECT_EQ(model.rowCount(), shown);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_GT(model.rowCount(), shown);

    // told of the change: the rest is added, the rows shown stay
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy added(&model, &QAbstractItemModel::rowsInserted);
    q.First();
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(added.count(), 1);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(model.data(model.index(999, 0)).toString(), QStringLiteral("999"));

    // the rows themselves change: a reset, on the rows as they are now
    q.setOnFilterRecord([](data::DataSet &set) { return set.FieldByName(QStringLiteral("N"))->AsInteger() % 2 == 1; });
    q.setFiltered(true);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 500);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    q.setFiltered(false);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("1"));
}

} // namespace
