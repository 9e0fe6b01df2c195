/*
 * Runs shell::RunProgramBody inside the test process while a second thread delivers a settings
 * message through the mail slot. SetUp supplies the program's parts as callbacks and installs a
 * report shower that records titles, page counts and first-page texts. The test then checks that
 * one report came out and that the message's values reached StoreVars and the shell globals. The
 * order matters: the sender must be running before the program body is entered, because that call
 * occupies the test's own thread.
 */
#include "core/code_page.h"
#include "desk/login.h"
#include "desk/report_menus.h"
#include "desk/startup.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/system/mail_slot.h"
#include "reports/menu_generator.h"
#include "reports/report_run.h"
#include "shell/services/log_file.h"
#include "shell/services/store_vars.h"
#include "tests/shell/services/installation_file.h"
#include "tests/shell/services/services_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The report worker as the program runs it: the real login on a fresh demo
// database, the real slot and the installed catalogue; only the preview is
// replaced by one that records the pages.
class ReportWorkerTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        // XDG runtime files go to this test's own directory. It is set before the sender thread
        // exists, as changing the environment beside running threads is risky.
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        apptest::useConnectUser(m_dir, QStringLiteral("ConnectUser"), QStringLiteral("1"));
        shell::setLogFilePath(m_dir.filePath(QStringLiteral("erpdesk.log")));
        ServicesTest::SetUp();
        data::Connection &db = module->MainBase();
        // Closed so that the login callback below does the connecting and the connected callback
        // does not report an earlier connection.
        db.Close();
        m_parts.login = [&db](const QString &path, const QString &user, const QString &password) {
            return shell::LoginDatabase(db, path, user, password);
        };
        // Declines at once, so a failed login cannot leave the test waiting for someone to fill in
        // a dialog.
        m_parts.connectDialog = [] { return false; };
        m_parts.connected = [&db] { return db.Connected(); };
        // Built on the first request and then kept, so later requests get the same object; the
        // returned reference holds until TearDown resets m_services.
        m_parts.services = [this, &db]() -> shell::StartupServices & {
            if (!m_services)
                m_services = shell::makeDatabaseServices(db);
            return *m_services;
        };
        m_parts.saveBlobs = [] {};
        m_parts.readWorkerMessage = &shell::ReadReportSlotMessage;
        m_parts.createMainWindow = [] { return nullptr; };
        reports::InstallReportCatalogue();
        // A report that cannot be prepared records nothing, so it shows up in the test as an empty
        // titles list. Texts are taken from page 0 only.
        reports::setReportShower([this](report::Report &r) {
            if (!r.prepare())
                return false;
            titles << r.title();
            pages << r.preparedReport().pageCount();
            texts << r.preparedReport().pageTexts(0);
            return true;
        });
    }

    void TearDown() override
    {
        // The shower captures this, so it has to be replaced before the fixture object goes away.
        reports::setReportShower({});
        reports::clearRunPreparers();
        report::setPreviewEntries({});
        shell::RegisterReportCatalogue(nullptr);
        // The services were built on the module's connection, so they are released before the base
        // fixture is torn down.
        m_services.reset();
        ServicesTest::TearDown();
        shell::setLogFilePath(QString());
        qunsetenv("ERP_INSTALLATION_FILE");
        qunsetenv("XDG_RUNTIME_DIR");
    }

    QTemporaryDir m_dir;
    std::unique_ptr<shell::StartupServices> m_services;
    shell::ProgramParts m_parts;
    QStringList titles, texts;
    QList<int> pages;
};

TEST_F(ReportWorkerTest, AWindows1251MessageThroughTheSlotRunsTheFirmList)
{
    // As an outside sender writes it: Windows-1251, a line the worker does not
    // know, the last line without a break, and bytes after a zero byte.
    const QString message = QStringLiteral(
        "StartDateGlb=01.11.2026\r\nStopDateGlb=30.11.2026\r\ncdClientSelfGlb=1011\r\ncdSignClientSelfGlb=3\r\n"
        "ClientSelfGlb=ООО «Василёк»\r\nЛишняя=строка\r\ncdMoneyDefaultGlb=1\r\ncdAccountClientGlb=7\r\n"
        "cdAccountClientSelfGlb=3\r\ncdThingGroupGlb=12\r\nThingGroupGlb=Напитки\r\ncdClientSelfParentGlb=1004\r\n"
        "AliasNameGlb=DURVABASE\r\nAccountGlb=40702810500000000003\r\nBankGlb=АО «Тверской банк»");
    QByteArray bytes = QByteArray::fromStdString(core::utf8ToWin1251(message.toStdString()));
    // The length 9 is given because a constructor working from the pointer alone would stop at the
    // leading zero: one zero byte, six for Junk=1 and two for the line break.
    bytes += QByteArray("\0Junk=1\r\n", 9);

    // Written by both threads: the sender sets it after a delivery, and the test sets it to stop
    // further attempts. It is atomic for that reason.
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        // The slot exists only once the worker has logged in.
        for (int i = 0; i < 1500 && !sent; ++i) {
            // A failed send is expected at first and is retried every 20 ms, up to 1500 times,
            // which is about 30 seconds.
            if (sys::sendMailSlotMessage(QStringLiteral("ReportSlot"), bytes))
                sent = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const int result = shell::RunProgramBody({databasePath(), QStringLiteral("бухгалтер"), QStringLiteral("buh"),
                                              QStringLiteral("1"), QStringLiteral("FF02")},
                                             m_parts);
    // If the program body returned without taking a message, this ends the retries early instead
    // of letting join() wait them out.
    sent = true;
    // Joined before the first ASSERT: a fatal assertion returns from the test, and destroying a
    // joinable std::thread terminates the process.
    sender.join();

    EXPECT_EQ(result, 0);
    // Exactly one title means that one message ran one report.
    ASSERT_EQ(titles, QStringList{QStringLiteral("Список фирм")});
    EXPECT_GE(pages.value(0), 1);
    // On a string list contains() matches a whole element, so the heading must be a text of its
    // own on the page.
    EXPECT_TRUE(texts.contains(QStringLiteral("Список фирм")));
    EXPECT_TRUE(answerer.asked.isEmpty());

    ASSERT_NE(shell::StoreVars, nullptr);
    EXPECT_EQ(shell::StoreVars->StartDate(), QStringLiteral("01.11.2026"));
    EXPECT_EQ(shell::StoreVars->StopDate(), QStringLiteral("30.11.2026"));
    // The single line cdClientSelfGlb=1011 has to set both the client and the firm.
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1011);
    EXPECT_EQ(shell::StoreVars->cdClientFirm(), 1011);
    EXPECT_EQ(shell::cdSignClientSelfGlb, 3);
    // Cyrillic values prove the Windows-1251 decoding; as std::string they are also readable in a
    // failure message.
    EXPECT_EQ(shell::ClientSelfGlb.toStdString(), "ООО «Василёк»");
    EXPECT_EQ(shell::cdMoneyDefaultGlb, 1);
    EXPECT_EQ(shell::cdAccountClientGlb.toQVariant().toInt(), 7);
    EXPECT_EQ(shell::cdAccountClientSelfGlb.toQVariant().toInt(), 3);
    EXPECT_EQ(shell::cdThingGroupGlb, 12);
    EXPECT_EQ(shell::ThingGroupGlb.toStdString(), "Напитки");
    EXPECT_EQ(shell::cdClientSelfParentGlb, 1004);
    EXPECT_EQ(shell::AliasNameGlb, QStringLiteral("DURVABASE"));
    EXPECT_EQ(shell::AccountGlb, QStringLiteral("40702810500000000003"));
    // The last line had no break and was followed by the zero byte, so an exact match shows that
    // the value ends there and Junk=1 was not appended.
    EXPECT_EQ(shell::BankGlb.toStdString(), "АО «Тверской банк»");
}

} // namespace
