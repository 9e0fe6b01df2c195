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

extern "C" {

typedef int (*ScriptErrorCallbackFn)(const char *statement, const char *errorText);
typedef int (*ScriptConnectFn)(const char *connectionText, ScriptErrorCallbackFn onError);
typedef int (*ScriptExecFn)(const char *script, ScriptErrorCallbackFn onError, int reserved1, int reserved2);
typedef int (*ScriptDisconnectFn)(void);

} // extern "C"
