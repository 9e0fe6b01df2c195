// Two users on the project's server editing the same row.
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "tests/support/database_test.h"
#include "tests/support/test_environment.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Puts two connections to one server database against each other and checks what the second user
// sees when both change the same row. SetUp prepares the table through a direct connection; user()
// then opens a separate connection through the server for each user, and liveGoods() opens an
// editable query over the single row. The first user's edit is posted inside an open transaction,
// which keeps the row locked until Commit, so the order of Post and Commit between the two users
// decides which refusal is met.
class ServerConflictTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        data::Connection owner;
        data::ConnectionParams local;
        local.database = databasePath();
        owner.setParams(local);
        owner.Open();
        owner.ExecSQL(QStringLiteral("create table goods (id integer not null primary key, name varchar(20))"));
        // The users log in under the server's test account and not as the table's owner, so
        // without this grant their edits would fail for lack of rights instead of on the lock.
        owner.ExecSQL(QStringLiteral("grant all on goods to public"));
        owner.ExecSQL(QStringLiteral("insert into goods values (1, 'Хлеб')"));
    }

    std::unique_ptr<data::Connection> user()
    {
        auto c = std::make_unique<data::Connection>();
        data::ConnectionParams p;
        p.database = support::serverDatabase(databasePath());
        p.user = support::serverUser();
        p.password = support::serverPassword();
        c->setParams(p);
        c->Open();
        return c;
    }

    // The query works on the connection passed in, so that connection must outlive it; the test
    // declares both connections before both queries, and they are destroyed in reverse order.
    static std::unique_ptr<data::Query> liveGoods(data::Connection &c)
    {
        auto q = std::make_unique<data::Query>(c);
        q->setSQL(QStringLiteral("select id, name from goods where id = 1"));
        // Asks for an editable result, and has to be set before Open.
        q->setRequestLive(true);
        q->Open();
        return q;
    }
};

TEST_F(ServerConflictTest, SecondEditOfTheSameRowFailsAtOnceAndLosesNothing)
{
    auto first = user();
    auto second = user();
    auto a = liveGoods(*first);
    auto b = liveGoods(*second);

    // An explicit transaction keeps Post from being final: the lock lasts until Commit below.
    first->StartTransaction();
    a->Edit();
    a->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Батон"));
    a->Post(); // written, not committed: the row is held

    b->Edit();
    b->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Булка"));
    QElapsedTimer timer;
    timer.start();
    try {
        b->Post();
        FAIL() << "the second edit went through";
    } catch (const data::Error &e) {
        EXPECT_TRUE(e.isLockConflict()) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("{*") + data::Error::lockConflictText() + QStringLiteral("*}")))
            << e.what();
    }
    EXPECT_LT(timer.elapsed(), 5000) << "the conflict must not wait for the other user";
    EXPECT_EQ(b->State(), data::DataSetState::Edit) << "the second user's typing is kept";
    EXPECT_EQ(b->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Булка"));

    first->Commit();
    // retried after the first user's commit: refused again, because it was
    // typed over a value that is no longer there
    EXPECT_THROW(b->Post(), data::Error);
    // Drops the refused edit, after which closing and opening again reads the row as the first
    // user committed it.
    b->Cancel();
    b->Close();
    b->Open();
    EXPECT_EQ(b->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Батон"));
}

TEST_F(ServerConflictTest, WrongPasswordIsAClearError)
{
    data::Connection c;
    data::ConnectionParams p;
    p.database = support::serverDatabase(databasePath());
    p.user = support::serverUser();
    p.password = QStringLiteral("wrong");
    c.setParams(p);
    try {
        c.Open();
        FAIL();
    } catch (const data::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("password"))) << e.what();
        // The password is the word "wrong" itself, so finding it in the message would mean that
        // the message repeats it.
        EXPECT_FALSE(e.message().contains(QStringLiteral("wrong"))) << "the password never shows";
    }
    EXPECT_FALSE(c.Connected());
}

} // namespace
