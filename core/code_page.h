#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Byte-for-byte conversion between the DOS (866) and Windows (1251) Cyrillic
// code pages through two fixed tables: the letters (Ё, ё and № included)
// change places, almost everything else passes unchanged, and the zero byte
// becomes 255 both ways, which the exchange files rely on. It is not the full
// published mapping (866's pseudo-graphics stay as they are). Also the
// 1251 <-> UTF-8 conversion that Qt-free code needs for files and messages.
namespace core {

using CodePageTable = std::array<unsigned char, 256>;

[[nodiscard]] const CodePageTable &dosToWinTable() noexcept;
[[nodiscard]] const CodePageTable &winToDosTable() noexcept;

// count bytes of src converted into dst; src and dst may be the same or
// overlapping buffers; a null pointer or a count of 0 converts nothing.
void DosToWinBuf(const void *src, void *dst, std::uint16_t count) noexcept;
void WinToDosBuf(const void *src, void *dst, std::uint16_t count) noexcept;

// Converts src into the first positions of dst without changing dst's length:
// callers pass a destination as long as the source; a shorter destination
// receives only as many characters as it holds.
void DosToWinStr(std::string_view src, std::string &dst);
void WinToDosStr(std::string_view src, std::string &dst);

[[nodiscard]] std::string dosToWin(std::string_view src);
[[nodiscard]] std::string winToDos(std::string_view src);
// winToDos for files a DOS program reads as text: the 1251 characters 866 has
// no letter for, and whose byte 866 would show as a Cyrillic letter, become
// their plain forms first (the quotes « » „ “ ” a '"', the dashes – — a '-',
// the no-break space a blank).
[[nodiscard]] std::string winToDosPlain(std::string_view src);

// The 1251 byte of a Unicode character, or -1 when 1251 has none.
[[nodiscard]] int win1251ByteOf(char32_t c) noexcept;
// The Unicode character of a 1251 byte (the undefined 0x98 is U+0098, so that
// every byte comes back as itself).
[[nodiscard]] char32_t unicodeOfWin1251(unsigned char b) noexcept;

// Windows-1251 bytes as UTF-8 (the undefined byte 0x98 becomes U+0098).
[[nodiscard]] std::string win1251ToUtf8(std::string_view src);
// UTF-8 as Windows-1251; a character 1251 lacks and every malformed byte of
// the input become `replacement`.
[[nodiscard]] std::string utf8ToWin1251(std::string_view src, char replacement = '?');

} // namespace core
