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

    // A numbered update script (number, sign: its row of AUTO_VERSION), run so
    // that a failure never leaves half of it applied and a retry never applies
    // anything twice: the first failing statement stops it and rolls back
    // what its own commits had not yet committed; each commit (COMMIT, a DDL
    // statement while AUTODDL is on, which commits what came before it too,
    // SET TRANSACTION, EXIT, the end of the text) records in the same
    // transaction, in AUTO_VERSION_PROGRESS, how many statements are done and
    // their fingerprint. A later run of the same script skips that many
    // statements (taking the settings among them: SET TERM, SET AUTODDL,
    // SET SQL DIALECT) and refuses a script whose done part has changed. The
    // number of failures (0 or 1).
    int runUpdate(std::string_view script, int number, const std::string &sign, const ErrorSink &onError);

private:
    struct Private; // the state of one run
    FbAttachment &m_database;
};

} // namespace updater
