// Decodes arbitrary text, and checks that coding then decoding any text gives
// it back without its surrounding blanks and control characters.
#include "core/string_scrambler.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string trimmed(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    try {
        (void)core::DecodeString(input);
    } catch (const core::ScramblerError &) {
    }
    if (size > core::kMaxScrambledLength || size == 0)
        return 0;
    const int minLength = data[0] % 64; // small paddings keep the runs fast
    const std::string coded = core::EncodeString(input, minLength);
    if (core::DecodeString(coded) != trimmed(input))
        std::abort();
    return 0;
}
