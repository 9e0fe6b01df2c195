#pragma once

#include <string>
#include <string_view>

namespace updater {

// The executor's own Russian texts are written in UTF-8; the engine's
// messages and the statements arrive in the connection's character set. This
// turns one of our texts into that set so an error text is one encoding
// throughout: for WIN1251 the Cyrillic letters are mapped (others become
// "?"), any other set gets the UTF-8 text as it is.
[[nodiscard]] std::string ownText(std::string_view utf8, std::string_view charset);

} // namespace updater
