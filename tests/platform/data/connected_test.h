#pragma once

#include "platform/data/connection.h"
#include "tests/support/database_test.h"

#include <memory>

namespace datatest {

// A fresh database and an open connection to it (embedded, SYSDBA, UTF8).
class ConnectedTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<data::Connection>(QStringLiteral("DATATEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        m_db->setParams(p);
        m_db->Open();
    }
    void TearDown() override { m_db.reset(); }

    data::Connection &db() { return *m_db; }
    void exec(const QString &sql) { m_db->ExecSQL(sql); }

    // A small table most tests use: three goods with prices.
    void createGoods()
    {
        exec(QStringLiteral("create table goods (id integer not null primary key, name varchar(40), "
                            "price double precision, made date)"));
        exec(QStringLiteral("insert into goods values (1, 'Хлеб', 10.5, '01.02.2024')"));
        exec(QStringLiteral("insert into goods values (2, 'Молоко', 20, null)"));
        exec(QStringLiteral("insert into goods values (3, 'Сыр', 30.25, '03.04.2024')"));
    }

private:
    std::unique_ptr<data::Connection> m_db;
};

} // namespace datatest
