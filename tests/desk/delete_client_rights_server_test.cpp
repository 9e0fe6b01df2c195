// The firm deletion window's own attachment over the project's server: only
// the administrators' login gets the role that lets it see every attachment.
#include "desk/delete_client_checks.h"
#include "platform/data/connection.h"
#include "tests/support/database_test.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DeleteClientRightsServerTest : public support::FreshDatabaseTest
{
protected:
    std::unique_ptr<data::Connection> attach(const QString &login, const QString &role)
    {
        auto connection = std::make_unique<data::Connection>();
        data::ConnectionParams params;
        params.database = support::serverDatabase(databasePath());
        params.user = login;
        params.password = support::serverPassword();
        params.role = role;
        connection->setParams(params);
        connection->Open();
        return connection;
    }
};

TEST_F(DeleteClientRightsServerTest, OnlyTheAdministratorsLoginInItsRoleSeesTheOtherAttachments)
{
    const auto other = attach(QStringLiteral("ZIR_BUH"), QString());
    const auto admin = attach(QStringLiteral("ZIR_ADMIN"), QStringLiteral("RDB$ADMIN"));
    EXPECT_EQ(shell::DeleteClientChecks(*admin).otherAttachments(), 1);

    // Without the role, or with a role never granted to it, a login sees only its own.
    const auto plainAdmin = attach(QStringLiteral("ZIR_ADMIN"), QString());
    EXPECT_EQ(shell::DeleteClientChecks(*plainAdmin).otherAttachments(), std::nullopt);
    const auto user = attach(QStringLiteral("ZIR_BUH"), QStringLiteral("RDB$ADMIN"));
    EXPECT_EQ(shell::DeleteClientChecks(*user).otherAttachments(), std::nullopt);
}

} // namespace
