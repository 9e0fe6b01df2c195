// The reopen query: its SELECT from parts, reopening on a key, refused kinds
// of change, applying after each post and the search loop.
#include "platform/data/error.h"
#include "platform/data/update_sql.h"
#include "shell/services/reopen_query.h"
#include "tests/shell/services/items_fixture.h"

namespace {

using servicestest::ItemsTest;

// The parts are joined as a list of lines, which is compared whole so that the order and the added
// keywords are both pinned.
TEST(ReopenQueryTextTest, AssemblesTheSelectFromItsParts)
{
    shell::TReopenQuery q;
    q.sqlColums = {QStringLiteral("select ID")};
    q.sqlTables = {QStringLiteral("T_ITEMS")};
    EXPECT_EQ(q.assembleSQL(),
              (QStringList{QStringLiteral("select ID"), QStringLiteral("From "), QStringLiteral("T_ITEMS")}));

    q.sqlMainWhere = {QStringLiteral("  ")};
    EXPECT_EQ(q.assembleSQL().size(), 3) << "a blank fixed condition is none";
    // A single condition follows Where as it stands, without parentheses.
    q.sqlWhere = {QStringLiteral("ID > 1")};
    EXPECT_EQ(q.assembleSQL(),
              (QStringList{QStringLiteral("select ID"), QStringLiteral("From "), QStringLiteral("T_ITEMS"),
                           QStringLiteral("Where "), QStringLiteral("ID > 1")}));
    q.sqlMainWhere = {QStringLiteral("ID < 9")};
    q.sqlOrderBy = {QStringLiteral("ID")};
    // With both conditions present each gets its own parentheses, the search first and the fixed
    // one after "and". mid(3) skips the select list, From and the table.
    EXPECT_EQ(q.assembleSQL().mid(3),
              (QStringList{QStringLiteral("Where "), QStringLiteral("("), QStringLiteral("ID > 1"), QStringLiteral(")"),
                           QStringLiteral("and"), QStringLiteral("("), QStringLiteral("ID < 9"), QStringLiteral(")"),
                           QStringLiteral("Order By "), QStringLiteral("ID")}));

    shell::TReopenQuery p;
    p.sqlColums = {QStringLiteral("select *")};
    p.sqlFromTables = {QStringLiteral("GET_ALL_USERS")};
    EXPECT_EQ(p.assembleSQL(),
              (QStringList{QStringLiteral("select *"), QStringLiteral("From "), QStringLiteral("GET_ALL_USERS")}));
    // When both lists of tables are filled, sqlTables comes first and a comma separates it from
    // sqlFromTables.
    p.sqlTables = {QStringLiteral("T")};
    EXPECT_EQ(p.assembleSQL().mid(2),
              (QStringList{QStringLiteral("T"), QStringLiteral(","), QStringLiteral("GET_ALL_USERS")}));
}

// Sets up a query over T_ITEMS in the main database, ordered by ID. The statement exists only as
// parts here, and the tests add their conditions before rebuilding or reopening.
class ReopenQueryTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        q = std::make_unique<shell::TReopenQuery>();
        q->setDatabaseName(shell::kMainDatabase);
        q->sqlColums = {QStringLiteral("select ID, NAME")};
        q->sqlTables = {QStringLiteral("T_ITEMS")};
        q->sqlOrderBy = {QStringLiteral("ID")};
    }
    std::unique_ptr<shell::TReopenQuery> q;
};

TEST_F(ReopenQueryTest, ReopensOnTheKeyAndCarriesParameters)
{
    q->Reopen();
    // Moves off the first record, so that finding ID 3 after the reopen proves that the position
    // was restored.
    q->Locate(QStringLiteral("ID"), 3);
    q->Reopen(QStringLiteral("ID"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_FALSE(module->MainBase().InTransaction());

    q->sqlWhere = {QStringLiteral("ID >= :LOW")};
    // The new condition has to be built into the statement before LOW can be set as its parameter.
    q->RebuildSQL(true);
    q->ParamByName(QStringLiteral("LOW")).setAsInteger(2);
    // From here on a rebuild carries the parameter values over by name: LOW keeps its 2, while
    // HIGH is new and starts as null.
    q->SaveParamValue = true;
    q->sqlMainWhere = {QStringLiteral("ID <= :HIGH")};
    q->RebuildSQL(true);
    EXPECT_EQ(q->ParamByName(QStringLiteral("LOW")).AsInteger(), 2);
    EXPECT_TRUE(q->ParamByName(QStringLiteral("HIGH")).IsNull());
    q->ParamByName(QStringLiteral("HIGH")).setAsInteger(2);
    q->Reopen();
    // LOW and HIGH are both 2, so only the record with ID 2 is left.
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->CountRecords(), 1);

    shell::TReopenQuery lost;
    lost.setDatabaseName(QStringLiteral("NO_SUCH_BASE"));
    try {
        lost.Reopen();
        ADD_FAILURE();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Не найдено имя базы \"NO_SUCH_BASE\"");
    }
}

// "and" binds tighter than OR. Without parentheses (ID = 3) OR (ID = 1) and ID <= 2 would return
// records 3 and 1; with them the fixed condition holds for the whole search and only record 1 is
// left.
TEST_F(ReopenQueryTest, ASearchJoinedByOrStaysInsideTheFixedConditions)
{
    q->sqlMainWhere = {QStringLiteral("ID <= 2")};
    q->sqlWhere = {QStringLiteral("(ID = 3)"), QStringLiteral("OR (ID = 1)")};
    q->RebuildSQL(true);
    q->Reopen();
    EXPECT_EQ(q->RecordCount(), 1) << q->SQL().toStdString();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
}

TEST_F(ReopenQueryTest, RefusedChangesStopSilentlyAndPostsApplyAndReopen)
{
    q->setCachedUpdates(true);
    data::UpdateSql update;
    update.setModifySQL(QStringLiteral("update T_ITEMS set NAME = :NAME where ID = :OLD_ID"));
    update.setDeleteSQL(QStringLiteral("delete from T_ITEMS where ID = :OLD_ID"));
    update.setDataSet(q.get());
    // Editing is the only change allowed. The delete statement above is present, so the refusal
    // comes from this option and not from missing SQL.
    q->updateOptions = shell::uoEdit;
    q->Reopen();
    // data::Abort stops the operation without a message box, and the query must stay in browse
    // state with all its rows.
    EXPECT_THROW(q->Delete(), data::Abort);
    EXPECT_THROW(q->Append(), data::Abort);
    EXPECT_EQ(q->State(), data::DataSetState::Browse);
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(answerer.asked.isEmpty());

    int applied = 0;
    q->OnAfterApply = [&](shell::TReopenQuery &) { ++applied; };
    // With these three settings one Post does the whole round: it applies the cached change,
    // reopens the query and returns to the record by ReopenKey.
    q->AutoAppUpd = true;
    q->AutoReopen = true;
    q->ReopenKey = QStringLiteral("ID");
    q->Locate(QStringLiteral("ID"), 2);
    q->Edit();
    q->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("renamed"));
    q->Post();
    EXPECT_EQ(applied, 1);
    // Nothing is left pending in the cache, and the next check finds the new name in the table
    // itself.
    EXPECT_FALSE(q->isModified());
    EXPECT_EQ(stored()[1], QStringLiteral("2 renamed"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

// Stands in for the search dialog: each call to execute takes the next scripted condition and puts
// it in the query's sqlWhere.
class ScriptedSearch : public shell::ReopenSearchDialog
{
public:
    QList<QStringList> conditions; // one per OK; an empty list is Cancel
    int shown = 0;
    void setIdentCode(const QString &) override {}
    bool execute(shell::TReopenQuery &query) override
    {
        // Running past the end of the script counts as Cancel too, so an unexpected extra call
        // ends the search instead of looping.
        if (shown >= conditions.size() || conditions[shown].isEmpty()) {
            ++shown;
            return false;
        }
        query.sqlWhere = conditions[shown++];
        return true;
    }
};

TEST_F(ReopenQueryTest, SearchRefusesTooManyRowsAndCancelRestores)
{
    auto *dialog = new ScriptedSearch;
    dialog->conditions = {{QStringLiteral("ID > 0")}, {QStringLiteral("ID = 2")}};
    // The lambda wraps the same raw pointer each time it is called. The test therefore depends on
    // the query asking for the dialog once and keeping it, since the pointer is still read after
    // both searches.
    shell::setReopenSearchDialogFactory([dialog] { return std::unique_ptr<shell::ReopenSearchDialog>(dialog); });
    // The limit binds searches only: the plain Reopen below loads three rows without a box.
    q->MaxRecordCount = 2;
    q->ShowCountMsg = true;
    q->Reopen();
    q->Search();
    // The first condition finds 3 rows, over the limit of 2, so the dialog comes up again; the
    // second finds 1 and ends the search.
    EXPECT_EQ(dialog->shown, 2);
    ASSERT_EQ(answerer.asked.size(), 2);
    EXPECT_EQ(answerer.asked[0].text,
              QStringLiteral("Найдено записей 3. Максимально допустимое количество 2. Необходимо уточнить запрос."));
    EXPECT_EQ(answerer.asked[1].text, QStringLiteral("Найдено: 1 записей."));
    EXPECT_EQ(q->RecordCount(), 1);

    dialog->conditions << QStringList{QStringLiteral("ID >")} << QStringList{};
    q->sqlWhere.clear();
    q->Reopen();
    q->Search(); // a broken condition, then Cancel
    EXPECT_EQ(answerer.asked.size(), 3);
    EXPECT_EQ(answerer.asked[2].text, QStringLiteral("Ошибчное условие поиска."));
    // Cancel brings back the condition from before the search, which was empty, and with it all
    // three rows.
    EXPECT_TRUE(q->sqlWhere.isEmpty());
    EXPECT_EQ(q->RecordCount(), 3);
    // The registered lambda holds a pointer to this test's dialog, so it must not outlive the
    // test.
    shell::setReopenSearchDialogFactory(nullptr);
}

} // namespace
