#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace data {

class Params;

// How to reach a database. The password is held only for connecting; it is
// never logged or shown.
struct ConnectionParams
{
    // A file path for the embedded engine, "host:path", "host/port:path" or
    // "host:alias" for a server, or an alias of the project's root.
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role;
    // UTF8 for the clients (the database's WIN1251 text arrives as Unicode);
    // WIN1251 for callers that want the database's own code page on the wire.
    QString charset = QStringLiteral("UTF8");
    // 0: the database's own dialect (1 for this system's databases).
    int dialect = 0;
};

// A column of a table or an output of a procedure, as the system tables
// describe it (for the SELECT analyser and the live results).
struct ColumnInfo
{
    QString name;
    int position = 0;
    bool nullable = true;
};

// One database connection under a name (the original platform's database
// component under an alias): connect, disconnect, and the one explicit
// transaction of the connection.
//
// Transactions: StartTransaction/Commit/Rollback run the connection's
// explicit transaction; while none is active every statement runs in a short
// transaction of its own, committed at once. Writing transactions are READ
// COMMITTED with record versions and NO WAIT: a row another user has changed
// but not committed makes the statement fail at once with a lock conflict
// (data::Error::isLockConflict()), so a window never hangs waiting for it.
//
// Cursors: a data set opened outside the explicit transaction reads in a
// read-only READ COMMITTED transaction of its own, which ends when its last
// row has been fetched or the data set closes (read-only read-committed
// transactions hold back neither garbage collection nor another user's
// change). A data set opened inside the explicit transaction reads in it;
// Commit and Rollback first fetch the rest of its rows, so nothing is lost.
//
// Every failing call throws data::Error.
class Connection : public QObject
{
    Q_OBJECT

public:
    // Registers the connection under name (case-insensitive) while it lives.
    explicit Connection(const QString &name = QString(), QObject *parent = nullptr);
    ~Connection() override;

    // The registered connection of that name, nullptr when none.
    [[nodiscard]] static Connection *find(const QString &name);

    [[nodiscard]] QString name() const;
    void setName(const QString &name);
    [[nodiscard]] ConnectionParams params() const;
    // Only while disconnected.
    void setParams(const ConnectionParams &params);

    void Open();
    // Creates the database the parameters name (a file for the embedded
    // engine) in the given dialect and default character set, and stays
    // connected to it.
    void Create(int dialect = 1, const QString &defaultCharset = QStringLiteral("WIN1251"));
    // Rolls back an explicit transaction that is still open.
    void Close();
    [[nodiscard]] bool Connected() const;
    // The SQL dialect statements are prepared in.
    [[nodiscard]] int dialect() const;
    // The database's own dialect, as the database header says.
    [[nodiscard]] int databaseDialect() const;

    void StartTransaction();
    void Commit();
    void Rollback();
    [[nodiscard]] bool InTransaction() const;

    // Stops the statement the connection is running, from any thread: it
    // fails with the engine's "cancelled" error; nothing running, nothing
    // happens (the engine may then refuse the connection's next request).
    void CancelOperation();

    // Runs one statement without result rows (in the explicit transaction when
    // active); returns the rows affected.
    int ExecSQL(const QString &sql);

    // Columns of a table or view in position order; of a selectable
    // procedure's outputs when no table has that name; empty when neither.
    [[nodiscard]] std::vector<ColumnInfo> tableColumns(const QString &table);
    // The primary-key columns of a table, in key order.
    [[nodiscard]] QStringList primaryKey(const QString &table);

    class Private;
    [[nodiscard]] Private &engine() const { return *d; }

signals:
    void connectedChanged(bool connected);

private:
    std::unique_ptr<Private> d;
};

// On SIGINT and SIGTERM the engine's client library ends every connection of
// the process by itself and leaves the program running on dead handles.
// After this call it refuses to: the program that handles those signals
// closes its connections as it quits. Safe to call more than once.
void keepConnectionsOnTerminationSignals();

} // namespace data
