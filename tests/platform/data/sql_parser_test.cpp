// Named parameters in SQL text, and the quoting helper.
#include "platform/data/error.h"
#include "platform/data/quoting.h"
#include "platform/data/sql_parser.h"

#include <gtest/gtest.h>

namespace {

// Checks how named parameters in SQL text are turned into the engine's question marks, and how
// values and names are made fit to be put into SQL text. The parser gives back the converted text,
// a name for every question mark in order, and a list of distinct names. The quoting tests cover
// text constants and the rule for plain identifiers.
struct ParseCase
{
    const char *name;
    const char *sql;
    const char *converted;
    // One upper-case name per question mark, in order and with repeats: :Key and :KEY give KEY
    // twice.
    QStringList positions;
};

class SqlParserTest : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(SqlParserTest, FindsParametersOutsideQuotesAndComments)
{
    const ParseCase &c = GetParam();
    const data::ParsedSql parsed = data::parseSqlParameters(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.sql, QString::fromUtf8(c.converted));
    EXPECT_EQ(parsed.positions, c.positions);
}

// A doubled colon is the way to write a single one, so a::b becomes a:b and yields no parameter. A
// quoted parameter name loses its quotes and may hold blanks. An unclosed quote reaches to the end
// of the text, so the :X inside it stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParserTest,
    ::testing::Values(
        ParseCase{"NamesInCode",
                  "select * from t where a = :A and b = :b",
                  "select * from t where a = ? and b = ?",
                  {"A", "B"}},
        ParseCase{"SameNameAnyCase", "where a = :Key or c = :KEY", "where a = ? or c = ?", {"KEY", "KEY"}},
        ParseCase{"QuotedTextsDoNotCount",
                  "where s = ':NOT' and d = \":NOR\" and x = :X",
                  "where s = ':NOT' and d = \":NOR\" and x = ?",
                  {"X"}},
        ParseCase{"DoubledApostrophe", "where s = 'it''s :NO' and x=:X", "where s = 'it''s :NO' and x=?", {"X"}},
        ParseCase{"Comments",
                  "select 1 /* :NO */ from t -- :NONE\nwhere x=:X",
                  "select 1 /* :NO */ from t -- :NONE\nwhere x=?",
                  {"X"}},
        ParseCase{"CommentOpeningStarDoesNotClose",
                  "select /*/ :NO */ 1 from t where x=:X",
                  "select /*/ :NO */ 1 from t where x=?",
                  {"X"}},
        ParseCase{"DoubleColonAndQuotedName",
                  "select a::b, :\"Quoted Name\" from t",
                  "select a:b, ? from t",
                  {"QUOTED NAME"}},
        ParseCase{"DigitsUnderscoreDollar", "where (x=:A1)and(y=:B_2$)", "where (x=?)and(y=?)", {"A1", "B_2$"}},
        ParseCase{"UnclosedQuote", "where s = 'unclosed :X", "where s = 'unclosed :X", {}},
        ParseCase{"LoneColon", "where a = : B", "where a = : B", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SqlParser, DistinctNamesKeepTheirFirstSpelling)
{
    // Code and CODE are one name, kept as first written, although the text gets three question
    // marks.
    const data::ParsedSql parsed = data::parseSqlParameters(QStringLiteral("a = :Code or b = :CODE or c = :Name"));
    EXPECT_EQ(parsed.names, (QStringList{QStringLiteral("Code"), QStringLiteral("Name")}));
}

TEST(Quoting, DoublesEveryApostrophe)
{
    // Each apostrophe is doubled by itself, even where two already stand together: the three in
    // the input become six.
    EXPECT_EQ(data::quoted(QStringLiteral("O'Brien''s")), QStringLiteral("'O''Brien''''s'"));
    EXPECT_EQ(data::quoted(QStringLiteral("")), QStringLiteral("''"));
    // A null string becomes the bare word null, while the empty one above becomes an empty
    // constant.
    EXPECT_EQ(data::quoted(QString()), QStringLiteral("null"));
    EXPECT_EQ(data::quoted(QStringLiteral("Сыр")), QStringLiteral("'Сыр'"));
}

TEST(Quoting, OnlyPlainIdentifiersPass)
{
    // The first character must be a Latin letter; digits, underscores and dollar signs may follow.
    for (const char *good : {"CLIENTREF", "gen_docum", "RDB$DATABASE", "A1"})
        EXPECT_TRUE(data::isPlainIdentifier(QString::fromUtf8(good))) << good;
    for (const char *bad : {"", "1A", "A B", "T;DROP", "\"X\"", "A'", "Таблица", "_X"})
        EXPECT_FALSE(data::isPlainIdentifier(QString::fromUtf8(bad))) << bad;
    // Where isPlainIdentifier answers false, checkedIdentifier throws.
    EXPECT_THROW((void)data::checkedIdentifier(QStringLiteral("x) from t; --")), data::Error);
}

} // namespace
