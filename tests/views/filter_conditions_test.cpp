// The list filter dialog's WHERE lines, built from condition rows without a
// window: the operator words, the value shapes, the connectors, the join
// conditions and tables, and the values refused.
#include "views/filter_conditions.h"

#include "shell/containers/big_arr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One condition row as plain strings. The tables below fill it by position, so the member order is
// part of every case: field, string flag, first operator and value, connector between, second
// operator and value, word before, word after, extra condition, tables. Each member has a default,
// so a row may stop early and leave the rest empty.
struct Row
{
    QString field = {};
    bool str = false;
    QString oper1 = {}, value1 = {}, between = {}, oper2 = {}, value2 = {}, before = {}, after = {}, addAnd = {},
            tables = {};
};

// Packs the rows, in order, into the record array that BuildFilter reads, so the tests go through
// the real record layout.
shell::TBigArr recordsOf(const std::vector<Row> &rows)
{
    // The element size is that of a whole record, matching the address that Append gets below.
    shell::TBigArr arr(views::kFilterCondDelta, sizeof(views::TFilterCondRec));
    for (const Row &r : rows) {
        views::TFilterCondRec rec;
        rec.FieldName.set(r.field);
        rec.StrField = r.str;
        // The two operator words are cut to the record's limit before they are set. The refusal
        // test expects the 14 characters of "is not null --" back in full, so the limit must not
        // fall below that.
        rec.Oper1.set(r.oper1.left(views::TFilterCondRec::kOperWordLength));
        rec.Value1.set(r.value1);
        rec.OperBetween.set(r.between);
        rec.Oper2.set(r.oper2.left(views::TFilterCondRec::kOperWordLength));
        rec.Value2.set(r.value2);
        rec.OperBefore.set(r.before);
        rec.OperAfter.set(r.after);
        rec.AddAnd.set(r.addAnd);
        rec.CondTables.set(r.tables);
        arr.Append(&rec);
    }
    return arr;
}

// One table entry: the rows go in, and the exact WHERE lines and the table list must come out. The
// text in what labels a failure, since all cases share one loop.
struct Case
{
    const char *what;
    std::vector<Row> rows;
    bool ignoreCase;
    QStringList where;
    QString tables;
};

// Lines are compared as exact text, including the letter case of "And" and "OR" and the missing
// blank in "OR(NAME". The first row that builds something has no connector in front; each later
// line starts with one. The row's own word before is taken first, then the previous row's word
// after, then "And": И after the first row and ИЛИ before the second give "OR (QTY = 1)".
TEST(BuildFilterTest, BuildsTheWhereLinesOfEveryKindOfRow)
{
    const QString S = QStringLiteral("NAME"), N = QStringLiteral("QTY");
    // A string value gets its percent signs from the operator, so "ab" becomes '%ab%' for
    // "содержит", but a value that already holds % or _ stays as typed. In a single number a comma
    // is the decimal sign, so -1,5 turns into -1.5, while in a list it separates the items. A row
    // without a value yields no line and no connector, so the row after it opens the filter. Table
    // names come out in upper case and are not merged: "t" on two rows gives "T,T".
    const std::vector<Case> cases = {
        {"contains", {{S, true, "содержит", "ab"}}, false, {"(NAME LIKE '%ab%')"}, {}},
        {"contains with a wildcard keeps the value", {{S, true, "содержит", "a_b"}}, false, {"(NAME LIKE 'a_b')"}, {}},
        {"starts with", {{S, true, "начинается с", "ab"}}, false, {"(NAME LIKE 'ab%')"}, {}},
        {"ends with", {{S, true, "заканчивается на", "ab"}}, false, {"(NAME LIKE '%ab')"}, {}},
        {"ends with a percent", {{S, true, "заканчивается на", "a%"}}, false, {"(NAME LIKE 'a%')"}, {}},
        {"no word on a string row", {{S, true, "", "ab"}}, false, {"(NAME LIKE 'ab%')"}, {}},
        {"no word on a number row", {{N, false, "", "5"}}, false, {"(QTY = 5)"}, {}},
        {"Like on a number row quotes", {{N, false, "Like", "5"}}, false, {"(QTY Like '5%')"}, {}},
        {"list", {{N, false, "список", "1,2"}}, false, {"(QTY IN (1,2))"}, {}},
        {"list in parentheses", {{N, false, "список", "(1,2)"}}, false, {"(QTY IN (1,2))"}, {}},
        {"interval", {{N, false, "интервал", "1 and 5"}}, false, {"(QTY BETWEEN 1 and 5)"}, {}},
        {"two comparisons", {{S, true, ">=", "a", "ИЛИ", "=", "z"}}, false, {"((NAME >= 'a') OR(NAME = 'z'))"}, {}},
        {"two comparisons without a connector",
         {{N, false, ">", "1", "", "<", "9"}},
         false,
         {"((QTY > 1) And(QTY < 9))"},
         {}},
        {"a second value alone", {{N, false, "", "", "И", "<", "9"}}, false, {"(QTY < 9)"}, {}},
        {"rows without connectors",
         {{S, true, "=", "a"}, {N, false, "=", "1"}},
         false,
         {"(NAME = 'a')", "And (QTY = 1)"},
         {}},
        {"the connector after",
         {{S, true, "=", "a", "", "", "", "", "ИЛИ"}, {N, false, "=", "1"}},
         false,
         {"(NAME = 'a')", "OR (QTY = 1)"},
         {}},
        {"the word before is the one connector",
         {{S, true, "содержит", "ab"}, {N, false, "=", "5", "", "", "", "ИЛИ"}},
         false,
         {"(NAME LIKE '%ab%')", "OR (QTY = 5)"},
         {}},
        {"the word before wins over the connector after",
         {{S, true, "=", "a", "", "", "", "", "И"}, {N, false, "=", "1", "", "", "", "ИЛИ"}},
         false,
         {"(NAME = 'a')", "OR (QTY = 1)"},
         {}},
        {"the first condition's word before has nothing to join",
         {{S, true, "=", "a", "", "", "", "ИЛИ"}, {N, false, "=", "1"}},
         false,
         {"(NAME = 'a')", "And (QTY = 1)"},
         {}},
        {"a decimal comma is a decimal point", {{N, false, ">=", "-1,5"}}, false, {"(QTY >= -1.5)"}, {}},
        {"an interval of decimals",
         {{N, false, "интервал", "0,5 and 2.25"}},
         false,
         {"(QTY BETWEEN 0.5 and 2.25)"},
         {}},
        {"a list with blanks and signs",
         {{N, false, "список", "(1, -2, +3.5)"}},
         false,
         {"(QTY IN (1, -2, +3.5))"},
         {}},
        {"ignore case",
         {{S, true, "=", "ab"}, {N, false, "=", "1"}},
         true,
         {"(UpCaseStr (NAME) = 'AB')", "And (QTY = 1)"},
         {}},
        {"an apostrophe is doubled", {{S, true, "=", "O'Brien"}}, false, {"(NAME = 'O''Brien')"}, {}},
        {"an empty row builds nothing", {{S, true, "содержит", ""}, {N, false, "=", "2"}}, false, {"(QTY = 2)"}, {}},
        {"the extra condition once, tables twice",
         {{"T.A", true, "=", "x", "", "", "", "", "", "(T.K = M.K) and", "t"},
          {"T.B", true, "=", "y", "", "", "", "", "", "(T.K = M.K) and", "t"}},
         false,
         {"(T.K = M.K) and (T.A = 'x')", "And (T.B = 'y')"},
         "T,T"},
    };
    for (const Case &c : cases) {
        // The records are built anew for each case, and no captions are passed because these rows
        // are all accepted.
        const auto result = views::BuildFilter(recordsOf(c.rows), c.ignoreCase);
        // Comparing the whole list also catches a surplus or missing line, which a check of single
        // lines would let through.
        EXPECT_EQ(result.where, c.where) << c.what;
        EXPECT_EQ(result.tables, c.tables) << c.what;
    }
}

// Every apostrophe in the value is doubled, so 100 typed characters become 200, and with the 9
// characters before and 2 after them the line is 211 long. The test fails if either the record's
// value or the finished line is held to a shorter length.
TEST(BuildFilterTest, LongLinesAreNotCut)
{
    const QString value(100, QLatin1Char('\''));
    const auto result = views::BuildFilter(recordsOf({{QStringLiteral("NAME"), true, "=", value}}), false);
    // This has to stop the test on a wrong count, because the next line reads element 0.
    ASSERT_EQ(result.where.size(), 1);
    EXPECT_EQ(result.where.at(0), QStringLiteral("(NAME = '") + QString(200, QLatin1Char('\'')) + QStringLiteral("')"));
}

// One row of caption "Количество" that BuildFilter must refuse with message.
void expectRefused(const Row &row, const QString &message)
{
    // The third argument gives captions by row, which is why the messages name «Количество» and
    // not the field QTY or NAME.
    try {
        (void)views::BuildFilter(recordsOf({row}), false, {QStringLiteral("Количество")});
        // Reached only if nothing was thrown. It records the failure and names the message that
        // should have come.
        ADD_FAILURE() << "built " << message.toStdString();
    } catch (const std::exception &e) {
        // The exception carries UTF-8 bytes, so they are decoded before the Cyrillic text is
        // compared.
        EXPECT_EQ(QString::fromUtf8(e.what()), message);
    }
}

// What counts as a plain number depends on the operator. "1 and 2" passes for an interval but not
// for "=", and one pair of parentheses passes around a list but not around a single value or an
// interval's bounds. One comma can be a decimal sign, so "1,2,3" is refused after ">". A row with
// no operator word is checked as well, as the second "--" case shows.
TEST(BuildFilterTest, RefusesValuesThatAreNotPlainNumbers)
{
    // The value is repeated next to the row because the message must quote the typed text whole,
    // not just the part that failed.
    const struct
    {
        Row row;
        QString value;
    } refused[] = {
        {{QStringLiteral("QTY"), false, "=", "5; delete from X"}, "5; delete from X"},
        {{QStringLiteral("QTY"), false, "интервал", "1 5"}, "1 5"},
        {{QStringLiteral("QTY"), false, "список", "1) or (1=1"}, "1) or (1=1"},
        {{QStringLiteral("QTY"), false, "=", "1 and 2"}, "1 and 2"},
        {{QStringLiteral("QTY"), false, "=", "--"}, "--"},
        {{QStringLiteral("QTY"), false, "", "--"}, "--"},
        {{QStringLiteral("QTY"), false, "=", "(5)"}, "(5)"},
        {{QStringLiteral("QTY"), false, ">", "1,2,3"}, "1,2,3"},
        {{QStringLiteral("QTY"), false, "=", "+"}, "+"},
        {{QStringLiteral("QTY"), false, "=", "1-2"}, "1-2"},
        {{QStringLiteral("QTY"), false, "список", ",,"}, ",,"},
        {{QStringLiteral("QTY"), false, "список", "1,,2"}, "1,,2"},
        {{QStringLiteral("QTY"), false, "список", "((1))"}, "((1))"},
        {{QStringLiteral("QTY"), false, "список", "1,5 ; 2"}, "1,5 ; 2"},
        {{QStringLiteral("QTY"), false, "интервал", "- and ."}, "- and ."},
        {{QStringLiteral("QTY"), false, "интервал", "1 and 2 and 3"}, "1 and 2 and 3"},
        {{QStringLiteral("QTY"), false, "интервал", "(1) and (2)"}, "(1) and (2)"},
    };
    for (const auto &r : refused)
        expectRefused(r.row,
                      QStringLiteral("{*Недопустимое значение в условии по полю «Количество»: %1*}").arg(r.value));
}

// Only the menus' words reach SQL: an operator or connector typed into the
// record some other way is refused, naming the word and the field.
TEST(BuildFilterTest, RefusesWordsThatAreNotTheMenus)
{
    // Both fields are reported as «Количество», since expectRefused passes that caption for
    // whichever row it gets.
    const QString N = QStringLiteral("QTY"), S = QStringLiteral("NAME");
    // Each case is a lone row, so "НЕ" before it and "ЛИ" after it have nothing to join and are
    // still refused. A valid word in that place is merely ignored, as the first test shows.
    // "список" and "интервал" are accepted on number rows, so the row's string flag decides
    // whether they are allowed. The "starting" case has no first value, which shows that the
    // second operator is checked on its own.
    const struct
    {
        Row row;
        QString word;
    } refused[] = {
        {{N, false, "= 1 or 1 =", "1"}, "= 1 or 1 ="},
        {{N, false, "is not null --", "1"}, "is not null --"},
        {{N, false, "", "", "", "starting", "1"}, "starting"},
        {{S, true, "список", "a,b"}, "список"}, // a list of texts has no quoted form
        {{S, true, "интервал", "a and b"}, "интервал"},
        {{N, false, "=", "1", "XOR", "=", "2"}, "XOR"},
        {{N, false, "=", "1", "", "", "", "НЕ"}, "НЕ"},
        {{N, false, "=", "1", "", "", "", "", "ЛИ"}, "ЛИ"},
    };
    // The message quotes the refused word, where the number test's message quotes the value.
    for (const auto &r : refused)
        expectRefused(r.row, QStringLiteral("{*Недопустимое слово «%1» в условии по полю «Количество»*}").arg(r.word));
}

} // namespace
