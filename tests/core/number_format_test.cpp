#include "core/decimal.h"
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr core::NumberSymbols<char> Point{'.', ' '};

// The rules the clients' and the server libraries' masks once wrote apart and
// differently; each case is where the two disagreed.
TEST(NumberMaskTest, OneRuleWhereTheClientsAndTheServerOnceDiffered)
{
    struct Case
    {
        const char *mask;
        double value;
        const char *expected;
    };
    const Case cases[] = {
        {"'Sum: '0.00", -5, "Sum: -5.00"},     // the minus goes before the number, not before the text
        {"0.00;(0.0);'zero'", -0.04, "(0.0)"}, // zero is what the first section shows as zero
        {"0.00;(0.0);'zero'", -0.004, "zero"},
        {";(0)", 12.5, "12.5"},         // an empty section gives the general text
        {"'many'", 12, "many"},         // a section without digit places only its text
        {"0;(0)", -1e25, "-1E25"},      // too long for fixed point: the general text keeps its sign
        {".00E+00", 12345, "1.23E+04"}, // one integer digit at least
        {"#.##E+00", 0, "0E+00"},
        {"0.0E+00 0#", 1500, "1.5E+03 0#"}, // after the exponent everything is text
        {"0.00.", 1.5, "1.50."},            // only the first point is the decimal point
        {"#,##0", -1234567, "-1 234 567"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::formatNumberMask(c.value, std::string_view(c.mask), Point), c.expected) << c.mask;
}

TEST(NumberMaskTest, BothCharacterWidthsWriteTheSameText)
{
    constexpr core::NumberSymbols<char16_t> Wide{u',', u'\u00A0'};
    EXPECT_EQ(core::formatNumberMask(1234.5, std::u16string_view(u"#,##0.00 'руб.'"), Wide), u"1\u00A0234,50 руб.");
    EXPECT_EQ(core::formatNumberMask(1234.5, std::string_view("#,##0.00 '\xF0\xF3\xE1.'"), Point),
              "1 234.50 \xF0\xF3\xE1.");
}

TEST(NumberTextTest, FixedAndGeneralTexts)
{
    EXPECT_EQ(core::formatFixed(-1234.5, 2, Point), "-1234.50");
    EXPECT_EQ(core::formatFixed(-0.004, 2, Point), "0.00");
    EXPECT_EQ(core::formatFixed(0.5, 0, Point), "1");
    EXPECT_EQ(core::formatFixed(9.995, 2, Point), "10.00");
    EXPECT_EQ(core::formatFixed(std::nan(""), 2, Point), "NAN");
    EXPECT_EQ(core::formatGeneral(-HUGE_VAL, Point), "-INF");
    EXPECT_EQ(core::formatGeneral(-0.0, Point), "0");
    EXPECT_EQ(core::formatGeneral(0.00012, Point), "0.00012");
    EXPECT_EQ(core::formatGeneral(0.000012, Point), "1.2E-5");
    EXPECT_EQ(core::formatGeneral(999999999999999.9, Point), "1E15");
}

// The digits a double's 15 significant ones are, as printf's "%.14e" rounds
// them (to the nearest, an exact tie to the even digit), trailing zeros
// dropped, and the decimal exponent of the first.
std::string printfDigits(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    std::string digits;
    const char *p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits + " e" + std::to_string(std::atoi(p + 1) + 1);
}

std::string decimalDigits(double value)
{
    const core::Decimal d = core::Decimal::of(value);
    std::string digits;
    for (int i = 0; i < d.digitCount(); ++i)
        digits += d.digitAt(i);
    return digits + " e" + std::to_string(d.exponent());
}

TEST(DecimalTest, FifteenDigitsAreRoundedAsPrintfRoundsThem)
{
    const double cases[] = {0.1,
                            0.2 + 0.1,
                            1.0 / 3,
                            2.0 / 3,
                            1e15 + 5,
                            1e15 + 15,
                            1e15 + 25, // exact ties go to the even digit
                            9.999999999999995e22,
                            9.9999999999999999e22,
                            0.125,
                            1234.5,
                            -1234.5,
                            5e-324,
                            DBL_MIN,
                            DBL_MAX,
                            1e-5,
                            123456789012345678.0,
                            0.30000000000000004,
                            100,
                            1e300};
    for (const double value : cases)
        EXPECT_EQ(decimalDigits(value), printfDigits(value)) << value;
    // and any double at all
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value) && value != 0) {
            ASSERT_EQ(decimalDigits(value), printfDigits(value)) << value;
        }
    }
    EXPECT_TRUE(core::Decimal::of(0.0).isZero());
    EXPECT_TRUE(core::Decimal::of(-0.0).negative());
}

} // namespace
