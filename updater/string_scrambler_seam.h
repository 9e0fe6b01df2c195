#pragma once

#include <string>
#include <string_view>

namespace updater {

// The system's reversible string scrambler, as the updater uses it for its
// log and the update scripts. Texts are bytes (Windows-1251). The one place
// the updater reaches the scrambler: switching to the shared implementation
// is a change of scrambler_seam.cpp alone.
// throws std::runtime_error with the scrambler's Russian message
[[nodiscard]] std::string EncodeString(std::string_view text, int minLength);
[[nodiscard]] std::string DecodeString(std::string_view coded);

} // namespace updater
