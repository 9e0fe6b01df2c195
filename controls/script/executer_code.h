#pragma once
#include "controls/script/code.h"
#include "controls/script/value.h"

#include <QString>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace script {

class TIdentFunc;

// The interpreter's stack of typed values; the top is the last item. The
// first items live inside the stack object itself, so that a run of a short
// rule (a new machine for every grid cell) allocates nothing; a deeper stack
// moves into one heap block. The items are reached through a pointer to the
// top, so a push or a look at the top costs no choice between the two.
class TStack
{
public:
    TStack() = default;
    TStack(const TStack &) = delete;
    TStack &operator=(const TStack &) = delete;

    void Push(const Value &value)
    {
        if (m_top == m_end) [[unlikely]] {
            pushGrowing(value);
            return;
        }
        *m_top++ = value;
    }
    // A new top of the given type whose payload the caller fills.
    Value &PushSlot(Tag tag)
    {
        if (m_top == m_end) [[unlikely]]
            grow();
        Value &slot = *m_top++;
        slot.tag = tag;
        slot.str.len = 0;
        return slot;
    }
    // Removes the top; nothing on an empty stack.
    void Pop()
    {
        if (m_top != m_base)
            --m_top;
    }
    // The item at a depth (0 = top); throws ScriptError when the stack holds
    // no such item, which only code of a failed compile can ask for.
    Value &ItemStack(int depth)
    {
        if (depth < 0 || depth >= m_top - m_base) [[unlikely]]
            outOfRange();
        return m_top[-1 - depth];
    }
    [[nodiscard]] int count() const { return static_cast<int>(m_top - m_base); }

private:
    friend class TExecuterCode; // its run keeps the top in a register
    static constexpr int InlineItems = 16;
    void pushGrowing(const Value &value);
    void grow();
    [[noreturn]] static void outOfRange();

    static_assert(std::is_trivially_default_constructible_v<Value>, "a new machine builds its slots for free");
    Value m_inline[InlineItems];
    std::vector<Value> m_heap;
    Value *m_base = m_inline;
    Value *m_top = m_inline;
    Value *m_end = m_inline + InlineItems;
};

// The stack machine that runs compiled code. A run ends at the end of the
// code, at HALT (stop code 4) or at a run-time error: error 2 of an unknown
// operation stops it with an error box (stop code 2); every other fault
// (division by zero, floating-point faults, bad pointer handles, the
// call-depth limit, the step budget, native functions' errors) throws
// ScriptError out of ExecCode. Hosts make a new executor for every run.
class TExecuterCode
{
public:
    static constexpr int DefaultMaxCallDepth = 256;
    static constexpr std::int64_t DefaultStepBudget = 50'000'000;

    TExecuterCode();
    virtual ~TExecuterCode();
    TExecuterCode(const TExecuterCode &) = delete;
    TExecuterCode &operator=(const TExecuterCode &) = delete;

    TStack &Stack() { return m_stack; }
    [[nodiscard]] int stopCode() const { return m_stop; }

    // Calls of script functions nested deeper than this end the run with a
    // ScriptError (at most 2048, so the interpreter's own stack holds).
    void setMaxCallDepth(int depth);
    [[nodiscard]] int maxCallDepth() const { return m_maxDepth; }
    // Code items one run may execute before it ends with a ScriptError, so a
    // loop that never ends cannot freeze the window; 0 means no budget.
    void setStepBudget(std::int64_t steps);
    [[nodiscard]] std::int64_t stepBudget() const { return m_budget; }
    [[nodiscard]] std::int64_t stepsDone() const { return m_steps; }

    // Runs func's own code (a scope's main block) or the given code with
    // func as the running function.
    void ExecCode(TIdentFunc &func);
    void ExecCode(TIdentFunc &func, const CodeList &code);

    // Stores the stop code and shows "<text of the code> <detail>" through
    // the host. Texts: 1 "не известный идентификатор", 2 "не известная
    // операция", 3 "прерывание пользователя", others "********".
    virtual void Error(int code, const QString &detail);
    static QString errorText(int code);

private:
    struct Regs; // the state a run keeps in registers (executer_code.cpp)

    void run(TIdentFunc &func, const CodeList &code);
    void call(TIdentFunc &func);
    void callNative(Regs &regs, TIdentFunc &func, const NativeProc &proc);
    void invokeNative(Regs &regs, TIdentFunc &func, const NativeProc &proc);
    bool constantArgument(Regs &regs, const TCode &constant, const TCode &next);
    static bool findFusion(const TCode &constant, const TCode &next);
    void bind(TIdentFunc &func, const TCode &site, const Value &argument);
    bool binary(Regs &regs, int operation);
    void compound(TIdentFunc &func, const TCode &item);
    void write(int count, bool newline);
    void exec(int count);
    void assign(Value &target, const Value &source);
    [[noreturn]] void budgetExceeded();

    TStack m_stack;
    int m_stop = 0;
    int m_maxDepth = DefaultMaxCallDepth;
    int m_depth = 0;
    int m_nesting = 0;
    std::uintptr_t m_stackBase = 0;
    std::int64_t m_budget = DefaultStepBudget;
    std::int64_t m_steps = 0;
};

} // namespace script
