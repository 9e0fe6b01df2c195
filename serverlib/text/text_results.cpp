/*
 * Provides the per-thread buffers in which the text libraries return their results, and the strict
 * integer reader they share. textOut copies into the same buffer that textResult hands out, so a
 * later text result on a thread overwrites the earlier one. Characters and dates have buffers of
 * their own and do not disturb it.
 */
#include "serverlib/text/text_results.h"

#include <limits>

namespace textudf {

TextResult &textResult() noexcept
{
    thread_local TextResult buffer;
    return buffer;
}

udf::TextBuffer<3> &charResult() noexcept
{
    thread_local udf::TextBuffer<3> buffer;
    return buffer;
}

udf::ServerDate *dateResult(const udf::ServerDate &value) noexcept
{
    thread_local udf::ServerDate buffer{};
    buffer = value;
    return &buffer;
}

char *textOut(std::string_view text) noexcept
{
    return textResult().assign(text);
}

std::optional<std::int32_t> parseInt(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return std::nullopt;
    if (text[i] == '$') {
        ++i;
        if (i == text.size() || text.size() - i > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // Eight digits fill all 32 bits, so "$FFFFFFFF" comes out as -1.
        return static_cast<std::int32_t>(value);
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Testing after each digit keeps the 64-bit value from overflowing however long the text
        // is. The bound is one above the largest int so that "-2147483648" can pass; the same
        // digits without a minus are rejected below.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace textudf
