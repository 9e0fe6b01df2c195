#pragma once

// The engine side of a connection: the client library's OO API. Private to
// platform/data; never included from a public header.

#include "platform/data/connection.h"
#include "platform/data/error.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

class QTextCodec;

namespace data {
class Statement;
}

namespace data {

// The engine's status turned into data::Error.
// Texts of the database (exception messages) arrive in the connection's code
// page: codec decodes them (nullptr: UTF-8).
[[nodiscard]] Error engineError(const Firebird::IStatus *status, const QTextCodec *codec = nullptr);

// Runs body with a throwing status wrapper; engine failures become data::Error.
template <class F>
auto withStatus(Firebird::IMaster *master, F &&body, const QTextCodec *codec = nullptr)
{
    Firebird::IStatus *status = master->getStatus();
    Firebird::ThrowStatusWrapper st(status);
    struct Dispose
    {
        Firebird::IStatus *s;
        ~Dispose() { s->dispose(); }
    } dispose{status};
    try {
        return body(st);
    } catch (const Firebird::FbException &e) {
        throw engineError(e.getStatus(), codec);
    }
}

// An open cursor of the connection: inside the explicit transaction it
// fetches the rest of its rows before that ends; any cursor ends its reading
// when the connection closes (its buffered rows stay).
class TransactionUser
{
public:
    virtual ~TransactionUser() = default;
    virtual void transactionEnding() = 0;
    virtual void connectionClosing() noexcept = 0;
};

class Connection::Private
{
public:
    explicit Private(Connection &q)
        : q(q)
    {}
    ~Private();

    Connection &q;
    QString name;
    ConnectionParams params;
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    Firebird::IAttachment *attachment = nullptr;
    // Guards attachment against CancelOperation from another thread while it
    // is attached or detached.
    std::mutex cancelMutex;
    Firebird::ITransaction *explicitTransaction = nullptr;
    int dialect = 1;
    int databaseDialect = 1;
    QTextCodec *codec = nullptr; // nullptr: UTF-8 on the wire
    std::vector<TransactionUser *> users;
    bool create = false; // Open() creates the database
    QString createCharset;

    void checkConnected() const;
    // withStatus with this connection's code page for the engine's texts.
    template <class F>
    auto run(F &&body) const
    {
        return withStatus(master, std::forward<F>(body), codec);
    }
    [[nodiscard]] QByteArray encode(const QString &text) const;
    [[nodiscard]] QString decode(const char *data, qsizetype size) const;

    // Snapshot: a writing transaction in concurrency (repeatable read) isolation.
    enum class Kind { Write, ReadOnly, Snapshot };
    Firebird::ITransaction *startTransaction(Kind kind);
    void commit(Firebird::ITransaction *&transaction);
    // Never throws: for cleanup paths.
    void rollbackQuietly(Firebird::ITransaction *&transaction) noexcept;

    // body(transaction) inside the explicit transaction when active, else in
    // a short one committed at once (rolled back when body throws).
    void inTransaction(const std::function<void(Firebird::ITransaction *)> &body);
    // body(transaction) in a short writing transaction committed at once,
    // beside the explicit transaction even when that is active.
    void inOwnTransaction(const std::function<void(Firebird::ITransaction *)> &body);

    std::vector<TransactionUser *> cursors; // every open cursor
    std::vector<Statement *> statements;    // every prepared statement
    void closeCursors() noexcept;
    void addUser(TransactionUser *user);
    void removeUser(TransactionUser *user);
    void finishUsers();
};

} // namespace data
