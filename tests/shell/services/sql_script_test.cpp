// Scripts in both terminator modes, their errors and transaction, and the
// update objects that run them for cached updates.
#include "platform/data/error.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_script.h"
#include "tests/shell/services/items_fixture.h"

namespace {

using servicestest::ItemsTest;

// Each case is split and compared statement by statement, both in text and in the line where the
// statement ends.
TEST(ScriptSplitTest, StatementsEndOutsideLiteralsAndComments)
{
    const struct
    {
        const char *text;
        // True ends statements at a semicolon; false ends them at a line holding the terminator
        // character.
        bool semicolon;
        std::vector<std::pair<const char *, int>> statements;
    } cases[] = {
        {"a; b\nc;", true, {{"a", 0}, {"b\nc", 1}}},
        {"a; b; c", true, {{"a", 0}, {"b", 0}, {"c", 0}}},
        {"insert 'x;y';\n-- no; split\nb", true, {{"insert 'x;y'", 0}, {"-- no; split\nb", 2}}},
        {"/* ; */ a;", true, {{"/* ; */ a", 0}}},
        {"begin x; y; end\n^\nb\n^", false, {{"begin x; y; end", 1}, {"b", 3}}},
        {"a -- note\n^\nb", false, {{"a -- note", 1}, {"b", 2}}},
        {"a /* x\n^\n*/\n^", false, {{"a /* x\n^\n*/", 3}}},
        {"\n  \n^\n;\n", true, {}},
        {"a 'it''s;'; b", true, {{"a 'it''s;'", 0}, {"b", 0}}},
    };
    for (const auto &c : cases) {
        const auto got =
            shell::splitScript(QString::fromUtf8(c.text).split(QLatin1Char('\n')), c.semicolon, QLatin1Char('^'));
        // Has to stop the test on a mismatch, because the loop uses the same index for both lists.
        ASSERT_EQ(got.size(), c.statements.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, QString::fromUtf8(c.statements[i].first)) << c.text;
            EXPECT_EQ(got[i].lastLine, c.statements[i].second) << c.text;
        }
    }
}

TEST(ScriptSplitTest, ParameterNames)
{
    // Four cases are told apart: ':no' is inside a literal, a::b has a double colon, a quoted name
    // loses its quotes, and :id repeats :ID in another case, so the first spelling stays.
    EXPECT_EQ(shell::scriptParamNames(QStringLiteral("insert into t values (:ID, :Name);\n"
                                                     "update t set x = ':no' where a::b = :\"Quoted\" and c = :id")),
              (QStringList{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Quoted")}));
}

using SqlScriptTest = ItemsTest;

TEST_F(SqlScriptTest, RunsBothTerminatorModesWithParameters)
{
    shell::TSQLScript script;
    script.setDatabaseName(shell::kMainDatabase);
    // The semicolon in 'a;b' must not end the insert. ID appears in both statements and takes its
    // value from one parameter.
    script.setSQL(QStringLiteral("insert into T_ITEMS (ID, NAME) values (:ID, 'a;b');\n"
                                 "update T_ITEMS set NAME = :NAME where ID = :ID;"));
    script.ParamByName(QStringLiteral("ID")).setAsInteger(10);
    script.ParamByName(QStringLiteral("NAME")).setAsString(QStringLiteral("ten"));
    script.setSQL(script.SQL()); // re-parsing keeps values of remaining names
    script.ExecScript();
    // The insert stored 'a;b' and the update replaced it, so finding "ten" proves that both
    // statements ran, in order.
    EXPECT_TRUE(stored().contains(QStringLiteral("10 ten")));

    // The block contains semicolons of its own, so only a ^ line may end it. The second ^ closes
    // an empty statement, which is not sent.
    script.SemicolonTerm = false;
    script.setSQL(QStringList{QStringLiteral("execute block as begin"),
                              QStringLiteral("  insert into T_ITEMS (ID, NAME) values (11, 'x');"),
                              QStringLiteral("  insert into T_ITEMS (ID, NAME) values (12, 'y');"),
                              QStringLiteral("end"), QStringLiteral("^"), QStringLiteral("^")});
    script.ExecScript();
    // Three records from the fixture, then 10, 11 and 12.
    EXPECT_EQ(stored().size(), 6);
}

TEST_F(SqlScriptTest, AFailureNamesItsLineAndTheOwnTransactionRollsBack)
{
    shell::TSQLScript script;
    script.setDatabaseName(shell::kMainDatabase);
    // The script opens its own transaction, so a failure has to undo the statements that ran
    // before it.
    script.Transaction = true;
    script.setSQL(QStringLiteral("insert into T_ITEMS (ID, NAME) values (20, 'x');\n\n"
                                 "insert into T_ITEMS (ID, NAME) values (1, 'duplicate');"));
    try {
        script.ExecScript();
        ADD_FAILURE() << "the duplicate went in";
    } catch (const data::Error &e) {
        EXPECT_TRUE(e.isEngineError());
        EXPECT_TRUE(e.isKeyViolation());
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("SQL script error at line number: 2")), -1)
            << e.what();
    }
    EXPECT_EQ(stored().size(), 3) << "the first statement was rolled back";
    // The rollback also ends the transaction, leaving the connection free for the next caller.
    EXPECT_FALSE(module->MainBase().InTransaction());

    shell::TSQLScript empty;
    empty.setDatabaseName(shell::kMainDatabase);
    empty.setSQL(QStringLiteral("  \n^\n"));
    EXPECT_THROW(shell::TSQLScript().ExecScript(), data::Error);
    // The same script object runs again on a closed base: it must report that and not open the
    // base by itself.
    module->MainBase().Close();
    try {
        script.ExecScript();
        ADD_FAILURE();
    } catch (const data::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нельзя выполнить эту операцию на закрытой базе данных"));
    }
}

TEST_F(SqlScriptTest, BlankAndTerminatorLinesRunNothing)
{
    shell::TSQLScript script;
    script.setDatabaseName(shell::kMainDatabase);
    // Semicolon mode is the default, yet a line with only ^ is dropped in it too, so nothing is
    // left to run.
    script.setSQL(QStringList{QStringLiteral(" "), QStringLiteral("^"), QString()});
    EXPECT_NO_THROW(script.ExecScript());
}

TEST_F(SqlScriptTest, UpdateObjectFillsOldValuesAndInsistsOnOneRow)
{
    data::Query q(module->MainBase());
    q.setSQL(QStringLiteral("select ID, NAME from T_ITEMS order by ID"));
    q.setCachedUpdates(true);
    shell::TScriptUpdateSQL update;
    // The statement changes the key itself, so it needs both values: :ID is the new 22 and :OLD_ID
    // the 2 that still finds the row.
    update.setModifySQL({QStringLiteral("update T_ITEMS set ID = :ID, NAME = :NAME where ID = :OLD_ID")});
    update.setDeleteSQL({QStringLiteral("delete from T_ITEMS where ID = :OLD_ID")});
    // Two statements in one update object. The second matches no row, because no ID is below 0.
    update.setInsertSQL({QStringLiteral("insert into T_ITEMS (ID, NAME) values (:ID, :NAME);"),
                         QStringLiteral("update T_ITEMS set NAME = NAME where ID < 0")});
    update.setDataSet(&q);
    q.Open();

    q.Locate(QStringLiteral("ID"), 2);
    q.Edit();
    q.FieldByName(QStringLiteral("ID"))->setAsInteger(22);
    // Post and the Delete below only fill the cache; the table changes at ApplyUpdates, and
    // CommitUpdates then empties the cache.
    q.Post();
    q.First();
    q.Delete();
    q.ApplyUpdates();
    q.CommitUpdates();
    // Record 1 was deleted, record 2 became 22 and record 3 was left alone.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("3 item 3"), QStringLiteral("22 item 2")}));

    // The insert's last statement touches no row.
    q.Append();
    q.FieldByName(QStringLiteral("ID"))->setAsInteger(30);
    q.Post();
    try {
        // The insert itself succeeds, but the statement after it touches no row, and that is
        // enough to fail the whole update.
        q.ApplyUpdates();
        ADD_FAILURE() << "applied";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Обновление не выполнено")), -1) << e.what();
    }
    update.CheckRowsAffected = false;
    // The new record is still pending after the failure and is sent again without being entered
    // anew. It goes in without a key violation, so the first attempt left no record 30 behind.
    q.ApplyUpdates();
    q.CommitUpdates();
    // Records 3, 22 and 30.
    EXPECT_EQ(stored().size(), 3);
}

} // namespace
