#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// Upper case of one Windows-1251 byte exactly as the server's UpCaseStr
// computes it: "a".."z" to "A".."Z", every byte 0xE0..0xFF (the lower-case
// Cyrillic letters "а".."я") lowered by 32; all else, "ё" (0xB8) among it,
// unchanged. Stored data and the clients' filters rely on this very table, so
// it must not become a locale's upper case.
[[nodiscard]] constexpr unsigned char upCase1251(unsigned char c) noexcept
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0)
        return static_cast<unsigned char>(c - 32);
    return c;
}

// The whole text through upCase1251, byte by byte.
[[nodiscard]] std::string upCase1251(std::string_view text);
// In place over size bytes of text (zero bytes included).
void upCase1251InPlace(char *text, std::size_t size) noexcept;

} // namespace core
