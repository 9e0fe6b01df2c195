#pragma once

#include "platform/report/evaluator.h"

#include <functional>
#include <memory>

// Scripts of dialog controls and of report objects (run before the object
// prints). Grammar (keywords without regard to case; expressions are those of
// expression.h):
//
//   script     := { statement [ ";" ] }
//   statement  := "begin" { statement [ ";" ] } "end"
//               | "if" expression "then" statement [ [ ";" ] "else" statement ]
//               | target ":=" expression
//               | expression                  (a call: Memo1.ADDPARAM('x'))
//   target     := name                        (Object.Property or a variable)
//
// There are no loops: every script ends.
namespace report {

struct ScriptStatement;

class Script
{
public:
    // Receives each assignment: the target as written and the value.
    using Assigner = std::function<void(const QString &target, const QVariant &value)>;

    Script();
    // Throws report::Error naming the position of the fault.
    [[nodiscard]] static Script parse(const QString &source);
    [[nodiscard]] bool isEmpty() const { return !m_root; }
    [[nodiscard]] const QString &source() const { return m_source; }
    // Throws report::Error from the expressions and from assign.
    void run(const Evaluator &evaluator, const Assigner &assign) const;

private:
    QString m_source;
    std::shared_ptr<const ScriptStatement> m_root;
};

} // namespace report
