/*
 * Runs short scripts through the compiler and interpreter to fix the results of the built-in
 * functions, edge cases included. Functions that return a value are tried as single expressions
 * through writeOf, and the written text is compared. Functions that work on variables through
 * pointers run as whole programs, after which the variables are read from the returned scope. That
 * scope has to stay alive while its variables and string views are in use.
 */
#include "tests/controls/script/script_fixture.h"

#include "controls/script/executer_code.h"
#include "controls/script/ident_global.h"
#include "controls/script/script_error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

namespace scripttest {
namespace {

using namespace script;

class BuiltinsTest : public ScriptTest
{};

// The expression is a std::string because some cases are put together at run time. The expected
// text is UTF-8 and is converted before the comparison.
struct Case
{
    std::string expression;
    const char *written;
};

TEST_F(BuiltinsTest, StringFunctions)
{
    // Positions count from 1; a Copy that starts at 0 acts as if it started at 1, and an Insert
    // beyond the end appends. Strings hold at most 255 characters, so 200 + 200 gives 255. Char
    // and the AlignRight width wrap at 256: 321 becomes 65, the letter A, and 261 becomes 5.
    // Center puts the odd blank on the right: 'abc' in 8 gets two before and three after. CmpStr
    // goes by unsigned byte, which puts 'я' after 'a'.
    const Case cases[] = {
        {"Pos('', 'abc')", "0"},
        {"Pos('c', 'abcabc')", "3"},
        {"Pos('x', 'abc')", "0"},
        {"Copy('abcdef', 5, 10)", "ef"},
        {"Copy('abc', 0, 2)", "ab"},
        {"Copy('abc', 4, 1)", ""},
        {"Copy('abc', 2, -1)", ""},
        {"Con('ab', 'cd')", "abcd"},
        {"Insert('XY', 'abc', 2)", "aXYbc"},
        {"Insert('X', 'abc', 99)", "abcX"},
        {"Length('abc')", "3"},
        {"Length(Con('" + std::string(200, 'a').append("', '").append(std::string(200, 'b')) + "'))", "255"},
        {"Char(321)", "A"},
        {"CmpStr('a', 'b')", "-1"},
        {"CmpStr('b', 'a')", "1"},
        {"CmpStr('a', 'a')", "0"},
        {"CmpStr('я', 'a')", "1"},
        {"GetFillStr('-', 3)", "---"},
        {"GetFillStr('-', -4)", ""},
        {"Length(GetFillStr('-', 300))", "255"},
        {"Trim('  a b ' + #9)", "a b"},
        {"Center('abc', 8)", "  abc   "},
        {"Center('abcdef', 3)", "abc"},
        {"AlignLeft('abc', 5)", "abc  "},
        {"AlignLeft('abcdef', 3)", "abc"},
        {"AlignRight('abc', 5)", "  abc"},
        {"AlignRight('abcdef', 3)", "def"},
        {"AlignRight('abc', 261)", "  abc"},
        {"UpCaseStr('abc ёжик їґ')", "ABC ЁЖИК ЇҐ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(writeOf(c.expression), QString::fromUtf8(c.written));
    }
}

TEST_F(BuiltinsTest, NumberFunctions)
{
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 1250 rounded to hundreds gives
    // 1200. A number wider than its field is replaced by X over the whole width, and FmtInt and
    // FmtExtFrac show zero as blanks. A width of 260 wraps to 4. FmtIntZero pads in front of the
    // sign, hence 00-7. The string conversions take the longest usable start, so '12abc' is 12 and
    // 'abc' is 0, and eleven nines come out as nine.
    const Case cases[] = {
        {"Sqrt(2.25)", "1.5"},
        {"Frac(-1.25)", "-0.25"},
        {"IntToExt(3) / 2.0", "1.5"},
        {"Trunc(-1.7)", "-1"},
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Round(-2.5)", "-2"},
        {"RoundExt(1.125, 2)", "1.12"},
        {"RoundExt(1250.0, -2)", "1200"},
        {"RoundExt(1.23456, 9)", "1.23456"},
        {"RoundExt(3.5, 0)", "3"}, // the fraction alone is rounded: 0.5 to the even 0
        {"FmtInt(0, 4)", "    "},
        {"FmtInt(42, 5)", "   42"},
        {"FmtInt(123456, 4)", "XXXX"},
        {"FmtInt(7, 260)", "   7"},
        {"FmtIntZero(42, 5)", "00042"},
        {"FmtIntZero(-7, 4)", "00-7"},
        {"FmtExt(3.14159, 8, 2)", "    3.14"},
        {"FmtExt(12345.6, 4, 1)", "XXXX"},
        {"FmtExtFrac(12.5, 6)", "  12.5"},
        {"FmtExtFrac(12.0, 6)", "    12"},
        {"FmtExtFrac(123.4, 2)", "XX"},
        {"FmtExtFrac(0.0, 3)", "   "},
        {"FmtMoney(1234567.5, 12, 1)", " 1,234,567.5"},
        {"FmtMoney(-123456.0, 10, 0)", "  -123,456"},
        {"FmtMoney(-123.0, 6, 0)", "  -123"},
        {"FmtMoney(1234567.0, 5, 0)", "XXXXX"},
        {"StrInt('  -42')", "-42"},
        {"StrInt('$1F')", "31"},
        {"StrInt('12abc')", "12"},
        {"StrInt('abc')", "0"},
        {"StrInt('99999999999')", "999999999"},
        {"StrExt('2.5')", "2.5"},
        {"StrExt(' -1.5e2x')", "-150"},
        {"StrExt('x')", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(writeOf(c.expression), QString::fromUtf8(c.written));
    }
}

TEST_F(BuiltinsTest, TwoDigitDates)
{
    // Day 0 is 01/01/00, and year 00 is a leap year, so day 365 is still 31/12/00 and day 366
    // opens year 01. Negative day counts are treated as 0. Months count as year * 12 + month:
    // 15/12/05 gives 5 * 12 + 12 = 72. Back from month 50, which is 4 * 12 + 2, the flag false
    // gives the last day, 29/02/04; true gives the first day of the month. DateToKey puts the year
    // first, so keys sort by date as plain text.
    const Case cases[] = {
        {"DateToDays('01/01/00')", "0"},
        {"DaysToDate(0)", "01/01/00"},
        {"DateToDays('31/12/00')", "365"},
        {"DaysToDate(365)", "31/12/00"},
        {"DaysToDate(366)", "01/01/01"},
        {"DaysToDate(DateToDays('29/02/04'))", "29/02/04"},
        {"DaysToDate(DateToDays('01/03/05'))", "01/03/05"},
        {"DaysToDate(-5)", "01/01/00"},
        {"DaysToPeriod(400)", "04/01/01"},
        {"DaysToPeriod(-3)", "00/00/00"},
        {"SubDate('01/02/00', '01/01/00')", "00/01/00"},
        {"DateToMonths('15/12/05')", "72"},
        {"MonthsToDate(72, false)", "31/12/05"},
        {"MonthsToDate(24, false)", "31/12/01"},
        {"MonthsToDate(25, true)", "01/01/02"},
        {"MonthsToDate(50, false)", "29/02/04"},
        {"DateToKey('15/12/05')", "05/12/15"},
        {"DateToKey('')", ""},
        {"CmpDate('01/01/01', '31/12/00')", "1"},
        {"CmpDate('31/12/00', '01/01/01')", "-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(writeOf(c.expression), QString::fromUtf8(c.written));
    }
    // DateStr depends on the clock, so only its shape is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(writeOf("DateStr"))
                    .hasMatch());
}

TEST_F(BuiltinsTest, EqualMask)
{
    // A star at the end accepts longer texts with the same beginning, and without it the texts
    // must be equal. A bare star or an empty mask matches nothing here, not even the empty string.
    const std::pair<const char *, bool> cases[] = {
        {"'AB*', 'ABC'", true}, {"'AB', 'ABC'", false}, {"'*', 'X'", false},
        {"'', ''", false},      {"'AB', 'AB'", true},   {"'AB*', 'A'", false},
    };
    for (const auto &[args, expected] : cases) {
        SCOPED_TRACE(args);
        // The result is read from a boolean variable as 0 or 1, so the check does not depend on
        // how write shows a boolean.
        const auto scope = run(std::string("var b: boolean; begin b := EqualMask(") + args + ") end.");
        EXPECT_EQ(var(*scope, "b").u.bln, expected ? 1 : 0);
    }
}

TEST_F(BuiltinsTest, WordsAndLinesAreCutOffAStringVariable)
{
    // Both functions take addresses because they shorten the source variable by what they return.
    // #39 is the apostrophe, so the quoted 'two words' counts as one word. StrCarry then works
    // down one string: after l1 it holds "three longword", after l2 "e longword", after l3
    // "longword" and after l4 "gword".
    const auto scope = run("var s, w, w2, rest, l1, l2, l3, l4, left: string; ok, none: boolean; t: string;\n"
                           "begin\n"
                           "  s := '  first ' + #39 + 'two words' + #39 + ' last';\n"
                           "  ok := NextWord(@s, @w); ok := NextWord(@s, @w2); rest := s;\n"
                           "  t := '   '; none := NextWord(@t, @w);\n"
                           "  s := 'one two~three longword';\n"
                           "  l1 := StrCarry(@s, 10, '', false, false);\n"
                           "  l2 := StrCarry(@s, 4, '', true, false);\n"
                           "  l3 := StrCarry(@s, 4, '', false, true);\n"
                           "  l4 := StrCarry(@s, 4, '', false, true);\n"
                           "  left := s\n"
                           "end.");
    EXPECT_EQ(var(*scope, "w2").str.view(), "two words");
    EXPECT_EQ(var(*scope, "rest").str.view(), " last");
    EXPECT_EQ(var(*scope, "none").u.bln, 0);
    EXPECT_EQ(var(*scope, "w").str.view(), "first");       // untouched when nothing is left
    EXPECT_EQ(var(*scope, "l1").str.view(), "one two   "); // "~" breaks before a later blank would
    EXPECT_EQ(var(*scope, "l2").str.view(), "thre");       // no blank: cut at W
    EXPECT_EQ(var(*scope, "l3").str.view(), "e   ");       // at the last blank, which is consumed
    EXPECT_EQ(var(*scope, "l4").str.view(), "lon-");       // hyphenated: "g" starts the next line
    EXPECT_EQ(var(*scope, "left").str.view(), "gword");

    // A width of 0 still cuts one character, so a loop over the lines ends.
    const auto zero =
        run("var s, l: string; n: longint;\n"
            "begin s := 'abc'; while Length(s) > 0 do begin l := StrCarry(@s, 0, '', false, true); n := n + 1 end end.",
            1000);
    // One call each for a, b and c.
    EXPECT_EQ(var(*zero, "n").u.lng, 3);
}

TEST_F(BuiltinsTest, TypedAccessThroughPointers)
{
    // PtrX functions store through an address and XPtr functions load from one. p holds the
    // address of l, so LongIntPtr(PointerPtr(@p)) takes two steps to reach the 7. Storing through
    // nil is ignored, and loading through nil gives zero, nil or an empty string.
    const auto scope = run("var e, re: extended; l, rl: longint; s, rs: string; b: boolean; p, rp: pointer;\n"
                           "    zero: extended; empty: string;\n"
                           "begin\n"
                           "  PtrExtended(@e, 1.5); PtrLongInt(@l, 7); PtrString(@s, 'txt'); PtrBoolean(@b, true);\n"
                           "  PtrPointer(@p, @l);\n"
                           "  re := ExtendedPtr(@e); rs := StringPtr(@s); rl := LongIntPtr(PointerPtr(@p));\n"
                           "  PtrLongInt(nil, 5); PtrString(nil, 'x'); rp := PointerPtr(nil);\n"
                           "  zero := ExtendedPtr(nil); empty := StringPtr(nil)\n"
                           "end.");
    // 1.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(var(*scope, "re").u.ext, 1.5L);
    EXPECT_EQ(var(*scope, "rl").u.lng, 7);
    EXPECT_EQ(var(*scope, "rs").str.view(), "txt");
    EXPECT_EQ(var(*scope, "b").u.bln, 1);
    EXPECT_EQ(var(*scope, "rp").u.ptr, 0u);
    EXPECT_EQ(var(*scope, "zero").u.ext, 0.0L);
    EXPECT_EQ(var(*scope, "empty").str.len, 0);

    // From 'abcdef', three characters starting at 2 are removed, which leaves 'aef'. A start
    // beyond the end or a count of 0 changes nothing.
    const auto deleted = run("var s, t: string; begin s := 'abcdef'; Delete(@s, 2, 3); t := 'abc'; Delete(@t, 9, 1);\n"
                             "  Delete(@t, 1, 0) end.");
    EXPECT_EQ(var(*deleted, "s").str.view(), "aef");
    EXPECT_EQ(var(*deleted, "t").str.view(), "abc");
}

TEST_F(BuiltinsTest, ScopesAndIdentifiersAtRunTime)
{
    // Has to be there before the script runs, since SetVar only fills variables that exist and
    // answers false for others, as 'NOSUCH' shows.
    ASSERT_TRUE(GlobalIdents()->AddVar("RetV", Tag::String));
    const auto scope =
        run("var s: string; found, again, twice, known, unknown, freed, lower: boolean; p: pointer; n: longint;\n"
            "begin\n"
            "  s := 'chart result';\n"
            "  found := SetVar(@GLOBAL, 'RETV', @s);\n"
            "  unknown := SetVar(@MAIN, 'NOSUCH', nil);\n"
            "  known := SearchIdent(@MAIN, 'n', @p); PtrLongInt(p, 9);\n"
            "  again := AddIdent(@MAIN, 'TMP', 33, @n); twice := AddIdent(@MAIN, 'tmp', 33, nil);\n"
            "  lower := FreeIdent(@MAIN, 'tmp'); freed := FreeIdent(@MAIN, 'TMP')\n"
            "end.");
    TIdentVar *retv = nullptr;
    ASSERT_TRUE(GlobalIdents()->SearchIdent("RETV", retv));
    EXPECT_EQ(retv->storage().str.view(), "chart result");
    EXPECT_EQ(var(*scope, "found").u.bln, 1);
    EXPECT_EQ(var(*scope, "unknown").u.bln, 0);
    EXPECT_EQ(var(*scope, "known").u.bln, 1);
    // SearchIdent returned the address of n in p, and the 9 was written through it.
    EXPECT_EQ(var(*scope, "n").u.lng, 9);
    EXPECT_EQ(var(*scope, "again").u.bln, 1);
    // Adding ignores case, so 'tmp' collides with the 'TMP' added just before.
    EXPECT_EQ(var(*scope, "twice").u.bln, 0);
    EXPECT_EQ(var(*scope, "lower").u.bln, 0); // stored names are upper case
    EXPECT_EQ(var(*scope, "freed").u.bln, 1);
    EXPECT_FALSE(scope->IdentTab().find("TMP"));
}

TEST_F(BuiltinsTest, DefIdentCompilesAFileAndFindsItsFunction)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Set before the script runs, because this is the folder where DefIdent finds '@sq' as sq.trn.
    host.folder = dir.path();
    QFile f(QDir(dir.path()).filePath("sq.trn"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("func Sq(x: longint): longint; begin Sq := x * x end; begin end.");
    // Closing flushes the source to disk before the script reads it back.
    f.close();
    // On success p points to the compiled function, which exec calls with 5 and whose 25 goes to
    // r. A missing file and a nil scope both make DefIdent return false.
    const auto scope = run("var p: pointer; r: longint; ok, missing, none: boolean;\n"
                           "begin ok := DefIdent('@sq', @p, @MAIN); exec(p, @r, 5);\n"
                           "  missing := DefIdent('@nofile', nil, @MAIN); none := DefIdent('@sq', nil, nil) end.");
    EXPECT_EQ(var(*scope, "ok").u.bln, 1);
    EXPECT_EQ(var(*scope, "r").u.lng, 25);
    EXPECT_EQ(var(*scope, "missing").u.bln, 0);
    EXPECT_EQ(var(*scope, "none").u.bln, 0);
    EXPECT_TRUE(host.errors.isEmpty()); // a missing file is not reported
}

TEST_F(BuiltinsTest, MessagesAndInput)
{
    // One line for two Readln calls: the first uses it up, and the second finds no input and must
    // still return.
    host.lines << QStringLiteral("typed");
    const auto scope = run("var r: longint; begin r := MsgInfo('Готово'); Readln; Readln end.");
    EXPECT_EQ(var(*scope, "r").u.lng, 0);
    EXPECT_EQ(host.infos, QStringList{QStringLiteral("Готово")});
    EXPECT_TRUE(host.lines.isEmpty());
}

TEST_F(BuiltinsTest, BuiltinsAreDeclaredOnFirstUseUnderAnyCase)
{
    // The count shows that a test begins with an empty global table and that a built-in enters it
    // only when a script names it. Two spellings then share a single upper-case entry.
    EXPECT_EQ(GlobalIdents()->IdentTab().count(), 0);
    EXPECT_EQ(writeOf("longintptr(nil) + LONGINTPTR(nil)"), QStringLiteral("0"));
    EXPECT_EQ(GlobalIdents()->IdentTab().count(), 1);
    EXPECT_TRUE(GlobalIdents()->IdentTab().find("LONGINTPTR"));
}

} // namespace
} // namespace scripttest
