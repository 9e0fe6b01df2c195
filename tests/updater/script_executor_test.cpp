// The executor library through its three entry points, on real databases.
#include "tests/support/database_test.h"
#include "tests/updater/update_fixture.h"
#include "updater/executor/connection_text.h"
#include "updater/executor/fb_attachment.h"
#include "updater/script_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies of the two C strings handed to the callback, so a test can compare them after the
// executor call has returned.
struct Failure
{
    std::string statement;
    std::string error;
};

// At namespace scope because recordFailure is handed to the executor as a bare function and has no
// test object to write to. SetUp empties it; a test that needs the failures of a later call alone
// clears it first.
std::vector<Failure> g_failures;
// What recordFailure answers: with 0 the script goes on after a failure, with another value it
// stops there.
int g_answer = 0;

std::string failuresText()
{
    std::string out;
    for (const auto &f : g_failures)
        out += f.statement + " -> " + f.error + "\n";
    return out;
}

int recordFailure(const char *statement, const char *error)
{
    g_failures.push_back({statement, error});
    return g_answer;
}

// Runs scripts through the loaded executor library on a fresh database. SetUp loads the library
// before it connects, and a fatal assertion there keeps the test body from running.
class ScriptExecutorTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        g_failures.clear();
        g_answer = 0;
        ASSERT_TRUE(m_library.load(updatertest::executorPath())) << m_library.errorString().toStdString();
        connectionText = updater::buildConnectionText({databasePath().toStdString(), "SYSDBA", "", "WIN1251", 1});
        ASSERT_EQ(m_library.Connect(connectionText.c_str(), recordFailure), 0);
    }
    void TearDown() override { m_library.Disconnect(); }

    // Gives back the executor's result code, which is 0 for a script without failures; the
    // failures themselves arrive in g_failures.
    int run(const std::string &script) { return m_library.ExecScriptText(script.c_str(), recordFailure, 0, 0); }
    // Opens an attachment of its own for each query, so it sees what the executor has committed
    // and not what is still pending in its transaction.
    std::optional<std::string> value(const std::string &sql)
    {
        updater::FbAttachment db({databasePath().toStdString(), "SYSDBA", "", "WIN1251", 0});
        return db.selectValue(sql);
    }

    updater::ScriptLibrary m_library;
    std::string connectionText;
};

TEST_F(ScriptExecutorTest, RunsTablesProceduresAndRowsOfOneScript)
{
    // The procedure body holds semicolons, so it arrives whole only because SET TERM makes ^ the
    // terminator around it. The last insert uses the table and the procedure made earlier in the
    // same script.
    const int rc = run("create table t (n integer, s varchar(20));\n"
                       "insert into t values (1, 'a;b');\n"
                       "set term ^ ;\n"
                       "create procedure twice (x integer) returns (y integer) as\n"
                       "begin\n  y = x * 2;\n  suspend;\nend^\n"
                       "set term ; ^\n"
                       "insert into t select y, 'p' from twice(21);\n"
                       "commit;\n");
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(g_failures.empty()) << failuresText();
    // The first row gives 1 and twice(21) gives 42, together 43.
    EXPECT_EQ(value("select sum(n) from t"), "43");
    EXPECT_EQ(value("select s from t where n = 1"), "a;b");
}

TEST_F(ScriptExecutorTest, EachFailingStatementIsReportedWithItsLineAndTheRestRuns)
{
    const int rc = run("create table t (n integer);\n"
                       "insert into t values (1);\n"
                       "\n"
                       "insert into nowhere values (2);\n"
                       "insert into t values ('x');\n"
                       "insert into t values (3);\n");
    // g_answer is 0 here, so the script runs to its end, yet the result still tells that something
    // failed.
    EXPECT_NE(rc, 0);
    ASSERT_EQ(g_failures.size(), 2u) << failuresText();
    EXPECT_EQ(g_failures[0].statement, "insert into nowhere values (2)");
    EXPECT_EQ(g_failures[0].error.rfind("\xD1\xF2\xF0\xEE\xEA\xE0 4: ", 0), 0u)
        << g_failures[0].error; // "Строка 4: " in 1251
    EXPECT_NE(g_failures[0].error.find("NOWHERE"), std::string::npos) << g_failures[0].error;
    EXPECT_EQ(g_failures[1].error.rfind("\xD1\xF2\xF0\xEE\xEA\xE0 5: ", 0), 0u) << g_failures[1].error;
    // 1 and 3 are kept, the row 'x' is not.
    EXPECT_EQ(value("select sum(n) from t"), "4") << "the statements around the failures are kept";
}

TEST_F(ScriptExecutorTest, CallbackAnsweringNonZeroStopsTheScript)
{
    g_answer = 1;
    run("create table t (n integer);\ninsert into nowhere values (1);\ninsert into t values (1);\n");
    EXPECT_EQ(g_failures.size(), 1u);
    EXPECT_EQ(value("select count(*) from t"), "0");
}

TEST_F(ScriptExecutorTest, CommitRollbackAndAutoDdlAreHonoured)
{
    // Row 1 is committed and row 2 rolled back. With AUTODDL off, CREATE TABLE u stays in the open
    // transaction and goes with the second rollback. Row 4 has no COMMIT after it and is kept by
    // the end of the script, so the sum is 1 + 4 = 5.
    run("create table t (n integer);\n"
        "insert into t values (1);\n"
        "commit;\n"
        "insert into t values (2);\n"
        "rollback;\n"
        "set autoddl off;\n"
        "create table u (n integer);\n"
        "rollback;\n"
        "insert into t values (4);\n");
    EXPECT_TRUE(g_failures.empty()) << failuresText();
    EXPECT_EQ(value("select sum(n) from t"), "5") << "rollback undid 2; the end of the script committed 4";
    EXPECT_EQ(value("select count(*) from rdb$relations where rdb$relation_name = 'U'"), "0");
}

// An update script stops at its first failure with only its commits kept; a
// retry resumes after them with the terminator and AUTODDL they had set.
TEST_F(ScriptExecutorTest, UpdateScriptResumesAfterItsLastCommitWithItsSettings)
{
    const std::string head = "create table a (n integer);\n"                                          // 1
                             "insert into a values (1);\n"                                            // 2
                             "set term ^ ;\n"                                                         // 3
                             "create procedure p returns (x integer) as begin x = 7; suspend; end^\n" // 4
                             "set term ; ^\n"                                                         // 5
                             "set autoddl off;\n"                                                     // 6
                             "insert into a select x from p;\n"                                       // 7
                             "commit;\n"                                                              // 8
                             "create table b (n integer);\n"                                          // 9
                             "insert into a values (90);\n";                                          // 10
    // 5 is the update number under which the progress row is stored and found again by the next
    // run.
    const auto runUpdate = [&](const std::string &script) {
        return m_library.ExecUpdateScript(script.c_str(), recordFailure, 5, "");
    };
    const auto hasB = [&] { return value("select count(*) from rdb$relations where rdb$relation_name = 'B'"); };
    // The second attempt starts after the six committed statements and has to end in the same
    // state as the first. Running the head again would fail on table a, which is already there.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        g_failures.clear();
        EXPECT_NE(runUpdate(head + "insert into nowhere values (1);\ninsert into a values (100);\n"), 0);
        ASSERT_EQ(g_failures.size(), 1u) << "stops at its first failure; attempt " << attempt << "\n" << failuresText();
        EXPECT_EQ(g_failures[0].error.rfind("\xD1\xF2\xF0\xEE\xEA\xE0 11: ", 0), 0u) << g_failures[0].error;
        EXPECT_EQ(value("select sum(n) from a"), "8")
            << "1 committed with the procedure, 7 by COMMIT; attempt " << attempt;
        EXPECT_EQ(hasB(), "0") << "AUTODDL OFF holds on the retry too: table b went with the rollback";
        EXPECT_EQ(value("select STATEMENTS from AUTO_VERSION_PROGRESS where NUMBER = 5"), "6");
    }
    g_failures.clear();
    // The bad line is gone, but the six committed statements are unchanged, so the run goes on
    // with table b. The list below shows each row once, which proves that neither failed attempt
    // left or repeated anything.
    EXPECT_EQ(runUpdate(head + "insert into a values (100);\n"), 0) << failuresText();
    EXPECT_EQ(value("select list(n, ' ') from (select n from a order by n)"), "1 7 90 100");
    EXPECT_EQ(hasB(), "1");
    // Six statements from before, then CREATE TABLE b and the inserts of 90 and 100, make nine.
    EXPECT_EQ(value("select STATEMENTS from AUTO_VERSION_PROGRESS where NUMBER = 5"), "9");
}

TEST_F(ScriptExecutorTest, DisplaySettingsAreIgnoredAndBailStops)
{
    // g_answer is 0, so it is SET BAIL ON and not the callback that stops the script at the bad
    // insert.
    run("set list on;\nset echo off;\nset names win1251;\nset bail on;\n"
        "create table t (n integer);\ninsert into nowhere values (1);\ninsert into t values (1);\n");
    ASSERT_EQ(g_failures.size(), 1u) << "only the failing insert; the isql settings are no SQL errors";
    EXPECT_EQ(value("select count(*) from t"), "0");
}

TEST_F(ScriptExecutorTest, RussianTextReachesTheDatabaseAsWin1251)
{
    // "Склад" in Windows-1251, as a decoded update script hands it over
    run("create table t (s varchar(10));\ninsert into t values ('\xD1\xEA\xEB\xE0\xE4');\n");
    EXPECT_TRUE(g_failures.empty()) << failuresText();
    // Windows-1251 takes one byte a letter, so five bytes are five characters; the same word in
    // UTF-8 would take ten bytes.
    EXPECT_EQ(value("select char_length(s) from t"), "5");
    EXPECT_EQ(value("select s from t"), "\xD1\xEA\xEB\xE0\xE4");
}

TEST_F(ScriptExecutorTest, ClearsStoredSourcesOfTriggersAndProcedures)
{
    run("set term ^ ;\ncreate procedure p returns (x integer) as begin x = 1; suspend; end^\nset term ; ^\n");
    // Both updates and their commits stand on one line, so the statements are cut at the
    // terminator and not at the line end. Only the stored text is set to null; the engine runs the
    // compiled form.
    run("update RDB$TRIGGERS RT set RT.Rdb$Trigger_Source = null where RT.Rdb$Trigger_Source is not null; commit; "
        "update RDB$PROCEDURES RT set RT.Rdb$Procedure_Source = null where RT.Rdb$Procedure_Source is not null; "
        "commit; ");
    EXPECT_TRUE(g_failures.empty()) << failuresText();
    EXPECT_EQ(value("select count(*) from rdb$procedures where rdb$procedure_source is not null"), "0");
    EXPECT_EQ(value("select x from p"), "1") << "the compiled procedure stays in force";
}

// Uses no fixture, because here the connection itself has to fail. The error text is searched for
// the password that was part of the connection text.
TEST(ScriptExecutorConnect, FailureIsToldWithoutTheConnectionText)
{
    updater::ScriptLibrary library;
    ASSERT_TRUE(library.load(updatertest::executorPath()));
    g_failures.clear();
    const std::string text = updater::buildConnectionText({"/no/such/folder/x.fdb", "SYSDBA", "s3cret", "WIN1251", 1});
    EXPECT_NE(library.Connect(text.c_str(), recordFailure), 0);
    ASSERT_EQ(g_failures.size(), 1u);
    EXPECT_EQ(g_failures[0].statement, "CONNECT");
    EXPECT_EQ(g_failures[0].error.find("s3cret"), std::string::npos);
    g_failures.clear();
    // The same library object is used after its failed Connect: the call has to return an error
    // and report it through the callback.
    EXPECT_NE(library.ExecScriptText("commit;", recordFailure, 0, 0), 0);
    EXPECT_EQ(g_failures.size(), 1u) << "a script without a connection is one failure, not one a statement";
    library.Disconnect();
}

} // namespace
