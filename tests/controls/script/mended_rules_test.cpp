/*
 * Runs whole script programs and checks which ones the engine stops at run time, with what
 * message, and that acceptable neighbours still pass. A source goes through compile into a scope,
 * an executer runs that scope, and a ScriptError comes back as text to compare word for word.
 * Tests about limits set them on their own executer before the run, while tests about results read
 * variables from the scope that run returns. The host and the default locale are shared by the
 * whole process, so a test that replaces one puts it back.
 */
#include "tests/controls/script/script_fixture.h"

#include "controls/script/executer_code.h"
#include "controls/script/ident_global.h"
#include "controls/script/script_error.h"
#include "controls/script/trans_buf.h"

#include <QLocale>

#include <string>

namespace scripttest {
namespace {

using namespace script;

class MendedRulesTest : public ScriptTest
{
protected:
    // Success also becomes a string, so callers compare both outcomes with one EXPECT_EQ.
    // Compiling happens outside the try block: a ScriptError thrown there escapes and is not
    // mistaken for a run-time message.
    QString runError(const std::string &source, TExecuterCode *executer = nullptr)
    {
        Compiled c = compile(source);
        EXPECT_TRUE(c.ok) << c.errorText.toStdString();
        // Used when the caller brings no executer. A caller passes one to set limits beforehand or
        // to read its state after the exception.
        TExecuterCode own;
        try {
            (executer ? *executer : own).ExecCode(*c.scope);
        } catch (const ScriptError &e) {
            return e.text();
        }
        return QStringLiteral("<no error>");
    }
};

TEST_F(MendedRulesTest, PointerBuiltinsCheckWhatAHandleNames)
{
    struct Case
    {
        std::string source;
        const char *error;
    };
    const std::string decl = "var l, r: longint; s: string; p: pointer; e: extended; ok: boolean;\n"
                             "func f(a: longint; b: longint): longint; begin f := a + b end;\n";
    // Most cases hand a built-in a handle to the wrong kind of thing. In the FreeIdent case P
    // still holds the handle of T after T is removed, so the stale handle itself must be
    // recognised. The exec cases count parameters from 1 in the message, and the last one passes
    // two correct arguments so that the STRING result variable is the thing refused.
    const Case cases[] = {
        {decl + "begin PtrString(@l, 'x') end.", "PTRSTRING: указатель не адресует переменную типа STRING"},
        {decl + "begin r := LongIntPtr(@s) end.", "LONGINTPTR: указатель не адресует переменную типа LONGINT"},
        {decl + "begin r := LongIntPtr(@f) end.", "LONGINTPTR: указатель не адресует переменную типа LONGINT"},
        {decl + "begin e := ExtendedPtr(@MAIN) end.", "EXTENDEDPTR: указатель не адресует переменную типа EXTENDED"},
        {decl + "begin ok := SetVar(@l, 'S', nil) end.", "SETVAR: указатель не адресует функцию или область видимости"},
        // A handle cannot be forged from a number through a variable of another type.
        {decl + "begin ok := SetVar(@MAIN, 'P', @l) end.", "SETVAR: указатель не адресует переменную типа POINTER"},
        {decl + "begin ok := AddIdent(@MAIN, 'T', 40, nil) end.", "ADDIDENT: неверный код типа 40"},
        {decl
             + "begin ok := AddIdent(@MAIN, 'T', 33, nil); ok := SearchIdent(@MAIN, 'T', @p);\n"
               "  ok := FreeIdent(@MAIN, 'T'); r := LongIntPtr(p) end.",
         "LONGINTPTR: недействительный указатель"},
        {decl + "begin exec(@l, nil) end.", "EXEC: указатель не адресует функцию"},
        {decl + "begin exec(nil, nil) end.", "EXEC: указатель не адресует функцию"},
        {decl + "begin exec(@f, nil, 1) end.", "EXEC: функции F нужно параметров: 2, передано: 1"},
        {decl + "begin exec(@f, nil, 1, 2, 3) end.", "EXEC: функции F нужно параметров: 2, передано: 3"},
        {decl + "begin exec(@f, nil, 'a', 2) end.", "EXEC: параметр 1 функции F другого типа"},
        {decl + "begin exec(@f, @s, 1, 2) end.",
         "EXEC: указатель результата не адресует переменную типа результата функции F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.substr(decl.size()));
        EXPECT_EQ(runError(c.source), QString::fromUtf8(c.error));
    }
}

TEST_F(MendedRulesTest, FreeIdentRefusesWhatCompiledCodeStillUses)
{
    // F tries to remove itself while it is running, so B covers a function whose code is still
    // being executed. Refusals and unknown names give false; they do not raise an error.
    const auto scope = run("var used, spare: longint; a, b, c, d, e: boolean;\n"
                           "func f(x: longint): boolean; begin f := FreeIdent(@MAIN, 'F') end;\n"
                           "begin used := 1;\n"
                           "  a := FreeIdent(@MAIN, 'USED');\n"
                           "  b := f(1);\n"
                           "  c := FreeIdent(@f, 'X');\n"
                           "  d := FreeIdent(@MAIN, 'SPARE');\n"
                           "  e := FreeIdent(@MAIN, 'NOSUCH')\n"
                           "end.");
    EXPECT_EQ(var(*scope, "a").u.bln, 0); // the main block assigns it
    EXPECT_EQ(var(*scope, "b").u.bln, 0); // running, and called by the main block
    EXPECT_EQ(var(*scope, "c").u.bln, 0); // a parameter of its function
    EXPECT_EQ(var(*scope, "d").u.bln, 1); // named by no code
    EXPECT_EQ(var(*scope, "e").u.bln, 0);
    EXPECT_TRUE(scope->IdentTab().find("USED"));
    EXPECT_FALSE(scope->IdentTab().find("SPARE"));
    // The host's own removal follows the same rule.
    EXPECT_FALSE(scope->DelIdent("used"));
}

TEST_F(MendedRulesTest, CallDepthLimitEndsEndlessRecursion)
{
    const std::string endless =
        "var r: longint; func f(n: longint): longint; begin f := f(n + 1) end; begin r := f(0) end.";
    EXPECT_EQ(runError(endless), QStringLiteral("Превышена допустимая глубина вложенности вызовов (%1)")
                                     .arg(TExecuterCode::DefaultMaxCallDepth));

    const std::string bounded = "var r: longint; func f(n: longint): longint;\n"
                                "begin if n > 0 then f := f(n - 1) + 1 else f := 0 end;\n";
    // With a limit of 10, f(8) nests nine calls (n = 8 down to 0) and passes, while f(10) would
    // nest eleven and is stopped.
    TExecuterCode shallow;
    shallow.setMaxCallDepth(10);
    EXPECT_EQ(runError(bounded + "begin r := f(8) end.", &shallow), QStringLiteral("<no error>"));
    TExecuterCode tooShallow;
    tooShallow.setMaxCallDepth(10);
    EXPECT_EQ(runError(bounded + "begin r := f(10) end.", &tooShallow),
              QStringLiteral("Превышена допустимая глубина вложенности вызовов (10)"));
}

TEST_F(MendedRulesTest, DeepNestingInsideDeepRecursionEndsBeforeTheStackDoes)
{
    // The blocks multiply with the calls: 90 open in each of 2048 calls makes 184320 at once. The
    // call limit must therefore hold for heavily nested bodies too, not just for small ones.
    std::string ifs, ends;
    for (int i = 0; i < 90; ++i) {
        ifs += "if true then begin ";
        ends += " end";
    }
    TExecuterCode executer;
    executer.setMaxCallDepth(100000); // capped by the engine
    // The message below must quote this reduced limit, not the 100000 asked for.
    EXPECT_EQ(executer.maxCallDepth(), 2048);
    EXPECT_EQ(runError("var r: longint; func f(n: longint): longint; begin " + ifs + "if n > 0 then f := f(n - 1) + 1"
                           + ends + " end; begin r := f(100000) end.",
                       &executer),
              QStringLiteral("Превышена допустимая глубина вложенности вызовов (2048)"));
}

TEST_F(MendedRulesTest, StepBudgetEndsALoopThatNeverEnds)
{
    TExecuterCode executer;
    executer.setStepBudget(1000);
    EXPECT_EQ(runError("var i: longint; begin while true do i := i + 1 end.", &executer),
              QStringLiteral("Выполнение прервано: превышено допустимое число шагов (1000)"));
    // The stop code can still be read after the exception has left ExecCode.
    EXPECT_EQ(executer.stopCode(), 3);

    TExecuterCode enough;
    enough.setStepBudget(1000);
    EXPECT_EQ(runError("var i: longint; begin while i < 10 do i := i + 1 end.", &enough), QStringLiteral("<no error>"));
}

TEST_F(MendedRulesTest, ReadlnNeverWaitsForStandardInput)
{
    // A host without overrides replaces the recording one, so the base class answers Readln. The
    // test passes by ExecCode returning at all.
    ScriptHost plain;
    setHost(&plain);
    EXPECT_TRUE(plain.readLine().isEmpty());
    Compiled c = compile("begin Readln end.");
    ASSERT_TRUE(c.ok);
    TExecuterCode executer;
    executer.ExecCode(*c.scope);
    // The engine must not keep pointing at the local host once this test returns.
    setHost(&host);
}

TEST_F(MendedRulesTest, RegisterFuncRefusesLongNamesWithAnError)
{
    TIdentGlobal scope;
    EXPECT_NO_THROW(scope.RegisterFunc(std::string(32, 'A'), [](TIdentGlobal &) {}));
    try {
        scope.RegisterFunc(std::string(33, 'B'), [](TIdentGlobal &) {});
        ADD_FAILURE();
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("превышение длины имени внешней функции - ") + QString(33, QLatin1Char('B')));
    }
    // Same length as the name registered above and differing from it in case alone, so this relies
    // on that first registration and shows that names are compared without regard to case.
    try {
        scope.RegisterFunc(std::string(32, 'a'), [](TIdentGlobal &) {});
        ADD_FAILURE();
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Дублирование элементов в коллекции."));
    }
}

TEST_F(MendedRulesTest, LiteralsUseThePointWhateverTheLocale)
{
    // Holds the default locale in force at this point, to be restored below. Russian writes a
    // decimal comma, so a conversion that followed the locale would not read 2.5 correctly.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto scope = run("var e: extended; begin e := 2.5 end.");
    QLocale::setDefault(previous);
    EXPECT_EQ(var(*scope, "e").u.ext, 2.5L);
}

} // namespace
} // namespace scripttest
