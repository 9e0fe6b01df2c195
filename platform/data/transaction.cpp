/*
 * Ties a connection's explicit transaction to a scope, with m_active telling commit, rollback and
 * the destructor whether there is still one to end.
 */
#include "platform/data/transaction.h"

#include "platform/data/connection.h"
#include "platform/data/connection_p.h"
#include "platform/data/error.h"

#include <QtDebug>

namespace data {

Transaction::Transaction(Connection &connection, Isolation isolation)
    : m_connection(connection)
{
    if (connection.InTransaction())
        throw Error(QStringLiteral("Транзакция уже активна"));
    if (isolation != Isolation::ReadCommitted) {
        Connection::Private &engine = connection.engine();
        engine.checkConnected();
        engine.explicitTransaction =
            engine.startTransaction(isolation == Isolation::Snapshot ? Connection::Private::Kind::Snapshot
                                                                     : Connection::Private::Kind::ReadOnly);
    } else {
        connection.StartTransaction();
    }
    m_active = true;
}

Transaction::~Transaction()
{
    if (!m_active)
        return;
    // An exception leaving a destructor would terminate the program, so a failure is only logged.
    try {
        m_connection.Rollback();
    } catch (const std::exception &e) {
        qWarning("data::Transaction: rollback failed: %s", e.what());
    }
}

void Transaction::commit()
{
    if (!m_active)
        throw Error(QStringLiteral("Транзакция не активна"));
    m_connection.Commit();
    // Cleared only after Commit returns: if it throws, the destructor still rolls back.
    m_active = false;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    // Cleared first, so a Rollback that throws is not tried again by the destructor.
    m_active = false;
    m_connection.Rollback();
}

} // namespace data
