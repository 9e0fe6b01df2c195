/*
 * Checks how numbers become text: formatFloat follows a pattern, floatToStr picks the shortest
 * form within fifteen digits. Both take a settings object or fall back on the process-wide one,
 * and both paths are tested.
 */
#include "platform/rtl/number_format.h"

#include <gtest/gtest.h>

namespace {

// Settings with visible separators, so the expected texts read plainly.

rtl::FormatSettings plain()
{
    rtl::FormatSettings s = rtl::FormatSettings::russian();
    s.thousandSeparator = QLatin1Char(' ');
    return s;
}

TEST(FormatFloatTest, PatternsOfTheClients)
{
    struct Case
    {
        const char *pattern;
        double value;
        const char *expected;
    };
    // The value 1.005 is stored slightly below 1.005, so rounding the stored value would give
    // 1,00; cut to fifteen digits first, it is a true half and goes up. A 0 placeholder forces a
    // digit and # drops it when it is not needed, so # shows nothing for zero. An empty pattern
    // gives 1,5 for 1.5.
    const Case cases[] = {
        {"#,##0.00", 1234567.5, "1 234 567,50"},
        {"#,##0.00", -1234.5, "-1 234,50"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", 0.0, "0,00"},
        {"#,##0.00", 999.995, "1 000,00"},
        {"0.00", 1.005, "1,01"}, // 15 significant digits decide, not the binary noise
        {"0.00", 2.675, "2,68"},
        {"0.00", -0.001, "0,00"}, // no minus before a zero
        {"0", 2.5, "3"},          // halves away from zero
        {"0", -2.5, "-3"},
        {"#.##", 0.5, ",5"},
        {"#.##", 12.0, "12"}, // no separator without fraction digits
        {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.256, "1,26"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"0 'руб.'", 12, "12 руб."},
        {"\"№\"0", 5, "№5"},
        {"#,##0", 1000000, "1 000 000"},
        {"0.00;(0.00)", -3.5, "(3,50)"},
        {"0.00;(0.00);'ноль'", 0.0, "ноль"},
        {"0.00;;'ноль'", 0.001, "ноль"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"00.00E+00", 12345, "12,35E+03"},
        {"0.0E-0", 0.00012, "1,2E-4"},
        {"0.0E-0", 1200, "1,2E3"},
        {"", 1.5, "1,5"},
    };
    const rtl::FormatSettings s = plain();
    for (const Case &c : cases)
        EXPECT_EQ(rtl::formatFloat(QString::fromUtf8(c.pattern), c.value, s), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
}

TEST(FormatFloatTest, UsesTheProcessWideSeparators)
{
    rtl::FormatSettings &s = rtl::formatSettings();
    // This must be a copy, not a second reference, because the lines below overwrite the shared
    // object and the final check needs the old separators.
    const rtl::FormatSettings saved = s;
    s.decimalSeparator = QLatin1Char('.');
    s.thousandSeparator = QLatin1Char(',');
    EXPECT_EQ(rtl::formatFloat(u"#,##0.00", 1234.5), QStringLiteral("1,234.50"));
    EXPECT_EQ(rtl::floatToStr(0.25), QStringLiteral("0.25"));
    s = saved;
    EXPECT_EQ(rtl::formatFloat(u"#,##0.00", 1234.5), QString::fromUtf8("1\u00A0234,50"));
}

TEST(FloatToStrTest, FifteenSignificantDigits)
{
    struct Case
    {
        double value;
        const char *expected;
    };
    // The values sit on both sides of each switch to exponent form: 123456789012345 has fifteen
    // digits and stays plain, 1e15 has sixteen and does not.
    const Case cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-12.5, "-12,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1,5E20"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-2.5e-7, "-2,5E-7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rtl::floatToStr(c.value, plain()), QString::fromUtf8(c.expected)) << c.value;
}

} // namespace
