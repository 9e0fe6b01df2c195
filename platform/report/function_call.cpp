/*
 * Gives resolvers their view of one parsed call; argument values are computed anew on each
 * request.
 */
#include "platform/report/function_call.h"

#include "platform/report/evaluator.h"
#include "platform/report/expression_p.h"

namespace report {

const QString &FunctionCall::name() const
{
    return m_node.name;
}

int FunctionCall::argCount() const
{
    return int(m_node.children.size());
}

QString FunctionCall::argText(int index) const
{
    return m_node.argTexts.value(index);
}

QVariant FunctionCall::arg(int index) const
{
    if (index < 0 || index >= int(m_node.children.size()))
        return {};
    // Depth continues from the call, so nested arguments do not restart the count.
    return m_evaluator.eval(*m_node.children[size_t(index)], m_depth + 1);
}

} // namespace report
