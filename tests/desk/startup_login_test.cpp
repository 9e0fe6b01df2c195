/*
 * Drives the program body from command-line arguments to exit code on a real connection, and
 * checks what a start leaves in the globals, the store variables and the format settings. The
 * fixture binds the login, the connected check and the services to the data module's connection;
 * each test adds its own message loop, which can also look at state that is gone once the body
 * returns. Much of that state belongs to the process, so set-up clears or saves it and tear-down
 * puts it back in a fixed order.
 */
#include "desk/login.h"
#include "desk/startup.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/log_file.h"
#include "shell/services/store_vars.h"
#include "tests/shell/services/installation_file.h"
#include "tests/shell/services/services_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The program body on a fresh demo database, with the data module's
// connection, the real login and the database services; only the message
// loop is replaced. The services fixture's own login is closed first.
class ProgramLoginTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        apptest::useConnectUser(m_dir, QStringLiteral("ConnectUser"), QStringLiteral("1"));
        shell::setLogFilePath(m_dir.filePath(QStringLiteral("erpdesk.log")));
        // A copy of the process-wide formats, taken before the base set-up and the login can
        // change them; the first test alone switches the date format to yyyy-mm-dd.
        m_formats = rtl::formatSettings();
        ServicesTest::SetUp();
        data::Connection &db = module->MainBase();
        // Left open, this connection would make the connected part answer true before any login,
        // and a refused login could not be told from a good one.
        db.Close();
        // Zeroed so that the 1102 and 101 expected later can come only from the login under test.
        shell::cdClientUserGlb = 0;
        shell::cdClientUserGroupGlb = 0;
        // The price kinds query then shows whether the hook ran: it is open in the loop after a
        // good login and stays inactive after a refused one.
        shell::setAfterLogin(shell::OpenPriceKinds);

        // The lambdas keep a reference to the connection, not a copy, so the parts may be used
        // only while the module exists.
        m_parts.login = [&db](const QString &path, const QString &user, const QString &password) {
            return shell::LoginDatabase(db, path, user, password);
        };
        m_parts.connectDialog = [] { return false; };
        m_parts.connected = [&db] { return db.Connected(); };
        // Built on the first request and kept, so that each later request gets the same object and
        // the returned reference holds until TearDown.
        m_parts.services = [this, &db]() -> shell::StartupServices & {
            if (!m_services)
                m_services = shell::makeDatabaseServices(db);
            return *m_services;
        };
        m_parts.saveBlobs = [] {};
        m_parts.readWorkerMessage = [](int) { return QString(); };
        m_parts.createMainWindow = [] { return nullptr; };
    }

    void TearDown() override
    {
        shell::setAfterLogin(nullptr);
        // These services work on the module's connection, so they go before the base class takes
        // its set-up down.
        m_services.reset();
        ServicesTest::TearDown();
        rtl::formatSettings() = m_formats;
        shell::setLogFilePath(QString());
        qunsetenv("ERP_INSTALLATION_FILE");
    }

    QTemporaryDir m_dir;
    rtl::FormatSettings m_formats;
    std::unique_ptr<shell::StartupServices> m_services;
    shell::ProgramParts m_parts;
};

TEST_F(ProgramLoginTest, ACommandLineLoginFillsTheWorkingContextAndTakesTheFirmsFormats)
{
    // The user's default firm 1011 writes its dates its own way; the decimal
    // separator comes from the row shared by all firms.
    asOwner(QStringLiteral("insert into OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF) "
                           "values ('ZOBRAN', 'General', 'DateFormat', 'yyyy-mm-dd', 1011)"));
    asOwner(QStringLiteral("insert into OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF) "
                           "values ('ZOBRAN', 'General', 'DateSeparator', '-', 1011)"));

    // Noted inside the loop because the settings are closed by the time RunProgramBody returns.
    bool settingsOpenInLoop = false;
    bool priceKindsOpen = false;
    m_parts.messageLoop = [&] {
        settingsOpenInLoop = shell::DBIni && shell::DBIni->GetApplication() == QLatin1String("ZOBRAN");
        priceKindsOpen = shell::PriceKindsQuery->Active() && shell::PriceKindsQuery->RecordCount() > 0;
        return 0;
    };

    ASSERT_EQ(shell::RunProgramBody({databasePath(), QStringLiteral("бухгалтер"), QStringLiteral("buh")}, m_parts), 0);
    EXPECT_TRUE(answerer.asked.isEmpty());
    EXPECT_TRUE(settingsOpenInLoop);
    EXPECT_TRUE(priceKindsOpen);
    EXPECT_EQ(shell::DBIni, nullptr); // closed again after the loop

    ASSERT_NE(shell::StoreVars, nullptr);
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1011);
    EXPECT_EQ(shell::StoreVars->cdClientFirm(), 1011);
    EXPECT_EQ(shell::StoreVars->cdClientGroup(), 0);
    EXPECT_FALSE(shell::StoreVars->StartDate().isEmpty());
    EXPECT_EQ(shell::StoreVars->StopDate(), shell::StoreVars->StartDate());
    EXPECT_EQ(shell::StoreVars->Title, QStringLiteral("ЗИР: Организация"));

    EXPECT_EQ(shell::cdClientUserGlb, 1102);
    EXPECT_EQ(shell::cdClientUserGroupGlb, 101);
    EXPECT_EQ(shell::UserFIOGlb, QStringLiteral("Бухгалтерова Мария Ивановна"));
    EXPECT_EQ(shell::ClientSelfGlb, QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(shell::cdSignClientSelfGlb, 3);
    EXPECT_EQ(shell::cdClientSelfParentGlb, 1004);
    EXPECT_EQ(shell::cdClientStoreGlb, 1023);
    EXPECT_EQ(shell::cdMoneyDefaultGlb, 1);
    EXPECT_EQ(shell::AccountGlb, QStringLiteral("40702810500000000003"));
    EXPECT_EQ(shell::BankGlb, QStringLiteral("АО «Тверской банк»"));
    EXPECT_EQ(shell::cdAccountClientSelfGlb.toQVariant().toInt(), 3);

    EXPECT_EQ(rtl::formatSettings().shortDateFormat, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(rtl::formatSettings().dateSeparator, QLatin1Char('-'));
    EXPECT_EQ(rtl::formatSettings().decimalSeparator, QLatin1Char(','));
}

TEST_F(ProgramLoginTest, AFailedLoginLeavesTheContextUntouched)
{
    // The loop would return 0, so the 1 expected below can come only from the failed start.
    m_parts.messageLoop = [] { return 0; };
    EXPECT_EQ(shell::RunProgramBody({databasePath(), QStringLiteral("бухгалтер"), QStringLiteral("wrong")}, m_parts),
              1);
    EXPECT_FALSE(module->MainBase().Connected());
    EXPECT_EQ(answerer.asked.size(), 2); // the wrong password, then the failed start
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 0);
    EXPECT_FALSE(shell::PriceKindsQuery->Active());
}

TEST_F(ProgramLoginTest, TheStartUpFirmListSaysWhyAndOpensOnTheStoredFirm)
{
    // The cashier's default firm 1011 is one she has no right to.
    QString reason;
    QString current;
    // The firm list is modal and blocks RunProgramBody, so the look at it is queued beforehand and
    // runs inside the dialog's own event loop. It fires once only: the dialog has to be visible by
    // then.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(w);
            if (!dialog || dialog->objectName() != QLatin1String("FirmChoiceForm") || !dialog->isVisible())
                continue;
            reason = dialog->findChild<QLabel *>(QStringLiteral("ReasonLabel"))->text();
            current = dialog->findChild<QListWidget *>(QStringLiteral("FirmList"))->currentItem()->text();
            dialog->reject();
        }
    });
    bool looped = false;
    m_parts.messageLoop = [&looped] {
        looped = true;
        return 0;
    };
    // Declining to choose ends with 0, unlike the failed login, which ends with 1.
    EXPECT_EQ(shell::RunProgramBody({databasePath(), QStringLiteral("кассир"), QStringLiteral("kassa")}, m_parts), 0);
    EXPECT_FALSE(looped) << "no firm chosen: the program ends";
    EXPECT_EQ(reason, QStringLiteral("Нет права работать с фирмой по умолчанию «ООО «Василёк»». Выберите фирму."));
    EXPECT_EQ(current, QStringLiteral("ООО «Василёк»"));
}

} // namespace
