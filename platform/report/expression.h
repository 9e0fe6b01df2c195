#pragma once

#include <QString>
#include <QStringList>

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

} // namespace report
