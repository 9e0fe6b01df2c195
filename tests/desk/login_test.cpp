/*
 * Checks the login from the password test in the database up to the dialog that asks for the name.
 * Direct calls of shell::LoginDatabase show what a right and a wrong password leave in the
 * connection and in the session user; one test runs the password procedure from two threads at
 * once. The dialog tests replace the modal run with a callback that types into the fields and
 * presses OK, then read the ini file to see what was remembered. The fixture names the connect
 * user first, and the messages land in a scripted answerer.
 */
#include "desk/db_connect_objects_form.h"
#include "desk/exception_hook.h"
#include "desk/exceptions_form.h"
#include "desk/login.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/installation.h"
#include "shell/services/session_user.h"
#include "tests/shell/services/installation_file.h"
#include "tests/support/database_test.h"
#include "tests/support/scripted_answerer.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace {

class LoginTest : public support::DatabaseTest
{
protected:
    void SetUp() override { apptest::useConnectUser(m_dir, QStringLiteral("ConnectUser"), QStringLiteral("1")); }
    // The environment belongs to the whole process, so the variable must not outlive the fixture's
    // temporary folder.
    void TearDown() override { qunsetenv("ERP_INSTALLATION_FILE"); }

    QTemporaryDir m_dir;
    data::Connection m_db{QStringLiteral("LOGIN_TEST")};
    ui::ScriptedAnswerer m_answers;
};

TEST_F(LoginTest, ARightPasswordConnectsUnderTheGroupLoginWithTheUsersIdentity)
{
    ASSERT_TRUE(shell::LoginDatabase(m_db, databasePath(), QStringLiteral("Кладовщик"), QStringLiteral("sklad")));
    EXPECT_TRUE(m_db.Connected());
    const shell::SessionUser &u = shell::sessionUser();
    EXPECT_EQ(u.cdClientUserGlb, 1103);
    EXPECT_EQ(u.cdClientUserGroupGlb, 102);
    EXPECT_EQ(u.UserNameGroupGlb, QStringLiteral("ZIR_SKLAD"));
    EXPECT_EQ(u.UserFIOGlb, QStringLiteral("Кладовщиков Пётр Сергеевич"));
    EXPECT_EQ(m_db.params().user, QStringLiteral("ZIR_SKLAD"));
    data::Query q(m_db);
    // Asks the database session itself who is working: the answer must match the key in
    // sessionUser(), although the connection runs under the group's login.
    q.setSQL(QStringLiteral("select session_user_key() from jobs_empty"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1103);
    EXPECT_TRUE(m_answers.messages().empty());
}

TEST_F(LoginTest, WrongNamesAndPasswordsLeaveTheConnectionClosed)
{
    // A wrong password, an unknown name with somebody else's password, and an empty password. All
    // three give the same text, so the message does not tell which part was wrong.
    for (const auto &[user, password] :
         {std::pair{"кассир", "wrong"}, std::pair{"никто", "kassa"}, std::pair{"кассир", ""}}) {
        EXPECT_FALSE(shell::LoginDatabase(m_db, databasePath(), QString::fromUtf8(user), QString::fromUtf8(password)));
        EXPECT_FALSE(m_db.Connected());
    }
    EXPECT_EQ(m_answers.messageTexts(), QStringList(3, QStringLiteral("Неверное имя или пароль.")));
    // A database that cannot be opened is no refusal: it comes out as an exception, not as false
    // with a message.
    EXPECT_THROW(shell::LoginDatabase(m_db, databasePath() + QStringLiteral(".missing"), QStringLiteral("кассир"),
                                      QStringLiteral("kassa")),
                 std::exception);
}

TEST_F(LoginTest, OneUserLoggingInFromSeveralMachinesAtOnceIsLetInEveryTime)
{
    // Each try writes the login's failure count in transactions of their own
    // that take the client's NO WAIT: tries of one name at one moment met on
    // that row and the later one was refused with a conflict.
    const QString coded = shell::EncodeString(QStringLiteral("buh"), 0);
    std::atomic<int> refused{0};
    // Guards `first`, which both threads may write; the counter is atomic and needs no lock.
    std::mutex firstLock;
    std::string first;
    std::vector<std::thread> machines;
    // Two, as a user on two machines: each try counts as failed until its
    // password is compared, and several at one moment can close the name
    // for a moment.
    for (int m = 0; m < 2; ++m) {
        machines.emplace_back([&] {
            // Each thread opens a connection of its own, as two machines would, so the tries meet
            // in the database and not in a shared object.
            data::Connection db;
            data::ConnectionParams p;
            p.database = databasePath();
            db.setParams(p);
            db.Open();
            for (int i = 0; i < 40; ++i) {
                try {
                    data::Transaction counted(db);
                    data::Query q(db);
                    q.setSQL(QStringLiteral("select cdClientUserLog from ConnectingToBase(:U, :P)"));
                    q.ParamByName(QStringLiteral("U")).setAsString(QStringLiteral("бухгалтер"));
                    q.ParamByName(QStringLiteral("P")).setAsString(coded);
                    q.Open();
                    // A missing row is thrown into the same catch as a conflict, so both kinds of
                    // refusal are counted together.
                    if (q.IsEmpty())
                        throw std::runtime_error("no row for the right password");
                    q.Close();
                    counted.commit();
                } catch (const std::exception &e) {
                    ++refused;
                    const std::lock_guard lock(firstLock);
                    if (first.empty())
                        first = e.what();
                }
            }
        });
    }
    // Both threads must have ended before `refused` and `first` are read. By then 2 x 40 = 80
    // tries have been made.
    for (std::thread &t : machines)
        t.join();
    EXPECT_EQ(refused.load(), 0) << first;
}

TEST_F(LoginTest, TheDialogKeepsTheIniKeysAndBuildsTheTitleFromTheBaseEachTime)
{
    const QString ini = m_dir.filePath(QStringLiteral("erpdesk.ini"));
    shell::setBaseTitle(QStringLiteral("ЗИР: Организация"));
    // The second round opens a new form over the ini file the first one wrote, so it finds
    // "бухгалтер" where the first found "администратор".
    for (int round = 0; round < 2; ++round) {
        shell::TDBConnectObjectsForm form(m_db);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Подключение к базе"));
        form.setModalRunner([&](QDialog &) {
            if (round == 0) {
                EXPECT_EQ(form.UserEdit->text(), QStringLiteral("администратор"));
                EXPECT_EQ(form.BaseEdit->text(), QStringLiteral("DURVABASE"));
            } else {
                EXPECT_EQ(form.UserEdit->text(), QStringLiteral("бухгалтер"));
            }
            // Base and user are already filled in; it is the missing password that keeps OK
            // disabled.
            EXPECT_FALSE(form.OkBtn->isEnabled());
            form.BaseEdit->setText(databasePath());
            form.UserEdit->setText(QStringLiteral("бухгалтер"));
            form.PswEdit->setText(QStringLiteral("wrong"));
            EXPECT_TRUE(form.OkBtn->isEnabled());
            // A refused try leaves the dialog open, so the same run can go on with the right
            // password.
            form.OkBtnClick();
            EXPECT_FALSE(form.result() == QDialog::Accepted);
            EXPECT_EQ(form.PswEdit->selectedText(), QStringLiteral("wrong")) << "typing replaces it";
            form.PswEdit->setText(QStringLiteral("buh"));
            form.OkBtnClick();
            return form.result();
        });
        EXPECT_TRUE(form.Execute(ini));
        EXPECT_TRUE(form.PswEdit->text().isEmpty());
    }
    // After two logins the title still has one bracketed part: it is built from the base title,
    // not added to the title of the login before.
    EXPECT_EQ(ui::DialogService::instance().applicationTitle(),
              QStringLiteral("ЗИР: Организация (%1/Бухгалтерова Мария Ивановна)").arg(databasePath()));
    // Qt would append its display name to every window's title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains(QLatin1String("buh")));
    m_db.Close();
}

TEST_F(LoginTest, OnlyANameAndADatabaseThatLetTheUserInAreOfferedAgain)
{
    const QString ini = m_dir.filePath(QStringLiteral("erpdesk.ini"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.fdb"));
    // The last value is both the expected result of Execute and whether path and name may stand in
    // the ini file afterwards. The successful case comes last, because its entries would spoil the
    // two refusals.
    for (const auto &[path, password, saved] :
         {std::tuple{missing, "buh", false}, std::tuple{databasePath(), "wrong", false},
          std::tuple{databasePath(), "buh", true}}) {
        shell::TDBConnectObjectsForm form(m_db);
        form.setModalRunner([&, path = path, password = password](QDialog &) {
            form.BaseEdit->setText(path);
            form.UserEdit->setText(QStringLiteral("бухгалтер"));
            form.PswEdit->setText(QString::fromUtf8(password));
            // With the missing file OkBtnClick throws. Catching it here lets the callback return
            // the dialog's result, as a closed dialog would, so that Execute can finish.
            try {
                form.OkBtnClick();
            } catch (const data::Error &e) {
                const QString text = QString::fromUtf8(e.what());
                EXPECT_EQ(shell::userErrorText(text), QStringLiteral("Не удалось открыть базу данных: ") + missing);
                EXPECT_TRUE(text.contains(QLatin1String("I/O error"))) << "the engine's words stay in the details";
            }
            return form.result();
        });
        EXPECT_EQ(form.Execute(ini), saved);
        QFile file(ini);
        // A refused login may leave no ini file at all; that reads as empty text and meets the
        // same expectations.
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        EXPECT_EQ(text.contains(path), saved) << path.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("бухгалтер")), saved) << "a refused name is not offered next time";
    }
    m_db.Close();
}

} // namespace
