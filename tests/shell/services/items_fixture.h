/*
 * Gives tests a table of three rows that they can change, and a way to read back what the database
 * holds.
 */
#pragma once

#include "tests/shell/services/services_fixture.h"

namespace servicestest {

// The demo database with a small table of items the session may change.
class ItemsTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        asOwner(QStringLiteral("create table T_ITEMS (ID integer not null primary key, NAME varchar(40))"));
        // The table belongs to the owner's login, so the session needs this grant to use it.
        asOwner(QStringLiteral("grant all on T_ITEMS to public"));
        for (int id : {1, 2, 3})
            asOwner(QStringLiteral("insert into T_ITEMS (ID, NAME) values (%1, 'item %1')").arg(id));
    }

    // Gives one "ID NAME" string per row in ID order, such as "1 item 1".
    QStringList stored()
    {
        data::Query q(module->MainBase());
        q.setSQL(QStringLiteral("select ID, NAME from T_ITEMS order by ID"));
        QStringList rows;
        for (q.Open(); !q.Eof(); q.Next())
            rows << q.Fields(0)->AsString() + QLatin1Char(' ') + q.Fields(1)->AsString();
        return rows;
    }
};

} // namespace servicestest
