/*
 * Checks the byte tables between code pages 1251 and 866, the buffer and string functions that go
 * with them, and the conversion between 1251 and UTF-8. Two constants hold one text in both pages,
 * so a test can convert one and compare it with the other; the tables are also checked byte by
 * byte.
 */
#include "core/code_page.h"

#include <gtest/gtest.h>

namespace {

// "Королёв №5" in both code pages.
const std::string kWin = "\xCA\xEE\xF0\xEE\xEB\xB8\xE2 \xB9"
                         "5";
// In both constants the last 5 is a literal of its own: a hex escape takes in every hex digit that
// follows, so \xFC5 would be a single value too large for a char.
const std::string kDos = "\x8A\xAE\xE0\xAE\xAB\xF1\xA2 \xFC"
                         "5";

TEST(CodePageTest, NamesWithYoAndNumeroSurviveBothWays)
{
    EXPECT_EQ(core::winToDos(kWin), kDos);
    EXPECT_EQ(core::dosToWin(kDos), kWin);
    EXPECT_EQ(core::winToDos("\xA8"), "\xF0"); // Ё
}

TEST(CodePageTest, EveryCyrillicLetterRoundTrips)
{
    for (int b = 192; b <= 255; ++b) {
        const auto win = static_cast<unsigned char>(b);
        const unsigned char dos = core::winToDosTable()[win];
        // The 64 letters lie in one run in 1251 but in two in 866, with the pseudo-graphics
        // between them.
        EXPECT_TRUE((dos >= 128 && dos <= 175) || (dos >= 224 && dos <= 239)) << b;
        EXPECT_EQ(core::dosToWinTable()[dos], win) << b;
    }
    for (const unsigned char extra : {168, 184, 185})
        EXPECT_EQ(core::dosToWinTable()[core::winToDosTable()[extra]], extra);
}

// Zero does not survive a round trip: it becomes 255 in 866, and 255 stays 255 on the way back.
TEST(CodePageTest, OtherBytesKeepTheirRules)
{
    struct Case
    {
        unsigned char from, to;
    };
    // 866 -> 1251: zero to 255, ASCII and pseudo-graphics unchanged.
    for (const Case c : {Case{0, 255}, Case{65, 65}, Case{127, 127}, Case{176, 176}, Case{205, 205}, Case{223, 223},
                         Case{242, 242}, Case{255, 255}})
        EXPECT_EQ(core::dosToWinTable()[c.from], c.to) << int(c.from);
    // 1251 -> 866: zero to 255, the range 128..191 unchanged but the letters.
    for (const Case c : {Case{0, 255}, Case{65, 65}, Case{128, 128}, Case{150, 150}, Case{191, 191}})
        EXPECT_EQ(core::winToDosTable()[c.from], c.to) << int(c.from);
}

TEST(CodePageTest, BuffersConvertInPlaceAndOverlapping)
{
    std::string buffer = kWin;
    core::WinToDosBuf(buffer.data(), buffer.data(), static_cast<std::uint16_t>(buffer.size()));
    EXPECT_EQ(buffer, kDos);

    // Destination one byte into the source: every byte is read before it is overwritten.
    std::string shifted = kDos + "_";
    core::DosToWinBuf(shifted.data(), shifted.data() + 1, static_cast<std::uint16_t>(kDos.size()));
    EXPECT_EQ(shifted.substr(1), kWin);

    // A null source or a count of 0 leaves the destination as it was.
    core::DosToWinBuf(nullptr, buffer.data(), 5);
    core::DosToWinBuf(kDos.data(), buffer.data(), 0);
    EXPECT_EQ(buffer, kDos);
}

TEST(CodePageTest, StringFormsKeepTheDestinationLength)
{
    // The destination's length decides: the ten converted bytes leave two of the twelve blanks
    // standing, and only three fit into three.
    std::string longer(12, ' ');
    core::DosToWinStr(kDos, longer);
    EXPECT_EQ(longer, kWin + "  ");
    std::string shorter(3, ' ');
    core::DosToWinStr(kDos, shorter);
    EXPECT_EQ(shorter, kWin.substr(0, 3));
}

TEST(CodePageTest, Utf8Conversions)
{
    EXPECT_EQ(core::win1251ToUtf8(kWin), "Королёв №5");
    EXPECT_EQ(core::utf8ToWin1251("Королёв №5"), kWin);
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(core::utf8ToWin1251(core::win1251ToUtf8(one)), one) << b;
    }
    struct Case
    {
        std::string utf8, win;
    };
    // A well-formed character that 1251 lacks gives one question mark, whatever its length;
    // malformed input gives one for each byte.
    const Case cases[] = {
        {"日本", "??"},                                     // not in 1251
        {"\xC3", "?"},                                      // cut short
        {"\xE2\x82", "??"},      {"\xC0\x80", "??"},        // overlong
        {"\xED\xA0\x80", "???"},                            // surrogate
        {"a\xFFz", "a?z"},       {"\xF0\x9F\x98\x80", "?"}, // outside the basic plane
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::utf8ToWin1251(c.utf8), c.win);
}

} // namespace

TEST(CodePageTest, PlainFormsForDosReadersKeepQuotesDashesAndBlanks)
{
    // ООО «Ромашка» – 1 (with a no-break space): plain winToDos turns the
    // quotes and the dash into the bytes 866 shows as Cyrillic letters.
    const std::string win = "\xCE\xCE\xCE\xA0\xAB\xD0\xEE\xEC\xE0\xF8\xEA\xE0\xBB \x96 \x84x\x93\x94\x97";
    const std::string plain = core::winToDosPlain(win);
    EXPECT_EQ(plain, "\x8E\x8E\x8E \"\x90\xAE\xAC\xA0\xE8\xAA\xA0\" - \"x\"\"-");
    // Offset 4 is the opening quote, where the two functions must differ.
    EXPECT_NE(core::winToDos(win).substr(4, 1), "\"");
}
