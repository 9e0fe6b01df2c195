/*
 * Tests string helpers for splitting, quoting, matching and shortening text, together with a few
 * for variants. Each test runs a table of inputs through one function or a matching pair. The
 * tables dwell on the edges: empty text, a missing delimiter, runs of the same character and
 * values that cannot be converted.
 */
#include "shell/helpers/string_utils.h"

#include "platform/rtl/errors.h"

#include <gtest/gtest.h>

namespace {

using rtl::Variant;

TEST(StringUtilsTest, VarToIntSafeNeverRaises)
{
    struct Case
    {
        Variant value;
        int expected;
    };
    // Null, empty and unreadable values give 0, and so does 1e12, which is outside the range of a
    // 32-bit int. A caller therefore cannot tell a failed conversion from a real 0.
    const Case cases[] = {
        {Variant(12), 12}, {Variant("34"), 34}, {Variant(2.5), 2},  {Variant::null(), 0},
        {Variant(), 0},    {Variant("abc"), 0}, {Variant(1e12), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell::VarToIntSafe(c.value), c.expected);
}

TEST(StringUtilsTest, StrBeforeAndDeleteThrough)
{
    struct Case
    {
        const char *text, *delimiter, *before, *after;
    };
    // The two functions complement each other: one returns the part before the first delimiter,
    // the other leaves the part behind it. Without a delimiter the first yields the whole text and
    // the second nothing, so a loop that uses both takes the last piece and then ends.
    const Case cases[] = {
        {"a;b;c", ";", "a", "b;c"}, {"abc", ";", "abc", ""},
        {"abc", "", "abc", ""}, // an empty delimiter counts as absent
        {";b", ";", "", "b"},       {"a::b", "::", "a", "b"},
        {"", ";", "", ""},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(shell::StrBefore(text, QString::fromUtf8(c.delimiter)), QString::fromUtf8(c.before)) << c.text;
        QString rest = text;
        shell::DeleteThrough(rest, QString::fromUtf8(c.delimiter));
        EXPECT_EQ(rest, QString::fromUtf8(c.after)) << c.text;
    }
}

TEST(StringUtilsTest, FillSListFromStrSplits)
{
    struct Case
    {
        const char *text;
        QStringList expected;
    };
    // Empty items between delimiters and at the start are kept. An empty text still gives one
    // empty item, although a trailing delimiter gives none.
    const Case cases[] = {
        {"a;b", {"a", "b"}}, {"a;;b", {"a", "", "b"}},
        {";a", {"", "a"}},   {"a;", {"a"}}, // a trailing delimiter adds no empty item
        {"", {""}},          {"abc", {"abc"}},
    };
    for (const Case &c : cases) {
        // The list already holds an item, which must survive: the function appends and does not
        // clear.
        QStringList list{QStringLiteral("kept")};
        shell::FillSListFromStr(QString::fromUtf8(c.text), QStringLiteral(";"), &list);
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")} + c.expected) << c.text;
    }
    try {
        // A missing list must raise an error with a readable message instead of being
        // dereferenced.
        shell::FillSListFromStr(QStringLiteral("a"), QStringLiteral(";"), nullptr);
        ADD_FAILURE();
    } catch (const rtl::Error &e) {
        EXPECT_STREQ(e.what(), "FillSListFromStr: TStringList должен быть создан");
    }
}

TEST(StringUtilsTest, QuoteApostrophesDoublesEveryOne)
{
    struct Case
    {
        const char *text, *expected;
    };
    // Every apostrophe is doubled, also within a run, so a text with three of them ends up with
    // six.
    const Case cases[] = {
        {"'", "''"},       {"O'Brien", "O''Brien"},
        {"abc'", "abc''"}, {"'''", "''''''"}, // a run of three would otherwise close the literal
        {"''", "''''"},    {"нет", "нет"},
    };
    for (const Case &c : cases) {
        QString s = QString::fromUtf8(c.text);
        shell::QuoteApostrophes(s);
        EXPECT_EQ(s, QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(StringUtilsTest, IfNullAndMaxOf)
{
    EXPECT_EQ(shell::IfNull(Variant::null(), Variant(5)).toInt(), 5);
    // Only null is replaced. A value of 0 stays, and so does an empty variant, which is a
    // different state from null.
    EXPECT_EQ(shell::IfNull(Variant(0), Variant(5)).toInt(), 0);
    EXPECT_TRUE(shell::IfNull(Variant(), Variant(5)).isEmpty());
    EXPECT_EQ(shell::MaxOf(3, 7), 7);
    EXPECT_EQ(shell::MaxOf(-1, -5), -1);
}

TEST(StringUtilsTest, MatchMask)
{
    struct Case
    {
        const char *text, *mask;
        bool expected;
    };
    // A "?" stands for exactly one character, so text and mask must have the same length: "12?4"
    // does not match "12345" as a prefix. An empty text does not match even an empty mask.
    const Case cases[] = {
        {"12345", "12?45", true}, {"12345", "?????", true}, {"12345", "12?4", false}, {"1234", "12?45", false},
        {"", "", false},          {"a", "", false},         {"abc", "aBc", false}, // case-sensitive
        {"Ёж", "Ё?", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell::MatchMask(QString::fromUtf8(c.text), QString::fromUtf8(c.mask), QLatin1Char('?')), c.expected)
            << c.text << " " << c.mask;
}

TEST(StringUtilsTest, ShortFIO)
{
    struct Case
    {
        const char *name, *expected;
    };
    // The first word is kept whole and at most two more are cut to initials, so a fourth word
    // disappears. Extra blanks around and between words leave no trace. A tab is part of a word,
    // which makes the tabbed name one word that stays unchanged.
    const Case cases[] = {
        {"Иванов Иван Петрович", "Иванов И. П."},
        {"  Иванов   Иван    Петрович  ", "Иванов И. П."},
        {"Иванов", "Иванов"},
        {"Иванов Иван", "Иванов И."},
        {"Иванов Иван Петрович Четвёртый", "Иванов И. П."},
        {"Иванов\tИван", "Иванов\tИван"}, // only the blank separates
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell::ShortFIO(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

} // namespace
