#pragma once

#include <string>
#include <string_view>

namespace updater {

// The system's reversible string scrambler, as the updater uses it for its
// log and the update scripts, with the process-wide key the program sets at
// start from the installation's settings. Texts are bytes (Windows-1251).
// throws core::ScramblerError (a std::runtime_error) with the Russian message
[[nodiscard]] std::string EncodeString(std::string_view text, int minLength);
[[nodiscard]] std::string DecodeString(std::string_view coded);

} // namespace updater
