#include "core/upcase_1251.h"

#include <gtest/gtest.h>

namespace {

TEST(UpCase1251Test, TableMatchesTheServerRuleForEveryByte)
{
    for (int c = 0; c < 256; ++c) {
        int expected = c;
        if ((c >= 'a' && c <= 'z') || c >= 0xE0)
            expected = c - 32;
        EXPECT_EQ(core::upCase1251(static_cast<unsigned char>(c)), expected) << "byte " << c;
    }
}

TEST(UpCase1251Test, YoAndOtherLettersOutsideTheRangeStay)
{
    // "ёлка" in Windows-1251 gives "ёЛКА": 0xB8 has no partner in the table.
    EXPECT_EQ(core::upCase1251(std::string_view("\xB8\xEB\xEA\xE0")), "\xB8\xCB\xCA\xC0");
    // Already upper-case Cyrillic, digits and Latin capitals are unchanged.
    EXPECT_EQ(core::upCase1251(std::string_view("\xC0\xDF 09AZ@[`{")), "\xC0\xDF 09AZ@[`{");
}

TEST(UpCase1251Test, InPlaceCoversEmbeddedZeroBytes)
{
    char text[] = {'a', '\0', 'b', static_cast<char>(0xFF)};
    core::upCase1251InPlace(text, sizeof text);
    EXPECT_EQ(std::string(text, sizeof text), std::string("A\0B\xDF", 4));
}

} // namespace
