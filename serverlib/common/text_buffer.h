#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace udf {

// A text result: a zero-terminated buffer of Size bytes (Size - 1 characters)
// that an entry point returns and the engine copies as soon as the call
// returns. Results live in thread_local instances, so calls of several
// connections on several engine threads never write each other's result.
template <std::size_t Size>
struct TextBuffer
{
    static constexpr std::size_t capacity = Size - 1;
    char data[Size] = {};

    // Copies text, cut to capacity; returns data.
    char *assign(std::string_view text) noexcept
    {
        const std::size_t n = text.size() < capacity ? text.size() : capacity;
        if (n)
            std::memmove(data, text.data(), n);
        data[n] = '\0';
        return data;
    }
};

// Builds a text of at most Capacity characters into a caller's buffer; what
// does not fit is dropped, never written past the end.
class TextSink
{
public:
    TextSink(char *buffer, std::size_t capacity) noexcept
        : m_buffer(buffer)
        , m_capacity(capacity)
    {
        m_buffer[0] = '\0';
    }
    template <std::size_t Size>
    explicit TextSink(TextBuffer<Size> &buffer) noexcept
        : TextSink(buffer.data, buffer.capacity)
    {}

    void append(std::string_view text) noexcept
    {
        const std::size_t room = m_capacity - m_size;
        const std::size_t n = text.size() < room ? text.size() : room;
        if (n)
            std::memcpy(m_buffer + m_size, text.data(), n);
        m_size += n;
        m_buffer[m_size] = '\0';
    }
    void append(char c, std::size_t count = 1) noexcept
    {
        while (count-- && m_size < m_capacity)
            m_buffer[m_size++] = c;
        m_buffer[m_size] = '\0';
    }
    [[nodiscard]] std::size_t size() const noexcept { return m_size; }
    [[nodiscard]] bool full() const noexcept { return m_size == m_capacity; }
    [[nodiscard]] std::string_view view() const noexcept { return {m_buffer, m_size}; }
    char *data() noexcept { return m_buffer; }

private:
    char *m_buffer;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};

// The text of a C string argument, empty for a null pointer.
inline std::string_view argText(const char *s) noexcept
{
    return s ? std::string_view(s) : std::string_view();
}

// The value of a by-reference argument, fallback for a null pointer.
template <class T>
T argValue(const T *p, T fallback = T()) noexcept
{
    return p ? *p : fallback;
}

} // namespace udf
