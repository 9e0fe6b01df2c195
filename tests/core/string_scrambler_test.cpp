/*
 * Checks the scrambler with a key whose output can be worked out by hand, then the reading of keys
 * from settings and the process-wide EncodeString and DecodeString. Coding reorders the bytes,
 * swaps them in pairs, XORs them with the key and writes each as two symbols; decoding skips
 * filler and undoes the steps. Bad text and bad keys are reported by ScramblerError, while
 * fromSettings returns an empty optional and an error text.
 */
#include "core/string_scrambler.h"

#include "core/code_page.h"
#include "core/installation_settings.h"

#include <gtest/gtest.h>

namespace {

core::ScramblerKey testKey()
{
    core::ScramblerKey k;
    k.key = 0x0102;
    k.symbols = "0123456789ABCDEF"; // so the coded bytes read as hexadecimal
    k.filler = "xyz";
    return k;
}

TEST(StringScramblerTest, CodesPairsReorderedSwappedAndXored)
{
    const core::StringScrambler s(testKey());
    // "abcd": even positions first gives "bdac"; pairs swapped: "db" "ca";
    // XOR with 0x0102 as a little-endian word: low byte ^0x02, high ^0x01.
    EXPECT_EQ(s.encode("abcd"), "6663"
                                "6160");
    // One character codes two bytes: itself and the blank appended.
    EXPECT_EQ(s.encode("A"), "4321");
    // Two symbols per byte, after an odd length is made even: "A" becomes 2 bytes and 4 symbols,
    // "abc" 4 bytes and 8 symbols.
    EXPECT_EQ(s.encode("A").size(), 4u);
    EXPECT_EQ(s.encode("abc").size(), 8u);
    EXPECT_EQ(s.encode(""), "");
}

TEST(StringScramblerTest, DecodesWhatItCodes)
{
    const core::StringScrambler s(testKey());
    // In Windows-1251 the Cyrillic letters are single bytes above 0x7F, so the round trip also
    // covers bytes that are negative in a signed char.
    const std::string password = core::utf8ToWin1251("Пароль_123");
    for (const std::string &text : {std::string("A"), std::string("ab"), std::string("abc"), password,
                                    std::string(core::kMaxScrambledLength, 'q')})
        EXPECT_EQ(s.decode(s.encode(text)), text);
    // Blanks around the text do not survive.
    EXPECT_EQ(s.decode(s.encode("  pw ")), "pw");
}

TEST(StringScramblerTest, PaddingSpreadsSymbolsAmongFiller)
{
    const core::StringScrambler s(testKey());
    const std::string plain = s.encode("abcd");
    const std::string padded = s.encode("abcd", 20);
    ASSERT_EQ(padded.size(), 20u);
    // step 2.5: the coded characters stand at the rounded positions 2,5,8,10,12,15,18,20 (1-based).
    std::string picked;
    // 20 places for 8 symbols give multiples of 2.5, with halves going to the even place: 2.5 to
    // 2, 7.5 to 8, 12.5 to 12, 17.5 to 18.
    for (const int pos : {2, 5, 8, 10, 12, 15, 18, 20})
        picked += padded[static_cast<std::size_t>(pos - 1)];
    EXPECT_EQ(picked, plain);
    EXPECT_EQ(s.decode(padded), "abcd");
    // Nothing but filler is left here, and it decodes to an empty text.
    EXPECT_EQ(s.decode(s.encode("", 6)), "");
    EXPECT_EQ(s.encode("abcd", 5), plain); // longer than asked: unchanged
}

TEST(StringScramblerTest, RejectsBadInput)
{
    const core::StringScrambler s(testKey());
    struct Case
    {
        std::string coded;
        const char *message;
    };
    // The x is filler under this key, so "12x3" leaves three symbols, an odd count. G and the
    // blank are neither symbol nor filler. The last row stands for one byte more than the limit.
    const Case cases[] = {
        {"123", "StrToB не верная длинна."},
        {"12x3", "StrToB не верная длинна."},
        {"12G4", "EnCodeDecode не верный символ."},
        {"12 4", "EnCodeDecode не верный символ."},
        {std::string(2 * core::kMaxScrambledLength + 2, '0'),
         "Превышение длины строки. Максимально допустимая длина 10000."},
    };
    for (const Case &c : cases) {
        try {
            (void)s.decode(c.coded);
            ADD_FAILURE() << c.coded.substr(0, 10);
        } catch (const core::ScramblerError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    try {
        (void)s.encode(std::string(core::kMaxScrambledLength + 1, 'a'));
        ADD_FAILURE();
    } catch (const core::ScramblerError &e) {
        EXPECT_STREQ(e.what(), "Превышение длины строки. Максимально допустимая длина 10000.");
    }
}

TEST(StringScramblerTest, KeyComesFromTheInstallation)
{
    auto k = core::ScramblerKey::fromSettings(core::InstallationSettings::parse(""));
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(k->key, core::ScramblerKey::defaults().key);

    // 258 is 0x0102, so this section spells out testKey() and must code "abcd" alike.
    k = core::ScramblerKey::fromSettings(
        core::InstallationSettings::parse("[Scrambler]\nKey=258\nSymbols=0123456789ABCDEF\nFiller=xyz\n"));
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(core::StringScrambler(*k).encode("abcd"), "66636160");

    struct Case
    {
        const char *text;
    };
    // In turn: a key above 16 bits, a negative one, one with a trailing letter, too few symbols, a
    // repeated symbol, and a filler that contains a symbol.
    for (const Case c :
         {Case{"[Scrambler]\nKey=70000\n"}, Case{"[Scrambler]\nKey=-1\n"}, Case{"[Scrambler]\nKey=12a\n"},
          Case{"[Scrambler]\nSymbols=ABC\n"}, Case{"[Scrambler]\nSymbols=AACDEFGHIJKLMNOP\n"},
          Case{"[Scrambler]\nSymbols=0123456789ABCDEF\nFiller=xyzA\n"}}) {
        std::string error;
        EXPECT_FALSE(core::ScramblerKey::fromSettings(core::InstallationSettings::parse(c.text), &error)) << c.text;
        EXPECT_FALSE(error.empty());
    }
    // An empty ScramblerKey is not the same as defaults() and is refused at construction.
    EXPECT_THROW(core::StringScrambler(core::ScramblerKey{}), core::ScramblerError);
}

TEST(StringScramblerTest, ProcessWideCodingUsesTheKeySet)
{
    const std::string withDefaults = core::EncodeString("secret");
    EXPECT_EQ(core::DecodeString(withDefaults), "secret");
    EXPECT_EQ(core::DecodeString(core::EncodeString("secret", 40)), "secret");
    core::setScramblerKey(testKey());
    EXPECT_EQ(core::EncodeString("abcd"), "66636160");
    EXPECT_NE(core::EncodeString("secret"), withDefaults);
    // The key is shared by the whole process, so it has to be put back for tests that run later.
    core::setScramblerKey(core::ScramblerKey::defaults());
    EXPECT_EQ(core::EncodeString("secret"), withDefaults);
}

} // namespace
