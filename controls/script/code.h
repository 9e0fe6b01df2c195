#pragma once
#include "controls/script/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace script {

class TIdentFunc;
class TIdentVar;
struct TInstrCode;

// A native procedure: the host's (or a built-in's) body of a function. It
// reads its arguments with TIdentFunc::GetParam and writes its result into
// the function's own storage.
using NativeProc = std::function<void(TIdentFunc &)>;

// A host's binding of a one-parameter native function to a constant
// argument: given the constant (a field's name, say), it returns the
// procedure to run at that call site from then on, with whatever the name
// resolves to already looked up; an empty procedure keeps the ordinary one.
// Each call site binds on its first run and again after the function's
// bindings are invalidated (TIdentFunc::invalidateBindings).
using NativeBinder = std::function<NativeProc(const Value &argument)>;

// The binding a call site made (see NativeBinder) and the generation of the
// function's bindings it was made in.
struct TBoundCall
{
    std::uint32_t generation = 0;
    NativeProc proc;
};

// Kinds of compiled code items beyond the binary operations 1-14 (their
// operator's token code) and WRITE/WRITELN (41, 42).
namespace op {
constexpr std::uint16_t Write = 41;
constexpr std::uint16_t Writeln = 42;
constexpr std::uint16_t PushVar = 101;
constexpr std::uint16_t PopResult = 102;
constexpr std::uint16_t CallPush = 103;
constexpr std::uint16_t PushString = 104;
constexpr std::uint16_t PushNumber = 105;
constexpr std::uint16_t PushBoolean = 106;
constexpr std::uint16_t Negate = 107;
constexpr std::uint16_t Not = 108;
constexpr std::uint16_t PopVar = 109;
constexpr std::uint16_t Nop = 110;
constexpr std::uint16_t Call = 111;
constexpr std::uint16_t If = 112;
constexpr std::uint16_t While = 113;
constexpr std::uint16_t PushPointer = 114;
constexpr std::uint16_t Native = 115;
constexpr std::uint16_t Exec = 116;
constexpr std::uint16_t Halt = 117;
} // namespace op

// What the interpreter found out about a constant and the item after it;
// neither changes once compiled, so it is found once.
namespace fusion {
constexpr std::uint8_t Unknown = 0;
constexpr std::uint8_t Argument = 1; // goes straight into the native's one parameter
constexpr std::uint8_t None = 2;     // goes onto the stack
} // namespace fusion

// One compiled code item. The items of one body run in order; a body is
// kept as a vector rather than the original's linked list, which changes
// nothing a script can see. An item owns its constant and its branches.
struct TCode
{
    std::uint16_t kind = op::Nop;
    Tag tag = Tag::None; // the type of the value the item leaves
    // 104-106: whether the constant is the one argument of the native
    // function the next item calls, found on its first run (see fusion).
    mutable std::uint8_t fusion = 0;
    std::int32_t count = 0;             // WRITE/WRITELN values, EXEC arguments - 1
    TIdentVar *ident = nullptr;         // variable, function or scope it names (114: nullptr is NIL)
    std::unique_ptr<Value> constant;    // 104, 105, 106
    std::unique_ptr<TInstrCode> instr;  // 112 (then, else), 113 (condition, body)
    const NativeProc *native = nullptr; // 115
    // 103, 111 with one constant argument: the native function's procedure
    // bound to that constant, made when the call first runs.
    mutable std::unique_ptr<TBoundCall> bound;

    TCode();
    explicit TCode(std::uint16_t k, Tag t = Tag::None);
    TCode(TCode &&) noexcept;
    TCode &operator=(TCode &&) noexcept;
    ~TCode();
};

using CodeList = std::vector<TCode>;

// The two code lists of a compound item.
struct TInstrCode
{
    CodeList Code1;
    CodeList Code2;
};

// Calls visit(item) for every item of the list and of its nested lists.
void forEachCode(const CodeList &list, const std::function<void(const TCode &)> &visit);

} // namespace script
