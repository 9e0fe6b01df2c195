/*
 * Builds scopes and decides when something declared in them may be freed. Each TIdentFunc enters
 * itself in a shared set of live scopes when constructed and leaves it when destroyed; isInUse
 * goes through that set and the scopes' code before DelIdent frees an identifier. A native
 * function is wrapped as an ordinary one whose body is a single Native instruction.
 */
#include "controls/script/ident_func.h"

#include "controls/script/cp1251.h"
#include "controls/script/script_error.h"

#include <algorithm>
#include <unordered_set>

namespace script {

namespace {

// Every live scope, so that freeing an identifier can ask whether compiled
// code anywhere still names it.
std::unordered_set<TIdentFunc *> &liveScopes()
{
    // Never destroyed: scopes held in static storage die after it otherwise.
    static auto *scopes = new std::unordered_set<TIdentFunc *>;
    return *scopes;
}

// Recurses through the tables of nested functions, so out ends up with ident and everything that
// would be freed along with it.
void collectSubtree(TIdentVar *ident, std::unordered_set<const TIdentVar *> &out)
{
    out.insert(ident);
    if (TIdentFunc *f = ident->asFunc())
        for (const auto &child : f->IdentTab().items())
            collectSubtree(child.get(), out);
}

} // namespace

std::unique_ptr<ParamDesc> MakeParam(std::string_view name, Tag tag, std::unique_ptr<ParamDesc> next)
{
    auto p = std::make_unique<ParamDesc>();
    p->name = std::string(name);
    p->tag = tag;
    p->next = std::move(next);
    return p;
}

TIdentFunc::TIdentFunc(std::string_view name, Tag resultTag, TIdentFunc *owner)
    : TIdentVar(name, resultTag, IdentKind::Function)
    , m_owner(owner)
{
    liveScopes().insert(this);
}

TIdentFunc::~TIdentFunc()
{
    liveScopes().erase(this);
    // The code names identifiers of the table: free it first.
    m_code.clear();
}

bool TIdentFunc::declare(std::unique_ptr<TIdentVar> ident)
{
    return m_table.insert(std::move(ident));
}

bool TIdentFunc::declareParam(std::unique_ptr<TIdentVar> param)
{
    // The table takes ownership; m_params keeps only this raw pointer, in call order, and stays
    // unchanged when the name is taken.
    TIdentVar *raw = param.get();
    if (!m_table.insert(std::move(param)))
        return false;
    m_params.push_back(raw);
    return true;
}

bool TIdentFunc::AddVar(std::string_view name, Tag tag, const Value *data)
{
    if (m_table.find(name))
        return false;
    auto var = std::make_unique<TIdentVar>(name, tag);
    // Data of another tag is ignored without an error: the variable is still declared, with its
    // cleared storage.
    if (data && data->tag == tag)
        var->storage().setFrom(*data);
    return m_table.insert(std::move(var));
}

bool TIdentFunc::AddFunc(std::string_view name, Tag resultTag, NativeProc proc, std::unique_ptr<ParamDesc> params)
{
    if (m_table.find(name))
        return false;
    auto func = std::make_unique<TIdentFunc>(name, resultTag, this);
    // A parameter name repeated in the chain throws while func is still local, so nothing
    // half-built reaches the table.
    for (ParamDesc *p = params.get(); p; p = p->next.get())
        if (!func->declareParam(std::make_unique<TIdentVar>(p->name, p->tag)))
            throw ScriptError(QStringLiteral("дублирование идентификатора ") + cp1251::toUnicode(p->name));
    func->m_native = std::move(proc);
    TCode item(op::Native);
    // The instruction points into the function object itself. Moving the unique_ptr into the table
    // leaves that object where it is, so the address holds as long as the function lives.
    item.native = &func->m_native;
    func->m_code.push_back(std::move(item));
    return m_table.insert(std::move(func));
}

bool TIdentFunc::isInUse(const TIdentVar *target) const
{
    TIdentVar *ident = const_cast<TIdentVar *>(target); // only read below
    std::unordered_set<const TIdentVar *> subtree;
    collectSubtree(ident, subtree);
    for (const TIdentVar *member : subtree) {
        if (const TIdentFunc *f = const_cast<TIdentVar *>(member)->asFunc(); f && f->m_running > 0)
            return true;
    }
    // m_params would be left with a dangling pointer if a parameter were freed.
    if (std::find(m_params.begin(), m_params.end(), target) != m_params.end())
        return true;
    for (TIdentFunc *scope : liveScopes()) {
        // Code inside the subtree is freed with it, so a function that calls itself can still be
        // deleted while it is not running.
        if (subtree.count(scope))
            continue;
        // Such a scope would go on searching through m_owner after the owner was freed.
        if (scope->m_owner && subtree.count(scope->m_owner))
            return true;
        bool used = false;
        forEachCode(scope->m_code, [&](const TCode &item) {
            if (item.ident && subtree.count(item.ident))
                used = true;
        });
        if (used)
            return true;
    }
    return false;
}

bool TIdentFunc::DelIdent(std::string_view name)
{
    TIdentVar *ident = m_table.find(name);
    if (!ident || isInUse(ident))
        return false;
    // Dropping the returned pointer frees the identifier. The stored name is passed because take
    // does not upper-case.
    m_table.take(ident->name());
    return true;
}

bool TIdentFunc::SearchIdent(std::string_view name, TIdentVar *&ident)
{
    ident = m_table.find(name);
    if (ident)
        return true;
    // The call is virtual, so a search that climbs to a TIdentGlobal may declare a registered
    // function on the way.
    return m_owner ? m_owner->SearchIdent(name, ident) : false;
}

void TIdentFunc::badParam() const
{
    throw ScriptError(QStringLiteral("неверный номер параметра ") + cp1251::toUnicode(name()));
}

} // namespace script
