// Explicit transactions, statements outside them, cursors across commit,
// and master and detail.
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "tests/platform/data/connected_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Gives the tests a row count as seen by a chosen connection, and a second connection that plays
// another user. The counts start from the three rows createGoods leaves.
class TransactionTest : public datatest::ConnectedTest
{
protected:
    // The query runs on the given connection, so the result includes that connection's own
    // uncommitted rows and leaves out those of others.
    int countOn(data::Connection &c)
    {
        data::Query q(c);
        q.setSQL(QStringLiteral("select count(*) from goods"));
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    // Opens the same database with the first connection's parameters. The caller owns the result,
    // and its transactions are separate from those of db().
    std::unique_ptr<data::Connection> secondConnection()
    {
        auto other = std::make_unique<data::Connection>();
        other->setParams(db().params());
        other->Open();
        return other;
    }
};

TEST_F(TransactionTest, ExplicitTransactionCommitsOrRollsBackTogether)
{
    createGoods();
    auto other = secondConnection();
    db().StartTransaction();
    EXPECT_TRUE(db().InTransaction());
    // A second start is refused but leaves the running transaction alone: the inserts below still
    // belong to it.
    EXPECT_THROW(db().StartTransaction(), data::Error);
    exec(QStringLiteral("insert into goods (id) values (10)"));
    exec(QStringLiteral("insert into goods (id) values (11)"));
    // The transaction sees its own two inserts: 3 + 2 = 5.
    EXPECT_EQ(countOn(db()), 5);
    EXPECT_EQ(countOn(*other), 3) << "not visible before commit";
    db().Rollback();
    EXPECT_EQ(countOn(db()), 3);
    {
        // The guard starts a transaction and rolls it back when destroyed, unless commit was
        // called first.
        data::Transaction tr(db());
        exec(QStringLiteral("insert into goods (id) values (12)"));
    } // no commit: rolled back
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(countOn(db()), 3);
    {
        data::Transaction tr(db());
        exec(QStringLiteral("insert into goods (id) values (13)"));
        tr.commit();
    }
    // Of the rows 10 to 13 just 13 was committed, so the other connection counts 3 + 1 = 4.
    EXPECT_EQ(countOn(*other), 4);
    // No transaction is active by now, and Commit reports that instead of passing silently.
    EXPECT_THROW(db().Commit(), data::Error);
}

TEST_F(TransactionTest, SnapshotSeesTheDatabaseAsAtItsStart)
{
    createGoods();
    auto other = secondConnection();
    {
        // Isolation is chosen when the transaction starts and holds until it ends.
        data::Transaction tr(db(), data::Isolation::Snapshot);
        EXPECT_EQ(countOn(db()), 3);
        // Run outside an explicit transaction, this is committed at once, so the next count tests
        // isolation and not a pending insert.
        other->ExecSQL(QStringLiteral("insert into goods (id) values (20)"));
        EXPECT_EQ(countOn(db()), 3) << "another user's commit stays out of the snapshot";
        exec(QStringLiteral("insert into goods (id) values (21)"));
        tr.commit();
    }
    // After the snapshot ends both rows count: 3, the other user's 20 and our own 21.
    EXPECT_EQ(countOn(db()), 5);
    {
        // Without an isolation argument the transaction reads committed data, so row 22 shows up
        // while it is still running: 5 + 1 = 6.
        data::Transaction tr(db());
        other->ExecSQL(QStringLiteral("insert into goods (id) values (22)"));
        EXPECT_EQ(countOn(db()), 6) << "read committed sees it";
    }
}

TEST_F(TransactionTest, CursorInsideTheTransactionKeepsItsRowsAfterCommit)
{
    // Filled with 0 to 299, more rows than Open reads at once, so the cursor is still open when
    // the commit comes.
    exec(QStringLiteral("create table many (n integer)"));
    exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 300) do begin "
                        "insert into many values (:i); i = i + 1; end end"));
    db().StartTransaction();
    data::Query q(db());
    q.setSQL(QStringLiteral("select n from many order by n"));
    q.Open();
    // The test rests on this: with all rows already read, the commit would have nothing to
    // endanger.
    ASSERT_FALSE(q.allFetched());
    db().Commit();
    // The rows unread at the time of the commit must still be there, not just those fetched before
    // it.
    EXPECT_EQ(q.RecordCount(), 300);
    q.Last();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 299);
}

// A list left open on screen must neither block another user's update and delete nor show rows
// from before them.
TEST_F(TransactionTest, OpenListDoesNotHoldBackAnotherUsersChange)
{
    createGoods();
    data::Query list(db());
    list.setSQL(QStringLiteral("select id, name from goods order by id"));
    list.Open(); // the cursor is still open: only the first row is read
    auto other = secondConnection();
    other->ExecSQL(QStringLiteral("update goods set name = 'Батон' where id = 2"));
    other->ExecSQL(QStringLiteral("delete from goods where id = 3"));
    // the list reads committed data as it goes
    list.Next();
    // Row 2 was changed after Open but before it was read, so the new name appears.
    EXPECT_EQ(list.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Батон"));
    // Rows 1 and 2 remain; row 3 was deleted before the cursor reached it.
    EXPECT_EQ(list.RecordCount(), 2);
}

// Covers a connection closed after use and one whose opening fails.
TEST_F(TransactionTest, ClosedConnectionRefusesWork)
{
    db().Close();
    EXPECT_FALSE(db().Connected());
    data::Query q(db());
    q.setSQL(QStringLiteral("select 1 from rdb$database"));
    // Setting the SQL on a closed connection is accepted; the refusal comes with Open.
    EXPECT_THROW(q.Open(), data::Error);
    EXPECT_THROW(db().StartTransaction(), data::Error);
    data::Connection wrong;
    data::ConnectionParams p;
    p.database = databaseFolder() + QStringLiteral("/missing.fdb");
    wrong.setParams(p);
    EXPECT_THROW(wrong.Open(), data::Error);
    // A failed Open leaves the connection closed, not half open.
    EXPECT_FALSE(wrong.Connected());
}

TEST_F(TransactionTest, RegistryFindsConnectionsByName)
{
    EXPECT_EQ(data::Connection::find(QStringLiteral("datatest")), &db());
    // Built without a connection: the query finds one by its database name, here in another case
    // than the lookup above.
    data::Query q;
    q.setDatabaseName(QStringLiteral("DATATEST"));
    q.setSQL(QStringLiteral("select 1 from rdb$database"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
    data::Query lost;
    // An unknown name is accepted here and reported by Open, with the name in the message.
    lost.setDatabaseName(QStringLiteral("NOBASE"));
    lost.setSQL(QStringLiteral("select 1 from rdb$database"));
    try {
        lost.Open();
        FAIL();
    } catch (const data::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найдено имя базы \"NOBASE\""));
    }
}

// Three orders with two, one and no lines, so that moving through the master gives a different
// detail count at each record.
class MasterDetailTest : public datatest::ConnectedTest
{
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        exec(QStringLiteral("create table orders (cddocum integer, title varchar(20))"));
        exec(QStringLiteral("create table lines (cddocum integer, goods varchar(20))"));
        exec(QStringLiteral("insert into orders values (1, 'Первый')"));
        exec(QStringLiteral("insert into orders values (2, 'Второй')"));
        exec(QStringLiteral("insert into orders values (3, 'Пустой')"));
        exec(QStringLiteral("insert into lines values (1, 'a')"));
        exec(QStringLiteral("insert into lines values (1, 'b')"));
        exec(QStringLiteral("insert into lines values (2, 'c')"));
    }
};

TEST_F(MasterDetailTest, DetailFollowsTheMastersRecord)
{
    data::Query master(db());
    master.setSQL(QStringLiteral("select cddocum, title from orders order by cddocum"));
    // The source links the two queries: the detail's :CDDOCUM takes its value from the master's
    // field of the same name.
    data::DataSource source(&master, nullptr);
    data::Query detail(db());
    detail.setSQL(QStringLiteral("select goods from lines where cddocum = :CDDOCUM order by goods"));
    detail.setDataSource(&source);
    // The master is opened first, so the detail has a current record to take its parameter from.
    master.Open();
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    int reopened = 0;
    // Set after the first Open, so it counts just the reopenings caused by moving the master.
    detail.AfterOpen = [&](data::DataSet &) { ++reopened; };
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.Fields(0)->AsString(), QStringLiteral("c"));
    master.Next();
    // Order 3 has no lines: the detail is open but empty.
    EXPECT_TRUE(detail.IsEmpty());
    master.Next(); // at the end: the same record, no reopen
    // The moves to orders 2 and 3 reopened the detail; the third Next changed no record.
    EXPECT_EQ(reopened, 2);
    master.Close();
    // Closing the master closes the detail too, so no lines of a vanished order stay visible.
    EXPECT_FALSE(detail.Active());
}

} // namespace

namespace {

// Table, procedure and unknown names all go through tableColumns, and letter case does not matter.
TEST_F(TransactionTest, TableMetadataForTheSelectAnalyser)
{
    createGoods();
    const auto columns = db().tableColumns(QStringLiteral("goods"));
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].name, QStringLiteral("ID"));
    EXPECT_FALSE(columns[0].nullable);
    EXPECT_EQ(columns[3].name, QStringLiteral("MADE"));
    EXPECT_EQ(db().primaryKey(QStringLiteral("GOODS")), QStringList{QStringLiteral("ID")});
    // a selectable procedure gives its outputs; an unknown name nothing
    const auto outputs = db().tableColumns(QStringLiteral("NEXT_KEY"));
    // The input TABLE_NAME is left out: the analyser gets just what a select from the procedure
    // can return.
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].name, QStringLiteral("RES"));
    // An unknown name gives an empty list and does not throw.
    EXPECT_TRUE(db().tableColumns(QStringLiteral("NO_SUCH")).empty());
}

TEST_F(TransactionTest, AFailedRollbackStillEndsTheTransaction)
{
    // The rollback first reads the rest of the open cursor, whose later rows
    // fail; the transaction must not stay marked active, or the connection
    // could never start another one.
    db().StartTransaction();
    data::Query q(db());
    // The first row, 1 / (1 - 4000), can be computed, so Open succeeds and the failure waits among
    // the rows not yet read.
    q.setSQL(QStringLiteral("with recursive n (i) as (select 1 from rdb$database union all "
                            "select i + 1 from n where i < 5000) select 1 / (i - 4000) from n"));
    q.Open();
    // The error is passed on to the caller, yet the transaction has ended all the same.
    EXPECT_THROW(db().Rollback(), data::Error);
    EXPECT_FALSE(db().InTransaction());
    // Starting another transaction is the real proof: it would throw if the old one were still
    // marked active.
    data::Transaction next(db());
    EXPECT_TRUE(db().InTransaction());
    next.commit();
}

} // namespace

namespace {

// A statement running on one thread stops when another cancels it; the
// transaction it ran in is rolled back whole, and the connection goes on.
TEST_F(TransactionTest, CancelOperationStopsARunningStatementFromAnotherThread)
{
    createGoods();
    db().CancelOperation(); // nothing running: nothing happens
    db().StartTransaction();
    // Work done before the long statement; it must disappear together with it.
    exec(QStringLiteral("insert into goods (id) values (20)"));
    // Atomic because the worker writes it while the test runs on another thread.
    std::atomic<bool> failed{false};
    std::thread worker([this, &failed] {
        try {
            exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 2000000000) do i = i + 1; "
                                "end"));
        } catch (const data::Error &) {
            failed = true;
        }
    });
    // Gives the worker time to get its statement running. A cancel that came too early would find
    // nothing to stop, and the loop would run to its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    db().CancelOperation();
    // The worker must be finished before its result is read and before this thread uses the
    // connection again.
    worker.join();
    EXPECT_TRUE(failed);
    // After a cancel the rollback itself may report an error; the second attempt below covers a
    // transaction still active then.
    try {
        db().Rollback();
    } catch (const data::Error &) {
    }
    if (db().InTransaction())
        db().Rollback();
    // Row 20 is gone, and the same connection can still run a query.
    EXPECT_EQ(countOn(db()), 3);
    data::Connection closed;
    closed.CancelOperation(); // never opened: nothing to stop
}

} // namespace
