// Feeds arbitrary bytes to the code-page conversions: no read or write past
// a buffer, and the table conversions keep the length.
#include "core/code_page.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    if (core::dosToWin(input).size() != size || core::winToDos(input).size() != size)
        std::abort();
    std::string shorter(size / 2, ' ');
    core::WinToDosStr(input, shorter);
    if (shorter.size() != size / 2)
        std::abort();
    std::string buffer(input);
    const auto count = static_cast<std::uint16_t>(size > 1 ? size - 1 : 0);
    if (!buffer.empty())
        core::DosToWinBuf(buffer.data(), buffer.data() + 1, count); // overlapping
    const std::string win = core::utf8ToWin1251(input);
    // Every 1251 byte maps to a character that maps back to it.
    if (core::utf8ToWin1251(core::win1251ToUtf8(win)) != win)
        std::abort();
    return 0;
}
