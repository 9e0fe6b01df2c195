#pragma once

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QString>
#include <QVariant>

namespace support {

// Opens the connection on the database as the login does for a demo user:
// under the user's group login, with the user's own login in the session,
// proved by a ticket the database's owner asks for (the first login stage
// would hand out the same).
inline void openAsUser(data::Connection &db, const QString &database, const QString &groupLogin, const QString &login)
{
    if (db.Connected())
        db.Close();
    QString ticket;
    {
        data::Connection owner;
        data::ConnectionParams p;
        p.database = database;
        owner.setParams(p);
        owner.Open();
        owner.StartTransaction();
        data::Query q(owner);
        q.setSQL(QStringLiteral("select ticket from session_ticket(cast(:L as varchar(255)))"));
        q.ParamByName(QStringLiteral("L")).setAsString(login);
        q.Open();
        ticket = q.Fields(0)->AsString();
        q.Close();
        owner.Commit();
        owner.Close();
    }
    data::ConnectionParams p;
    p.database = database;
    p.user = groupLogin;
    db.setParams(p);
    db.Open();
    db.StartTransaction();
    data::Query q(db);
    q.setSQL(QStringLiteral("select set_user_f(cast(:L as varchar(255)), cast(:T as varchar(64))) from jobs_empty"));
    q.ParamByName(QStringLiteral("L")).setAsString(login);
    q.ParamByName(QStringLiteral("T")).setAsString(ticket);
    q.Open();
    q.Close();
    db.Commit();
}

// Runs one statement as the database's owner on a connection of its own
// (procedures replaced for a test, rows the demo lacks).
inline void runAsOwner(const QString &database, const QString &sql)
{
    data::Connection owner;
    data::ConnectionParams p;
    p.database = database;
    owner.setParams(p);
    owner.Open();
    owner.ExecSQL(sql);
    owner.Close();
}

// The first column of the first row of a select; null for no row.
inline QVariant selectOne(data::Connection &db, const QString &sql)
{
    data::Query q(db);
    q.setSQL(sql);
    q.Open();
    const QVariant value = q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
    q.Close();
    return value;
}

} // namespace support
