/*
 * Converts single-byte Cyrillic text between the DOS and Windows-1251 code pages, and Windows-1251
 * to and from UTF-8. The DOS conversions all run through two 256-byte tables built at compile
 * time, one byte in for one byte out, so lengths never change. The UTF-8 conversions go through
 * Unicode values instead, using one table for the upper half of Windows-1251 in both directions.
 */
#include "core/code_page.h"

#include <algorithm>

namespace core {

namespace {

constexpr unsigned char kWinCapitalYo = 168; // Ё
constexpr unsigned char kWinSmallYo = 184;   // ё
constexpr unsigned char kWinNumero = 185;    // №
constexpr unsigned char kDosCapitalYo = 240;
constexpr unsigned char kDosSmallYo = 241;
constexpr unsigned char kDosNumero = 252;

// Starts from the identity and then overrides the letters, so the order of the steps matters. DOS
// 128 becomes 192 and 224 becomes 240, while 176 to 223 keep their value. Several inputs can
// therefore share one output: 128 and 192 both give 192, so a round trip does not restore every
// byte.
constexpr CodePageTable makeDosToWin()
{
    CodePageTable t{};
    for (int b = 0; b < 256; ++b)
        t[b] = static_cast<unsigned char>(b);
    t[0] = 255;
    for (int b = 128; b <= 175; ++b) // А..Я, а..п
        t[b] = static_cast<unsigned char>(b + 64);
    for (int b = 224; b <= 239; ++b) // р..я
        t[b] = static_cast<unsigned char>(b + 16);
    t[kDosCapitalYo] = kWinCapitalYo;
    t[kDosSmallYo] = kWinSmallYo;
    t[kDosNumero] = kWinNumero;
    return t;
}

// Reverses the letter ranges: 192 becomes 128 and 240 becomes 224. Other bytes from 128 to 191
// keep their number, except the three signs set at the end.
constexpr CodePageTable makeWinToDos()
{
    CodePageTable t{};
    for (int b = 0; b < 256; ++b)
        t[b] = static_cast<unsigned char>(b);
    t[0] = 255;
    for (int b = 192; b <= 239; ++b) // А..Я, а..п
        t[b] = static_cast<unsigned char>(b - 64);
    for (int b = 240; b <= 255; ++b) // р..я
        t[b] = static_cast<unsigned char>(b - 16);
    t[kWinCapitalYo] = kDosCapitalYo;
    t[kWinSmallYo] = kDosSmallYo;
    t[kWinNumero] = kDosNumero;
    return t;
}

constexpr CodePageTable kDosToWin = makeDosToWin();
constexpr CodePageTable kWinToDos = makeWinToDos();

// Does nothing on a null pointer or a zero count. Source and destination may be the same buffer or
// overlap.
void convert(const CodePageTable &table, const void *src, void *dst, std::size_t count) noexcept
{
    if (!src || !dst || count == 0)
        return;
    const auto *s = static_cast<const unsigned char *>(src);
    auto *d = static_cast<unsigned char *>(dst);
    if (d > s && d < s + count) {
        // The destination starts inside the source: run backwards so that no
        // byte is overwritten before it is read.
        for (std::size_t i = count; i-- > 0;)
            d[i] = table[s[i]];
    } else {
        for (std::size_t i = 0; i < count; ++i)
            d[i] = table[s[i]];
    }
}

// Never resizes dst: the shorter length decides, so an empty dst receives nothing and a longer one
// keeps its old tail. Callers size it beforehand.
void convertInto(const CodePageTable &table, std::string_view src, std::string &dst)
{
    const std::size_t n = std::min(src.size(), dst.size());
    convert(table, src.data(), dst.data(), n);
}

// Unicode of the 1251 bytes 0x80..0xFF.
constexpr char16_t kWinHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Writes at most three bytes, enough for values up to U+FFFF; the Windows-1251 table holds nothing
// larger. U+0416 gives D0 96, and U+2116 gives E2 84 96.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Returns the byte, or -1 when the code page lacks the character. The letters from U+0410 to
// U+044F are contiguous and computed, so U+0416 gives 0xC6; only the first 64 table entries need a
// search, where U+2116 is found at index 57 and gives 185.
int lookUpWinByte(char32_t c)
{
    if (c < 0x80)
        return static_cast<int>(c);
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<int>(c - 0x0410 + 0xC0);
    for (int i = 0; i < 64; ++i)
        if (kWinHigh[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

int win1251ByteOf(char32_t c) noexcept
{
    return lookUpWinByte(c);
}

char32_t unicodeOfWin1251(unsigned char b) noexcept
{
    return b < 0x80 ? char32_t(b) : char32_t(kWinHigh[b - 0x80]);
}

const CodePageTable &dosToWinTable() noexcept
{
    return kDosToWin;
}

const CodePageTable &winToDosTable() noexcept
{
    return kWinToDos;
}

// Both buffers must hold count bytes. The 16-bit count limits one call to 65535 bytes.
void DosToWinBuf(const void *src, void *dst, std::uint16_t count) noexcept
{
    convert(kDosToWin, src, dst, count);
}

void WinToDosBuf(const void *src, void *dst, std::uint16_t count) noexcept
{
    convert(kWinToDos, src, dst, count);
}

void DosToWinStr(std::string_view src, std::string &dst)
{
    convertInto(kDosToWin, src, dst);
}

void WinToDosStr(std::string_view src, std::string &dst)
{
    convertInto(kWinToDos, src, dst);
}

std::string dosToWin(std::string_view src)
{
    std::string out(src.size(), ' ');
    DosToWinStr(src, out);
    return out;
}

std::string winToDos(std::string_view src)
{
    std::string out(src.size(), ' ');
    WinToDosStr(src, out);
    return out;
}

// Replaces typographic signs before the table conversion, which would keep their numbers and turn
// them into letters: byte 171, a quotation mark here, reads as л in the DOS page, and the no-break
// space 160 reads as а.
std::string winToDosPlain(std::string_view src)
{
    std::string plain(src);
    for (char &ch : plain) {
        switch (static_cast<unsigned char>(ch)) {
        case 0xAB: // «
        case 0xBB: // »
        case 0x84: // „
        case 0x93: // “
        case 0x94: // ”
            ch = '"';
            break;
        case 0x96: // –
        case 0x97: // —
            ch = '-';
            break;
        case 0xA0: // no-break space
            ch = ' ';
            break;
        default:
            break;
        }
    }
    return winToDos(plain);
}

std::string win1251ToUtf8(std::string_view src)
{
    std::string out;
    out.reserve(src.size() * 2);
    for (const char ch : src) {
        // Plain char may be signed, and a negative value must not reach the table index.
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, unicodeOfWin1251(b));
    }
    return out;
}

// Decodes one sequence at a time; D0 96 yields 0x10 from the lead byte, then U+0416, and is
// written as 0xC6. A well-formed character without a Windows-1251 byte costs one replacement,
// however many bytes it had.
std::string utf8ToWin1251(std::string_view src, char replacement)
{
    std::string out;
    out.reserve(src.size());
    const auto *s = reinterpret_cast<const unsigned char *>(src.data());
    const std::size_t n = src.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        std::size_t length = 0;
        char32_t c = 0;
        if (b < 0x80) {
            length = 1;
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
        }
        // Length is still 0 for a stray continuation byte or an impossible lead byte; the second
        // test keeps the loop from reading past the end.
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        if (valid
            && ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF))
                || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        // Skips a single byte, so decoding resumes at the next possible lead byte. A text cut off
        // after E2 84 therefore ends in two replacements.
        if (!valid) {
            out += replacement;
            ++i;
            continue;
        }
        const int w = lookUpWinByte(c);
        out += w < 0 ? replacement : static_cast<char>(w);
        i += length;
    }
    return out;
}

} // namespace core
