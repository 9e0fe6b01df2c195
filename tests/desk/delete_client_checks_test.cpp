/*
 * Tests the checks made before a client is deleted: who else is attached to the database, and
 * which of the listed triggers exist or are inactive. The tests open real connections to a fresh
 * database, because the answers depend on the server's own view of attachments, rights and
 * triggers. An attachment count is then turned into a refusal text, which is empty when nothing
 * stands in the way.
 */
#include "desk/delete_client_checks.h"

#include "platform/data/connection.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DeleteClientChecksTest : public support::FreshDatabaseTest
{
protected:
    // Each call makes an attachment of its own. The caller holds the pointer for as long as that
    // attachment should count.
    std::unique_ptr<data::Connection> attach(const QString &user = QStringLiteral("SYSDBA"))
    {
        auto connection = std::make_unique<data::Connection>();
        data::ConnectionParams params;
        params.database = databasePath();
        params.user = user;
        connection->setParams(params);
        connection->Open();
        return connection;
    }
};

TEST_F(DeleteClientChecksTest, CountsTheOtherAttachmentsAndRefusesWhenAnyIsThere)
{
    const auto own = attach();
    const shell::DeleteClientChecks checks(*own);
    EXPECT_EQ(checks.otherAttachments(), 0);
    EXPECT_TRUE(shell::DeleteClientChecks::attachmentsRefusal(checks.otherAttachments()).isEmpty());

    // Never used again, but it must stay in scope to be counted. The same checks object now
    // answers 1 instead of 0, so the count is taken anew at each call.
    const auto second = attach();
    EXPECT_EQ(checks.otherAttachments(), 1);
    EXPECT_EQ(shell::DeleteClientChecks::attachmentsRefusal(1),
              QStringLiteral("К базе данных подключены другие пользователи (1). Удаление невозможно."));
}

// Not knowing is kept apart from 0: the administrator is attached, but this login cannot see that,
// so the result is nullopt and has a refusal text of its own.
TEST_F(DeleteClientChecksTest, ALoginThatSeesOnlyItsOwnAttachmentsCannotTellThatNobodyElseIsThere)
{
    const auto admin = attach();
    const auto user = attach(QStringLiteral("KLADOVSHCHIK"));
    const shell::DeleteClientChecks checks(*user);
    EXPECT_EQ(checks.otherAttachments(), std::nullopt);
    EXPECT_EQ(shell::DeleteClientChecks::attachmentsRefusal(std::nullopt),
              QStringLiteral("Нет прав проверить подключения других пользователей. Удаление невозможно."));
}

TEST_F(DeleteClientChecksTest, ReadsWhichListedTriggersExistAndWhichAreInactive)
{
    const auto own = attach();
    // The 75 missing triggers expected below are these 77 less the two created here.
    ASSERT_EQ(shell::DeleteClientChecks::triggers().size(), 77);
    own->ExecSQL(QStringLiteral("create trigger DOCUMREF_DELETE for documref inactive before delete as begin end"));
    // The server stores an unquoted name in upper case, while the result is expected in the list's
    // mixed spelling, so names must be matched without regard to case.
    own->ExecSQL(QStringLiteral("create trigger Documref_Update_A for documref active after update as begin end"));
    const shell::DeleteClientChecks::TriggerStates states = shell::DeleteClientChecks(*own).readTriggers();
    EXPECT_EQ(states.present, QStringList({QStringLiteral("DOCUMREF_DELETE"), QStringLiteral("Documref_Update_A")}));
    EXPECT_EQ(states.inactive, QStringList({QStringLiteral("DOCUMREF_DELETE")}));
    EXPECT_EQ(states.missing.size(), 75);
    EXPECT_FALSE(states.missing.contains(QStringLiteral("DOCUMREF_DELETE")));
}

} // namespace
