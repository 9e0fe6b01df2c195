#pragma once

namespace data {

class Connection;

// The connection's explicit transaction held by scope: starts it, and rolls
// it back when the scope ends without commit() (a failure is logged, not
// thrown). Commit explicitly:
//     data::Transaction tr(MainBase);   // throws data::Error when one is active
//     ...
//     tr.commit();
class Transaction
{
public:
    explicit Transaction(Connection &connection);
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
