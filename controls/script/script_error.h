#pragma once
#include <QString>
#include <stdexcept>

namespace script {

// A run-time failure of a script (division by zero, a floating-point fault,
// a bad pointer handle, the call-depth limit or the step budget, a native
// function's own error). It leaves TExecuterCode::ExecCode; the host shows it.
// what() is UTF-8.
class ScriptError : public std::runtime_error
{
public:
    explicit ScriptError(const QString &text)
        : std::runtime_error(text.toStdString())
    {}
    [[nodiscard]] QString text() const { return QString::fromUtf8(what()); }
};

} // namespace script
