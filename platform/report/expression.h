#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// The report engine's expression language, used by text objects ("[expr]"),
// band conditions, scripts, the parameter context and the function library.
//
// Grammar (keywords and names are compared without regard to case):
//
//   expression := disjunction
//   disjunction:= conjunction { ("or" | "xor") conjunction }
//   conjunction:= negation { "and" negation }
//   negation   := "not" negation | comparison
//   comparison := sum [ ("=" | "<>" | "<" | ">" | "<=" | ">=") sum ]
//   sum        := product { ("+" | "-") product }
//   product    := unary { ("*" | "/" | "div" | "mod") unary }
//   unary      := ("-" | "+") unary | primary
//   primary    := number | string | "true" | "false" | "null"
//               | name [ "(" [ expression { "," expression } ] ")" ]
//               | "(" expression ")" | "[" expression "]"
//   number     := digits [ "." digits ]
//   string     := "'" { character | "''" } "'"  |  '"' { character | '""' } '"'
//   name       := (letter | "_") { letter | digit | "_" | "#" | "." | quoted }
//                 (letters include Cyrillic; a dotted part may be a double-quoted
//                 text: Query1."FIELD NAME"; "Edit1.Text" and "PAGE#" are names)
//
// Calls take at most three arguments. A call goes first to the function
// resolver (which receives the raw argument texts and evaluates them only when
// it wants to), then to the built-in functions below, and an unknown name is an
// error. A name goes to the name resolver; a name it does not know is empty.
//
// Built-in functions: IF(c, a, b) (only the chosen branch is evaluated),
// STR(x), INT(x), FRAC(x), ROUND(x), ABS(x), LENGTH(s), COPY(s, from, count)
// (from counts from 1), POS(sub, s), UPPERCASE(s), LOWERCASE(s), TRIM(s),
// FORMATFLOAT(pattern, x), FORMATDATETIME(pattern, d), STRTOFLOAT(s),
// STRTODATE(s), DATETOSTR(d), MAXNUM(a, b), MINNUM(a, b), ISNULL(x),
// DATE(), TIME(), NOW().
//
// Arithmetic: "+" adds numbers and joins texts (a text and a number are
// joined when the text is no number); empty and null count as 0 or "".
// "/" is a float division, "div" and "mod" integer ones; dividing by zero is an
// error. Comparisons compare numbers by value, dates by time, texts as texts.
namespace report {

class Evaluator;
struct ExpressionNode;

// One call of a function as the resolvers see it.
class FunctionCall
{
public:
    [[nodiscard]] const QString &name() const;
    [[nodiscard]] int argCount() const;
    // The argument's source text, trimmed; empty for an absent argument.
    [[nodiscard]] QString argText(int index) const;
    // Evaluates the argument in the caller's context; empty when absent.
    [[nodiscard]] QVariant arg(int index) const;
    [[nodiscard]] const Evaluator &evaluator() const { return m_evaluator; }

private:
    friend class Evaluator;
    FunctionCall(const Evaluator &evaluator, const ExpressionNode &node, int depth)
        : m_evaluator(evaluator)
        , m_node(node)
        , m_depth(depth)
    {}
    const Evaluator &m_evaluator;
    const ExpressionNode &m_node;
    int m_depth;
};

// Answers true when it knows the name and then sets value.
using NameResolver = std::function<bool(const QString &name, QVariant &value)>;
// Answers true when it handles the function and then sets result.
using FunctionResolver = std::function<bool(const FunctionCall &call, QVariant &result)>;

// A parsed expression; cheap to copy, immutable, shareable between evaluators.
class Expression
{
public:
    Expression();
    // Throws report::Error with the position of the fault.
    [[nodiscard]] static Expression parse(const QString &text);
    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] bool isEmpty() const { return !m_root; }
    // Every call in the expression, outermost first: its name and argument texts.
    void forEachCall(const std::function<void(const QString &name, const QStringList &argTexts)> &visit) const;

private:
    friend class Evaluator;
    QString m_text;
    std::shared_ptr<const ExpressionNode> m_root;
};

// Evaluates expressions against its resolvers. Holds no global state: nested
// evaluations (a function that evaluates through another evaluator) are safe.
class Evaluator
{
public:
    Evaluator() = default;
    Evaluator(NameResolver names, FunctionResolver functions);

    void setNameResolver(NameResolver resolver) { m_names = std::move(resolver); }
    void setFunctionResolver(FunctionResolver resolver) { m_functions = std::move(resolver); }

    // Throws report::Error for a syntax error, an unknown function, a wrong
    // argument or a division by zero. An empty text gives an empty value.
    [[nodiscard]] QVariant evaluate(const QString &text) const;
    [[nodiscard]] QVariant evaluate(const Expression &expression) const;

private:
    friend class FunctionCall;
    QVariant eval(const ExpressionNode &node, int depth) const;
    QVariant call(const ExpressionNode &node, int depth) const;
    QVariant builtin(const FunctionCall &call, bool &known) const;

    NameResolver m_names;
    FunctionResolver m_functions;
};

// Splits a text object's text into literal pieces and "[expression]" pieces
// (brackets nest: "[IF([A] > 0, 'x', 'y')]" is one piece) and evaluates it:
// each bracketed value is formatted through format when not empty.
class TextTemplate
{
public:
    struct Piece
    {
        bool isExpression = false;
        QString text;
        Expression expression;
    };
    TextTemplate() = default;
    explicit TextTemplate(const QString &text); // throws report::Error
    [[nodiscard]] QString evaluate(const Evaluator &evaluator, const QString &format = {}) const;
    [[nodiscard]] const QList<Piece> &pieces() const { return m_pieces; }
    [[nodiscard]] bool hasExpressions() const;

private:
    QList<Piece> m_pieces;
};

} // namespace report
