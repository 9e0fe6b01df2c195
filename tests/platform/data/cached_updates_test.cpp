// Cached updates through an update object, applied in two phases, and live
// results of a single-table select.
#include "platform/data/engine_fault.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "tests/platform/data/connected_test.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens goods with cached updates on and an update object attached, so Post and Delete change only
// the cache until ApplyUpdates sends the three statements below. Tests compare the cache, seen
// through query, with the database, seen through stored().
class CachedUpdatesTest : public datatest::ConnectedTest
{
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        createGoods();
        query = std::make_unique<data::Query>(db());
        query->setSQL(QStringLiteral("select id, name, price from goods order by id"));
        query->setCachedUpdates(true);
        // :OLD_ID carries the key as it was read and :ID the new one. That lets a changed key find
        // its row: Хлеб going from 1 to 10 runs as set id = 10 where id = 1.
        update.setModifySQL(
            QStringLiteral("update goods set id = :ID, name = :NAME, price = :PRICE where id = :OLD_ID"));
        update.setInsertSQL(QStringLiteral("insert into goods (id, name, price) values (:ID, :NAME, :PRICE)"));
        update.setDeleteSQL(QStringLiteral("delete from goods where id = :OLD_ID"));
        update.setDataSet(query.get());
        query->Open();
    }

    // What the database holds, read on a connection of its own.
    QString stored()
    {
        // A second connection sees only committed data, so changes still in the cache or in an
        // open transaction on db() do not show up here.
        data::Connection other;
        other.setParams(db().params());
        other.Open();
        data::Query q(other);
        q.setSQL(QStringLiteral("select id, name, price from goods order by id"));
        QStringList rows;
        for (q.Open(); !q.Eof(); q.Next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsString());
        return rows.join(QStringLiteral("; "));
    }

    // Three changes: the key of Хлеб, a new row, Молоко deleted.
    void changeThree()
    {
        // Edit works on the current row, so this relies on the cursor still being on Хлеб, the
        // first row after Open.
        query->Edit();
        query->FieldByName(QStringLiteral("ID"))->setAsInteger(10);
        query->Post();
        query->Append();
        query->FieldByName(QStringLiteral("ID"))->setAsInteger(4);
        query->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Чай"));
        query->FieldByName(QStringLiteral("PRICE"))->setAsFloat(5);
        query->Post();
        // A failed ASSERT here leaves only this helper, not the calling test, which would go on
        // with two changes instead of three.
        ASSERT_TRUE(query->Locate(QStringLiteral("ID"), 2));
        query->Delete();
    }

    // update is given a plain pointer to query, so it is declared after it: members are destroyed
    // in reverse order, and the query outlives the object that points to it.
    std::unique_ptr<data::Query> query;
    data::UpdateSql update;
    const QString original = QStringLiteral("1 Хлеб 10,5; 2 Молоко 20; 3 Сыр 30,25");
};

TEST_F(CachedUpdatesTest, AnEngineFaultNamesTheCaptionsOfTheFieldsItConcerns)
{
    query->FieldByName(QStringLiteral("ID"))->setDisplayLabel(QStringLiteral("Код"));
    query->FieldByName(QStringLiteral("NAME"))->setDisplayLabel(QStringLiteral("Наименование"));
    // The lambdas run later, on the row the loop has made current. Setting the key to 2 clashes
    // with Молоко, which already has it.
    const struct
    {
        const char *what;
        std::function<void()> change;
        data::EngineFault::Kind kind;
        QStringList captions;
    } cases[] = {
        {"no key",
         [&] { query->FieldByName(QStringLiteral("ID"))->Clear(); },
         data::EngineFault::Kind::NotNull,
         {QStringLiteral("Код")}},
        {"a long name",
         [&] { query->FieldByName(QStringLiteral("NAME"))->setAsString(QString(50, QChar(u'Ж'))); },
         data::EngineFault::Kind::TooLong,
         {QStringLiteral("Наименование")}},
        {"a key taken",
         [&] { query->FieldByName(QStringLiteral("ID"))->setAsInteger(2); },
         data::EngineFault::Kind::Duplicate,
         {QStringLiteral("Код")}},
    };
    for (const auto &c : cases) {
        query->First();
        query->Edit();
        c.change();
        // Post only stores the row in the cache and is expected to accept all three values; the
        // fault comes from the engine during ApplyUpdates.
        query->Post();
        try {
            query->ApplyUpdates();
            ADD_FAILURE() << c.what << " was applied";
        } catch (const data::FieldFaultError &e) {
            EXPECT_EQ(data::engineFaultOf(e.message()).kind, c.kind) << c.what << ": " << e.what();
            EXPECT_EQ(e.fieldCaptions(), c.captions) << c.what;
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.what << ": no fields named: " << e.what();
        }
        // Puts the row back as read, so the next case starts clean and does not send this refused
        // change again. ADD_FAILURE, unlike FAIL, does not return, so this line is reached even
        // when an apply wrongly succeeds.
        query->CancelUpdates();
    }
    EXPECT_EQ(stored(), original);
}

TEST_F(CachedUpdatesTest, ACheckOfOneColumnNamesThatFieldsCaption)
{
    // Both checks read a single column, so their conditions do not tell them apart. The names do:
    // CK_RATES_RATE ends in a column of the table, CK_RATES_ORDER does not.
    exec(QStringLiteral("create table rates (id integer not null primary key, rate double precision, "
                        "constraint CK_RATES_RATE check (rate > 0), constraint CK_RATES_ORDER check (id < 100))"));
    data::Query rates(db());
    rates.setSQL(QStringLiteral("select id, rate from rates"));
    rates.setCachedUpdates(true);
    data::UpdateSql write;
    // An insert statement is enough, as the loop only appends rows.
    write.setInsertSQL(QStringLiteral("insert into rates (id, rate) values (:ID, :RATE)"));
    write.setDataSet(&rates);
    rates.Open();
    rates.FieldByName(QStringLiteral("RATE"))->setDisplayLabel(QStringLiteral("Курс"));
    rates.FieldByName(QStringLiteral("ID"))->setDisplayLabel(QStringLiteral("Код"));
    // Each row breaks one check only: -2 fails rate > 0 while 1 < 100 holds, and 200 fails id <
    // 100 while 5 > 0 holds.
    const struct
    {
        int id;
        double rate;
        QStringList captions;
    } cases[] = {
        {1, -2, {QStringLiteral("Курс")}}, // the check of the rate's own column
        {200, 5, {}},                      // a check that is no column's: nothing to name
    };
    for (const auto &c : cases) {
        rates.Append();
        rates.FieldByName(QStringLiteral("ID"))->setAsInteger(c.id);
        rates.FieldByName(QStringLiteral("RATE"))->setAsFloat(c.rate);
        rates.Post();
        try {
            rates.ApplyUpdates();
            ADD_FAILURE() << c.id << " was applied";
        } catch (const data::FieldFaultError &e) {
            EXPECT_EQ(data::engineFaultOf(e.message()).kind, data::EngineFault::Kind::Check) << e.what();
            EXPECT_EQ(e.fieldCaptions(), c.captions) << c.id;
        } catch (const data::Error &e) {
            // A plain error is accepted only where no caption is expected. The fault must still be
            // recognised as a check and name its table, compared in upper case so that the
            // engine's letter case does not matter.
            EXPECT_TRUE(c.captions.isEmpty()) << c.id << ": no fields named: " << e.what();
            EXPECT_EQ(data::engineFaultOf(e.message()).kind, data::EngineFault::Kind::Check) << e.what();
            EXPECT_EQ(data::engineFaultOf(e.message()).table.toUpper(), QStringLiteral("RATES")) << e.what();
        }
        rates.CancelUpdates();
    }
}

TEST_F(CachedUpdatesTest, ChangesStayInTheCacheUntilApplied)
{
    changeThree();
    EXPECT_TRUE(query->UpdatesPending());
    // Three rows read, one added and one deleted make 3 again, so the count alone would not show a
    // change; UpdatesPending does.
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_EQ(stored(), original);
    // The cache is not sorted again: the row whose key is now 10 stays first, where it was read,
    // and OldValue still gives 1.
    query->First();
    EXPECT_EQ(query->updateStatus(), data::UpdateStatus::Modified);
    EXPECT_EQ(query->FieldByName(QStringLiteral("ID"))->OldValue().toInt(), 1);
}

TEST_F(CachedUpdatesTest, AppliedInTheCallersTransactionAndClearedOnlyAfterCommit)
{
    changeThree();
    {
        // With a transaction already active, ApplyUpdates writes into it and leaves the commit to
        // the caller. CommitUpdates comes after tr.commit() because clearing the cache earlier
        // would lose the changes if the commit failed.
        data::Transaction tr(db());
        query->ApplyUpdates();
        EXPECT_TRUE(query->UpdatesPending()) << "the cache waits for the caller's commit";
        tr.commit();
    }
    query->CommitUpdates();
    EXPECT_FALSE(query->UpdatesPending());
    EXPECT_EQ(stored(), QStringLiteral("3 Сыр 30,25; 4 Чай 5; 10 Хлеб 10,5"));
}

TEST_F(CachedUpdatesTest, RolledBackApplyKeepsTheCacheForAnotherAttempt)
{
    changeThree();
    // Neither the changed Хлеб at 10,5 nor the new Чай at 5 satisfies price < 5, so the apply has
    // to fail while this constraint stands.
    exec(QStringLiteral("alter table goods add constraint ck_price check (price < 5)"));
    {
        data::Transaction tr(db());
        EXPECT_THROW(query->ApplyUpdates(), data::Error);
    } // rolled back
    EXPECT_EQ(stored(), original);
    EXPECT_TRUE(query->UpdatesPending());
    exec(QStringLiteral("alter table goods drop constraint ck_price"));
    query->ApplyUpdates(); // no transaction active: one of its own, and the cache is committed with it
    EXPECT_FALSE(query->UpdatesPending());
    EXPECT_EQ(stored(), QStringLiteral("3 Сыр 30,25; 4 Чай 5; 10 Хлеб 10,5"));
}

TEST_F(CachedUpdatesTest, CancelUpdatesRestoresTheRowsAsRead)
{
    // All three kinds of change are undone: key 10 is 1 again, the appended row 4 is gone, and
    // Молоко is back in its old place between the others.
    changeThree();
    query->CancelUpdates();
    EXPECT_FALSE(query->UpdatesPending());
    QStringList ids;
    for (query->First(); !query->Eof(); query->Next())
        ids << query->FieldByName(QStringLiteral("ID"))->AsString();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(CachedUpdatesTest, UpdateObjectTakesUnmatchedParametersFromTheQuery)
{
    query->Close();
    query->setSQL(QStringLiteral("select id, name, price from goods where price > :MINPRICE order by id"));
    query->ParamByName(QStringLiteral("MINPRICE")).setAsFloat(15);
    // MINPRICE is no field of the result, so its value has to come from the query's own parameter,
    // 15. Left null, the comparison would match no row and the row count check would fail the
    // apply. Молоко at 20 is the first row above 15, hence the current one after Open.
    update.setModifySQL(QStringLiteral("update goods set price = :PRICE where id = :OLD_ID and price > :MINPRICE"));
    update.setCheckRowsAffected(true);
    query->Open();
    query->Edit();
    query->FieldByName(QStringLiteral("PRICE"))->setAsFloat(21);
    query->Post();
    query->ApplyUpdates();
    EXPECT_EQ(stored(), QStringLiteral("1 Хлеб 10,5; 2 Молоко 21; 3 Сыр 30,25"));

    // a statement that touches no row fails the apply
    update.setModifySQL(QStringLiteral("update goods set price = :PRICE where id = -1"));
    query->Edit();
    query->FieldByName(QStringLiteral("PRICE"))->setAsFloat(22);
    query->Post();
    try {
        query->ApplyUpdates();
        FAIL() << "an apply that changed nothing succeeded";
    } catch (const data::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Обновление не выполнено"));
    }
    // The failed change stays in the cache, so it can be applied again or cancelled.
    EXPECT_TRUE(query->UpdatesPending());
}

TEST_F(CachedUpdatesTest, AReopenedSelectWithItsFieldsInAnotherOrderIsAppliedByName)
{
    query->Edit();
    query->FieldByName(QStringLiteral("PRICE"))->setAsFloat(11);
    query->Post();
    // The apply above makes the update object work with the first field list before that list is
    // replaced.
    query->ApplyUpdates();
    // The same number of fields, made anew and possibly where the old ones
    // stood, under other names at each position.
    query->Close();
    // Each name moves: position 0 was id and is now price, 1 was name and is now id, 2 was price
    // and is now name. Parameters tied to old positions would write the price into the key.
    query->setSQL(QStringLiteral("select price, id, name from goods order by id"));
    query->Open();
    ASSERT_TRUE(query->Locate(QStringLiteral("ID"), 2));
    query->Edit();
    query->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Кефир"));
    query->Post();
    query->ApplyUpdates();
    EXPECT_EQ(stored(), QStringLiteral("1 Хлеб 11; 2 Кефир 20; 3 Сыр 30,25"));
}

// Opens a select that is itself writable, with no update object and no cache, so Post and Delete
// go straight to the database. The computed column doubled is there to show that an expression
// does not make the result read-only.
class LiveQueryTest : public datatest::ConnectedTest
{
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        createGoods();
        query = std::make_unique<data::Query>(db());
        query->setSQL(QStringLiteral("select id, name, price, price * 2 as doubled from goods order by id"));
        query->setRequestLive(true);
        query->Open();
    }
    std::unique_ptr<data::Query> query;
};

TEST_F(LiveQueryTest, PostAndDeleteWriteThroughTheSelect)
{
    EXPECT_TRUE(query->CanModify());
    query->Edit();
    query->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Батон"));
    query->Post();
    query->Append();
    query->FieldByName(QStringLiteral("ID"))->setAsInteger(7);
    query->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Соль"));
    query->Post();
    ASSERT_TRUE(query->Locate(QStringLiteral("ID"), 2));
    query->Delete();
    // Reopening reads the rows from the database again, so the names checked are the stored ones,
    // in id order 1, 3, 7.
    query->Close();
    query->Open();
    QStringList names;
    for (; !query->Eof(); query->Next())
        names << query->FieldByName(QStringLiteral("NAME"))->AsString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Батон"), QStringLiteral("Сыр"), QStringLiteral("Соль")}));
}

TEST_F(LiveQueryTest, ChangeSomeoneElseCommittedIsNeverOverwrittenUnseen)
{
    // This runs after the query was opened, so the query still holds Хлеб and Post must notice
    // that the stored row no longer matches.
    exec(QStringLiteral("update goods set name = 'Пирог' where id = 1"));
    query->Edit();
    query->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Батон"));
    try {
        query->Post();
        FAIL() << "the other user's change was overwritten";
    } catch (const data::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Запись изменена или удалена другим пользователем"));
    }
    // A refused Post leaves the row in Edit, so what the user typed is not lost; Cancel is needed
    // before anything else is tried on it.
    EXPECT_EQ(query->State(), data::DataSetState::Edit);
    exec(QStringLiteral("delete from goods where id = 1"));
    query->Cancel();
    // The row is already gone from the table, so Delete fails too, and the result keeps its three
    // rows instead of dropping one it did not delete.
    EXPECT_THROW(query->Delete(), data::Error);
    EXPECT_EQ(query->RecordCount(), 3);
}

TEST_F(LiveQueryTest, JoinsAndPlainQueriesAreReadOnly)
{
    // This select reads a single table but never asks to be live, and that alone keeps it
    // read-only. The join below does ask; it opens without an error, and only CanModify tells that
    // the request was not granted.
    data::Query plain(db());
    plain.setSQL(QStringLiteral("select id from goods"));
    plain.Open();
    EXPECT_FALSE(plain.CanModify());
    EXPECT_THROW(plain.Edit(), data::Error);
    data::Query join(db());
    join.setSQL(QStringLiteral("select a.id, b.name from goods a join goods b on b.id = a.id"));
    join.setRequestLive(true);
    join.Open();
    EXPECT_FALSE(join.CanModify());
}

} // namespace
