#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace script {

// Type tags of the script language: the characters its compiled code and its
// identifiers carry. The numeric codes of the type keywords' tokens are the
// same characters (32 ' ', 33 '!', 34 '"', 35 '#', 36 '$').
enum class Tag : char {
    Extended = ' ',
    LongInt = '!',
    String = '"',
    Boolean = '#',
    Pointer = '$',
    None = '1',
};

// A counted Windows-1251 string of at most 255 bytes, the language's STRING.
struct ShortString
{
    static constexpr int MaxLength = 255;
    // Unset in a default-built value, like the rest of it (see Value()).
    std::uint8_t len;
    char data[MaxLength];

    [[nodiscard]] std::string_view view() const { return {data, len}; }
    // Longer text is cut at 255 bytes, as every string result of the language is.
    void assign(std::string_view s)
    {
        len = static_cast<std::uint8_t>(s.size() > MaxLength ? MaxLength : s.size());
        if (len) // an empty view may carry no pointer at all
            std::memcpy(data, s.data(), len);
    }
    void copyFrom(const ShortString &other)
    {
        len = other.len;
        copyBytes(data, other.data, len);
    }

    // Copies n bytes as the C library's own short copies do, two loads of
    // one width that may overlap, all inline: a text a native function has
    // just written is then read back from the processor's pending stores,
    // where a wider fixed block would wait for them to reach the cache.
    static void copyBytes(char *to, const char *from, std::size_t n)
    {
        if (n >= 16) {
            if (n > 32) {
                std::memcpy(to, from, n);
                return;
            }
            move<16>(to, from, n);
        } else if (n >= 8) {
            move<8>(to, from, n);
        } else if (n >= 4) {
            move<4>(to, from, n);
        } else if (n >= 2) {
            move<2>(to, from, n);
        } else if (n == 1) {
            to[0] = from[0];
        }
    }

private:
    // The first and the last Width of n bytes (Width <= n <= 2 * Width).
    template <std::size_t Width>
    static void move(char *to, const char *from, std::size_t n)
    {
        char head[Width], tail[Width];
        std::memcpy(head, from, Width);
        std::memcpy(tail, from + n - Width, Width);
        std::memcpy(to, head, Width);
        std::memcpy(to + n - Width, tail, Width);
    }
};

// One typed value: the storage of a variable, parameter or function result,
// and one item of the interpreter's stack. EXTENDED is the 80-bit extended
// float of the platform (long double on x86-64 Linux).
struct Value
{
    Tag tag;
    union Payload {
        long double ext;
        std::int32_t lng;
        std::uint8_t bln;
        std::uint32_t ptr; // a handle number (see handle_table.h), 0 = NIL
    } u;
    ShortString str; // meaningful only for Tag::String

    // A default value is unset, its length included, and costs nothing to
    // make: the interpreter's stack slots are always written before they
    // are read, and a new machine per grid cell builds sixteen of them. A
    // typed value starts at zero.
    Value() = default;
    explicit Value(Tag t)
        : tag(t)
    {
        std::memset(&u, 0, sizeof u);
        str.len = 0;
    }
    Value(const Value &other)
        : tag(other.tag)
        , u(other.u)
    {
        if (tag == Tag::String)
            str.copyFrom(other.str);
        else
            str.len = 0;
    }
    Value &operator=(const Value &other)
    {
        tag = other.tag;
        copyPayload(other);
        return *this;
    }
    // Copies the payload of a value of the same tag; the tag of this storage stays.
    void setFrom(const Value &other) { copyPayload(other); }
    void clear()
    {
        std::memset(&u, 0, sizeof u);
        str.len = 0;
    }

private:
    // The member of this value's type only, read as wide as it was written
    // (a native's result is stored as 4 bytes or 1, and a wider read of it
    // right away waits for the store to reach the cache); the other bytes of
    // the payload mean nothing for that type.
    void copyPayload(const Value &other)
    {
        // Tested in the order a rule meets them, without a jump table.
        if (tag == Tag::String)
            str.copyFrom(other.str);
        else if (tag == Tag::LongInt || tag == Tag::Pointer)
            u.lng = other.u.lng; // the same four bytes
        else if (tag == Tag::Boolean)
            u.bln = other.u.bln;
        else if (tag == Tag::Extended)
            u.ext = other.u.ext;
        else
            u = other.u;
    }
};

// Storage size a type takes in the original layout (10-byte float, 4-byte
// integer, 256-byte counted string, 1 byte, 4-byte address; nothing).
int storageSize(Tag tag);
// The language's name of a type ("EXTENDED", "LONGINT", ...).
const char *typeName(Tag tag);
bool isValueTag(char c);

} // namespace script
