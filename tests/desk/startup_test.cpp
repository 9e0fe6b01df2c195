/*
 * Tests the start of the program without a database, from the argument count and the worker's
 * message up to whole runs of the body. FakeServices holds the options, clients and rights that
 * ReadWorkingContext turns into StartupGlobals, and the scripted answerer replies to the boxes, so
 * a test sets up both before it makes the call. For whole runs the program parts that act note
 * their calls in one list, which lets the tests compare the order of the steps and see which were
 * left out. Worker runs show no box, so they are judged by exit code, log file and standard error.
 */
#include "core/installation_settings.h"
#include "desk/main_menu_form.h"
#include "desk/report_menus.h"
#include "desk/startup.h"
#include "platform/ui/dialog_service.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/log_file.h"
#include "tests/desk/fake_startup_services.h"
#include "tests/support/scripted_answerer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using apptest::FakeServices;

TEST(StartModeTest, TheArgumentCountChoosesTheMode)
{
    using shell::StartMode;
    // The steps lie between 2 and 3 and between 4 and 5: a path and a user alone still bring up
    // the dialog, a fourth argument changes nothing, and 7 stands for the counts above five.
    const std::pair<int, StartMode> cases[] = {{0, StartMode::ConnectDialog},    {1, StartMode::ConnectDialog},
                                               {2, StartMode::ConnectDialog},    {3, StartMode::CommandLineLogin},
                                               {4, StartMode::CommandLineLogin}, {5, StartMode::ReportWorker},
                                               {7, StartMode::ReportWorker}};
    for (const auto &[count, mode] : cases)
        EXPECT_EQ(shell::startModeFor(count), mode) << count;
}

// One name=value pair to a line, parted by CRLF, with none after the last. Two values are there
// for the edge cases: ThingGroupGlb is empty, and BankGlb has an equals sign of its own.
const char *const kWorkerMessage =
    "StartDateGlb=01.03.2026\r\nStopDateGlb=31.03.2026\r\ncdClientSelfGlb=1010\r\ncdSignClientSelfGlb=3\r\n"
    "ClientSelfGlb=ООО «Ромашка»\r\ncdMoneyDefaultGlb=1\r\ncdAccountClientGlb=7\r\ncdAccountClientSelfGlb=8\r\n"
    "cdThingGroupGlb=0\r\nThingGroupGlb=\r\ncdClientSelfParentGlb=1004\r\nAliasNameGlb=DURVABASE\r\n"
    "AccountGlb=40702810\r\nBankGlb=Банк=Север";

TEST(WorkerMessageTest, TheFourteenNamesFillTheGlobals)
{
    shell::StartupGlobals g;
    shell::ReadWorkerMessage(QString::fromUtf8(kWorkerMessage), g);
    EXPECT_EQ(g.startDate, QStringLiteral("01.03.2026"));
    EXPECT_EQ(g.stopDate, QStringLiteral("31.03.2026"));
    EXPECT_EQ(g.cdClientSelf, 1010);
    EXPECT_EQ(g.cdClientSelfDep, 1010);
    EXPECT_EQ(g.cdSignClientSelfGlb, 3);
    EXPECT_EQ(g.ClientSelfGlb, QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(g.cdAccountClientGlb, QVariant(7));
    EXPECT_EQ(g.cdAccountClientSelfGlb, QVariant(8));
    EXPECT_EQ(g.cdClientSelfParentGlb, 1004);
    EXPECT_EQ(g.AliasNameGlb, QStringLiteral("DURVABASE"));
    // The name ends at the first equals sign; a split at each one would lose «=Север».
    EXPECT_EQ(g.BankGlb, QStringLiteral("Банк=Север"));
    EXPECT_TRUE(g.ThingGroupGlb.isEmpty());

    // The first value is no integer. The second is well formed, so what makes it throw is the
    // absence of the other names; an empty value, as for ThingGroupGlb above, is accepted.
    for (const char *bad : {"cdClientSelfGlb=12a", "StartDateGlb=01.03.2026"}) {
        shell::StartupGlobals other;
        EXPECT_THROW(shell::ReadWorkerMessage(QString::fromUtf8(bad), other), std::runtime_error) << bad;
    }
}

// Sets up one stored default firm and clients that differ in sign, right and presence, so that a
// test picks a case by writing another code into the option. As set up, 1010 is taken at once;
// 1030 fails on its sign, and 1011 has the right but no client entry.
class FirmCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s.options[QStringLiteral("1004/General/cdClient")] = QStringLiteral("1010");
        s.options[QStringLiteral("1010/GENERAL/cdClientProduct")] = QStringLiteral("555");
        s.clients[1010] = {QStringLiteral("ООО «Ромашка»"), 3, 1004};
        s.clients[1020] = {QStringLiteral("Склад «Центральный»"), 4, 1010};
        s.clients[1030] = {QStringLiteral("Покупатель"), 5, 0};
        s.allowed[1010] = true;
        s.allowed[1020] = true;
        s.allowed[1011] = true;
        s.choice = shell::FirmChoice{1011, 3, QStringLiteral("ООО «Василёк»"), QVariant(9), 1004};
        s.openSettings(QStringLiteral("ZOBRAN"));
    }
    FakeServices s;
    shell::StartupGlobals g;
    ui::ScriptedAnswerer answers;
};

TEST_F(FirmCheckTest, AFirmOrWarehouseWithTheRightIsTakenSilently)
{
    // Sign 3 marks 1010 and sign 4 marks 1020; both are taken without the list.
    for (int firm : {1010, 1020}) {
        s.options[QStringLiteral("1004/General/cdClient")] = QString::number(firm);
        EXPECT_TRUE(shell::ReadWorkingContext(s, g));
        EXPECT_EQ(g.cdClientSelf, firm);
        EXPECT_EQ(g.ClientSelfGlb, s.clients[firm].name);
    }
    EXPECT_EQ(s.chooseCalls, 0);
    EXPECT_EQ(g.cdAccountClientSelfGlb, QVariant(1021));
    // The production client names nobody.
    EXPECT_EQ(g.cdClientProductGlb, 0);
    EXPECT_EQ(g.ClientProductGlb, QStringLiteral("Нет"));
    EXPECT_TRUE(answers.messages().empty());
}

TEST_F(FirmCheckTest, AnUnusableFirmOpensTheListAndOkStoresTheChoice)
{
    // Four ways to be unusable: 1030 has sign 5, 0 names no firm, 1011 has the right but no client
    // entry, and 77 has neither.
    for (const char *firm : {"1030", "0", "1011", "77"}) {
        s.options[QStringLiteral("1004/General/cdClient")] = QLatin1String(firm);
        s.chooseCalls = 0;
        answers.answer(ui::Button::No);
        EXPECT_TRUE(shell::ReadWorkingContext(s, g)) << firm;
        EXPECT_EQ(s.chooseCalls, 1) << firm;
        // Only the working firm takes the choice: for 1030, cdClientSelf becomes 1011 while
        // cdClientSelfDep stays 1030.
        EXPECT_EQ(g.cdClientSelf, 1011);
        EXPECT_EQ(g.cdClientSelfDep, QString::fromLatin1(firm).toInt()) << "the department's firm stays";
    }
    // The four runs answered with No wrote nothing. The option still holds 77 from the last pass,
    // so the list opens once more, and this time the Yes writes 1011 back under the same key.
    EXPECT_TRUE(s.stored.isEmpty());
    answers.answer(ui::Button::Yes);
    EXPECT_TRUE(shell::ReadWorkingContext(s, g));
    EXPECT_EQ(s.stored, QStringList{QStringLiteral("1004/General/cdClient=1011")});
    EXPECT_EQ(answers.messageTexts().last(),
              QStringLiteral("Выбирать в дальнейшем данную фирму (склад) по умолчанию?"));
    EXPECT_EQ(answers.messages().back().buttons, (QList<ui::Button>{ui::Button::Yes, ui::Button::No}));
    EXPECT_EQ(g.ClientSelfGlb, QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(g.cdClientSelfParentGlb, 1004);
}

TEST_F(FirmCheckTest, TheListSaysWhyItAppearsAndOpensOnTheStoredFirm)
{
    // With an entry and a fitting sign, 1011 now fails on the right alone, which gives the first
    // of the three reasons.
    s.clients[1011] = {QStringLiteral("ООО «Василёк»"), 3, 1004};
    s.allowed[1011] = false;
    const std::pair<const char *, const char *> cases[] = {
        {"1011", "Нет права работать с фирмой по умолчанию «ООО «Василёк»». Выберите фирму."},
        {"1030", "«Покупатель» не фирма и не склад. Выберите фирму."},
        {"77", "Фирма по умолчанию не задана или не найдена. Выберите фирму."},
        {"0", "Фирма по умолчанию не задана или не найдена. Выберите фирму."}};
    for (const auto &[firm, reason] : cases) {
        s.options[QStringLiteral("1004/General/cdClient")] = QLatin1String(firm);
        // An empty choice is the list closed without a pick; the stored code is passed on to the
        // list even when it matches nobody, as 77 and 0.
        s.choice.reset();
        EXPECT_FALSE(shell::ReadWorkingContext(s, g));
        EXPECT_EQ(s.reason, QString::fromUtf8(reason)) << firm;
        EXPECT_EQ(s.shownOn, QString::fromLatin1(firm).toInt());
    }
}

TEST_F(FirmCheckTest, AChosenFirmWithoutTheRightIsRefusedAndTheListShownAgain)
{
    s.options[QStringLiteral("1004/General/cdClient")] = QStringLiteral("1030");
    // Nothing grants a right to 1004, so picking it is refused.
    const shell::FirmChoice own{1004, 3, QStringLiteral("АО «Северная звезда»"), QVariant(1), 0};
    // The queue serves the first call; the second, after the refusal, falls back to s.choice with
    // 1011, hence two calls.
    s.choices = {own};
    answers.answer(ui::Button::Ok); // the refusal
    answers.answer(ui::Button::No); // not the default from now on
    EXPECT_TRUE(shell::ReadWorkingContext(s, g));
    EXPECT_EQ(s.chooseCalls, 2);
    EXPECT_EQ(g.cdClientSelf, 1011);
    EXPECT_EQ(answers.messageTexts().first(), QStringLiteral("Нет права работать с фирмой «АО «Северная звезда»»"));

    // Here the second pick is an explicit empty one, so s.choice is not reached.
    s.choices = {own, std::nullopt};
    EXPECT_FALSE(shell::ReadWorkingContext(s, g)) << "closing the list after a refusal chooses nothing";
}

TEST_F(FirmCheckTest, NoChoiceEndsTheProgramAndABadStoredCodeIsAnError)
{
    s.options[QStringLiteral("1004/General/cdClient")] = QStringLiteral("1030");
    s.choice.reset();
    EXPECT_FALSE(shell::ReadWorkingContext(s, g));
    EXPECT_TRUE(s.stored.isEmpty());
    // Text that is no number throws; taken as 0, it would just open the list and hide the damaged
    // option.
    s.options[QStringLiteral("1004/General/cdClient")] = QStringLiteral("фирма");
    EXPECT_THROW(shell::ReadWorkingContext(s, g), std::runtime_error);
}

// The program body with every part recorded.
class ProgramBodyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell::setLogFilePath(m_dir.filePath(QStringLiteral("erpdesk.log")));
        s.options[QStringLiteral("1004/General/cdClient")] = QStringLiteral("1010");
        s.clients[1010] = {QStringLiteral("ООО «Ромашка»"), 3, 1004};
        s.allowed[1010] = true;
        // The parts capture the fixture, not the values of its switches, so a test may change
        // loginWorks and the others after set-up. m_connected follows each outcome to keep the
        // connected part in step.
        parts.login = [this](const QString &path, const QString &user, const QString &) {
            calls << QStringLiteral("login ") + path + QLatin1Char(' ') + user;
            m_connected = loginWorks;
            return loginWorks;
        };
        parts.connectDialog = [this] {
            calls << QStringLiteral("dialog");
            m_connected = dialogConnects;
            return dialogConnects;
        };
        parts.connected = [this] { return m_connected; };
        parts.services = [this]() -> shell::StartupServices & { return s; };
        parts.saveBlobs = [this] { calls << QStringLiteral("blobs"); };
        parts.messageLoop = [this] {
            calls << QStringLiteral("loop");
            return 0;
        };
        parts.readWorkerMessage = [this](int timeoutMs) {
            calls << QStringLiteral("slot %1").arg(timeoutMs);
            if (!workerMessage)
                throw std::runtime_error("сообщение не получено");
            return QString::fromUtf8(kWorkerMessage);
        };
        parts.createMainWindow = [this] {
            calls << QStringLiteral("main window");
            // The fixture owns the window and hands out a plain pointer, valid until the next run
            // makes another one.
            m_window = std::make_unique<shell::TMainMenuForm>();
            return m_window.get();
        };
    }
    void TearDown() override { shell::setLogFilePath(QString()); }

    QTemporaryDir m_dir;
    FakeServices s;
    shell::ProgramParts parts;
    QStringList calls;
    // Gives an empty string when the log cannot be opened, so a search for a message then finds
    // nothing.
    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("erpdesk.log")));
        return f.open(QIODevice::ReadOnly) ? shell::fromWin1251(f.readAll()) : QString(); // the log is in 1251
    }

    bool loginWorks = true;
    bool dialogConnects = true;
    bool workerMessage = true;
    bool m_connected = false;
    std::unique_ptr<shell::TMainMenuForm> m_window;
    ui::ScriptedAnswerer answers;
};

TEST_F(ProgramBodyTest, EachModeTakesItsPath)
{
    EXPECT_EQ(shell::RunProgramBody({}, parts), 0);
    EXPECT_EQ(calls, (QStringList{"main window", "dialog", "loop", "blobs"}));
    EXPECT_TRUE(m_window->isVisible());

    calls.clear();
    m_connected = false;
    EXPECT_EQ(shell::RunProgramBody({"db.fdb", "кассир", "kassa", "4th"}, parts), 0);
    EXPECT_EQ(calls, (QStringList{"main window", "login db.fdb кассир", "loop", "blobs"}));

    // The worker reads its message and, with no report module, says so: a report not made is a failure.
    calls.clear();
    m_connected = false;
    // No window, loop or blobs for a worker: it logs in and asks for its message with a wait of
    // 60000 ms.
    EXPECT_EQ(shell::RunProgramBody({"db.fdb", "кассир", "kassa", "12", "FF01"}, parts), 1);
    EXPECT_EQ(calls, (QStringList{"login db.fdb кассир", "slot 60000"}));
    EXPECT_EQ(shell::startupGlobals().cdClientSelf, 1010);
    EXPECT_TRUE(answers.messages().empty());
}

TEST_F(ProgramBodyTest, FailedLoginsAndRefusedWorkersEndWithoutTheLoop)
{
    dialogConnects = false;
    EXPECT_EQ(shell::RunProgramBody({"one"}, parts), 1);
    EXPECT_EQ(calls, (QStringList{"main window", "dialog"}));

    calls.clear();
    loginWorks = false;
    EXPECT_EQ(shell::RunProgramBody({"db.fdb", "кассир", "x"}, parts), 1);
    // The list covers both runs, so the refused dialog above brought up no box of its own.
    EXPECT_EQ(answers.messageTexts(), QStringList{QStringLiteral("Не удалось подключиться к базе данных")});
    EXPECT_FALSE(calls.contains(QStringLiteral("loop")));

    // A worker asked for a firm the user has no right to ends without a report.
    calls.clear();
    loginWorks = true;
    // The message names firm 1010, so the right can be checked only after the slot is read.
    s.allowed[1010] = false;
    EXPECT_EQ(shell::RunProgramBody({"db.fdb", "кассир", "kassa", "12", "FF01"}, parts), 1);
    EXPECT_EQ(calls, (QStringList{"login db.fdb кассир", "slot 60000"}));
}

// The worker has nobody to answer a box: whatever fails is in its log and on
// standard error, no box is shown, and it ends with 1.
TEST_F(ProgramBodyTest, EveryWorkerFailureIsLoggedAndEndsTheProcessNonZero)
{
    const QStringList worker{"db.fdb", "кассир", "kassa", "12", "FF01"};
    const struct
    {
        // The name also picks out the case whose argument is replaced in the loop, so a change of
        // wording has to be made there too.
        const char *name;
        std::function<void()> prepare;
        QStringList texts;
    } cases[] = {
        {"login refused with a box",
         [&] {
             parts.login = [](const QString &, const QString &, const QString &) {
                 ui::DialogService::instance().ErrorBox(QStringLiteral("Неверное имя или пароль."));
                 return false;
             };
         },
         {QStringLiteral("Неверное имя или пароль."),
          QStringLiteral("Отчёт не выполнен: не удалось подключиться к базе данных")}},
        {"no message in time",
         [&] { workerMessage = false; },
         {QStringLiteral("Отчёт не выполнен: сообщение не получено")}},
        {"report number not a number",
         [&] {},
         {QStringLiteral("Отчёт не выполнен: «двенадцать» не является целым числом")}},
        {"firm refused", [&] { s.allowed[1010] = false; }, {QStringLiteral("нет права на фирму 1010")}},
        {"no report module", [&] {}, {QStringLiteral("Отчёт 12 (FF01) не выполнен: модуль отчётов недоступен")}},
    };
    // The first case replaces the login, so the working one is kept and put back for the next.
    const auto originalLogin = parts.login;
    for (const auto &c : cases) {
        parts.login = originalLogin;
        workerMessage = true;
        s.allowed[1010] = true;
        // The log would otherwise still hold the texts of earlier cases and could satisfy the
        // search by mistake.
        QFile::remove(m_dir.filePath(QStringLiteral("erpdesk.log")));
        c.prepare();
        QStringList arguments = worker;
        if (std::string(c.name) == "report number not a number")
            arguments[3] = QStringLiteral("двенадцать");
        testing::internal::CaptureStderr();
        const int result = shell::RunProgramBody(arguments, parts);
        const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(result, 1) << c.name;
        for (const QString &text : c.texts) {
            EXPECT_TRUE(log().contains(text)) << c.name << ": " << log().toStdString();
            EXPECT_TRUE(errors.contains(text)) << c.name << ": " << errors.toStdString();
        }
        EXPECT_TRUE(answers.messages().empty()) << c.name << ": a box was shown";
    }
}

// A catalogue standing in for the reports library: records the run, or fails it.
class RecordingCatalogue : public shell::ReportCatalogue
{
public:
    // Keeps a reference to the caller's list, which has to outlive the catalogue.
    explicit RecordingCatalogue(QStringList &runs, bool fails)
        : m_runs(runs)
        , m_fails(fails)
    {}
    void ReportClick(QObject *sender) override
    {
        // Noted before the throw, so a failing run leaves its entry as well. The sender carries
        // the report: its object name, then the number and the hint as properties.
        m_runs << QStringLiteral("%1 %2 %3")
                      .arg(sender->objectName())
                      .arg(sender->property(shell::kTagProperty).toInt())
                      .arg(sender->property(shell::kHintProperty).toString());
        if (m_fails)
            throw std::runtime_error("Отчёт изменился после построения меню. Перестройте меню отчётов.");
    }

private:
    QStringList &m_runs;
    bool m_fails;
};

TEST_F(ProgramBodyTest, TheWorkerRunsTheNamedReportAndEndsWithItsOutcome)
{
    const QStringList worker{"db.fdb", "кассир", "kassa", "12", "0102"};
    for (const bool fails : {false, true}) {
        QStringList runs;
        shell::RegisterReportCatalogue(std::make_unique<RecordingCatalogue>(runs, fails));
        QFile::remove(m_dir.filePath(QStringLiteral("erpdesk.log")));
        testing::internal::CaptureStderr();
        const int result = shell::RunProgramBody(worker, parts);
        (void)testing::internal::GetCapturedStderr();
        // Taken out before runs leaves its scope, since the catalogue refers to it; the registry
        // would otherwise carry it into later tests too.
        shell::RegisterReportCatalogue(nullptr);
        EXPECT_EQ(result, fails ? 1 : 0);
        // 12 is the fourth argument read as a number, 0102 the fifth passed on as text with its
        // leading zero.
        EXPECT_EQ(runs, QStringList{QStringLiteral("MenuGenerator 12 0102")});
        EXPECT_EQ(log().contains(QStringLiteral("Перестройте меню отчётов")), fails) << log().toStdString();
        EXPECT_TRUE(answers.messages().empty());
    }
}

TEST(WorkerTimeoutTest, TheInstallationSetsTheWaitInSeconds)
{
    // Seconds become milliseconds, 5 giving 5000. A missing value, zero, a negative number or a
    // word falls back to 60000 instead of a wait of no length or an error.
    const std::pair<const char *, int> cases[] = {{"", 60000},
                                                  {"[Worker]\nMessageTimeout = 5\n", 5000},
                                                  {"[worker]\nmessagetimeout=0\n", 60000},
                                                  {"[Worker]\nMessageTimeout = -3\n", 60000},
                                                  {"[Worker]\nMessageTimeout = минута\n", 60000}};
    for (const auto &[text, ms] : cases)
        EXPECT_EQ(shell::workerMessageTimeoutMs(core::InstallationSettings::parse(text)), ms) << text;
}

} // namespace
