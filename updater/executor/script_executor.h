#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace updater {

class FbAttachment;

// Runs a script text on an attachment statement by statement, as the
// database's interactive SQL tool runs an input file: DML in one transaction
// until "COMMIT;" (or the end of the text, which commits), each DDL statement
// committed at once in a transaction of its own while AUTODDL is on (the
// default), and the tool's own commands honoured: SET TERM, COMMIT [WORK],
// ROLLBACK [WORK], SET AUTODDL ON|OFF, SET BAIL ON|OFF, SET SQL DIALECT n,
// SET TRANSACTION ..., EXIT and QUIT; display settings (SET LIST, SET ECHO ...)
// and SET NAMES are accepted and ignored, the character set being the
// connection's.
class ScriptExecutor
{
public:
    // Told of each failing statement: its text and the error ("Строка N: "
    // followed by the engine's message). Returning false stops the script.
    using ErrorSink = std::function<bool(const std::string &statement, const std::string &error)>;

    explicit ScriptExecutor(FbAttachment &database);
    ~ScriptExecutor();
    ScriptExecutor(const ScriptExecutor &) = delete;
    ScriptExecutor &operator=(const ScriptExecutor &) = delete;

    // The number of statements that failed. Never throws an engine error.
    int run(std::string_view script, const ErrorSink &onError);

private:
    struct Private; // the state of one run
    FbAttachment &m_database;
};

} // namespace updater
