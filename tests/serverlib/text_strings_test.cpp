// String, version-suffix, number and session functions of both text
// libraries, through SQL on a database that declares only that module.
#include "tests/serverlib/text_module_fixture.h"

using udftest::NumberCase;
using udftest::TextCase;
using udftest::TextModuleTest;

TEST_P(TextModuleTest, StringFunctionsFollowTheirCuttingAndBoundaryRules)
{
    // Positions count from 1. ACOPYSTR treats 0 as 1, while ADELSTR then deletes nothing. ACATSTR
    // and ADELSTR work within 255 characters: 300 letters are cut to 255 before one is deleted,
    // leaving 254. Aligning to a shorter width keeps the last characters on the right and the
    // first on the left. CHR takes its code modulo 256, so 321 - 256 = 65 gives "A". SCHDEL drops
    // characters from anywhere in the text; of the ten digits in the first sample only 4 and 9
    // stay.
    expectTexts({
        {"ACATSTR(rpad('', 200, 'a'), rpad('', 100, 'b'))", std::string(200, 'a') + std::string(55, 'b')},
        {"ACATSTR(rpad('', 300, 'a'), 'b')", std::string(255, 'a')},
        {"ACOPYSTR('abcdef', 0, 3)", "abc"},
        {"ACOPYSTR('abc', 5, 1)", ""},
        {"ACOPYSTR('abcdef', 2, 100)", "bcdef"},
        {"ACOPYSTR('abcdef', 3, -1)", ""},
        {"ACOPYSTR('абвгд', 2, 2)", "бв"},
        {"ADELSTR('abcdef', 2, 3)", "aef"},
        {"ADELSTR('abcdef', 4, 100)", "abc"},
        {"ADELSTR('abc', 0, 1)", "abc"},
        {"ADELSTR('abc', 4, 1)", "abc"},
        {"ADELSTR('abc', 2, 0)", "abc"},
        {"ADELSTR(rpad('', 300, 'a'), 1, 1)", std::string(254, 'a')},
        {"AFIRSTWORD(';;a;b', ';')", "a"},
        {"ADELFIRSTWORD(';;a;;b', ';')", "b"},
        {"AFIRSTWORD(';;;', ';')", ""},
        {"ADELFIRSTWORD(';;;', ';')", ""},
        {"AFIRSTWORD('один два', '')", "один два"},
        {"ATRIM('  a b  ')", "a b"},
        {"ATRIM('   ')", ""},
        {"AALIGNRIGHT('12345', 3)", "345"},
        {"AALIGNRIGHT('ab', 4)", "  ab"},
        {"AALIGNLEFT('ab', 4)", "ab  "},
        {"AALIGNLEFT('12345', 3)", "123"},
        {"AALIGNLEFT('ab', -1)", ""},
        {"ALENSTR(AALIGNLEFT('ab', 6000))", "5000"},
        {"AUPCASESTR('ёлка')", "ёЛКА"},
        {"AUPCASESTR('Hello, мир!')", "HELLO, МИР!"},
        {"UPCASESTR('ёжик Ёж')", "ёЖИК ЁЖ"},
        {"CHR(65)", "A"},
        {"CHR(321)", "A"},
        {"CHR(0)", ""},
        {"CHR(233)", "й"},
        {"SCHDEL('Ф-12.345/67,8*9+0 xyzё')", "49 xyё"},
        {"SCHDEL('Дом 4, кв. 19')", "Д 4  9"},
    });
    // The text sought comes first and the text searched second. An empty search text counts as not
    // found and gives 0.
    EXPECT_EQ(number("APOSSTR('cd', 'abcdef')"), 3);
    EXPECT_EQ(number("APOSSTR('x', 'abc')"), 0);
    EXPECT_EQ(number("APOSSTR('', 'abc')"), 0);
    // These six letters take twelve bytes in UTF-8; the answer 6 shows that the library receives
    // one byte per character.
    EXPECT_EQ(number("ALENSTR('привет')"), 6);
}

// Input is taken whole or not at all: '12a' gives 0, not 12. Hexadecimal digits after '$' fill a
// 32-bit pattern, so $FFFFFFFF is -1, while decimal 2147483648 is out of range and gives 0. A
// result of 0 therefore does not tell a failure from a real zero.
TEST_P(TextModuleTest, StrToIntReadsDecimalAndHexOrGivesZero)
{
    expectNumbers({
        {"ASTRTOINT('123')", 123},
        {"ASTRTOINT('-45')", -45},
        {"ASTRTOINT('+7')", 7},
        {"ASTRTOINT('$1F')", 31},
        {"ASTRTOINT('$FFFFFFFF')", -1},
        {"ASTRTOINT('-2147483648')", -2147483648.0},
        {"ASTRTOINT('2147483648')", 0},
        {"ASTRTOINT('12a')", 0},
        {"ASTRTOINT('')", 0},
        {"ASTRTOINT('-')", 0},
        {"ASTRTOINT('$')", 0},
    });
}

// The arguments are the text, the rate, the amount, the line-break mode and a flag that asks for
// the phrase. Rate 0 leaves out only the percentage, but amount 0 leaves out the whole phrase.
// Kopecks always show two digits, so 0.05 reads "05 коп.". In mode 1 a CR LF pair becomes one
// space and the final LF disappears; mode 2 keeps the CR.
TEST_P(TextModuleTest, VatPhraseIsAppendedAndLineBreaksFlattened)
{
    expectTexts({
        {"ANDSSTR('Оплата по счету', 20, 1234.5, 0, 1)", "Оплата по счету В т.ч. НДС 20% 1234 руб. 50 коп."},
        {"ANDSSTR('Счет', 0, 10, 0, 1)", "Счет В т.ч. НДС 10 руб. 00 коп."},
        {"ANDSSTR('Счет', 18, 0.05, 0, 1)", "Счет В т.ч. НДС 18% 0 руб. 05 коп."},
        {"ANDSSTR('Счет', 0, 0, 0, 1)", "Счет"},
        {"ANDSSTR('Счет', 20, 100, 0, 0)", "Счет"},
        {"ANDSSTR('a' || ascii_char(13) || ascii_char(10) || 'b' || ascii_char(10), 0, 0, 1, 0)", "a b"},
        {"ANDSSTR('a' || ascii_char(13) || 'b', 0, 0, 2, 0)", "a\rb"},
    });
}

// A suffix is recognised by "-" in the fourth place from the end. ATESTISP accepts a name without
// a suffix but rejects "-000" and a suffix that is not a number; AGETISP reads such a suffix as 0.
TEST_P(TextModuleTest, VersionSuffixesAreMadeReadRemovedAndTested)
{
    expectTexts({
        {"AGENISP(0)", ""},
        {"AGENISP(7)", "-007"},
        {"AGENISP(12)", "-012"},
        {"AGENISP(1234)", "-1234"},
        {"ADELISP('ПЛАН-012')", "ПЛАН"},
        {"ADELISP('ABC')", "ABC"},
        {"ADELISP('-12')", "-12"},
    });
    expectNumbers({
        {"AGETISP('ПЛАН-012')", 12},
        {"AGETISP('ABC')", 0},
        {"AGETISP('ABC-X12')", 0},
        {"ATESTISP('ABC')", 1},
        {"ATESTISP('ПЛАН-012')", 1},
        {"ATESTISP('ABC-000')", 0},
        {"ATESTISP('ABC-X12')", 0},
        {"ATESTISP('ABC-12')", 1}, // no suffix: "-" is not fourth from the end
    });
}

// For digits of 0 or more the whole part is set aside and the fraction is rounded half to even:
// 3.5 is 3 plus 0.5, and 0.5 goes to 0, giving 3. With negative digits the whole number is
// rounded: 1250 is 12.5 hundreds and gives 1200, 1350 is 13.5 and gives 1400. ASUMMACURRENCY
// divides by the rate and ASUMMARUB multiplies by it, depending on the first argument; a zero
// divisor or an overflowing product gives 0.
TEST_P(TextModuleTest, RoundingRoundsOnlyTheFractionForNonNegativeDigits)
{
    expectNumbers({
        {"AROUNDEXT(2.5, 0)", 2},
        {"AROUNDEXT(3.5, 0)", 3},
        {"AROUNDEXT(1.125, 2)", 1.12},
        {"AROUNDEXT(1250, -2)", 1200},
        {"AROUNDEXT(1350, -2)", 1400},
        {"AROUNDEXT(1.23456789123, 9)", 1.23456789123},
        {"AROUNDEXT(987654321012, -2)", 987654321000},
        {"ASUMMACURRENCY(0, 100, 0)", 0},
        {"ASUMMACURRENCY(0, 100, 3)", 33.33},
        {"ASUMMACURRENCY(1, 12.3456, 3)", 12.35},
        {"ASUMMARUB(1, 10, 2.5)", 25},
        {"ASUMMARUB(0, 12.3456, 0)", 12.35},
        {"ASUMMARUB(1, 1e300, 1e300)", 0},
    });
}

// ATRUNCEXT clamps to the 32-bit range, while AGETINT carries larger whole numbers. AMOD takes the
// sign of the dividend. Its case of -2147483648 and -1 matters because the quotient does not fit
// 32 bits and the plain C++ operation is undefined.
TEST_P(TextModuleTest, ArithmeticFunctionsGuardTheirFailures)
{
    expectNumbers({
        {"ATRUNCEXT(-3.7)", -3},
        {"ATRUNCEXT(1e12)", 2147483647},
        {"ATRUNCEXT(-1e12)", -2147483648.0},
        {"AGETINT(123456789012.9)", 123456789012},
        {"AGETINT(-2.9)", -2},
        {"AABS(-2.5)", 2.5},
        {"AANDBIT(12, 10)", 8},
        {"AMOD(-7, 3)", -1},
        {"AMOD(7, -3)", 1},
        {"AMOD(7, 0)", 0},
        {"AMOD(-2147483648, -1)", 0},
        {"AHOWMANYTOHOWMANYVIS(10, 4)", 2.5},
        {"AHOWMANYTOHOWMANYVIS(10, 0)", 0},
    });
}

// The arguments are value, width and decimals. 123.46 needs six places, so width 5 is filled with
// X instead of showing a cut number. Widths above 255 are reduced to 255, and zero or negative
// ones give an empty text.
TEST_P(TextModuleTest, FixedPointTextIsRightAlignedOrFilledWithX)
{
    expectTexts({
        {"AFMTEXT(123.456, 5, 2)", "XXXXX"},
        {"AFMTEXT(1.5, 6, 2)", "  1.50"},
        {"AFMTEXT(-1.005, 7, 2)", "  -1.01"},
        {"AFMTEXT(2.5, 3, 0)", "  3"},
        {"AFMTEXT(3, 0, 0)", ""},
        {"AFMTEXT(3, -4, 2)", ""},
        {"AFMTEXT(1e300, 255, 2)", std::string(255, 'X')},
        {"ALENSTR(AFMTEXT(1, 1000, 1))", "255"},
    });
}

TEST_P(TextModuleTest, SessionValuesAreStoredAndReadBack)
{
    EXPECT_EQ(number("SETCDCLIENTUSER(42)"), 42);
    EXPECT_EQ(number("GETCDCLIENTUSER()"), 42);
    EXPECT_EQ(number("SETCDCLIENTUSERGROUP(-3)"), -3);
    EXPECT_EQ(number("GETCDCLIENTUSERGROUP()"), -3);
    // Read again after the group was set, to show that the two numbers are stored apart.
    EXPECT_EQ(number("GETCDCLIENTUSER()"), 42);

    // Clearing the user first makes AGETUSEREXT fall back to its argument; once a name is stored,
    // the argument is ignored.
    EXPECT_EQ(text("ASETUSER('')"), "");
    EXPECT_EQ(text("AGETUSEREXT('гость')"), "гость");
    EXPECT_EQ(text("ASETUSER('бухгалтер')"), "бухгалтер");
    EXPECT_EQ(text("AGETUSER()"), "бухгалтер");
    EXPECT_EQ(text("AGETUSEREXT('гость')"), "бухгалтер");

    // The clients bind their values as parameters; a quote is just a character.
    EXPECT_EQ(text("SETUSERFIO(?)", {"О'Брайен И.И."}), "О'Брайен И.И.");
    EXPECT_EQ(text("GETUSERFIO()"), "О'Брайен И.И.");
    EXPECT_EQ(text("SETUSERNAMEGROUP(?)", {"ADMINS"}), "ADMINS");
    EXPECT_EQ(text("GETUSERNAMEGROUP()"), "ADMINS");
    EXPECT_EQ(number("SETCDCLIENTUSER(?)", {"7"}), 7);
}

// The arguments are slot, amount and mode: 1 sets, 0 adds, and adding 0 simply reads. The cases
// build on each other and must run in this order: 5, then 5 + 2 = 7. Slots 10 and -1 give -777777,
// and adding 1 to 2147483647 wraps to -2147483648.
TEST_P(TextModuleTest, CountersAreSetAddedAndRangeChecked)
{
    expectNumbers({
        {"FLAGEXEC(3, 5, 1)", 5},
        {"FLAGEXEC(3, 2, 0)", 7},
        {"FLAGEXEC(3, 0, 0)", 7},
        {"FLAGEXEC(4, 0, 0)", 0},
        {"FLAGEXEC(3, 0, 1)", 0},
        {"FLAGEXEC(10, 1, 0)", -777777},
        {"FLAGEXEC(-1, 1, 0)", -777777},
        {"FLAGEXEC(9, 2147483647, 1)", 2147483647},
        {"FLAGEXEC(9, 1, 0)", -2147483648.0},
    });
}

// This covers only tests registered under TextModuleTest itself; a suite derived from it needs an
// instantiation of its own.
INSTANTIATE_TEST_SUITE_P(Modules, TextModuleTest,
                         ::testing::Values(udftest::textudfModule(), udftest::textudfplusModule()),
                         udftest::moduleName);
