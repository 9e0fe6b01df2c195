/*
 * Tests text helpers for hexadecimal output, padding, scanning, line breaking and comparison.
 * Several of them work in place: the token reader and the line cutter remove what they return from
 * the caller's text, so repeated calls walk through it. The scanning functions report one-based
 * positions through a parameter, and some take their starting point from it too.
 */
#include "shell/helpers/text_utils.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(TextUtilsTest, Hexadecimal)
{
    EXPECT_EQ(shell::HexByte(0x0A), u("0A"));
    EXPECT_EQ(shell::HexWord(0xBEEF), u("BEEF"));
    // The high and low 16-bit halves are written separately with a colon between them, each padded
    // to four digits.
    EXPECT_EQ(shell::HexLong(0x0012ABCD), u("0012:ABCD"));
}

TEST(TextUtilsTest, PaddingAndCentring)
{
    struct Case
    {
        const char *text;
        int w;
        const char *left, *right, *centre;
    };
    // Text that is too long is cut on the side where the padding would go: PadLeft keeps the end,
    // "cdef", and the other two keep the start. When centring leaves an odd number of blanks, the
    // extra one goes to the right, as in 1 + 2 for width 6.
    const Case cases[] = {
        {"abc", 6, "   abc", "abc   ", " abc  "},
        {"abc", 8, "     abc", "abc     ", "  abc   "},
        {"abcdef", 4, "cdef", "abcd", "abcd"},
        {"", 2, "  ", "  ", "  "},
        {"abc", 0, "", "", ""},
    };
    for (const Case &c : cases) {
        const auto w = static_cast<std::uint8_t>(c.w);
        EXPECT_EQ(shell::PadLeft(u(c.text), w), u(c.left)) << c.text << c.w;
        EXPECT_EQ(shell::PadRight(u(c.text), w), u(c.right)) << c.text << c.w;
        EXPECT_EQ(shell::PadCenter(u(c.text), c.w), u(c.centre)) << c.text << c.w;
    }
    QString s;
    shell::FillCharStr(s, QLatin1Char('-'), 3);
    EXPECT_EQ(s, u("---"));
    // The length is held between 0 and 255: 300 is cut and a negative count gives an empty text.
    EXPECT_EQ(shell::RepeatChar(QLatin1Char('*'), 300).size(), 255);
    EXPECT_EQ(shell::RepeatChar(QLatin1Char('*'), -4), QString());
}

TEST(TextUtilsTest, RussianUpperCaseLeavesYo)
{
    // The letter ё is not converted, although its neighbour я is. Code that compares upper-cased
    // texts has to reckon with that.
    EXPECT_EQ(shell::UpperCaseRus(u("abc абв яё Z1")), u("ABC АБВ Яё Z1"));
    EXPECT_EQ(shell::UpCaseRus(QChar(u'ж')), QChar(u'Ж'));
    QString s = u("a.b.c");
    shell::ReplaceChar(s, QLatin1Char('.'), QLatin1Char('/'));
    EXPECT_EQ(s, u("a/b/c"));
}

TEST(TextUtilsTest, FileNameOnly)
{
    // The name starts behind the last backslash, slash or colon, so a drive prefix without a
    // directory is removed as well.
    EXPECT_EQ(shell::FileNameOnly(u("C:\\transfer\\ME5R\\ME.EXE")), u("ME.EXE"));
    EXPECT_EQ(shell::FileNameOnly(u("c:file.txt")), u("file.txt"));
    EXPECT_EQ(shell::FileNameOnly(u("/srv/reports/report.frf")), u("report.frf"));
    EXPECT_EQ(shell::FileNameOnly(u("plain")), u("plain"));
}

TEST(TextUtilsTest, NextTokenReadsWordsAndQuotedTexts)
{
    QString s = u("  one 'two words' three 'open");
    QString token;
    QStringList tokens;
    // The loop ends because each call removes the token it returns from s. Quotes keep blanks
    // inside a token and are dropped, and an unclosed quote runs to the end of the text.
    while (shell::NextToken(s, token))
        tokens << token;
    EXPECT_EQ(tokens, QStringList({u("one"), u("two words"), u("three"), u("open")}));
    EXPECT_TRUE(s.isEmpty());
    QString blanks = u("   ");
    EXPECT_FALSE(shell::NextToken(blanks, token));
}

TEST(TextUtilsTest, CharacterScansUseOneBasedPositions)
{
    int p = 0;
    EXPECT_TRUE(shell::SkipChars(u("00120"), QLatin1Char('0'), p));
    // Position 3 is the first character that is not "0". A text made of zeros alone has none and
    // returns false.
    EXPECT_EQ(p, 3);
    EXPECT_FALSE(shell::SkipChars(u("000"), QLatin1Char('0'), p));
    p = 2;
    // Here p is both the start and the result, and the start itself is included: from 2 the comma
    // at 2 is found, so a search for the next one has to begin at 3.
    EXPECT_TRUE(shell::FindCharFrom(u("a,b,c"), QLatin1Char(','), p));
    EXPECT_EQ(p, 2);
    p = 3;
    EXPECT_TRUE(shell::FindCharFrom(u("a,b,c"), QLatin1Char(','), p));
    EXPECT_EQ(p, 4);
    p = 5;
    EXPECT_FALSE(shell::FindCharFrom(u("a,b,c"), QLatin1Char(','), p));
    EXPECT_TRUE(shell::FindCharBack(u("a,b,c"), QLatin1Char(','), p));
    // Seen from the end, the nearest comma is the second one, at position 4.
    EXPECT_EQ(p, 4);
    EXPECT_FALSE(shell::FindCharBack(u("abc"), QLatin1Char(','), p));
    EXPECT_TRUE(shell::SkipCharsBack(u("ab  "), QLatin1Char(' '), p));
    EXPECT_EQ(p, 2);
    EXPECT_FALSE(shell::SkipCharsBack(u("  "), QLatin1Char(' '), p));
}

TEST(TextUtilsTest, TakeLineCutsTextIntoLines)
{
    struct Case
    {
        const char *text;
        int w;
        bool hyphenate, centre;
        const char *line, *rest;
    };
    // A line breaks at the last blank that fits, and that blank is dropped when centring pads
    // "one" to " one ". A "~" forces a break and vanishes. A hyphen uses up one of the columns, so
    // width 4 takes three letters and "-". At width 0 the first character is removed without being
    // returned, which keeps a caller's loop from running forever.
    const Case cases[] = {
        {"short", 10, false, false, "short     ", ""},
        {"one two three", 8, false, false, "one two ", "three"},
        {"ab~cd efgh ijkl", 10, false, false, "ab        ", "cd efgh ijkl"}, // "~" before a later blank
        {"abcdefghij", 4, true, false, "abc-", "defghij"},
        {"abcdefghij", 4, false, false, "abcd", "efghij"},
        {"one two", 5, false, true, " one ", "two"},
        {"abcdef", 1, true, false, "a", "bcdef"}, // too narrow to hyphenate
        {"abc", 0, false, false, "", "bc"},       // still makes progress
    };
    for (const Case &c : cases) {
        QString text = u(c.text);
        QString line;
        shell::TakeLine(text, static_cast<std::uint8_t>(c.w), QString(), line, c.hyphenate, c.centre);
        EXPECT_EQ(line, u(c.line)) << c.text;
        EXPECT_EQ(text, u(c.rest)) << c.text;
    }
}

TEST(TextUtilsTest, CompareStrSignFollowsWindows1251Bytes)
{
    // The result is reduced to -1, 0 or 1, and a text that is the start of a longer one sorts
    // before it.
    EXPECT_EQ(shell::CompareStrSign(u("abc"), u("abc")), 0);
    EXPECT_EQ(shell::CompareStrSign(u("abc"), u("abd")), -1);
    EXPECT_EQ(shell::CompareStrSign(u("ab"), u("abc")), -1);
    EXPECT_EQ(shell::CompareStrSign(u("B"), u("a")), -1); // case-sensitive
    // ё is 184 in 1251, before А (192), though it follows я in Unicode.
    EXPECT_EQ(shell::CompareStrSign(u("ё"), u("А")), -1);
    EXPECT_EQ(shell::CompareStrSign(u("я"), u("А")), 1);
}

} // namespace
