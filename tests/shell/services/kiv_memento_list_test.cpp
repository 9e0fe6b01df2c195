/*
 * Exercises the store of named text blobs that reads and writes obj$repository for one user at a
 * time. The fixture opens its own connection under the name MEMENTO_TEST and gives the store the
 * same name, so both work on one fresh database. The tests change the table behind the store with
 * direct SQL, then compare what Load returns with what the table holds; rows() reads the table
 * back after SaveAll.
 */
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/kiv_memento_list.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

namespace {

class MementoListTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        data::ConnectionParams params;
        params.database = databasePath();
        m_db.setParams(params);
        m_db.Open();
        // The fixture owns the two users' stored layouts: the demo's own go.
        m_db.ExecSQL(QStringLiteral("delete from obj$repository where cdClientUser in (1101, 1102)"));
        m_db.ExecSQL(
            QStringLiteral("insert into obj$repository (Name, cdClientUser, Body) values ('MainForm', 1101, '<a/>')"));
        m_db.ExecSQL(
            QStringLiteral("insert into obj$repository (Name, cdClientUser, Body) values ('MainForm', 1102, '<b/>')"));
        // A row whose Body is null: Load must give an empty string for it, just as for a name with
        // no row.
        m_db.ExecSQL(
            QStringLiteral("insert into obj$repository (Name, cdClientUser, Body) values ('NullBody', 1101, null)"));
        m_store.setDatabaseName(QStringLiteral("MEMENTO_TEST"));
        m_store.setUserKey(1101);
    }
    QStringList rows(int user)
    {
        data::Query q(m_db);
        q.setSQL(QStringLiteral("select Name, Body from obj$repository where cdClientUser = :U order by Name"));
        q.ParamByName(QStringLiteral("U")).setAsInteger(user);
        QStringList result;
        for (q.Open(); !q.Eof(); q.Next())
            result << q.Fields(0)->AsString() + QLatin1Char('=') + q.Fields(1)->AsString();
        return result;
    }

    data::Connection m_db{QStringLiteral("MEMENTO_TEST")};
    shell::TKivMementoList m_store;
};

TEST_F(MementoListTest, ReadsOnlyTheOwnUsersBlobsAndCachesThem)
{
    EXPECT_EQ(m_store.Load(QStringLiteral("MainForm")), QStringLiteral("<a/>"));
    EXPECT_EQ(m_store.Load(QStringLiteral("NullBody")), QString());
    EXPECT_EQ(m_store.Load(QStringLiteral("Missing")), QString());
    m_db.ExecSQL(QStringLiteral(
        "update obj$repository set Body = '<changed/>' where cdClientUser = 1101 and Name = 'MainForm'"));
    // The table already holds <changed/>, so the old text can come only from memory. The different
    // spelling shows that the lookup ignores case.
    EXPECT_EQ(m_store.Load(QStringLiteral("MAINFORM")), QStringLiteral("<a/>")) << "from the cache";
    m_store.Store(QStringLiteral("Grid"), QStringLiteral("<g/>"));
    EXPECT_EQ(m_store.Load(QStringLiteral("grid")), QStringLiteral("<g/>"));
    // MainForm, NullBody, Missing and Grid. A name without a row takes an entry too, while
    // MAINFORM and grid add none.
    EXPECT_EQ(m_store.count(), 4);

    // Dropping the entries of 1101 first makes the next Load of the same name go to the table with
    // the new key.
    m_store.Clear();
    m_store.setUserKey(1102);
    EXPECT_EQ(m_store.Load(QStringLiteral("MainForm")), QStringLiteral("<b/>"));
}

TEST_F(MementoListTest, SaveAllWritesEveryEntryAndStopsAtTheFirstFailure)
{
    (void)m_store.Load(QStringLiteral("Missing"));
    m_store.Store(QStringLiteral("MainForm"), QStringLiteral("<new/>"));
    m_store.SaveAll();
    // The failed Load of Missing left an empty entry, and SaveAll writes it as a row. NullBody was
    // not loaded here, so its row stays as it was.
    EXPECT_EQ(rows(1101), (QStringList{"MainForm=<new/>", "Missing=", "NullBody="}));
    EXPECT_EQ(rows(1102), QStringList{"MainForm=<b/>"});

    m_store.Store(QStringLiteral("Before"), QStringLiteral("1"));
    // A name of 300 characters makes the write fail midway through SaveAll, between Before and
    // After.
    m_store.Store(QString(300, QLatin1Char('x')), QStringLiteral("too long a name"));
    m_store.Store(QStringLiteral("After"), QStringLiteral("3"));
    EXPECT_ANY_THROW(m_store.SaveAll());
    const QStringList after = rows(1101);
    // Entries are written in the order they were stored, and those written ahead of the failure
    // remain in the table.
    EXPECT_TRUE(after.contains(QStringLiteral("Before=1")));
    EXPECT_FALSE(after.contains(QStringLiteral("After=3")));
}

} // namespace
