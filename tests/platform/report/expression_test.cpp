/*
 * Tests the expression language of reports from the outside: a text goes into an Evaluator and a
 * QVariant or an Error comes out. Names and functions the language does not know itself are
 * supplied by two callbacks, which return false for what they do not recognise. The tests cover
 * operators and built-in functions, refused texts, lazy arguments, one evaluator calling another,
 * and templates that mix plain text with expressions in brackets.
 */
#include "platform/report/error.h"
#include "platform/report/evaluator.h"
#include "platform/report/text_template.h"
#include "platform/report/value.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds an evaluator that knows the given names and no extra functions. The lambda holds its own
// copy of the map, so the evaluator does not depend on the argument's lifetime. Lookups convert
// the name to upper case, which makes them ignore case but requires the keys to be written in
// upper case.
Evaluator withNames(QVariantMap names)
{
    return Evaluator(
        [names](const QString &name, QVariant &value) {
            const auto it = names.constFind(name.toUpper());
            if (it == names.constEnd())
                return false;
            value = *it;
            return true;
        },
        {});
}

} // namespace

TEST(ExpressionTest, EvaluatesTheGrammar)
{
    // EMPTY and NUL are both known names without a usable value, one an invalid QVariant and the
    // other the report's null. In the cases below either acts as a neutral operand: Empty + 1
    // gives 1, and Nul + 'x' gives x.
    const Evaluator ev = withNames({{QStringLiteral("A"), 5},
                                    {QStringLiteral("NAME"), QStringLiteral("Ромашка")},
                                    {QStringLiteral("Q1.SUM TOTAL"), 2.5}, // the quotes only delimit the part
                                    {QStringLiteral("PAGE#"), 3},
                                    {QStringLiteral("EMPTY"), QVariant()},
                                    {QStringLiteral("NUL"), nullValue()}});
    // Some rules the cases pin down: "/" gives a fraction where div and mod stay whole, so 7 / 2
    // is 3.5 and 7 div 2 is 3. String positions count from 1, which puts the match of POS at 5. IF
    // evaluates the chosen branch alone, otherwise its 1 / 0 would throw. An unknown name is no
    // error and gives an invalid value.
    const struct
    {
        const char *text;
        QVariant expected;
    } cases[] = {
        {"1 + 2 * 3", 7LL},
        {"(1 + 2) * 3", 9LL},
        {"-A + 1", -4LL},
        {"7 / 2", 3.5},
        {"7 div 2", 3LL},
        {"7 mod 3", 1LL},
        {"'ab' + 'c'", QStringLiteral("abc")},
        {"'Клиент: ' + Name", QStringLiteral("Клиент: Ромашка")},
        {"'it''s'", QStringLiteral("it's")},
        {"A > 3 and not (A = 6)", true},
        {"A < 3 or A >= 5", true},
        {"A <> 5", false},
        {"'b' > 'a'", true},
        {"'10' = 10", true},
        {"IF(A > 1, 'да', 1 / 0)", QStringLiteral("да")},
        {"COPY('Ведомость', 1, 3)", QStringLiteral("Вед")},
        {"POS('мост', 'Ведомость')", 5LL},
        {"LENGTH(Name)", 7LL},
        {"UPPERCASE(Name)", QStringLiteral("РОМАШКА")},
        {"[A] * 2", 10LL},
        {"Q1.\"SUM TOTAL\" * 2", 5.0},
        {"PAGE# + 1", 4LL},
        {"Empty + 1", 1LL},
        {"Nul + 'x'", QStringLiteral("x")},
        {"Unknown", QVariant()},
        {"true and False", false},
        {"ISNULL(Nul)", true},
        {"MAXNUM(3, A)", 5},
        {"TRIM('  x ')", QStringLiteral("x")},
        {"STRTOFLOAT('1,5') + 1", 2.5},
    };
    for (const auto &c : cases) {
        const QVariant got = ev.evaluate(QString::fromUtf8(c.text));
        // Results are compared as report text, so an int 5 and a 64-bit 5 count as equal.
        EXPECT_EQ(toText(got), toText(c.expected)) << c.text;
        // Validity is checked separately, so that Unknown must give an invalid QVariant and not
        // just something that prints the same.
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.text;
    }
}

TEST(ExpressionTest, RefusesBadTextsWithErrors)
{
    // Besides broken syntax the list holds errors that appear during calculation: division by
    // zero, a wrong number of arguments, an unknown function. The last text multiplies by 1e300
    // twice, which goes far beyond the double limit of about 1.8e308, and must be refused instead
    // of giving infinity.
    const char *bad[] = {"1 +",
                         "(1 + 2",
                         "'abc",
                         "1 / 0",
                         "5 mod 0",
                         "NOSUCHFN(1)",
                         "IF(1, 2, 3, 4)",
                         "1 2",
                         "[1 + 2",
                         "a ! b",
                         "COPY('x', 1)",
                         ")",
                         "9223372036854775807 * 2 * 1e300 * 1e300"};
    const Evaluator ev;
    for (const char *text : bad)
        EXPECT_THROW((void)ev.evaluate(QString::fromUtf8(text)), Error) << text;

    // Nesting deep enough to exhaust the stack is refused, not followed.
    EXPECT_THROW((void)ev.evaluate(QString(100000, QLatin1Char('(')) + QStringLiteral("1")), Error);
    // The same depth reached through the unary minus, which nests without any parentheses.
    EXPECT_THROW((void)ev.evaluate(QString(100000, QLatin1Char('-')) + QStringLiteral("1")), Error);
}

TEST(ExpressionTest, FunctionResolverGetsRawArgumentsAndEvaluatesOnlyWhatItAsks)
{
    QStringList seen;
    int evaluated = 0;
    const Evaluator ev(
        [&](const QString &name, QVariant &value) {
            if (name.compare(QLatin1String("X"), Qt::CaseInsensitive) != 0)
                return false;
            // Counts how often X is really looked up, which is how the test sees whether an
            // argument was evaluated.
            ++evaluated;
            value = 42;
            return true;
        },
        [&](const FunctionCall &call, QVariant &result) {
            if (call.name().compare(QLatin1String("GetDef"), Qt::CaseInsensitive) != 0)
                return false;
            // argText() gives the source text of an argument: the quotes of a string stay, while
            // the blanks around X + 1 are gone.
            seen << call.argText(0) << call.argText(1);
            // arg(1) is what triggers the evaluation, so X is not touched when the first argument
            // is 'known'. The comparison includes the quotes because it is made on raw text.
            result = call.argText(0) == QLatin1String("'known'") ? QVariant(1) : call.arg(1);
            return true;
        });
    EXPECT_EQ(ev.evaluate(QStringLiteral("getdef('known',  X + 1 )")).toInt(), 1);
    EXPECT_EQ(evaluated, 0);
    // The other branch evaluates the second argument once: 42 + 1 = 43.
    EXPECT_EQ(ev.evaluate(QStringLiteral("GETDEF('other', X + 1)")).toInt(), 43);
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("'known'"), QStringLiteral("X + 1"), QStringLiteral("'other'"),
                                 QStringLiteral("X + 1")}));
}

TEST(ExpressionTest, NestedEvaluationThroughAnotherEvaluatorIsSafe)
{
    const Evaluator inner = withNames({{QStringLiteral("V"), 10}});
    // The callback starts a second evaluation while the outer one is still halfway through its
    // sum. It captures inner by reference, so inner has to be declared first.
    const Evaluator outer({}, [&](const FunctionCall &call, QVariant &result) {
        if (call.name() != QLatin1String("INNER"))
            return false;
        result = inner.evaluate(QStringLiteral("V * ") + call.argText(0));
        return true;
    });
    // The inner texts are V * 2 and V * 3 with V = 10, so the outer sum is 20 + 30 = 50.
    EXPECT_EQ(outer.evaluate(QStringLiteral("INNER(2) + INNER(3)")).toLongLong(), 50);
}

TEST(ExpressionTest, TextTemplateMixesLiteralsAndFormattedValues)
{
    const Evaluator ev = withNames({{QStringLiteral("SUMMA"), 1234.5}, {QStringLiteral("N"), 2}});
    // The format applies to the value of the bracketed expression, and the text around it is
    // passed through as it is.
    EXPECT_EQ(TextTemplate(QStringLiteral("Итого: [Summa] руб.")).evaluate(ev, QStringLiteral("#,##0.00")),
              QStringLiteral("Итого: 1\u00A0234,50 руб."));
    // Brackets nest inside the expression, and those within a quoted string belong to the string,
    // so the template must not end the expression at the first closing bracket.
    EXPECT_EQ(TextTemplate(QStringLiteral("[IF([N] > 1, '[много]', 'мало')]")).evaluate(ev), QStringLiteral("[много]"));
    EXPECT_EQ(TextTemplate(QStringLiteral("без выражений")).evaluate(ev), QStringLiteral("без выражений"));
    // An unclosed bracket is refused by the constructor, before any evaluator is involved.
    EXPECT_THROW(TextTemplate(QStringLiteral("открыта [N + 1")), Error);
}
