#pragma once

#include <QString>

#include <stdexcept>

namespace report {

// The one exception of the report engine: a malformed body, an expression
// that cannot be parsed or evaluated, a script error. The text is Russian and
// meant for the user.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace report
