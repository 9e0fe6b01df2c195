/*
 * Runs a script of SQL and isql-style commands statement by statement on an attachment.
 * splitScript cuts the text, classify sorts out the commands handled here, and perform carries
 * each out or sends it to executeSql. One Private lives for one run and holds the open
 * transaction, the session settings and the failure count; a null transaction pointer means that
 * none is open. runUpdate adds resuming: a commit through finishTransaction also stores how many
 * statements are done, and the next run checks that count against a fingerprint, replays settings
 * and continues from there.
 */
#include "updater/executor/script_executor.h"

#include "updater/executor/executor_texts.h"
#include "updater/executor/fb_attachment_p.h"
#include "updater/executor/script_splitter.h"
#include "updater/executor/sql_words.h"

#include <vector>

namespace updater {

using namespace Firebird;

namespace {

// isql's display and session settings that change nothing of what a script does to the database.
constexpr std::string_view IgnoredSettings[] = {
    "ECHO",          "LIST",     "COUNT",           "HEADING",  "HEAD",
    "PLAN",          "PLANONLY", "STATS",           "TIME",     "WARNINGS",
    "WNG",           "BLOB",     "BLOBDISPLAY",     "ROWCOUNT", "WIDTH",
    "SQLDA_DISPLAY", "EXPLAIN",  "PER_TABLE_STATS", "MAXROWS",  "KEEP_TRAN_PARAMS",
    "NAMES"};

// Sql is the fallback: text that classify does not recognise goes to the engine, which then
// reports any error in it.
enum class Command { Sql, Commit, CommitRetain, Rollback, AutoDdl, Bail, Dialect, Ignored, SetTransaction, Exit, Quit };

struct Parsed
{
    Command command = Command::Sql;
    bool on = false;
    int dialect = 0;
};

// Reads the argument of a switch. False for an unknown word or for text after ON or OFF; classify
// then leaves the statement as Sql.
bool takeOnOff(SqlWords &words, bool &on)
{
    if (words.atEnd()) {
        on = true; // "SET AUTODDL;" toggles in isql; scripts use it to switch on
        return true;
    }
    if (words.takeKeyword("ON"))
        on = true;
    else if (words.takeKeyword("OFF"))
        on = false;
    else
        return false;
    return words.atEnd();
}

// Recognises a command only when the whole statement fits, apart from SET TRANSACTION and the
// ignored settings, where the tail is not looked at. COMMIT WORK RETAIN gives CommitRetain, while
// COMMIT with an unknown tail stays Sql. The chain of tests relies on takeKeyword not moving on
// when the word does not match.
Parsed classify(std::string_view text)
{
    Parsed p;
    SqlWords words(text);
    if (words.takeKeyword("COMMIT")) {
        (void)words.takeKeyword("WORK");
        if (words.atEnd())
            p.command = Command::Commit;
        else if (words.takeKeyword("RETAIN") && words.atEnd())
            p.command = Command::CommitRetain;
        return p;
    }
    if (words.takeKeyword("ROLLBACK")) {
        (void)words.takeKeyword("WORK");
        if (words.atEnd())
            p.command = Command::Rollback; // ROLLBACK TO SAVEPOINT and RETAIN stay SQL
        return p;
    }
    if (words.takeKeyword("EXIT") && words.atEnd()) {
        p.command = Command::Exit;
        return p;
    }
    // Starts over, because EXIT may have been taken before atEnd failed.
    words = SqlWords(text);
    if (words.takeKeyword("QUIT") && words.atEnd()) {
        p.command = Command::Quit;
        return p;
    }
    words = SqlWords(text);
    if (!words.takeKeyword("SET"))
        return p;
    if (words.takeKeyword("TRANSACTION")) {
        p.command = Command::SetTransaction;
        return p;
    }
    const SqlWords afterSet = words;
    if (words.takeKeyword("AUTODDL") || words.takeKeyword("AUTO")) {
        if (takeOnOff(words, p.on))
            p.command = Command::AutoDdl;
        return p;
    }
    if (words.takeKeyword("BAIL")) {
        if (takeOnOff(words, p.on))
            p.command = Command::Bail;
        return p;
    }
    if (words.takeKeyword("SQL") && words.takeKeyword("DIALECT")) {
        const std::string_view value = trimmed(words.rest());
        if (value == "1" || value == "3") {
            p.command = Command::Dialect;
            p.dialect = value[0] - '0';
        }
        return p;
    }
    for (const std::string_view setting : IgnoredSettings) {
        // Each try starts right after SET, since the dialect test above may already have taken
        // SQL.
        words = afterSet;
        if (words.takeKeyword(setting)) {
            p.command = Command::Ignored;
            return p;
        }
    }
    return p; // SET GENERATOR, SET STATISTICS ... are SQL
}

} // namespace

// The state of one run. db and onError are references, so the attachment and the sink must outlive
// it.
struct ScriptExecutor::Private
{
    FbAttachment::Private &db;
    const ErrorSink &onError;
    ITransaction *transaction = nullptr;
    bool autoDdl = true;
    bool bail = false;
    unsigned dialect;
    std::string charset;
    int failures = 0;
    bool stopped = false;
    std::vector<unsigned char> outBuffer;
    // An update script's bookkeeping: its key in AUTO_VERSION_PROGRESS, the
    // fingerprints of its statements and the one being performed.
    bool update = false;
    std::string number;
    std::string sign;
    std::vector<std::string> fingerprints;
    // Index of the statement being performed, which is also the number of statements before it;
    // current + 1 therefore counts it as done.
    int current = 0;

    Private(FbAttachment::Private &database, const ErrorSink &sink)
        : db(database)
        , onError(sink)
        , dialect(static_cast<unsigned>(database.dialect))
        , charset(database.charset)
    {}

    // Counts the failure, reports it and decides whether the run goes on: it stops when the sink
    // returns false, after BAIL, or at the first failure of an update script. A line of 0 means no
    // place in the text, and the prefix is left out.
    void fail(const ScriptStatement &statement, const std::string &error)
    {
        ++failures;
        const std::string text =
            statement.line > 0 ? ownText("Строка ", charset) + std::to_string(statement.line) + ": " + error : error;
        if (!onError(statement.text, text) || bail || update)
            stopped = true;
    }

    // In the transaction about to commit: the first "done" statements of an
    // update script are done once it commits.
    void recordProgress(ITransaction *tra, int done)
    {
        if (!update)
            return;
        // done may equal the number of statements, so fingerprints needs one entry more than there
        // are statements. The row is written in the same transaction as the work: both are kept or
        // both are lost.
        db.runIn(tra,
                 "update or insert into AUTO_VERSION_PROGRESS (NUMBER, EXCLUSIVE_SIGN, STATEMENTS, FINGERPRINT) "
                 "values (?, ?, ?, ?) matching (NUMBER, EXCLUSIVE_SIGN)",
                 {number, sign, std::to_string(done), fingerprints[static_cast<std::size_t>(done)]}, false);
    }

    // Read committed, so that the statements after a DDL statement (committed
    // at once in a transaction of its own) see the objects it made.
    ITransaction *mainTransaction(ThrowStatusWrapper &st)
    {
        // Started on first use, so a script that only changes settings opens none, and a COMMIT
        // right after another has nothing to end.
        if (!transaction) {
            static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                isc_tpb_rec_version, isc_tpb_wait};
            transaction = db.attachment->startTransaction(&st, sizeof tpb, tpb);
        }
        return transaction;
    }

    // done: how many statements of the script the commit completes.
    void finishTransaction(bool commit, int done, bool retain = false)
    {
        // With no open transaction nothing is recorded either: the count in the table stays as the
        // last commit left it.
        if (!transaction)
            return;
        ThrowStatusWrapper st(db.status);
        if (commit)
            recordProgress(transaction, done);
        if (commit && retain) {
            transaction->commitRetaining(&st);
            return;
        }
        if (commit)
            transaction->commit(&st);
        else
            transaction->rollback(&st);
        // Reached only after success: a failed commit throws and leaves the pointer set, so the
        // transaction can still be ended later.
        transaction = nullptr;
    }

    // Prepares the statement in the main transaction and picks one of four ways to run it: DDL of
    // an update script, other DDL under AUTODDL, a statement with a cursor, anything else. With
    // AUTODDL off, DDL takes the last way and waits for a COMMIT. A failure leaves the main
    // transaction open with the earlier work in it; runFrom decides its fate.
    void executeSql(const ScriptStatement &statement)
    {
        ThrowStatusWrapper st(db.status);
        ITransaction *tra = mainTransaction(st);
        IStatement *stmt = db.attachment->prepare(&st, tra, static_cast<unsigned>(statement.text.size()),
                                                  statement.text.c_str(), dialect,
                                                  IStatement::PREPARE_PREFETCH_TYPE | IStatement::PREPARE_PREFETCH_FLAGS
                                                      | IStatement::PREPARE_PREFETCH_OUTPUT_PARAMETERS);
        ITransaction *ddl = nullptr;
        bool commitAfter = false;
        try {
            const unsigned type = stmt->getType(&st);
            if (type == isc_info_sql_stmt_ddl && autoDdl && update) {
                // Committed with what came before it, so that one count tells what is done.
                stmt->execute(&st, tra, nullptr, nullptr, nullptr, nullptr);
                commitAfter = true;
            } else if (type == isc_info_sql_stmt_ddl && autoDdl) {
                ddl = db.attachment->startTransaction(&st, 0, nullptr);
                stmt->execute(&st, ddl, nullptr, nullptr, nullptr, nullptr);
                ddl->commit(&st);
                // Cleared so that the handler below does not roll back a finished transaction.
                ddl = nullptr;
            } else if (stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) {
                // Rows of a select are read to the end, so errors raised while fetching count too.
                IMessageMetadata *out = stmt->getOutputMetadata(&st);
                try {
                    outBuffer.resize(out->getMessageLength(&st));
                    IResultSet *cursor = stmt->openCursor(&st, tra, nullptr, nullptr, out, 0);
                    while (cursor->fetchNext(&st, outBuffer.data()) == IStatus::RESULT_OK) {
                    }
                    cursor->close(&st);
                } catch (...) {
                    out->release();
                    throw;
                }
                out->release();
            } else {
                IMessageMetadata *out = stmt->getOutputMetadata(&st);
                try {
                    // EXECUTE PROCEDURE can return values without a cursor, and they need a
                    // buffer; with no output columns both arguments stay null.
                    const unsigned count = out->getCount(&st);
                    outBuffer.resize(out->getMessageLength(&st));
                    stmt->execute(&st, tra, nullptr, nullptr, count ? out : nullptr,
                                  count ? outBuffer.data() : nullptr);
                } catch (...) {
                    out->release();
                    throw;
                }
                out->release();
            }
        } catch (...) {
            db.rollbackQuietly(ddl);
            stmt->release();
            throw;
        }
        stmt->free(&st);
        // Kept outside the try block: the statement is already freed, and the handler must not
        // release it again if the commit fails.
        if (commitAfter)
            finishTransaction(true, current + 1);
    }

    void setTransaction(const ScriptStatement &statement)
    {
        // Passes current, not current + 1: the SET TRANSACTION itself is not counted, so a resumed
        // run performs it again and gets the same kind of transaction.
        finishTransaction(true, current);
        ThrowStatusWrapper st(db.status);
        transaction = db.attachment->execute(&st, nullptr, static_cast<unsigned>(statement.text.size()),
                                             statement.text.c_str(), dialect, nullptr, nullptr, nullptr, nullptr);
    }

    void perform(const ScriptStatement &statement)
    {
        const Parsed p = classify(statement.text);
        switch (p.command) {
        case Command::Sql:
            executeSql(statement);
            break;
        case Command::Commit:
            finishTransaction(true, current + 1);
            break;
        case Command::CommitRetain:
            finishTransaction(true, current + 1, true);
            break;
        case Command::Rollback:
            finishTransaction(false, current);
            break;
        case Command::AutoDdl:
            autoDdl = p.on;
            break;
        case Command::Bail:
            bail = p.on;
            break;
        case Command::Dialect:
            dialect = static_cast<unsigned>(p.dialect);
            break;
        case Command::Ignored:
            break;
        case Command::SetTransaction:
            setTransaction(statement);
            break;
        case Command::Exit:
            finishTransaction(true, current + 1);
            stopped = true;
            break;
        case Command::Quit:
            finishTransaction(false, current);
            stopped = true;
            break;
        }
    }

    // A statement an earlier run of the update script has committed: only
    // what it set for the statements after it is taken again.
    void replaySetting(const ScriptStatement &statement)
    {
        // BAIL is not taken again: an update script stops at its first failure anyway.
        const Parsed p = classify(statement.text);
        if (p.command == Command::AutoDdl)
            autoDdl = p.on;
        else if (p.command == Command::Dialect)
            dialect = static_cast<unsigned>(p.dialect);
    }

    // Runs the statements from "first" on, then ends the transaction left
    // open: committed at the end of the text, rolled back after an update
    // script's failure or a bail.
    void runFrom(const std::vector<ScriptStatement> &statements, int first)
    {
        const int count = static_cast<int>(statements.size());
        for (current = first; !stopped && current < count; ++current) {
            const ScriptStatement &statement = statements[static_cast<std::size_t>(current)];
            try {
                perform(statement);
            } catch (const FbException &e) {
                fail(statement, statusText(e.getStatus()));
            }
        }
        // The end of the text commits what is left, as the tool does when its input ends.
        try {
            // When only the sink asked to stop, without BAIL, the work done so far is committed.
            // An update script goes back to its last recorded commit: if the DDL at index 1
            // commits and the statement at index 2 fails, the stored count stays 2 and the next
            // run starts at index 2.
            if (transaction && ((stopped && bail) || (update && failures > 0)))
                finishTransaction(false, 0);
            else
                finishTransaction(true, count);
        } catch (const FbException &e) {
            ScriptStatement commit{"COMMIT", 0};
            fail(commit, statusText(e.getStatus()));
            db.rollbackQuietly(transaction);
            transaction = nullptr;
        }
    }
};

ScriptExecutor::ScriptExecutor(FbAttachment &database)
    : m_database(database)
{}

ScriptExecutor::~ScriptExecutor() = default;

int ScriptExecutor::run(std::string_view script, const ErrorSink &onError)
{
    Private p(m_database.engine(), onError);
    p.runFrom(splitScript(script), 0);
    return p.failures;
}

int ScriptExecutor::runUpdate(std::string_view script, int number, const std::string &sign, const ErrorSink &onError)
{
    Private p(m_database.engine(), onError);
    p.update = true;
    p.number = std::to_string(number);
    p.sign = sign;
    const std::vector<ScriptStatement> statements = splitScript(script);
    p.fingerprints = statementFingerprints(statements);
    int done = 0;
    try {
        const auto row = m_database.selectValue("select STATEMENTS || ':' || FINGERPRINT from AUTO_VERSION_PROGRESS "
                                                "where NUMBER = ? and EXCLUSIVE_SIGN = ?",
                                                {p.number, sign});
        if (row) {
            const std::size_t colon = row->find(':');
            // For a row "7:ab" this gives 7, and ab must equal entry 7 of the fingerprints. A
            // count equal to the number of statements is allowed: everything has run, and runFrom
            // has nothing left to perform.
            done = std::stoi(row->substr(0, colon));
            if (done < 0 || done > static_cast<int>(statements.size())
                || p.fingerprints[static_cast<std::size_t>(done)] != row->substr(colon + 1)) {
                p.fail({"", 0}, ownText("Файл обновления изменён в той части, которую прошлый запуск уже выполнил и "
                                        "сохранил (операторов: ",
                                        p.charset)
                                    + std::to_string(done)
                                    + ownText("): продолжить его нельзя, не применив их второй раз. Верните эти "
                                              "операторы к прежнему виду, а исправления внесите после них",
                                              p.charset));
                return p.failures;
            }
        }
    } catch (const std::exception &e) {
        // A failed query and a count that stoi cannot read both end here, before any statement of
        // the script has run.
        p.fail({"", 0}, e.what());
        return p.failures;
    }
    // Statements before done are not run again, but the rest may depend on their AUTODDL and
    // dialect settings.
    for (int i = 0; i < done; ++i)
        p.replaySetting(statements[static_cast<std::size_t>(i)]);
    p.runFrom(statements, done);
    return p.failures;
}

} // namespace updater
