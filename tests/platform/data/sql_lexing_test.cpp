// Where quotes and comments of SQL text open and close.
#include "platform/data/sql_lexing.h"
#include "tests/platform/data/sql_regions.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using data::SqlLex;

// Checks where a quote or comment in SQL text begins, ends and whether it was closed. Each case
// hands sqlRegionAt a text and a position and compares all four members of the region it returns.
// The last test reads whole texts in two ways, line by line and in one go, and requires the same
// list of regions.
struct RegionCase
{
    const char *name;
    const char *sql;
    // Where the lexer is asked to look; the region must begin exactly here, even if it turns out
    // to be plain code.
    qsizetype pos;
    SqlLex kind;
    // One past the region's last character, so for a closed line comment it is the position of the
    // line break itself. For Code it equals pos: nothing was opened.
    qsizetype end;
    // False when the text ran out before the closing mark, and for Code as well.
    bool closed;
};

class SqlLexingTest : public ::testing::TestWithParam<RegionCase>
{};

TEST_P(SqlLexingTest, RegionOpeningAtPosition)
{
    const RegionCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    const data::SqlRegion region = data::sqlRegionAt(sql, c.pos);
    EXPECT_EQ(region.kind, c.kind);
    EXPECT_EQ(region.begin, c.pos);
    EXPECT_EQ(region.end, c.end);
    EXPECT_EQ(region.closed, c.closed);
}

// In 'it''s' the quotes at 3 and 4 form a pair and stay inside, so the one at 6 closes and the end
// is 7. In 'a'' the last two quotes are such a pair too, which leaves the literal open up to the
// end, 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlLexingTest,
    ::testing::Values(RegionCase{"Literal", "x 'a b' y", 2, SqlLex::Literal, 7, true},
                      RegionCase{"EmptyLiteral", "'' y", 0, SqlLex::Literal, 2, true},
                      RegionCase{"DoubledApostropheStaysInside", "'it''s' y", 0, SqlLex::Literal, 7, true},
                      RegionCase{"OnlyADoubledApostrophe", "'''' y", 0, SqlLex::Literal, 4, true},
                      RegionCase{"UnclosedLiteralRunsToTheEnd", "'abc", 0, SqlLex::Literal, 4, false},
                      RegionCase{"DoubledApostropheAtTheEndLeavesItOpen", "'a''", 0, SqlLex::Literal, 4, false},
                      RegionCase{"LiteralSpansLines", "'a\nb' c", 0, SqlLex::Literal, 5, true},
                      RegionCase{"CommentMarksInsideALiteral", "'-- /*' x", 0, SqlLex::Literal, 7, true},
                      RegionCase{"QuotesOfTheOtherKindInside", "'\"' \"'\"", 0, SqlLex::Literal, 3, true},
                      RegionCase{"QuotedName", "\"My \"\"Name\"\"\".x", 0, SqlLex::QuotedName, 13, true},
                      RegionCase{"UnclosedQuotedName", "\"abc''", 0, SqlLex::QuotedName, 6, false},
                      RegionCase{"LineCommentEndsBeforeItsBreak", "a -- b 'c\nd", 2, SqlLex::LineComment, 9, true},
                      RegionCase{"LineCommentKeepsCarriageReturn", "-- b\r\nd", 0, SqlLex::LineComment, 5, true},
                      RegionCase{"LineCommentAtTheEnd", "a --", 2, SqlLex::LineComment, 4, false},
                      RegionCase{"BlockComment", "a /* b ' \n */c", 2, SqlLex::BlockComment, 13, true},
                      RegionCase{"EmptyBlockComment", "/**/c", 0, SqlLex::BlockComment, 4, true},
                      // The opening star is not the closing one: "/*/" leaves the comment open.
                      RegionCase{"SlashStarSlashDoesNotClose", "/*/ :a */ b", 0, SqlLex::BlockComment, 9, true},
                      RegionCase{"BlockCommentsDoNotNest", "/* /* */ */", 0, SqlLex::BlockComment, 8, true},
                      RegionCase{"UnclosedBlockComment", "/* a *", 0, SqlLex::BlockComment, 6, false},
                      RegionCase{"MinusAlone", "a - -b", 2, SqlLex::Code, 2, false},
                      RegionCase{"MinusAtTheEnd", "a -", 2, SqlLex::Code, 2, false},
                      RegionCase{"SlashAlone", "a / *b", 2, SqlLex::Code, 2, false},
                      RegionCase{"ClosingMarkAlone", "*/ a", 0, SqlLex::Code, 0, false},
                      RegionCase{"PlainText", "select", 1, SqlLex::Code, 1, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SqlLexing, ALineAtATimeFindsWhatTheWholeTextDoes)
{
    // The breaks fall where a line-by-line reader can go wrong: between two apostrophes, inside a
    // quoted name, and between a star and a slash, which then do not close the comment.
    for (const char *text : {
             "select 'a\nb''\n''c' from t -- x\n where /* a\n*\n/ b */ \"n\n\"\"\" = 1",
             "'a'\n'b' -- c\n-- d\n/*\n",
             "update t set a = 'x\n\n",
             "/* a */ /*\n'*/ 'x'",
         }) {
        const QString sql = QString::fromUtf8(text);
        EXPECT_EQ(lexingtest::regionsByLine(sql), lexingtest::regionsOfText(sql)) << text;
    }
}

} // namespace
