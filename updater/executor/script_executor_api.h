#pragma once

// The entry points of the script executor library (updater_executor.so), which
// the updater loads at run time. One connection per process: Connect replaces
// an earlier one, Disconnect closes it. All return 0 on success.
//
// The connection text is "db_name=\"path\";user_name=...;password=...;
// lc_ctype=WIN1251;sql_dialect=1" (see connection_text.h); it is never kept
// beyond the call. The callback is told of each failing statement with the
// statement's text and the error text, which begins with the statement's line
// in the script ("Строка 12: ..."); a result other than 0 stops the script.
// Connect tells the callback of a failed connection too (statement "CONNECT"),
// when one is given.
//
// ExecUpdateScript runs a numbered update script (number and sign: its row of
// AUTO_VERSION, the sign in the connection's character set, empty for an
// ordinary script) so that it applies whole or, where the script commits
// itself, as far as its last commit: the first failing statement stops it and
// rolls back what was not committed, each commit records in
// AUTO_VERSION_PROGRESS how far the script came, and a later call with the
// same script resumes after that and refuses a script whose committed part
// has changed. The updater uses it for every numbered script and
// ExecScriptText for its own statements.

extern "C" {

typedef int (*ScriptErrorCallbackFn)(const char *statement, const char *errorText);
typedef int (*ScriptConnectFn)(const char *connectionText, ScriptErrorCallbackFn onError);
typedef int (*ScriptExecFn)(const char *script, ScriptErrorCallbackFn onError, int reserved1, int reserved2);
typedef int (*ScriptDisconnectFn)(void);
typedef int (*ScriptExecUpdateFn)(const char *script, ScriptErrorCallbackFn onError, int number, const char *sign);

} // extern "C"
