/*
 * Compiles small programs and runs them to pin down the language's rules: control flow,
 * arithmetic, comparison, calls, halting and run-time faults. Simple cases use run or writeOf;
 * tests that need the stop code or the stack compile first and drive a TExecuterCode themselves.
 * Later tests play the host: they put native variables and functions into a scope, make it the
 * parent of a program's scope and read the results from there. Values live in the scopes and not
 * in the executer, so they outlast a run.
 */
#include "tests/controls/script/script_fixture.h"

#include "controls/script/executer_code.h"
#include "controls/script/ident_global.h"
#include "controls/script/script_error.h"
#include "controls/script/text_rules.h"
#include "controls/script/trans_buf.h"

#include <map>
#include <string>
#include <vector>

namespace scripttest {
namespace {

using namespace script;

class InterpreterTest : public ScriptTest
{};

TEST_F(InterpreterTest, StatementForms)
{
    // Integer division drops the remainder, so i / 2 * 2 differs from i for 1, 3 and 5, which
    // makes odd 3, while sum is 1 + 2 + 3 + 4 + 5 = 15. The last if is false and has no else, so s
    // keeps 'yes'.
    const auto scope =
        run("var i, sum, odd: longint; never: boolean; s: string;\n"
            "begin\n"
            "  i := 0; sum := 0;\n"
            "  while i < 5 do begin i := i + 1; sum := sum + i; if i / 2 * 2 <> i then odd := odd + 1 end;\n"
            "  while false do never := true;\n"
            "  if sum = 15 then s := 'yes' else s := 'no';\n"
            "  if sum = 0 then s := 'zero'\n"
            "end.");
    EXPECT_EQ(var(*scope, "sum").u.lng, 15);
    EXPECT_EQ(var(*scope, "odd").u.lng, 3);
    EXPECT_EQ(var(*scope, "never").u.bln, 0);
    EXPECT_EQ(var(*scope, "s").str.view(), "yes");
}

TEST_F(InterpreterTest, WhileFalseAtStartLeavesTheStackAsItWas)
{
    Compiled c = compile("var b: boolean; begin while false do b := true end.");
    ASSERT_TRUE(c.ok);
    TExecuterCode executer;
    executer.ExecCode(*c.scope);
    // The condition's value has to be taken off the stack even when the loop is left before its
    // first round.
    EXPECT_EQ(executer.Stack().count(), 0);
    EXPECT_EQ(executer.stopCode(), 0);
}

TEST_F(InterpreterTest, WriteFormsOfEveryType)
{
    // The pointer is set to its own address, so the expected text can be worked out from the
    // handle of P. Arguments are written without separators, and the boolean true comes out as the
    // character with code 1.
    Compiled c =
        compile("var p: pointer; b: boolean; begin b := true; p := @p; write(12, ' ', -2.5, ' ', 'txt', b, p); "
                "writeln; writeln('end') end.");
    ASSERT_TRUE(c.ok);
    TExecuterCode executer;
    executer.ExecCode(*c.scope);
    TIdentVar *p = c.scope->IdentTab().find("P");
    const QString pointerText = QString::fromStdString(text::hexLong(p->handle()));
    EXPECT_EQ(host.output, QStringLiteral("12 -2.5 txt") + QChar(1) + pointerText + QStringLiteral("\nend\n"));
    EXPECT_EQ(executer.Stack().count(), 0);
}

TEST_F(InterpreterTest, OperatorResults)
{
    struct Case
    {
        const char *expression;
        const char *written;
    };
    // Division truncates towards zero, so -7 / 2 is -3. Integers are 32 bits wide and wrap: 65536
    // * 65536 is 2^32 and leaves 0. Dividing the smallest integer by -1 wraps to itself; in C++
    // that division is undefined, so the interpreter cannot simply hand it to the machine.
    const Case cases[] = {
        {"7 / 2", "3"},
        {"-7 / 2", "-3"},
        {"7 / (-2)", "-3"},
        {"2147483647 + 1", "-2147483648"},
        {"-2147483647 - 2", "2147483647"},
        {"65536 * 65536", "0"},
        {"-(1 + 2) * 3", "-9"},
        {"-2147483647 - 1", "-2147483648"},
        {"(-2147483647 - 1) / (-1)", "-2147483648"},
        {"7.0 / 2.0", "3.5"},
        {"1.5 * 2.0 - 0.5", "2.5"},
        {"'ab' + 'cd'", "abcd"},
        {"IntToExt(3) / 4.0", "0.75"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(writeOf(c.expression), QString::fromUtf8(c.written));
    }
}

TEST_F(InterpreterTest, ComparisonsByType)
{
    struct Case
    {
        const char *expression;
        bool value;
    };
    // Strings compare by unsigned byte, then by length: 'ab' is below 'abc', a trailing blank
    // makes a difference, and 'я' stands above 'z'.
    const Case cases[] = {
        {"'ab' < 'abc'", true},    {"'abc' > 'abd'", false}, {"'b' > 'abc'", true},    {"'a' = 'a'", true},
        {"'a' <> 'a '", true},     {"'я' > 'z'", true},      {"1 >= 1", true},         {"-1 < 0", true},
        {"2.5 <= 2.4", false},     {"nil = nil", true},      {"@x = @x", true},        {"@x <> nil", true},
        {"true and false", false}, {"true or false", true},  {"true xor true", false}, {"not false", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        const auto scope = run(std::string("var b: boolean; x: longint; begin b := ") + c.expression + " end.");
        EXPECT_EQ(var(*scope, "b").u.bln, c.value ? 1 : 0);
    }
}

TEST_F(InterpreterTest, ConcatenationIsCutAt255Characters)
{
    // 1 + 255 characters make 256, so the last b is dropped and 254 remain after the A.
    const auto scope = run("var s, t: string; begin t := '" + std::string(255, 'b') + "'; s := 'A' + t end.");
    const std::string_view s = var(*scope, "s").str.view();
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s, "A" + std::string(254, 'b'));
}

TEST_F(InterpreterTest, DivisionByZeroAndFloatFaultsEndTheRun)
{
    struct Case
    {
        const char *source;
        const char *text;
    };
    // A nonzero number over zero is a division by zero, while 0.0 / 0.0 is an invalid operation
    // with a text of its own. The loop multiplies by 10^12 each round, so even an 80-bit extended,
    // which ends near 10^4932, overflows after about 410 of the 500 rounds.
    const Case cases[] = {
        {"var x: longint; begin x := 7 / 0 end.", "Деление на ноль"},
        {"var e: extended; begin e := 1.0 / 0.0 end.", "Деление на ноль"},
        {"var e: extended; begin e := 0.0 / 0.0 end.", "Недопустимая операция с плавающей точкой"},
        {"var e: extended; i: longint; begin e := 1000000000000.0; i := 0;\n"
         "  while i < 500 do begin e := e * 1000000000000.0; i := i + 1 end end.",
         "Переполнение при операции с плавающей точкой"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        try {
            run(c.source);
            // Reached only when the run ends without throwing.
            ADD_FAILURE() << "no error";
        } catch (const ScriptError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
        }
    }
}

TEST_F(InterpreterTest, RecursionOverwritesTheCallersParameters)
{
    // Parameters live in the function's identifiers, one copy per function:
    // after the inner calls the outer call sees the innermost value.
    const auto scope = run("var seen, r: longint;\n"
                           "func f(n: longint): longint;\n"
                           "begin if n > 0 then begin f := f(n - 1) + 1; seen := seen + n end else f := 0 end;\n"
                           "begin r := f(3) end.");
    // The result is built on the way out: f(0) gives 0, and three outer calls add 1 each.
    EXPECT_EQ(var(*scope, "r").u.lng, 3);
    // Every seen + n adds 0, because n was left at 0 by the innermost call. With a parameter copy
    // per call the sum would be 1 + 2 + 3 = 6.
    EXPECT_EQ(var(*scope, "seen").u.lng, 0);
}

TEST_F(InterpreterTest, ResultKeepsItsValueFromThePreviousCall)
{
    // g assigns its result only when give is true. The first call returns the initial 0, and the
    // third returns the 7 left by the second.
    const auto scope = run("var a, b, c: longint;\n"
                           "func g(give: boolean): longint; begin if give then g := 7 end;\n"
                           "begin a := g(false); b := g(true); c := g(false) end.");
    EXPECT_EQ(var(*scope, "a").u.lng, 0);
    EXPECT_EQ(var(*scope, "b").u.lng, 7);
    EXPECT_EQ(var(*scope, "c").u.lng, 7);
}

TEST_F(InterpreterTest, HaltInsideAFunctionEndsTheWholeRun)
{
    Compiled c = compile("var i: longint;\n"
                         "func stop(n: longint); begin if n = 3 then halt end;\n"
                         "begin while i < 10 do begin i := i + 1; stop(i) end; i := 100 end.");
    ASSERT_TRUE(c.ok);
    TExecuterCode executer;
    executer.ExecCode(*c.scope);
    // A halt inside a called function ends the caller too: the loop stops at i = 3, i := 100 is
    // never reached, and the stop code tells this from a normal end.
    EXPECT_EQ(executer.stopCode(), 4);
    EXPECT_EQ(var(*c.scope, "i").u.lng, 3);
}

TEST_F(InterpreterTest, ExecCallsThroughAPointerAndCopiesTheResult)
{
    // exec takes the function, the address for the result and then the arguments. The first call
    // gives 2 * 10 + 3 = 23.
    const auto scope = run("var r, calls: longint;\n"
                           "func f(a: longint; b: longint): longint; begin f := a * 10 + b; calls := calls + 1 end;\n"
                           "begin exec(@f, @r, 2, 3); exec(@f, nil, 4, 5) end.");
    EXPECT_EQ(var(*scope, "r").u.lng, 23);
    EXPECT_EQ(var(*scope, "calls").u.lng, 2); // the second call ran, its result was dropped
}

TEST_F(InterpreterTest, NativeFunctionsAndHostVariables)
{
    // This local scope hides the fixture's host for the rest of the test. It is declared before
    // the program that uses it as parent, so it is destroyed after it.
    TIdentFunc host("HOST", Tag::None, GlobalIdents());
    Value start(Tag::LongInt);
    start.u.lng = 40;
    ASSERT_TRUE(host.AddVar("Total", Tag::LongInt, &start));
    // Names are compared without regard to case, so TOTAL is a duplicate even though its type
    // differs.
    EXPECT_FALSE(host.AddVar("TOTAL", Tag::String));
    // A native function reads its arguments with GetParam, counted from 0, and leaves its answer
    // in result().
    ASSERT_TRUE(host.AddFunc(
        "Twice", Tag::LongInt, [](TIdentFunc &f) { f.result().u.lng = f.GetParam(0).u.lng * 2; },
        MakeParam("N", Tag::LongInt)));
    EXPECT_FALSE(host.AddFunc("twice", Tag::None, {}));

    TIdentFunc program("P", Tag::None, &host);
    const std::string source = "begin total := total + twice(1) end.";
    TTransBuf translator(source.data(), source.size(), &program);
    ASSERT_TRUE(translator.Compile());
    // The compiled program is run twice, each time by a new executer. Total goes 40, 42, 44.
    for (int run = 0; run < 2; ++run) {
        TExecuterCode executer;
        executer.ExecCode(program);
    }
    TIdentVar *total = nullptr;
    ASSERT_TRUE(program.SearchIdent("total", total));
    EXPECT_EQ(total->storage().u.lng, 44); // values stay from one run to the next
}

TEST_F(InterpreterTest, ConstantArgumentsBindOncePerCallSiteUntilInvalidated)
{
    // A field function whose call sites resolve their field's name once:
    // the binder runs for each site on its first run and again only after
    // the bindings are invalidated; a site it declines runs the plain procedure.
    TIdentFunc host("HOST", Tag::None, GlobalIdents());
    std::map<std::string, int> fields{{"QTY", 3}, {"MINQTY", 2}};
    int plainCalls = 0;
    ASSERT_TRUE(host.AddFunc(
        "Field", Tag::LongInt,
        [&](TIdentFunc &f) {
            ++plainCalls;
            f.result().u.lng = -1;
        },
        MakeParam("Name", Tag::String)));
    TIdentFunc &field = *host.IdentTab().find("FIELD")->asFunc();
    std::vector<std::string> bound;
    // The binder receives the constant argument and returns the procedure for that call site. An
    // empty one declines, and the site then falls back to the plain function.
    field.setBinder([&](const Value &argument) -> NativeProc {
        const std::string name(argument.str.view());
        bound.push_back(name);
        if (!fields.count(name))
            return {};
        // A std::map keeps its elements in place, so this address stays good while other entries
        // come and go. The count check above keeps the lookup from inserting an unknown name.
        const int *value = &fields[name];
        return [value, name](TIdentFunc &f) {
            EXPECT_EQ(f.GetParam(0).str.view(), name); // the argument is still given
            f.result().u.lng = *value;
        };
    });
    host.AddVar("R", Tag::LongInt);

    TIdentFunc program("P", Tag::None, &host);
    const std::string source = "begin r := field('QTY') * 100 + field('MINQTY') * 10 + field('NONE') end.";
    TTransBuf translator(source.data(), source.size(), &program);
    ASSERT_TRUE(translator.Compile());
    const auto runOnce = [&] {
        TExecuterCode executer;
        executer.ExecCode(program);
        return host.IdentTab().find("R")->storage().u.lng;
    };
    // 3 * 100 + 2 * 10 - 1, where the -1 comes from the plain procedure, since 'NONE' is not a
    // field.
    EXPECT_EQ(runOnce(), 319);
    fields["QTY"] = 4; // the bound site reads the field, not a copy of its value
    EXPECT_EQ(runOnce(), 419);
    // Two runs, yet each site asked the binder once; the declined one is remembered as well.
    EXPECT_EQ(bound, (std::vector<std::string>{"QTY", "MINQTY", "NONE"}));
    // The declined site calls the plain procedure once per run.
    EXPECT_EQ(plainCalls, 2);

    field.invalidateBindings();
    EXPECT_EQ(runOnce(), 419);
    // All three sites ask again after the invalidation, which adds three names to the first three.
    EXPECT_EQ(bound.size(), 6u);
    EXPECT_EQ(plainCalls, 3);
}

TEST_F(InterpreterTest, GetParamOutOfRangeNamesTheFunction)
{
    TIdentFunc scope("S", Tag::None, nullptr);
    // MakeParam takes the next parameter as its last argument, so this chain declares A and then
    // B, with indexes 0 and 1.
    ASSERT_TRUE(scope.AddFunc("pair", Tag::None, {}, MakeParam("A", Tag::LongInt, MakeParam("B", Tag::LongInt))));
    TIdentFunc *pair = scope.IdentTab().find("PAIR")->asFunc();
    EXPECT_NO_THROW(pair->GetParam(1));
    try {
        pair->GetParam(2);
        ADD_FAILURE();
    } catch (const ScriptError &e) {
        // The message gives the name in upper case, although the function was added as "pair".
        EXPECT_EQ(e.text(), QStringLiteral("неверный номер параметра PAIR"));
    }
}

TEST_F(InterpreterTest, UnknownOperationStopsTheRunWithErrorTwo)
{
    // Kinds beside and between the known ones: 8 lies among the binary
    // operations, 15-40 between them and WRITE, 100 and 118 around the rest.
    for (const std::uint16_t kind : {0, 8, 15, 40, 77, 100, 118, 300}) {
        SCOPED_TRACE(kind);
        // The fixture's host is shared by all rounds, so the previous kind's message has to go
        // first.
        host.errors.clear();
        TIdentFunc scope("S", Tag::None, nullptr);
        // Two operands are ready on the stack, so an unknown kind wrongly handled as a binary
        // operation would consume them and change the count checked below.
        for (int i = 0; i < 2; ++i) {
            TCode push(op::PushNumber, Tag::LongInt);
            push.constant = std::make_unique<Value>(Tag::LongInt);
            scope.ExecCode().push_back(std::move(push));
        }
        scope.ExecCode().emplace_back(kind);
        scope.ExecCode().emplace_back(op::Halt);
        TExecuterCode executer;
        executer.ExecCode(scope);
        EXPECT_EQ(executer.stopCode(), 2);
        EXPECT_EQ(host.errors, QStringList{QStringLiteral("не известная операция %1").arg(kind)});
        EXPECT_EQ(executer.Stack().count(), 2); // the operands stay
    }
}

TEST_F(InterpreterTest, ConditionHostWithItsOwnGlobalScope)
{
    // The grid's rules: a global scope of their own with host variables and
    // functions, a condition wrapped into a program and run per record.
    TIdentGlobal conditions;
    ASSERT_TRUE(conditions.AddVar("ResultBool", Tag::Boolean));
    int field = 0;
    // Registering only stores the callback, which adds the function when a script first names it.
    // That is why the lookup right below finds nothing and the one after compiling succeeds.
    conditions.RegisterFunc(bytes("Поле_Целое"), [&field](TIdentGlobal &g) {
        g.AddFunc(
            bytes("Поле_Целое"), Tag::LongInt, [&field](TIdentFunc &f) { f.result().u.lng = field; },
            MakeParam("FieldName", Tag::String));
    });
    EXPECT_FALSE(conditions.IdentTab().find(bytes("ПОЛЕ_ЦЕЛОЕ")));

    const Compiled c = compile("begin ResultBool := поле_целое('QTY') > 10; end.", &conditions);
    ASSERT_TRUE(c.ok) << c.errorText.toStdString();
    EXPECT_TRUE(conditions.IdentTab().find(bytes("ПОЛЕ_ЦЕЛОЕ"))); // declared on first use
    TIdentVar *result = nullptr;
    ASSERT_TRUE(conditions.SearchIdent("RESULTBOOL", result));
    // The condition is compiled once and run for each value. The native function captured field by
    // reference, so it sees the new number without recompiling: 5 > 10 is false and 11 > 10 is
    // true.
    for (const int qty : {5, 11}) {
        field = qty;
        // Cleared before each run so that a true from an earlier record cannot pass for this one's
        // answer.
        result->storage().u.bln = 0;
        TExecuterCode executer;
        executer.ExecCode(*c.scope);
        EXPECT_EQ(result->storage().u.bln, qty > 10 ? 1 : 0);
    }
    // The grid's scope does not see the built-ins of the shared global scope.
    EXPECT_EQ(compile("begin ResultBool := Pos('a', 'b') > 0; end.", &conditions).error, 20);
}

} // namespace
} // namespace scripttest
