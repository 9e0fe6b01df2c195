/*
 * Keeps the outermost scope, where functions appear on demand. RegisterFunc only stores a
 * declarer; the first search that misses the table runs it, and later searches find what it
 * declared. One shared instance is created, filled with the built-ins and freed by the functions
 * at the end.
 */
#include "controls/script/ident_global.h"

#include "controls/script/builtins.h"
#include "controls/script/cp1251.h"
#include "controls/script/script_error.h"

#include <memory>

namespace script {

TIdentGlobal::TIdentGlobal()
    : TIdentFunc("Globa", Tag::None, nullptr)
{}
TIdentGlobal::~TIdentGlobal() = default;

void TIdentGlobal::RegisterFunc(std::string_view name, Declarer declarer)
{
    if (name.size() > MaxRegisteredName)
        throw ScriptError(QStringLiteral("превышение длины имени внешней функции - ") + cp1251::toUnicode(name));
    if (!m_declareList.emplace(cp1251::upper(name), std::move(declarer)).second)
        throw ScriptError(QStringLiteral("Дублирование элементов в коллекции."));
}

bool TIdentGlobal::isRegistered(std::string_view name) const
{
    return name.size() <= MaxRegisteredName && m_declareList.count(cp1251::upper(name)) != 0;
}

bool TIdentGlobal::SearchIdent(std::string_view name, TIdentVar *&ident)
{
    ident = IdentTab().find(name);
    if (ident)
        return true;
    if (name.size() > MaxRegisteredName)
        return false;
    const auto it = m_declareList.find(cp1251::upper(name));
    if (it == m_declareList.end())
        return false;
    // The second find decides the answer, not the call. The entry stays in m_declareList, so a
    // function removed with DelIdent is declared anew by the next search.
    it->second(*this);
    ident = IdentTab().find(name);
    return ident != nullptr;
}

namespace {
std::unique_ptr<TIdentGlobal> &globalScope()
{
    static std::unique_ptr<TIdentGlobal> scope;
    return scope;
}
} // namespace

TIdentGlobal *GlobalIdents()
{
    return globalScope().get();
}

void CreateGlobalIdents()
{
    if (globalScope())
        return;
    auto scope = std::make_unique<TIdentGlobal>();
    registerBuiltins(*scope);
    // Registration works on the local scope: if it throws, the shared pointer stays empty and a
    // later call starts over.
    globalScope() = std::move(scope);
}

void FreeGlobalIdents()
{
    globalScope().reset();
}

} // namespace script
