/*
 * Checks how TSQLAnalyzer takes a SELECT apart and rebuilds it with an extra condition and
 * ordering, and how two free functions classify expressions. A test hands over a statement with
 * SetSQL(), then calls GetResultSQL() or FieldExpression(), which run the analysis, and only then
 * reads names, tables or positions, since those accessors return what the last analysis left.
 * Stars are expanded through a column source, here fakeColumns() instead of a database.
 */
#include "controls/sql_analyzer.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// Googletest finds PrintTo by argument-dependent lookup, so it has to live in QString's own
// namespace, which these macros open when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using controls::TSQLAnalyzer;

namespace {

struct RebuildCase
{
    const char *what;
    const char *sql;
    const char *addWhere;
    const char *orderBy;
    const char *expected;
};

QString rebuilt(const char *sql, const char *addWhere, const char *orderBy)
{
    TSQLAnalyzer a;
    a.SetSQL(QString::fromUtf8(sql));
    a.SetAddWhere(QString::fromUtf8(addWhere));
    a.SetOrderBy(QString::fromUtf8(orderBy));
    return a.GetResultSQL();
}

// Column lists of a few tables and a selectable procedure.
QStringList fakeColumns(const QString &, const QString &table)
{
    // Keys are in upper case and std::map compares case-sensitively, so a statement that says
    // Clients finds its columns only because the analyzer asks for CLIENTS.
    static const std::map<QString, QStringList> columns = {
        {QStringLiteral("CLIENTS"), {QStringLiteral("CDCLIENT"), QStringLiteral("NAME")}},
        {QStringLiteral("ORDERS"), {QStringLiteral("ID"), QStringLiteral("CDCLIENT"), QStringLiteral("AMOUNT")}},
        {QStringLiteral("GET_REST"), {QStringLiteral("GOOD"), QStringLiteral("REST")}},
    };
    const auto it = columns.find(table);
    return it == columns.end() ? QStringList() : it->second;
}

} // namespace

// Keywords count only at the top level of the statement: those in sub-selects, quoted text,
// comments and procedure arguments must not move the insertion points.
TEST(TSQLAnalyzerTest, RebuildsTheStatementExactly)
{
    // A statement without WHERE gets the new one with a blank on both sides, hence the two blanks
    // before group by. An own condition and the new one are each put in parentheses: with z = 3
    // added to x = 1 or y = 2, AND would otherwise bind to y = 2 alone. A new ordering replaces
    // everything from the own ORDER BY to the end, for update included. A trailing line comment is
    // cut off, because text appended to it would become part of the comment.
    const RebuildCase cases[] = {
        {"nothing to add", "select a from t where x = 1\r\norder by a\r\n", "", "",
         "select a from t where x = 1\r\norder by a\r\n"},
        {"no where", "select a from t", "b = 2", "", "select a from t where b = 2 "},
        {"no where before group by", "select a, sum(b) from t group by a", "a > 1", "",
         "select a, sum(b) from t where a > 1  group by a"},
        {"own where is enclosed", "select a from t where x = 1 or y = 2", "z = 3", "",
         "select a from t where (x = 1 or y = 2) and (z = 3)"},
        {"own where before order by", "select a from t\r\nwhere x = 1\r\norder by a\r\n", "z = 3", "",
         "select a from t\r\nwhere (x = 1) and (z = 3)\r\norder by a\r\n"},
        {"order by replaced with what follows", "select a from t\r\norder by a\r\nfor update", "", "b desc",
         "select a from t\r\n order by b desc"},
        {"condition and order together", "select a from t where x = 1\r\norder by a", "y = 2", "a",
         "select a from t where (x = 1) and (y = 2)\r\n order by a"},
        {"order by without own one", "select a from t\r\n", "", "a", "select a from t order by a"},
        {"subselect keywords unseen", "select a, (select max(b) from u where u.k = t.k order by 1) m from t", "c = 1",
         "", "select a, (select max(b) from u where u.k = t.k order by 1) m from t where c = 1 "},
        {"keywords in a quoted text unseen", "select a from t where n = ' order by ' and m = 'x where'", "c = 1", "",
         "select a from t where (n = ' order by ' and m = 'x where') and (c = 1)"},
        {"block comment unseen", "select a from t /* where x order by y */ group by a", "c = 1", "",
         "select a from t where c = 1  /* where x order by y */ group by a"},
        {"trailing line comment keeps the condition out of it", "select a from t where x = 1 -- order by here", "c = 1",
         "b", "select a from t where (x = 1) and (c = 1) order by b"},
        {"line comment inside where", "select a from t where x = 1 -- note\r\n or y = 2\r\norder by a", "c = 1", "",
         "select a from t where (x = 1 -- note\r\n or y = 2) and (c = 1)\r\norder by a"},
        {"procedure arguments unseen", "select r.rest from get_rest(:d, 'where') r having count(*) > 0", "r.rest > 0",
         "", "select r.rest from get_rest(:d, 'where') r where r.rest > 0  having count(*) > 0"},
        {"plan kept before order by", "select a from t plan (t natural) order by a", "b = 1", "c",
         "select a from t where b = 1  plan (t natural)  order by c"},
        {"in list and quoted text end the where", "select a from t where x in (1, 2) and n = 'a'\r\n", "c = 1", "",
         "select a from t where (x in (1, 2) and n = 'a') and (c = 1)\r\n"},
        {"empty statement", "", "b = 1", "c", ""},
    };
    for (const RebuildCase &c : cases)
        EXPECT_EQ(rebuilt(c.sql, c.addWhere, c.orderBy), QString::fromUtf8(c.expected)) << c.what;
}

TEST(TSQLAnalyzerTest, PositionsAreOneBased)
{
    TSQLAnalyzer a;
    // In these 38 characters the condition x = 1 fills positions 23 to 27, so InsertPos() is its
    // last character, and EndPos() at 39 is one past the end.
    a.SetSQL(QStringLiteral("select a from t where x = 1 order by a"));
    (void)a.GetResultSQL();
    EXPECT_EQ(a.WhereText(), QStringLiteral("x = 1"));
    EXPECT_EQ(a.InsertPos(), 27); // the "1"
    EXPECT_EQ(a.OrderPos(), 29);  // the "o" of order
    EXPECT_EQ(a.EndPos(), 39);

    a.SetSQL(QStringLiteral("select a from t"));
    (void)a.GetResultSQL();
    // Nothing of the first statement may linger. Without WHERE the insertion point is the last of
    // the 15 characters, and without ORDER BY OrderPos() is one past them.
    EXPECT_TRUE(a.WhereText().isEmpty());
    EXPECT_EQ(a.InsertPos(), 15);
    EXPECT_EQ(a.OrderPos(), 16);
}

TEST(TSQLAnalyzerTest, NamesAndExpressionsOfTheSelectList)
{
    TSQLAnalyzer a;
    // Only commas at the top level part the items: those in 'a, b' and in the comment do not, so
    // the list has eleven.
    a.SetSQL(QStringLiteral("select distinct C.cdClient, C . Name, sum(o.Amount) as Total, o.a + o.b, o.x * 2,\r\n"
                            "  'a, b' Label, d.Name, cast(o.d as date) Made /* c, d */, c.f || c.g, case when 1 = 1 "
                            "then 2 else 3 end, count(*) cnt\r\nfrom Clients C left join Orders o on o.cdClient = "
                            "C.cdClient, docs d"));
    // A name is the alias or else the column after the point, in upper case. An expression with
    // neither gets COLUMN and a running number that aliased items do not use up, so o.a + o.b is
    // COLUMN1. The second NAME, from d.Name, becomes NAME_1.
    const QStringList names = {"CDCLIENT", "NAME", "TOTAL",   "COLUMN1", "COLUMN2", "LABEL",
                               "NAME_1",   "MADE", "COLUMN3", "COLUMN4", "CNT"};
    const QStringList expressions = {
        "C.cdClient", "C . Name", "sum(o.Amount)",     "o.a + o.b",  "o.x * 2",
        "'a, b'",     "d.Name",   "cast(o.d as date)", "c.f || c.g", "case when 1 = 1 then 2 else 3 end",
        "count(*)"};
    // Comes before the other checks because this call runs the analysis they read from; the name
    // is matched without regard to case.
    EXPECT_EQ(a.FieldExpression(QStringLiteral("total")), QStringLiteral("sum(o.Amount)"));
    EXPECT_EQ(a.Names(), names);
    EXPECT_EQ(a.Expressions(), expressions);
    EXPECT_EQ(a.Tables(), (QStringList{"CLIENTS", "ORDERS", "DOCS"}));
    EXPECT_EQ(a.Aliases(), (QStringList{"C", "O", "D"}));
    EXPECT_TRUE(a.FieldExpression(QStringLiteral("nothing")).isEmpty());
}

TEST(TSQLAnalyzerTest, TablesOfJoinsAndProcedures)
{
    TSQLAnalyzer a;
    // The words first 10 skip (5) must not end up in the expression of a, nor the procedure's
    // arguments or the ON conditions in the table list.
    a.SetSQL(QStringLiteral("select first 10 skip (5) a from Clients left outer join Orders on Orders.x = Clients.x "
                            "inner join get_rest(:d, 1) as r on r.good = Orders.id"));
    (void)a.GetResultSQL();
    EXPECT_EQ(a.Tables(), (QStringList{"CLIENTS", "ORDERS", "GET_REST"}));
    EXPECT_EQ(a.Aliases(), (QStringList{"CLIENTS", "ORDERS", "R"}));
    EXPECT_EQ(a.Expressions(), QStringList{"a"});
}

TEST(TSQLAnalyzerTest, ExpandsStars)
{
    TSQLAnalyzer a;
    a.setColumnSource(fakeColumns);
    a.SetSQL(QStringLiteral("select * from Clients c, Orders"));
    EXPECT_EQ(a.Expressions(), QStringList());
    (void)a.GetResultSQL();
    // A bare star takes the tables in FROM order and qualifies each column with the alias, or with
    // the table name for Orders, which has none. CDCLIENT occurs in both, so the second becomes
    // CDCLIENT_1.
    EXPECT_EQ(a.Expressions(), (QStringList{"C.CDCLIENT", "C.NAME", "ORDERS.ID", "ORDERS.CDCLIENT", "ORDERS.AMOUNT"}));
    EXPECT_EQ(a.Names(), (QStringList{"CDCLIENT", "NAME", "ID", "CDCLIENT_1", "AMOUNT"}));

    a.SetSQL(QStringLiteral("select 1 one, r . *, c.name from get_rest(:d) r join clients c on c.cdclient = r.good"));
    (void)a.GetResultSQL();
    EXPECT_EQ(a.Expressions(), (QStringList{"1", "R.GOOD", "R.REST", "c.name"}));
    EXPECT_EQ(a.Names(), (QStringList{"ONE", "GOOD", "REST", "NAME"}));
}

TEST(TSQLAnalyzerTest, UnknownStarTablesRaiseAndAnalyseAgain)
{
    TSQLAnalyzer a;
    a.setColumnSource(fakeColumns);
    a.SetSQL(QStringLiteral("select x.* from clients c"));
    try {
        (void)a.GetResultSQL();
        FAIL() << "no error";
    } catch (const controls::AnalyzerError &e) {
        EXPECT_STREQ(e.what(), "Cannot found table or alias: X");
    }
    // A failed analysis must leave the flag set; otherwise the next call would take incomplete
    // results as valid.
    EXPECT_TRUE(a.NeedsAnalysis());
    a.SetSQL(QStringLiteral("select * from missing"));
    EXPECT_THROW((void)a.FieldExpression(QStringLiteral("A")), controls::AnalyzerError);
    EXPECT_TRUE(a.NeedsAnalysis());
}

TEST(TSQLAnalyzerTest, AnalysesOnlyAfterTheStatementChanges)
{
    int reads = 0;
    TSQLAnalyzer a;
    // One star over one table asks for columns once per analysis, so reads equals the number of
    // analyses.
    a.setColumnSource([&](const QString &db, const QString &t) {
        ++reads;
        return fakeColumns(db, t);
    });
    a.SetSQL(QStringLiteral("select * from clients"));
    (void)a.GetResultSQL();
    a.SetAddWhere(QStringLiteral("a = 1"));
    a.SetOrderBy(QStringLiteral("b"));
    EXPECT_EQ(a.GetResultSQL(), QStringLiteral("select * from clients where a = 1  order by b"));
    // Neither the new condition and ordering above nor setting the same text again calls for
    // another analysis, so reads stays 1.
    a.SetSQL(QStringLiteral("select * from clients"));
    (void)a.GetResultSQL();
    EXPECT_EQ(reads, 1);
    // Columns are asked for per database, so another database name makes the expanded star out of
    // date.
    a.SetDatabaseName(QStringLiteral("OTHER"));
    (void)a.GetResultSQL();
    EXPECT_EQ(reads, 2);
}

TEST(TSQLAnalyzerTest, ClassifiesExpressions)
{
    // A plain name is one identifier with at most one qualifier, blanks and tabs around the point
    // allowed; a.b.c has two and is refused.
    const std::pair<const char *, bool> plain[] = {{"Name", true},    {" c . Name ", true}, {"c.\tName", true},
                                                   {"a || b", false}, {"upper(a)", false},  {"", false},
                                                   {"a.b.c", false}};
    for (const auto &[text, expected] : plain)
        EXPECT_EQ(controls::IsPlainFieldName(QString::fromUtf8(text)), expected) << text;

    // The whole function name must be followed by a parenthesis, with or without a blank between,
    // so SUMMA is no sum. A call nested in coalesce counts; one inside a sub-select does not,
    // since it aggregates that sub-select's rows.
    const std::pair<const char *, bool> aggregate[] = {{"SUMMA", false},
                                                       {"'SUM(x)'", false},
                                                       {"/* max(a) */ a", false},
                                                       {"sum (a)", true},
                                                       {"count(*)", true},
                                                       {"Count (distinct a)", true},
                                                       {"x.list", false},
                                                       {"list(a, ',')", true},
                                                       {"-- min(a)\n a", false},
                                                       {"coalesce(max(a), 0)", true},
                                                       {"(select count(*) from t x where x.k = c.k)", false},
                                                       {"sum(a) + (select max(b) from u)", true}};
    for (const auto &[text, expected] : aggregate)
        EXPECT_EQ(controls::IsAggregateExpression(QString::fromUtf8(text)), expected) << text;
}

// All given names have to be known before one is made up: in c.Name, e.Name, d.x Name_1 the second
// item cannot be NAME_1 because the alias behind it takes that, so it is NAME_2.
TEST(TSQLAnalyzerTest, MadeUpNamesSkipNamesTheListAlreadyHas)
{
    struct Case
    {
        const char *sql;
        QStringList names;
    } const cases[] = {
        // the second NAME would become NAME_1, which an alias already is
        {"select c.Name, d.Name_1, e.Name from Clients c, Docs d, Emps e", {"NAME", "NAME_1", "NAME_2"}},
        {"select c.Name, e.Name, d.x Name_1 from Clients c, Docs d, Emps e", {"NAME", "NAME_2", "NAME_1"}},
        {"select 1 + 1, c.y Column1 from Clients c", {"COLUMN2", "COLUMN1"}},
        {"select c.a, c.a, c.b A_1 from Clients c", {"A", "A_2", "A_1"}},
    };
    for (const auto &c : cases) {
        TSQLAnalyzer a;
        a.SetSQL(QString::fromUtf8(c.sql));
        (void)a.GetResultSQL(); // analyses
        EXPECT_EQ(a.Names(), c.names) << c.sql;
        // removeDuplicates() works on a copy and returns how many entries it dropped, so 0 proves
        // the names unique.
        EXPECT_EQ(QStringList(a.Names()).removeDuplicates(), 0) << c.sql;
    }
    TSQLAnalyzer a;
    a.SetSQL(QStringLiteral("select c.Name, d.Name_1, e.Name from Clients c, Docs d, Emps e"));
    EXPECT_EQ(a.FieldExpression(QStringLiteral("NAME_2")), QStringLiteral("e.Name"));
    EXPECT_EQ(a.FieldExpression(QStringLiteral("NAME_1")), QStringLiteral("d.Name_1"));
}

TEST(TSQLAnalyzerTest, FilterAndOrderingOfAUnionWrapTheWholeStatement)
{
    // A WHERE put into the text of a union would filter one branch only, so the statement becomes
    // a derived table and the condition or ordering applies to its result. A new ordering alone
    // replaces the own one; under a filter alone the own one stays inside.
    const RebuildCase cases[] = {
        {"untouched without filter or ordering", "select a, b from t where a > 1 union select c, d from u", "", "",
         "select a, b from t where a > 1 union select c, d from u"},
        {"a WHERE in the first branch", "select a, b from t where a > 1 union select c, d from u", "A = 2", "",
         "select * from (select a, b from t where a > 1 union select c, d from u) where A = 2"},
        {"no WHERE at all: every branch is filtered", "select a from t union all select c from u", "A = 2", "A",
         "select * from (select a from t union all select c from u) where A = 2 order by A"},
        {"a new ordering replaces the statement's own", "select a from t union select c from u order by 1", "",
         "A desc", "select * from (select a from t union select c from u) order by A desc"},
        {"the own ordering stays inside under a filter", "select a from t union select c from u order by 1", "A = 2",
         "", "select * from (select a from t union select c from u order by 1) where A = 2"},
        {"a union inside a sub-select is not the statement's",
         "select a from t where a in (select x from v union select y from w)", "a = 2", "",
         "select a from t where (a in (select x from v union select y from w)) and (a = 2)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rebuilt(c.sql, c.addWhere, c.orderBy), QString::fromUtf8(c.expected)) << c.what;

    TSQLAnalyzer a;
    // The first branch names the columns of a union. Outside the derived table p.Kind is unknown,
    // so FieldExpression() gives the output name PRICEKIND instead.
    a.SetSQL(QStringLiteral("select p.Kind as PriceKind, p.Name from Prices p union select 0, 'Нет' from Jobs_Empty"));
    (void)a.GetResultSQL();
    EXPECT_EQ(a.Names(), (QStringList{"PRICEKIND", "NAME"}));
    EXPECT_EQ(a.FieldExpression(QStringLiteral("pricekind")), QStringLiteral("PRICEKIND"));
}
