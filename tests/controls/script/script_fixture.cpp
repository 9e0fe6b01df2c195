/*
 * Takes a script from UTF-8 text to a compiled and executed program and gives tests access to its
 * results. The helpers build on each other: writeOf calls run, run calls compile, and compile
 * converts the text to the engine's encoding first. Built-ins live in one global scope, rebuilt
 * for each test so that nothing registered by one reaches the next.
 */
#include "tests/controls/script/script_fixture.h"

#include "controls/script/cp1251.h"
#include "controls/script/executer_code.h"
#include "controls/script/ident_global.h"
#include "controls/script/trans_buf.h"

namespace scripttest {

using namespace script;

void ScriptTest::SetUp()
{
    m_previous = setHost(&host);
    FreeGlobalIdents();
    CreateGlobalIdents();
}

void ScriptTest::TearDown()
{
    FreeGlobalIdents();
    setHost(m_previous);
}

std::string ScriptTest::bytes(const std::string &utf8)
{
    return cp1251::fromUnicode(QString::fromStdString(utf8));
}

Compiled ScriptTest::compile(const std::string &utf8Source, TIdentFunc *owner)
{
    Compiled out;
    out.scope = std::make_unique<TIdentFunc>("MyProg", Tag::None, owner ? owner : GlobalIdents());
    const std::string source = bytes(utf8Source);
    TTransBuf translator(source.data(), source.size(), out.scope.get());
    out.ok = translator.Compile();
    out.error = translator.errorCode();
    out.errorText = translator.errorText();
    out.line = translator.line();
    out.position = translator.position();
    return out;
}

std::unique_ptr<TIdentFunc> ScriptTest::run(const std::string &utf8Source, std::int64_t stepBudget)
{
    Compiled c = compile(utf8Source);
    EXPECT_TRUE(c.ok) << c.error << " " << c.errorText.toStdString() << " in: " << utf8Source;
    if (!c.ok)
        return std::move(c.scope);
    TExecuterCode executer;
    // Zero keeps the executer's own default budget.
    if (stepBudget)
        executer.setStepBudget(stepBudget);
    executer.ExecCode(*c.scope);
    return std::move(c.scope);
}

Value &ScriptTest::var(TIdentFunc &scope, const std::string &utf8Name)
{
    TIdentVar *ident = nullptr;
    const bool found = scope.SearchIdent(bytes(utf8Name), ident);
    EXPECT_TRUE(found) << utf8Name;
    // A missing name has already failed the test; static storage keeps the returned reference
    // valid.
    static Value none;
    return found ? ident->storage() : none;
}

QString ScriptTest::writeOf(const std::string &utf8Expression)
{
    // Drops earlier output, so repeated calls within a test don't add up.
    host.output.clear();
    run("begin write(" + utf8Expression + ") end.");
    return host.output;
}

} // namespace scripttest
