#pragma once
#include "controls/script/code.h"
#include "controls/script/value.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace script {

class TIdentFunc;

// The interpreter's stack of typed values; the top is the last item.
class TStack
{
public:
    void Push(const Value &value);
    // Removes the top; nothing on an empty stack.
    void Pop();
    // The item at a depth (0 = top); throws ScriptError when the stack holds
    // no such item, which only code of a failed compile can ask for.
    Value &ItemStack(int depth);
    [[nodiscard]] int count() const { return m_count; }

private:
    std::vector<Value> m_items;
    int m_count = 0;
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
    void run(TIdentFunc &func, const CodeList &code);
    void call(TIdentFunc &func);
    void binary(int operation);
    void write(int count, bool newline);
    void exec(int count);
    void assign(Value &target, const Value &source);

    TStack m_stack;
    int m_stop = 0;
    int m_maxDepth = DefaultMaxCallDepth;
    int m_depth = 0;
    int m_nesting = 0;
    std::int64_t m_budget = DefaultStepBudget;
    std::int64_t m_steps = 0;
};

} // namespace script
