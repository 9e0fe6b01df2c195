/*
 * Implements the named values of the language and small lookups on their type tags. A value
 * normalizes its name and clears its storage when built, but enters the handle table only when
 * handle is first called, so identifiers no pointer refers to cost no entry.
 */
#include "controls/script/ident_var.h"

#include "controls/script/cp1251.h"
#include "controls/script/handle_table.h"
#include "controls/script/ident_func.h"

namespace script {

int storageSize(Tag tag)
{
    switch (tag) {
    case Tag::Extended:
        return 10;
    case Tag::LongInt:
        return 4;
    case Tag::String:
        return 256;
    case Tag::Boolean:
        return 1;
    case Tag::Pointer:
        return 4;
    case Tag::None:
        return 0;
    }
    return 0;
}

const char *typeName(Tag tag)
{
    switch (tag) {
    case Tag::Extended:
        return "EXTENDED";
    case Tag::LongInt:
        return "LONGINT";
    case Tag::String:
        return "STRING";
    case Tag::Boolean:
        return "BOOLEAN";
    case Tag::Pointer:
        return "POINTER";
    case Tag::None:
        return "";
    }
    return "";
}

bool isValueTag(char c)
{
    return c == ' ' || c == '!' || c == '"' || c == '#' || c == '$';
}

TIdentVar::TIdentVar(std::string_view name, Tag tag)
    : TIdentVar(name, tag, IdentKind::Variable)
{}

TIdentVar::TIdentVar(std::string_view name, Tag tag, IdentKind kind)
    : m_name(cp1251::upper(name.substr(0, ShortString::MaxLength)))
    , m_kind(kind)
    , m_value(tag)
{
    m_value.clear();
}

TIdentVar::~TIdentVar()
{
    // From here on, POINTER values that still hold this number resolve to nullptr.
    if (m_handle != 0)
        handles::remove(m_handle);
}

TIdentFunc *TIdentVar::asFunc()
{
    // The static cast relies on the kind: the public constructor sets Variable, and Function comes
    // in only through the protected one, which TIdentFunc uses.
    return m_kind == IdentKind::Function ? static_cast<TIdentFunc *>(this) : nullptr;
}

std::uint32_t TIdentVar::handle()
{
    if (m_handle == 0)
        m_handle = handles::add(this);
    return m_handle;
}

} // namespace script
