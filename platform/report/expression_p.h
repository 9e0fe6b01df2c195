#pragma once

// The parsed form of an expression, shared by the parser, the evaluator and
// the calls it hands to resolvers; private to the report engine.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace report {

// Deeper nesting than this is refused rather than allowed to exhaust the stack.
inline constexpr int kMaxDepth = 200;

enum class Op {
    Literal,
    Name,
    Call,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    And,
    Or,
    Xor,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
};

struct ExpressionNode
{
    Op op = Op::Literal;
    QVariant literal;
    QString name;  // names and functions, as written
    QString upper; // upper-cased name for the built-ins
    QStringList argTexts;
    std::vector<std::unique_ptr<ExpressionNode>> children;
};

} // namespace report
