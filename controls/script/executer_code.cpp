#include "controls/script/executer_code.h"

#include "controls/script/cp1251.h"
#include "controls/script/handle_table.h"
#include "controls/script/ident_func.h"
#include "controls/script/number_rules.h"
#include "controls/script/script_error.h"
#include "controls/script/script_host.h"
#include "controls/script/text_rules.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace script {

namespace {

// Bodies, branches and loop bodies nest the interpreter itself; this many
// nested runs stay far inside the thread's stack.
constexpr int MaxNesting = 8192;
// The bytes of the thread's stack one run may take, whatever a frame costs
// in this build (sanitizer builds take several times more per frame).
constexpr std::uintptr_t MaxStackBytes = 2u * 1024u * 1024u;
constexpr int MaxCallDepthLimit = 2048;

std::int32_t wrap(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

int compareStrings(const ShortString &a, const ShortString &b)
{
    const int n = std::min(a.len, b.len);
    const int c = n ? std::memcmp(a.data, b.data, static_cast<size_t>(n)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.len < b.len ? -1 : (a.len > b.len ? 1 : 0);
}

template <class T>
bool compareBy(int operation, T l, T r)
{
    switch (operation) {
    case 9:
        return l > r;
    case 10:
        return l < r;
    case 11:
        return l == r;
    case 12:
        return l != r;
    case 13:
        return l >= r;
    case 14:
        return l <= r;
    }
    return false;
}

bool isComparison(int operation)
{
    return operation >= 9 && operation <= 14;
}

[[noreturn]] [[gnu::cold]] void typeMismatch()
{
    throw ScriptError(QStringLiteral("не соответсвие типов"));
}

struct CallGuard
{
    int &depth;
    int &running;
    ~CallGuard()
    {
        --depth;
        --running;
    }
};

struct NestingGuard
{
    int &nesting;
    ~NestingGuard() { --nesting; }
};

} // namespace

void TStack::pushGrowing(const Value &value)
{
    const Value copy = value; // the value may be an item of this very stack
    grow();
    *m_top++ = copy;
}

void TStack::grow()
{
    const size_t count = static_cast<size_t>(m_top - m_base);
    std::vector<Value> bigger(count * 2);
    std::copy(m_base, m_top, bigger.begin());
    m_heap.swap(bigger);
    m_base = m_heap.data();
    m_top = m_base + count;
    m_end = m_base + m_heap.size();
}

void TStack::outOfRange()
{
    throw ScriptError(QStringLiteral("ошибка стека интерпретатора"));
}

TExecuterCode::TExecuterCode() = default;
TExecuterCode::~TExecuterCode() = default;

void TExecuterCode::setMaxCallDepth(int depth)
{
    m_maxDepth = std::clamp(depth, 1, MaxCallDepthLimit);
}

void TExecuterCode::setStepBudget(std::int64_t steps)
{
    m_budget = steps > 0 ? steps : std::numeric_limits<std::int64_t>::max();
}

QString TExecuterCode::errorText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("не известный идентификатор");
    case 2:
        return QStringLiteral("не известная операция");
    case 3:
        return QStringLiteral("прерывание пользователя");
    }
    return QStringLiteral("********");
}

void TExecuterCode::Error(int code, const QString &detail)
{
    m_stop = code;
    host().showError(errorText(code) + QLatin1Char(' ') + detail);
}

void TExecuterCode::ExecCode(TIdentFunc &func)
{
    ExecCode(func, func.ExecCode());
}

void TExecuterCode::ExecCode(TIdentFunc &func, const CodeList &code)
{
    if (m_depth == 0)
        m_stackBase = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    ++func.m_running;
    ++m_depth;
    CallGuard guard{m_depth, func.m_running};
    run(func, code);
}

// The top of the stack and the step count of a run, kept in locals while
// its items run: every byte a string copy stores could, as far as the
// compiler knows, be the stack's own fields, which it would read again after
// each copy. They go back to the machine before anything else runs (a
// native, a nested body, an error box, a throw) and are read again after it.
struct TExecuterCode::Regs
{
    Value *base;
    Value *top;
    Value *end;
    // The steps the budget still allows, counted down: one subtraction and
    // its sign per item, even when the compiler keeps the count in memory.
    std::int64_t left;

    explicit Regs(TExecuterCode &m) { load(m); }
    void load(TExecuterCode &m)
    {
        base = m.m_stack.m_base;
        top = m.m_stack.m_top;
        end = m.m_stack.m_end;
        left = m.m_budget - m.m_steps;
    }
    void save(TExecuterCode &m) const
    {
        m.m_stack.m_top = top;
        m.m_steps = m.m_budget - left;
    }
    [[nodiscard]] std::ptrdiff_t depth() const { return top - base; }
    // The item at a depth (0 = top), as TStack::ItemStack.
    Value &at(TExecuterCode &m, std::ptrdiff_t d)
    {
        // Compared as addresses: a count of items would divide by their size.
        if (top <= base + d) [[unlikely]] {
            save(m);
            TStack::outOfRange();
        }
        return top[-1 - d];
    }
    void pop()
    {
        if (top != base)
            --top;
    }
    Value &pushSlot(TExecuterCode &m)
    {
        if (top == end) [[unlikely]] {
            save(m);
            m.m_stack.grow();
            load(m);
        }
        return *top++;
    }
    void push(TExecuterCode &m, const Value &value)
    {
        if (top == end) [[unlikely]] {
            save(m);
            m.m_stack.pushGrowing(value);
            load(m);
            return;
        }
        *top++ = value;
    }
    void step(TExecuterCode &m)
    {
        if (--left < 0) [[unlikely]] {
            save(m);
            m.budgetExceeded();
        }
    }
};

[[gnu::always_inline]] inline void TExecuterCode::assign(Value &target, const Value &source)
{
    // The compiler only pairs equal types; code of a failed compile may not.
    if (target.tag != source.tag) [[unlikely]]
        typeMismatch();
    target.setFrom(source);
}

// A native function called by name: its arguments go into its parameters
// and its procedure runs at once, without a run of a body of its own.
[[gnu::always_inline]] inline void TExecuterCode::callNative(Regs &regs, TIdentFunc &func, const NativeProc &proc)
{
    const auto &params = func.ListParams();
    for (size_t k = params.size(); k-- > 0;) {
        Value &target = params[k]->storage();
        const Value &source = regs.at(*this, 0);
        if (target.tag != source.tag) [[unlikely]] {
            regs.save(*this);
            typeMismatch();
        }
        target.setFrom(source);
        regs.pop();
    }
    invokeNative(regs, func, proc);
}

[[gnu::always_inline]] inline void TExecuterCode::invokeNative(Regs &regs, TIdentFunc &func, const NativeProc &proc)
{
    regs.step(*this);
    regs.save(*this);
    if (!proc)
        return;
    ++func.m_running;
    struct Running
    {
        int &count;
        ~Running() { --count; }
    } running{func.m_running};
    proc(func);
}

// A constant that is the one argument of the native function called next
// (a field function given the field's name, the usual item of a colouring
// rule) goes straight into the parameter, without a trip through the stack.
// The call item counts as the step it is; anything else is left to the
// ordinary path, errors included.
[[gnu::always_inline]] inline bool TExecuterCode::constantArgument(Regs &regs, const TCode &constant, const TCode &next)
{
    if (constant.fusion != fusion::Argument) [[unlikely]] {
        if (constant.fusion == fusion::None || !findFusion(constant, next))
            return false;
    }
    TIdentFunc &f = *static_cast<TIdentFunc *>(next.ident);
    regs.step(*this);
    f.ListParams().front()->storage().setFrom(*constant.constant);
    const NativeProc *proc = next.native;
    if (f.binder()) [[likely]] {
        if (!next.bound || next.bound->generation != f.bindingGeneration()) [[unlikely]] {
            regs.save(*this);
            bind(f, next, *constant.constant);
        }
        if (next.bound->proc)
            proc = &next.bound->proc;
    }
    // A native reaches no machine's stack or step count: the locals hold.
    invokeNative(regs, f, *proc);
    if (next.kind == op::CallPush)
        regs.push(*this, f.storage());
    return true;
}

bool TExecuterCode::findFusion(const TCode &constant, const TCode &next)
{
    bool argument = false;
    if ((next.kind == op::CallPush || next.kind == op::Call) && next.native) {
        const auto &params = static_cast<TIdentFunc *>(next.ident)->ListParams();
        argument = params.size() == 1 && params[0]->storage().tag == constant.constant->tag;
    }
    constant.fusion = argument ? fusion::Argument : fusion::None;
    return argument;
}

// The host's binding of one call site, made again once the function's
// bindings are invalidated; a binder that fails ends the run as the native
// itself would.
void TExecuterCode::bind(TIdentFunc &func, const TCode &site, const Value &argument)
{
    auto bound = std::make_unique<TBoundCall>();
    bound->generation = func.bindingGeneration();
    bound->proc = func.binder()(argument);
    site.bound = std::move(bound);
}

void TExecuterCode::call(TIdentFunc &func)
{
    const auto &params = func.ListParams();
    for (size_t k = params.size(); k-- > 0;) {
        assign(params[k]->storage(), m_stack.ItemStack(0));
        m_stack.Pop();
    }
    if (m_depth >= m_maxDepth)
        throw ScriptError(QStringLiteral("Превышена допустимая глубина вложенности вызовов (%1)").arg(m_maxDepth));
    ++m_depth;
    ++func.m_running;
    CallGuard guard{m_depth, func.m_running};
    const CodeList &body = func.ExecCode();
    // A native function's body is its one host procedure: call it directly.
    if (body.size() == 1 && body.front().kind == op::Native && body.front().native) {
        if (++m_steps > m_budget)
            budgetExceeded();
        if (*body.front().native)
            (*body.front().native)(func);
        return;
    }
    run(func, body);
}

void TExecuterCode::budgetExceeded()
{
    m_stop = 3;
    throw ScriptError(QStringLiteral("Выполнение прервано: превышено допустимое число шагов (%1)").arg(m_budget));
}

// A binary operation (1-7, 9-14) on the two top items; false when it
// stopped the run with error 2 (the items then stay).
[[gnu::always_inline]] inline bool TExecuterCode::binary(Regs &regs, int operation)
{
    const auto unknown = [&] {
        regs.save(*this);
        Error(2, QString::number(operation));
        return false;
    };
    Value &r = regs.at(*this, 0);
    Value &l = regs.at(*this, 1);
    if (l.tag != r.tag) [[unlikely]]
        return unknown();
    if (isComparison(operation)) {
        bool result = false;
        switch (l.tag) {
        case Tag::Extended:
            result = compareBy(operation, l.u.ext, r.u.ext);
            break;
        case Tag::LongInt:
            result = compareBy(operation, l.u.lng, r.u.lng);
            break;
        case Tag::String:
            result = compareBy(operation, compareStrings(l.str, r.str), 0);
            break;
        case Tag::Pointer:
            if (operation != 11 && operation != 12)
                return unknown();
            result = compareBy(operation, l.u.ptr, r.u.ptr);
            break;
        default:
            return unknown();
        }
        // Both operands go, the Boolean takes the lower one's place.
        regs.top -= 2;
        Value &slot = *regs.top++;
        slot.tag = Tag::Boolean;
        slot.str.len = 0;
        slot.u.bln = result ? 1 : 0;
        return true;
    }
    switch (l.tag) {
    case Tag::Extended: {
        long double v = 0;
        switch (operation) {
        case 1:
            v = l.u.ext + r.u.ext;
            break;
        case 2:
            v = l.u.ext - r.u.ext;
            break;
        case 3:
            v = l.u.ext * r.u.ext;
            break;
        case 4:
            if (r.u.ext == 0.0L) {
                regs.save(*this);
                throw ScriptError(l.u.ext == 0.0L ? numbers::invalidOperationText() : numbers::divisionByZeroText());
            }
            v = l.u.ext / r.u.ext;
            break;
        default:
            return unknown();
        }
        regs.save(*this); // the check may throw
        l.u.ext = numbers::checked(v);
        break;
    }
    case Tag::LongInt: {
        const std::int64_t a = l.u.lng, b = r.u.lng;
        switch (operation) {
        case 1:
            l.u.lng = wrap(a + b);
            break;
        case 2:
            l.u.lng = wrap(a - b);
            break;
        case 3:
            l.u.lng = wrap(a * b);
            break;
        case 4:
            if (b == 0) {
                regs.save(*this);
                throw ScriptError(numbers::divisionByZeroText());
            }
            l.u.lng = wrap(a / b); // -2^31 / -1 gives -2^31 again, as 32-bit arithmetic does
            break;
        default:
            return unknown();
        }
        break;
    }
    case Tag::String:
        if (operation != 1)
            return unknown();
        {
            const int room = ShortString::MaxLength - l.str.len;
            const int add = std::min<int>(room, r.str.len);
            std::memcpy(l.str.data + l.str.len, r.str.data, static_cast<size_t>(add));
            l.str.len = static_cast<std::uint8_t>(l.str.len + add);
        }
        break;
    case Tag::Boolean: {
        const bool a = l.u.bln != 0, b = r.u.bln != 0;
        switch (operation) {
        case 5:
            l.u.bln = (a && b) ? 1 : 0;
            break;
        case 6:
            l.u.bln = (a || b) ? 1 : 0;
            break;
        case 7:
            l.u.bln = static_cast<std::uint8_t>(l.u.bln ^ r.u.bln);
            break;
        default:
            return unknown();
        }
        break;
    }
    default:
        return unknown();
    }
    --regs.top;
    return true;
}

void TExecuterCode::run(TIdentFunc &func, const CodeList &code)
{
    const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (++m_nesting > MaxNesting || (m_stackBase > here && m_stackBase - here > MaxStackBytes)) {
        --m_nesting;
        throw ScriptError(QStringLiteral("Превышена допустимая глубина вложенности вызовов (%1)").arg(m_maxDepth));
    }
    NestingGuard nesting{m_nesting};
    if (m_stop != 0)
        return;
    // A built-in may compile more code into the running scope (DefIdent),
    // which appends to this very list and may move it: the place in it is
    // kept as an offset, and the list is read again after every item that
    // runs other code.
    const TCode *items = code.data();
    const TCode *item = items;
    const TCode *last = items + code.size();
    Regs regs(*this);
    const auto reread = [&] {
        const std::ptrdiff_t at = reinterpret_cast<const char *>(item) - reinterpret_cast<const char *>(items);
        items = code.data();
        item = reinterpret_cast<const TCode *>(reinterpret_cast<const char *>(items) + at);
        last = items + code.size();
    };
    // Before and after an item that runs code of this machine: its state
    // handed over and taken back, the list read again.
    const auto leave = [&] { regs.save(*this); };
    const auto back = [&] {
        regs.load(*this);
        reread();
    };
    for (; item < last; ++item) {
        regs.step(*this);
        switch (item->kind) {
        case op::PushVar:
            regs.push(*this, item->ident->storage());
            continue;
        case op::PushString:
        case op::PushNumber:
        case op::PushBoolean:
            if (item + 1 < last && constantArgument(regs, *item, item[1])) {
                ++item;
                reread();
            } else {
                regs.push(*this, *item->constant);
            }
            continue;
        case op::PushPointer: {
            const std::uint32_t handle = item->ident ? item->ident->handle() : 0;
            Value &slot = regs.pushSlot(*this);
            slot.tag = Tag::Pointer;
            slot.str.len = 0;
            slot.u.ptr = handle;
            continue;
        }
        case op::PopResult:
        case op::PopVar: {
            Value &target = item->kind == op::PopVar ? item->ident->storage() : func.storage();
            const Value &source = regs.at(*this, 0);
            if (target.tag != source.tag) [[unlikely]] {
                leave();
                typeMismatch();
            }
            target.setFrom(source);
            regs.pop();
            continue;
        }
        case op::CallPush:
        case op::Call: {
            TIdentFunc *f = static_cast<TIdentFunc *>(item->ident); // the compiler names only functions here
            const bool push = item->kind == op::CallPush;
            if (item->native) {
                callNative(regs, *f, *item->native);
                reread(); // a native reaches no machine's stack or step count
            } else {
                leave();
                call(*f);
                back();
            }
            if (push)
                regs.push(*this, f->storage());
            break;
        }
        case op::Negate: {
            Value &top = regs.at(*this, 0);
            if (top.tag == Tag::Extended) {
                top.u.ext = -top.u.ext;
            } else if (top.tag == Tag::LongInt) {
                top.u.lng = wrap(-static_cast<std::int64_t>(top.u.lng));
            } else {
                leave();
                Error(2, QString::number(item->kind));
            }
            break;
        }
        case op::Not: {
            Value &top = regs.at(*this, 0);
            if (top.tag == Tag::Boolean) {
                top.u.bln ^= 1;
            } else {
                leave();
                Error(2, QString::number(item->kind));
            }
            break;
        }
        case op::Nop:
            continue;
        case op::If:
        case op::While:
            leave();
            compound(func, *item);
            back();
            break;
        case op::Native:
            leave();
            if (item->native && *item->native)
                (*item->native)(func);
            back();
            break;
        case op::Exec:
            leave();
            exec(item->count + 1);
            back();
            break;
        case op::Halt:
            m_stop = 4;
            break;
        case op::Write:
        case op::Writeln:
            leave();
            write(item->count, item->kind == op::Writeln);
            back();
            break;
        // The binary operations by their own cases, so that one table
        // dispatches every kind of item.
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            if (binary(regs, item->kind))
                continue;
            break;
        default:
            leave();
            Error(2, QString::number(item->kind));
            break;
        }
        // Only the items that reach here can have stopped the run.
        if (m_stop != 0)
            break;
    }
    leave();
}

void TExecuterCode::compound(TIdentFunc &func, const TCode &item)
{
    const TInstrCode *code = item.instr.get(); // stays valid while the list around the item grows
    if (item.kind == op::If) {
        const Value &cond = m_stack.ItemStack(0);
        if (cond.tag != Tag::Boolean) {
            Error(2, QString::number(op::If));
            return;
        }
        run(func, cond.u.bln != 0 ? code->Code1 : code->Code2);
        m_stack.Pop();
        return;
    }
    run(func, code->Code1);
    while (m_stop == 0) {
        const Value &cond = m_stack.ItemStack(0);
        if (cond.tag != Tag::Boolean) {
            Error(2, QString::number(op::While));
            return;
        }
        if (cond.u.bln == 0) {
            m_stack.Pop();
            return;
        }
        m_stack.Pop();
        run(func, code->Code2);
        if (m_stop != 0)
            return;
        run(func, code->Code1);
    }
}

void TExecuterCode::write(int count, bool newline)
{
    std::string out;
    for (int i = count - 1; i >= 0; --i) {
        const Value &v = m_stack.ItemStack(i);
        switch (v.tag) {
        case Tag::Extended:
            out += numbers::extendedText(v.u.ext);
            break;
        case Tag::LongInt:
            out += std::to_string(v.u.lng);
            break;
        case Tag::String:
            out += v.str.view();
            break;
        case Tag::Boolean:
            out.push_back(static_cast<char>(v.u.bln));
            break;
        case Tag::Pointer:
            out += text::hexLong(v.u.ptr);
            break;
        case Tag::None:
            break;
        }
    }
    for (int i = 0; i < count; ++i)
        m_stack.Pop();
    if (newline)
        out.push_back('\n');
    if (!out.empty())
        host().write(cp1251::toUnicode(out));
}

void TExecuterCode::exec(int count)
{
    if (count < 2)
        throw ScriptError(QStringLiteral("EXEC: ожидается указатель на функцию и указатель на переменную"));
    const Value &target = m_stack.ItemStack(count - 1);
    TIdentVar *ident = target.tag == Tag::Pointer ? handles::resolve(target.u.ptr) : nullptr;
    TIdentFunc *func = ident ? ident->asFunc() : nullptr;
    if (!func)
        throw ScriptError(QStringLiteral("EXEC: указатель не адресует функцию"));
    const auto &params = func->ListParams();
    const int given = count - 2;
    if (given != static_cast<int>(params.size()))
        throw ScriptError(QStringLiteral("EXEC: функции %1 нужно параметров: %2, передано: %3")
                              .arg(cp1251::toUnicode(func->name()))
                              .arg(params.size())
                              .arg(given));
    for (int k = 0; k < given; ++k)
        if (m_stack.ItemStack(given - 1 - k).tag != params[static_cast<size_t>(k)]->tag())
            throw ScriptError(QStringLiteral("EXEC: параметр %1 функции %2 другого типа")
                                  .arg(k + 1)
                                  .arg(cp1251::toUnicode(func->name())));
    // The second argument: below the function's arguments before the call,
    // on top once the call has taken them.
    auto resultTarget = [&](int depth) -> TIdentVar * {
        const Value &where = m_stack.ItemStack(depth);
        if (where.tag != Tag::Pointer)
            throw ScriptError(QStringLiteral("EXEC: ожидается указатель на переменную"));
        if (where.u.ptr == 0)
            return nullptr;
        TIdentVar *var = handles::resolve(where.u.ptr);
        if (!var || var->kind() != IdentKind::Variable || var->tag() != func->tag() || func->tag() == Tag::None)
            throw ScriptError(
                QStringLiteral("EXEC: указатель результата не адресует переменную типа результата функции %1")
                    .arg(cp1251::toUnicode(func->name())));
        return var;
    };
    resultTarget(count - 2); // checked before the call, taken again after it
    call(*func);
    if (m_stop == 0 || m_stop == 4) {
        if (TIdentVar *var = resultTarget(0))
            var->storage().setFrom(func->storage());
    }
    m_stack.Pop();
    m_stack.Pop();
}

} // namespace script
