/*
 * Feeds short scripts to ScriptSplitter and compares the statements it cuts, and where it matters
 * the line each one starts on. One parameterised test runs over a table of named cases, and
 * split() collects the results by calling next() until it returns false. The cases cover
 * terminators hidden in literals and comments, changed terminators, and scripts that end inside a
 * statement, string or comment.
 */
#include "updater/executor/script_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using updater::ScriptSplitter;
using updater::ScriptStatement;

// One statement object is refilled by each next() call, so it is copied into the result before the
// following call.
std::vector<ScriptStatement> split(const std::string &script)
{
    ScriptSplitter splitter(script);
    std::vector<ScriptStatement> out;
    ScriptStatement s;
    while (splitter.next(s))
        out.push_back(s);
    return out;
}

// The name becomes part of the test name, so it may hold only what GoogleTest allows there:
// letters, digits and underscores. An empty lines list means the line numbers are not compared.
struct SplitCase
{
    const char *name;
    std::string script;
    std::vector<std::string> texts;
    std::vector<int> lines;
};

class ScriptSplitterTest : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(ScriptSplitterTest, CutsStatementsAtTheTerminatorOnly)
{
    const SplitCase &c = GetParam();
    const auto statements = split(c.script);
    std::vector<std::string> texts;
    std::vector<int> lines;
    for (const auto &s : statements) {
        texts.push_back(s.text);
        lines.push_back(s.line);
    }
    EXPECT_EQ(texts, c.texts);
    if (!c.lines.empty()) {
        EXPECT_EQ(lines, c.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSplitterTest,
    ::testing::Values(
        SplitCase{"Plain",
                  "create table a (n integer);\ninsert into a values (1);",
                  {"create table a (n integer)", "insert into a values (1)"},
                  {1, 2}},
        SplitCase{"SemicolonInString", "insert into a values ('x;y''; z');", {"insert into a values ('x;y''; z')"}, {}},
        SplitCase{"SemicolonInDoubleQuotes",
                  "insert into a values (\"a;\"\"b\");",
                  {"insert into a values (\"a;\"\"b\")"},
                  {}},
        SplitCase{"SemicolonInComments",
                  "/* a; b */ select 1 -- c; d\n from rdb$database;\n-- trailing; comment\n",
                  {"select 1 -- c; d\n from rdb$database"},
                  {1}},
        SplitCase{"AlternativeQuote",
                  "select q'{it's; fine}' from rdb$database; select 2 from rdb$database;",
                  {"select q'{it's; fine}' from rdb$database", "select 2 from rdb$database"},
                  {}},
        SplitCase{"WordEndingInQIsNoQuote",
                  "insert into faq values ('a;b'); commit;",
                  {"insert into faq values ('a;b')", "commit"},
                  {}},
        SplitCase{"SetTermAroundProcedure",
                  "set term ^ ;\ncreate procedure p as\nbegin\n  exit;\nend^\nset term ; ^\ncommit;",
                  {"create procedure p as\nbegin\n  exit;\nend", "commit"},
                  {2, 7}},
        SplitCase{"MultiCharacterTerminator",
                  "SET TERM !! ;\nexecute block as begin end!!\nSET TERM ;!!\nselect 1 from rdb$database;",
                  {"execute block as begin end", "select 1 from rdb$database"},
                  {2, 4}},
        SplitCase{"EmptyStatementsSkipped", ";;  ;\n\ncommit;;", {"commit"}, {3}},
        SplitCase{"UnterminatedTail",
                  "commit;\nselect 1 from rdb$database\n",
                  {"commit", "select 1 from rdb$database"},
                  {1, 2}},
        SplitCase{"UnclosedCommentSwallowsRest", "commit; /* never closed; select 1;", {"commit"}, {}},
        SplitCase{"UnclosedStringIsOneStatement",
                  "insert into a values ('open; x);",
                  {"insert into a values ('open; x);"},
                  {}},
        SplitCase{"LinesCountedInsideLiterals",
                  "insert into a values ('1\n2\n3');\n/*\n\n*/ commit;",
                  {"insert into a values ('1\n2\n3')", "commit"},
                  {1, 6}},
        SplitCase{"OnlyCommentsAndBlanks", "  -- nothing\n/* here */\n", {}, {}}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

TEST(ScriptSplitter, SetTermWithoutNewTerminatorIsLeftAsAStatement)
{
    // Nothing stands between TERM and the terminator, so there is no new terminator to take. The
    // text comes out as an ordinary statement, and the semicolon still ends the commit after it.
    const auto statements = split("set term ;\ncommit;");
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0].text, "set term");
    EXPECT_EQ(statements[1].text, "commit");
}

} // namespace
