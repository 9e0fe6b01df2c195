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
    std::uint8_t len = 0;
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
        // Short texts (the usual field names and codes) move as one fixed
        // block, which the compiler turns into two register moves.
        if (len <= 32)
            std::memcpy(data, other.data, 32);
        else
            std::memcpy(data, other.data, len);
    }
};

// One typed value: the storage of a variable, parameter or function result,
// and one item of the interpreter's stack. EXTENDED is the 80-bit extended
// float of the platform (long double on x86-64 Linux).
struct Value
{
    Tag tag;
    union {
        long double ext;
        std::int32_t lng;
        std::uint8_t bln;
        std::uint32_t ptr; // a handle number (see handle_table.h), 0 = NIL
    } u;
    ShortString str; // meaningful only for Tag::String

    // The payload of a default value is unset (stack slots are always
    // written before they are read); a typed value starts at zero.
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
        u = other.u;
        if (tag == Tag::String)
            str.copyFrom(other.str);
        return *this;
    }
    // Copies the payload of a value of the same tag; the tag of this storage stays.
    void setFrom(const Value &other)
    {
        u = other.u;
        if (tag == Tag::String)
            str.copyFrom(other.str);
    }
    void clear()
    {
        std::memset(&u, 0, sizeof u);
        str.len = 0;
    }
};

// Storage size a type takes in the original layout (10-byte float, 4-byte
// integer, 256-byte counted string, 1 byte, 4-byte address; nothing).
int storageSize(Tag tag);
// The language's name of a type ("EXTENDED", "LONGINT", ...).
const char *typeName(Tag tag);
bool isValueTag(char c);

} // namespace script
