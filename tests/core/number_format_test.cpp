#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
