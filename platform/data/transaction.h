#pragma once

namespace data {

class Connection;

// ReadCommitted: the connection's usual writing transaction. Snapshot: every
// statement sees the database as it was when the transaction started
// (repeatable read), for work that must read one consistent state. ReadOnly:
// read committed where the engine refuses every write, for SQL the program
// did not write itself (a description file's query).
enum class Isolation { ReadCommitted, Snapshot, ReadOnly };

// The connection's explicit transaction held by scope: starts it, and rolls
// it back when the scope ends without commit() (a failure is logged, not
// thrown). Commit explicitly:
//     data::Transaction tr(MainBase);   // throws data::Error when one is active
//     ...
//     tr.commit();
class Transaction
{
public:
    explicit Transaction(Connection &connection, Isolation isolation = Isolation::ReadCommitted);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    [[nodiscard]] bool active() const { return m_active; }

private:
    Connection &m_connection;
    bool m_active = false;
};

} // namespace data
