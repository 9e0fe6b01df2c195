#pragma once

#include "serverlib/common/server_date.h"
#include "serverlib/common/text_buffer.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace textudf {

// The result buffers of the text libraries, one set per engine thread, of
// the sizes the callers have always been able to rely on.
inline constexpr std::size_t TextResultSize = 5001;
using TextResult = udf::TextBuffer<TextResultSize>;

TextResult &textResult() noexcept;
udf::TextBuffer<3> &charResult() noexcept;
udf::ServerDate *dateResult(const udf::ServerDate &value) noexcept;

// A text result in the thread's text result buffer (cut to 5000 characters).
char *textOut(std::string_view text) noexcept;

// A whole 32-bit number: optional leading blanks, then an optional sign and
// decimal digits, or "$" and up to eight hexadecimal digits; nothing else.
[[nodiscard]] std::optional<std::int32_t> parseInt(std::string_view text) noexcept;

} // namespace textudf
