/*
 * Converts UTF-8 text to single-byte WIN1251 when the connection uses that set. ownText decodes
 * one character at a time and maps it by code point; isWin1251 decides beforehand, ignoring ASCII
 * case, so an empty or other name returns the input unchanged.
 */
#include "updater/executor/executor_texts.h"

namespace updater {
namespace {

bool isWin1251(std::string_view charset)
{
    std::string upper;
    for (const char c : charset)
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return upper == "WIN1251";
}

} // namespace

std::string ownText(std::string_view utf8, std::string_view charset)
{
    if (!isWin1251(charset))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the length and the top bits, each following byte adds six bits. For
        // Б, bytes D0 91: 0x10 shifted by 6 plus 0x11 is 0x411, written below as 0xC1.
        unsigned code = 0;
        std::size_t length = 0;
        if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            length = 2;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            length = 3;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            length = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A character cut off by the end of the text gives one "?" and ends the loop.
        if (i + length > utf8.size()) {
            out += '?';
            break;
        }
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (code >= 0x410 && code <= 0x44F)
            out += static_cast<char>(0xC0 + (code - 0x410));
        else if (code == 0x401)
            out += static_cast<char>(0xA8);
        else if (code == 0x451)
            out += static_cast<char>(0xB8);
        else if (code == 0x2116)
            out += static_cast<char>(0xB9); // №
        else
            out += '?';
    }
    return out;
}

} // namespace updater
