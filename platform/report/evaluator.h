#pragma once

#include "platform/report/expression.h"
#include "platform/report/function_call.h"

#include <QString>
#include <QVariant>

namespace report {

struct ExpressionNode;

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

} // namespace report
