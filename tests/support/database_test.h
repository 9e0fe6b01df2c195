#pragma once

#include "tests/support/temporary_database.h"

#include <gtest/gtest.h>

#include <memory>

namespace support {

// A test suite sharing one fresh database: copied before the suite's first
// test, removed after its last. Use it where the tests do not disturb each
// other's rows; FreshDatabaseTest where each test needs its own.
class DatabaseTest : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    [[nodiscard]] static QString databasePath();

private:
    static std::unique_ptr<TemporaryDatabase> s_database;
};

// Each test gets a database of its own.
class FreshDatabaseTest : public ::testing::Test
{
protected:
    [[nodiscard]] QString databasePath() const { return m_database.path(); }
    [[nodiscard]] QString databaseFolder() const { return m_database.folder(); }

private:
    TemporaryDatabase m_database;
};

} // namespace support
