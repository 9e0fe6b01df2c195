#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

namespace data {

// A failed database operation: the engine's error (the original platform's
// engine error of its database driver) or a misuse of this layer.
//
// what() is the text the exception window reads, in the driver's forms:
//   a database exception   "General SQL error. exception N <its message>"
//   a unique or primary-key violation
//                          "Key violation.\n<engine lines, with constraint "NAME">"
//   a lock conflict        "General SQL error.\n{*<lockConflictText()>*}\n<engine lines>"
//                          (another user holds the row: the exception window
//                          shows the marked Russian text)
//   any other engine error "General SQL error.\n<engine lines>"
//   an error of this layer its own text (Russian where the user may see it)
// Where the error arose inside the server (procedure, trigger, line) goes to
// details(), never into what the user sees.
class Error : public std::runtime_error
{
public:
    // An error of this layer, not of the engine.
    explicit Error(const QString &message);

    // Filled by the engine wrapper from a status vector.
    struct EngineInfo
    {
        int sqlCode = 0;
        QString sqlState;
        std::vector<long> engineCodes; // every isc_arg_gds code, in order
        std::vector<QString> lines;    // the engine's message lines
        int exceptionNumber = 0;       // a database exception, else 0
        QString exceptionName;
        QString exceptionMessage;
    };
    explicit Error(EngineInfo info);

    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool isEngineError() const { return !m_info.engineCodes.empty(); }
    [[nodiscard]] int sqlCode() const { return m_info.sqlCode; }
    [[nodiscard]] QString sqlState() const { return m_info.sqlState; }
    [[nodiscard]] const std::vector<long> &engineCodes() const { return m_info.engineCodes; }
    [[nodiscard]] bool hasEngineCode(long code) const;
    // The first engine code (the error's kind), 0 for an error of this layer.
    [[nodiscard]] long engineCode() const { return m_info.engineCodes.empty() ? 0 : m_info.engineCodes.front(); }

    [[nodiscard]] bool isDatabaseException() const { return m_info.exceptionNumber != 0; }
    [[nodiscard]] int exceptionNumber() const { return m_info.exceptionNumber; }
    [[nodiscard]] QString exceptionName() const { return m_info.exceptionName; }
    [[nodiscard]] QString exceptionMessage() const { return m_info.exceptionMessage; }

    [[nodiscard]] bool isKeyViolation() const;
    // Another user holds the row (update conflict or lock conflict).
    [[nodiscard]] bool isLockConflict() const;
    [[nodiscard]] static QString lockConflictText();
    // The name in the first constraint "NAME" of the engine's text, else empty.
    [[nodiscard]] QString constraintName() const;

    // Every engine line, the place inside the server included: for the log.
    [[nodiscard]] QString details() const;

private:
    static QString userText(const EngineInfo &info);

    EngineInfo m_info;
    QString m_message;
};

// The silent abort (the original platform's EAbort): thrown by a before-event
// to cancel an insert, an edit, a post or a delete. The exception window
// ignores it; the data set stays as it was before the operation.
class Abort : public std::exception
{
public:
    [[nodiscard]] const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void abortSilently();

} // namespace data
