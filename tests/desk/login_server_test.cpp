#include "desk/login.h"
#include "platform/data/connection.h"
#include "platform/ui/dialog_service.h"
#include "tests/shell/services/installation_file.h"
#include "tests/support/database_test.h"
#include "tests/support/scripted_answerer.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Against the server, where passwords are really checked: the first stage
// connects as the server's test user standing in for the connect user.
class LoginServerTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override { apptest::useConnectUser(m_dir, support::serverUser(), support::serverPassword()); }
    void TearDown() override { qunsetenv("ERP_INSTALLATION_FILE"); }

    QTemporaryDir m_dir;
    data::Connection m_db{QStringLiteral("LOGIN_SERVER_TEST")};
    ui::ScriptedAnswerer m_answers;
};

TEST_F(LoginServerTest, AWrongPasswordAndAGroupLoginTheServerRefusesGiveTheirTexts)
{
    const QString path = support::serverDatabase(databasePath());
    EXPECT_FALSE(shell::LoginDatabase(m_db, path, QStringLiteral("кассир"), QStringLiteral("wrong")));
    EXPECT_FALSE(m_db.Connected());
    // The right password passes ConnectingToBase, but the server knows no
    // group login ZIR_SKLAD with it: the second stage fails.
    EXPECT_FALSE(shell::LoginDatabase(m_db, path, QStringLiteral("кассир"), QStringLiteral("kassa")));
    EXPECT_FALSE(m_db.Connected());
    EXPECT_EQ(m_answers.messageTexts(),
              (QStringList{QStringLiteral("Неверное имя или пароль."), QStringLiteral("Неверное имя или пароль")}));
}

} // namespace
