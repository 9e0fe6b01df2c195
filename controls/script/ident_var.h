#pragma once
#include "controls/script/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace script {

class TIdentFunc;

enum class IdentKind : std::uint8_t { Variable = 2, Function = 3 };

// One named value of the language: a variable, a parameter, or (as the
// TIdentFunc subclass) a function, the program or a scope. It holds its own
// storage, zero at creation; every call of a function reuses the same
// storage of its parameters, locals and result. Names are kept upper-cased
// (Windows-1251 ANSI upper case), at most 255 bytes.
class TIdentVar
{
public:
    TIdentVar(std::string_view name, Tag tag);
    virtual ~TIdentVar();
    TIdentVar(const TIdentVar &) = delete;
    TIdentVar &operator=(const TIdentVar &) = delete;

    [[nodiscard]] const std::string &name() const { return m_name; }
    [[nodiscard]] IdentKind kind() const { return m_kind; }
    [[nodiscard]] Tag tag() const { return m_value.tag; }
    Value &storage() { return m_value; }
    [[nodiscard]] const Value &storage() const { return m_value; }
    [[nodiscard]] TIdentFunc *asFunc();

    // The number a POINTER value holds for this identifier; given on first
    // use and valid until the identifier is freed (handle_table.h).
    std::uint32_t handle();

protected:
    TIdentVar(std::string_view name, Tag tag, IdentKind kind);

private:
    std::string m_name;
    IdentKind m_kind;
    std::uint32_t m_handle = 0;
    Value m_value;
};

} // namespace script
