#pragma once

#include <QString>

#include <stdexcept>
#include <utility>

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

// A typed value a script could not convert: source is the text of what was
// converted (as "LowPriceE.Text"), hint what the field wants ("введите число"),
// so that a dialog can name its field and stay open for the answer.
class InputError : public Error
{
public:
    InputError(const QString &message, QString source, QString hint)
        : Error(message)
        , m_source(std::move(source))
        , m_hint(std::move(hint))
    {}

    [[nodiscard]] const QString &source() const { return m_source; }
    [[nodiscard]] const QString &hint() const { return m_hint; }

private:
    QString m_source;
    QString m_hint;
};

} // namespace report
