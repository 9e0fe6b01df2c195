// A database behind the project's server: the administrator's login comes
// from the settings or the prompt, really authenticates, and never shows up
// in the log or the errors.
#include "updater/update_runner.h"

#include "tests/support/database_test.h"
#include "tests/support/test_environment.h"
#include "tests/updater/update_fixture.h"
#include "updater/executor/fb_attachment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PromptUi : public updater::UpdateUi
{
public:
    void setCaption(const QString &) override {}
    void setProgress(int, int) override {}
    void showMessage(const QString &) override {}
    bool askAdminCredentials(QString &user, QString &password) override
    {
        ++questions;
        user = answerUser;
        password = answerPassword;
        return true;
    }
    QString answerUser;
    QString answerPassword;
    int questions = 0;
};

class UpdateServerTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        update = m_dir.filePath(QStringLiteral("update"));
        QDir().mkpath(update + QStringLiteral("/Scripts"));
        ::chmod(QFile::encodeName(update).constData(), 0755);
        // the test user stands in for the administrator; it may read the version table
        updater::FbAttachment local({databasePath().toStdString(), "SYSDBA", "", "WIN1251", 0});
        local.execute("grant select on Auto_Version to public");
        options.executorPath = updatertest::executorPath();
        options.logFilePath = m_dir.filePath(QStringLiteral("updater.upd"));
    }
    QString remote() const { return support::serverDatabase(databasePath()); }
    QString everything(const updater::UpdateRunner &runner) const
    {
        return runner.log().join(u'\n') + runner.lastError() + updatertest::readLog(options.logFilePath).join(u'\n');
    }

    QTemporaryDir m_dir;
    QString update;
    updater::UpdateOptions options;
    PromptUi ui;
};

TEST_F(UpdateServerTest, PasswordFromTheSettingsAuthenticatesAndStaysOutOfTheLog)
{
    options.adminUser = support::serverUser();
    options.adminPassword = support::serverPassword();
    updater::UpdateRunner runner(ui, options);
    runner.Run({update, remote(), {}, {}});
    EXPECT_EQ(ui.questions, 0);
    // connected: the version was read; the test user may not clear the system tables, which is logged
    EXPECT_TRUE(runner.log().contains(QStringLiteral("0"))) << runner.log().join(u'\n').toStdString();
    EXPECT_FALSE(everything(runner).contains(support::serverPassword()));
}

TEST_F(UpdateServerTest, WrongPromptedPasswordIsRefusedByTheServer)
{
    ui.answerUser = support::serverUser();
    ui.answerPassword = QStringLiteral("not-the-password");
    updater::UpdateRunner runner(ui, options);
    EXPECT_FALSE(runner.Run({update, remote(), {}, {}}));
    EXPECT_EQ(ui.questions, 1);
    EXPECT_TRUE(runner.lastError().contains(QStringLiteral("password"))) << runner.lastError().toStdString();
    EXPECT_FALSE(everything(runner).contains(ui.answerPassword));
}

} // namespace
