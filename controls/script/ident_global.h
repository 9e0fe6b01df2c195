#pragma once
#include "controls/script/ident_func.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace script {

class TIdentGlobal;

// Declares one registered function in the scope it is given (with AddFunc).
using Declarer = std::function<void(TIdentGlobal &)>;

// The outermost scope, without owner and result. Functions registered by
// name are declared (their declaring procedure called) only the first time
// a search misses them, so a scope with many natives starts cheaply.
class TIdentGlobal : public TIdentFunc
{
public:
    static constexpr int MaxRegisteredName = 32;

    TIdentGlobal();
    ~TIdentGlobal() override;

    // Throws ScriptError "превышение длины имени внешней функции - <name>"
    // for a name longer than 32 characters and "Дублирование элементов в
    // коллекции." for a name registered twice.
    void RegisterFunc(std::string_view name, Declarer declarer);
    bool SearchIdent(std::string_view name, TIdentVar *&ident) override;
    [[nodiscard]] bool isRegistered(std::string_view name) const;

private:
    std::map<std::string, Declarer> m_declareList; // upper-cased names
};

// The shared global scope of the built-in functions (nullptr until created).
TIdentGlobal *GlobalIdents();
// Creates GlobalIdents with the 55 built-ins when it does not exist.
void CreateGlobalIdents();
// Frees GlobalIdents (a host that wants a fresh scope for every run); every
// scope compiled with it as owner must be freed first.
void FreeGlobalIdents();

} // namespace script
