/*
 * Tests the formatting of numbers into fixed-width text and the parsing of text in which empty
 * means zero. The fixed-width functions share two conventions: a number that does not fit becomes
 * a row of X, and some show zero as blanks.
 */
#include "shell/helpers/number_format.h"

#include <gtest/gtest.h>

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(NumberFormatTest, WholeNumbersInFixedWidths)
{
    EXPECT_EQ(shell::IntToStrWidth(123456, 4), u("XXXX"));
    // Zero leaves the column blank instead of showing a digit.
    EXPECT_EQ(shell::IntToStrWidth(0, 4), u("    "));
    EXPECT_EQ(shell::IntToStrWidth(-12, 4), u(" -12"));
    EXPECT_EQ(shell::IntToStrWidth(1234, 4), u("1234"));
    EXPECT_EQ(shell::IntToStrZeroPad(7, 3), u("007"));
    // The zeros go in front of the finished text, sign included, so -7 becomes "00-7". Zero
    // padding also never cuts: 12345 keeps five digits at width 3.
    EXPECT_EQ(shell::IntToStrZeroPad(-7, 4), u("00-7"));
    EXPECT_EQ(shell::IntToStrZeroPad(12345, 3), u("12345"));
}

TEST(NumberFormatTest, FloatsInFixedWidths)
{
    struct Case
    {
        const char *actual, *expected;
    };
    // Halves round away from zero, so -2.5 gives -3. The double nearest to 1.005 lies slightly
    // below it, yet the result must be 1.01, so rounding cannot rely on the binary value alone.
    // Trimmed numbers may lose decimals to fit, but get X when the whole part is too wide.
    // Grouping must not put a comma right after the sign, and its commas count towards the width:
    // 1,234,567.00 needs 12 places and fails at 10.
    const QString cases[][2] = {
        {shell::FloatToStrWidth(8, 2, 3.14159), u("    3.14")},
        {shell::FloatToStrWidth(4, 2, 123.456), u("XXXX")},
        {shell::FloatToStrWidth(6, 0, -2.5), u("    -3")},
        {shell::FloatToStrWidth(6, 2, 1.005), u("  1.01")},
        {shell::FloatToStrTrimmed(6, 12.5), u("  12.5")},
        {shell::FloatToStrTrimmed(6, 12), u("    12")},
        {shell::FloatToStrTrimmed(2, 123.4), u("XX")},
        {shell::FloatToStrTrimmed(4, 0), u("    ")},
        {shell::FloatToStrTrimmed(3, 0.123456), u("0.1")}, // 5 characters, cut to 3
        {shell::FloatToStrGrouped(12, 1, 1234567.5), u(" 1,234,567.5")},
        {shell::FloatToStrGrouped(12, 1, -123456.0), u("  -123,456.0")},
        {shell::FloatToStrGrouped(8, 2, -123.0), u(" -123.00")},
        {shell::FloatToStrGrouped(10, 2, 1234567.0), u("XXXXXXXXXX")},
        {shell::FloatToStrGrouped(7, 0, 999.0), u("    999")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c[0], c[1]);
}

TEST(NumberFormatTest, EmptyTextIsZero)
{
    // The starting value is not 0, so the check shows that an empty text really writes the result.
    int n = -1;
    EXPECT_TRUE(shell::TryStrToIntEmpty(QString(), n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(shell::TryStrToIntEmpty(u("-42"), n));
    EXPECT_EQ(n, -42);
    EXPECT_FALSE(shell::TryStrToIntEmpty(u("4 2"), n));
    std::uint16_t w = 1;
    EXPECT_TRUE(shell::TryStrToWordEmpty(QString(), w));
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(shell::TryStrToWordEmpty(u("65535"), w));
    EXPECT_EQ(w, 65535);
    // 65535 is the largest 16-bit value; 65536 and -1 must be refused rather than wrapped around.
    EXPECT_FALSE(shell::TryStrToWordEmpty(u("65536"), w));
    EXPECT_FALSE(shell::TryStrToWordEmpty(u("-1"), w));
}

} // namespace
