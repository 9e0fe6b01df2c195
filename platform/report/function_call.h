#pragma once

#include <QString>
#include <QVariant>

#include <functional>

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

} // namespace report
