/*
 * Checks text to number conversion, where the try functions return an optional and the others
 * throw ConvertError.
 */
#include "platform/rtl/number_parsing.h"

#include "platform/rtl/errors.h"

#include <gtest/gtest.h>

namespace {

TEST(StrToNumberTest, FloatsAndIntegers)
{
    const rtl::FormatSettings s = rtl::FormatSettings::russian();
    // The optional is compared with the number directly, so a refusal fails the check without
    // being dereferenced.
    EXPECT_EQ(rtl::tryStrToFloat(u" -12,5 ", s), -12.5);
    EXPECT_EQ(rtl::tryStrToFloat(u"1,5E3", s), 1500.0);
    EXPECT_EQ(rtl::tryStrToFloat(u",5", s), 0.5);
    for (const char16_t *bad : {u"", u"12.5", u"1,2,3", u"E5", u"1e", u"abc", u"1e999", u"-"})
        EXPECT_FALSE(rtl::tryStrToFloat(bad, s).has_value()) << QString::fromUtf16(bad).toStdString();

    // Integers may be decimal or hexadecimal, with $ or 0x in front. A lone $ has no digits and is
    // refused.
    EXPECT_EQ(rtl::tryStrToInt(u" 42"), 42);
    EXPECT_EQ(rtl::tryStrToInt(u"-2147483648"), -2147483647 - 1);
    EXPECT_EQ(rtl::tryStrToInt(u"$FF"), 255);
    EXPECT_EQ(rtl::tryStrToInt(u"0x10"), 16);
    EXPECT_EQ(rtl::tryStrToInt(u"$FFFFFFFF"), -1);
    for (const char16_t *bad : {u"", u"42 ", u"2147483648", u"1.5", u"$", u"$1FFFFFFFF", u"--1"})
        EXPECT_FALSE(rtl::tryStrToInt(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    EXPECT_THROW((void)rtl::strToInt(u"x"), rtl::ConvertError);
    EXPECT_THROW((void)rtl::strToFloat(u"x"), rtl::ConvertError);
}

} // namespace
