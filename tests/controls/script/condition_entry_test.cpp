/*
 * Checks the compiler entry that accepts one boolean expression and stores its value in a given
 * variable. The fixture builds an outer scope with the result variable and X, and each condition
 * compiles into a scope of its own below it. Accepted conditions are then run; refused ones must
 * report an error code and leave no code.
 */
#include "script_fixture.h"

#include "controls/script/executer_code.h"
#include "controls/script/ident_var.h"
#include "controls/script/trans_buf.h"
#include "controls/script/translator.h"

namespace {

using scripttest::ScriptTest;

// The value is looked at only when error is 0.
struct ConditionCase
{
    const char *text;
    int error;  // 0: compiles
    bool value; // with X = 15
};

class ConditionEntryTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Made without a parent, so the names the fixture provides are just the result and X.
        m_outer = std::make_unique<script::TIdentFunc>("Outer", script::Tag::None, nullptr);
        m_outer->AddVar("RESULT", script::Tag::Boolean);
        script::Value x(script::Tag::LongInt);
        x.u.lng = 15;
        m_outer->AddVar("X", script::Tag::LongInt, &x);
    }

    script::TIdentVar &result() { return *m_outer->IdentTab().find("RESULT"); }

    std::unique_ptr<script::TIdentFunc> m_outer;
};

TEST_F(ConditionEntryTest, CompilesOneBooleanExpressionAndNothingElse)
{
    // A single semicolon may end the expression and comments may surround it. Anything after that,
    // even a lone second semicolon, gives ErrorConditionEnd.
    const ConditionCase cases[] = {
        {"X > 10", 0, true},
        {"X > 20;", 0, false},
        {"{a comment} (X = 15) and not (X < 0) {another}", 0, true},
        {"True; while true do begin end", script::TTranslator::ErrorConditionEnd, false},
        {"X > 10; ;", script::TTranslator::ErrorConditionEnd, false},
        {"X > 10; Result := False", script::TTranslator::ErrorConditionEnd, false},
        {"@X = nil", 22, false},
        {"X + 1", 29, false},
        {"X > 'abc", 33, false},
        {"X > {open", 33, false},
        {"", 22, false},
    };
    for (const ConditionCase &c : cases) {
        SCOPED_TRACE(c.text);
        // New for each case, so code or names from one condition cannot reach the next.
        script::TIdentFunc scope("Cond", script::Tag::None, m_outer.get());
        const std::string text = bytes(c.text);
        script::TTransBuf translator(text.data(), text.size(), &scope);
        const bool ok = translator.CompileCondition(result());
        EXPECT_EQ(translator.errorCode(), c.error);
        EXPECT_EQ(ok, c.error == 0);
        if (!ok) {
            EXPECT_TRUE(scope.ExecCode().empty());
            continue;
        }
        // Preset to the opposite of the expected value, so a run that stores nothing fails.
        result().storage().u.bln = c.value ? 0 : 1;
        script::TExecuterCode executer;
        executer.ExecCode(scope);
        EXPECT_EQ(result().storage().u.bln != 0, c.value);
    }
}

TEST_F(ConditionEntryTest, ErrorPositionsCountFromTheConditionsStart)
{
    script::TIdentFunc scope("Cond", script::Tag::None, m_outer.get());
    const std::string text = bytes("(X > 1) and\n  (@X = nil)");
    script::TTransBuf translator(text.data(), text.size(), &scope);
    EXPECT_FALSE(translator.CompileCondition(result()));
    EXPECT_EQ(translator.errorCode(), 22);
    // Lines count from 0, which makes the second line of the text number 1.
    EXPECT_EQ(translator.line(), 1);
    EXPECT_EQ(translator.position(), 4);
}

} // namespace
