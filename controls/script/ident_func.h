#pragma once
#include "controls/script/code.h"
#include "controls/script/ident_tab.h"
#include "controls/script/ident_var.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace script {

// One parameter descriptor of a native function's declaration; chains are
// built last parameter first so that they read in declaration order.
struct ParamDesc
{
    std::string name;
    Tag tag = Tag::None;
    std::unique_ptr<ParamDesc> next;
};
std::unique_ptr<ParamDesc> MakeParam(std::string_view name, Tag tag, std::unique_ptr<ParamDesc> next = {});

// A function, the program or a scope: an identifier whose storage holds its
// result and which declares identifiers of its own (parameters, locals,
// nested functions) and carries the code of its body. Searches go to the
// owner (the enclosing scope) when this scope's table misses.
class TIdentFunc : public TIdentVar
{
public:
    TIdentFunc(std::string_view name, Tag resultTag, TIdentFunc *owner);
    ~TIdentFunc() override;

    [[nodiscard]] TIdentFunc *Owner() const { return m_owner; }
    [[nodiscard]] const std::vector<TIdentVar *> &ListParams() const { return m_params; }
    TIdentTab &IdentTab() { return m_table; }
    [[nodiscard]] const TIdentTab &IdentTab() const { return m_table; }
    CodeList &ExecCode() { return m_code; }
    [[nodiscard]] const CodeList &ExecCode() const { return m_code; }
    [[nodiscard]] const NativeProc *native() const { return m_native ? &m_native : nullptr; }

    // A native function of one parameter may bind each call site's constant
    // argument once (see NativeBinder): a field function then resolves its
    // field's name on the first run of a rule, not on every run.
    void setBinder(NativeBinder binder)
    {
        m_binder = std::move(binder);
        invalidateBindings();
    }
    [[nodiscard]] const NativeBinder &binder() const { return m_binder; }
    // Makes every call site bind again on its next run (the host's data set
    // changed, so the names resolve to something else).
    void invalidateBindings() { ++m_bindingGeneration; }
    [[nodiscard]] std::uint32_t bindingGeneration() const { return m_bindingGeneration; }

    // A variable of this scope, its storage filled from data (of the same
    // type) when given. False when the name is declared here already.
    bool AddVar(std::string_view name, Tag tag, const Value *data = nullptr);
    // A native function of this scope with the parameters of the chain.
    // False when the name is declared here already.
    bool AddFunc(std::string_view name, Tag resultTag, NativeProc proc, std::unique_ptr<ParamDesc> params = {});
    // Removes and frees an identifier of this scope's own table. Refused
    // (False) when it is absent, is a parameter, or is still used: named by
    // compiled code outside itself, running, or the owner of a live scope.
    bool DelIdent(std::string_view name);
    [[nodiscard]] bool isInUse(const TIdentVar *ident) const;

    // This scope's table, then the owners'.
    virtual bool SearchIdent(std::string_view name, TIdentVar *&ident);

    // Storage of parameter n (0-based) while this function runs; throws
    // ScriptError "неверный номер параметра <NAME>" for a wrong number.
    Value &GetParam(int n)
    {
        if (n < 0 || n >= static_cast<int>(m_params.size())) [[unlikely]]
            badParam();
        return m_params[static_cast<size_t>(n)]->storage();
    }
    Value &result() { return storage(); }

    // For the compiler: enters a declared parameter (in order) or identifier.
    bool declare(std::unique_ptr<TIdentVar> ident);
    bool declareParam(std::unique_ptr<TIdentVar> param);

    // How many runs of this function's body are under way (the interpreter
    // counts them so that a running function cannot be freed).
    int m_running = 0;

private:
    [[noreturn]] void badParam() const;

    TIdentFunc *m_owner;
    std::vector<TIdentVar *> m_params;
    TIdentTab m_table;
    CodeList m_code;
    NativeProc m_native;
    NativeBinder m_binder;
    std::uint32_t m_bindingGeneration = 1; // call sites start at 0, unbound
};

} // namespace script
