#pragma once
#include <QString>
#include <string>
#include <string_view>

// The engine works on Windows-1251 bytes inside (its 255-byte limits and its
// upper-case rule are byte rules); these convert at the boundary to the
// program's Unicode text.
namespace script::cp1251 {

[[nodiscard]] QString toUnicode(std::string_view bytes);
// Characters without a Windows-1251 byte become "?".
[[nodiscard]] std::string fromUnicode(const QString &text);

// The platform's ANSI upper case under the Windows-1251 code page: every
// letter whose capital exists in the code page (Latin, Cyrillic with Ё, Ў,
// Є, Ї, І, Ґ and the Serbian and Macedonian letters) becomes that capital.
[[nodiscard]] unsigned char upper(unsigned char c);
[[nodiscard]] std::string upper(std::string_view s);

} // namespace script::cp1251
