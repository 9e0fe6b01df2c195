#include "tests/support/database_test.h"

namespace support {

std::unique_ptr<TemporaryDatabase> DatabaseTest::s_database;

void DatabaseTest::SetUpTestSuite()
{
    s_database = std::make_unique<TemporaryDatabase>();
}

void DatabaseTest::TearDownTestSuite()
{
    s_database.reset();
}

QString DatabaseTest::databasePath()
{
    if (!s_database) // a test called from outside a suite's lifetime
        s_database = std::make_unique<TemporaryDatabase>();
    return s_database->path();
}

} // namespace support
