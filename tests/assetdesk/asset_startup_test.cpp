// The fixed-asset client's start-up: the firm it settles on, and the whole
// program body on a fresh demo database with the real login, up to its strip
// window and back.
#include "assetdesk/asset_desk_main.h"
#include "assetdesk/start_os_sr.h"
#include "desk/startup.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/store_vars.h"
#include "tests/desk/fake_startup_services.h"
#include "tests/shell/services/installation_file.h"
#include "tests/support/database_test.h"
#include "tests/support/scripted_answerer.h"
#include "views/client_hooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using apptest::FakeServices;

// Tests the choice of firm without a database: the fake services answer from the tables filled in
// SetUp, and the scripted answerer replies to the questions that would otherwise wait for a user.
class AssetFirmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The number after the name is the client's sign: 3 for the firms, 4 for the warehouse and
        // 5 for the buyer. It is what rules out 1030, which the table of rights below allows.
        s.clients[1010] = {QStringLiteral("ООО «Ромашка»"), 3, 1004};
        s.clients[1020] = {QStringLiteral("Склад «Центральный»"), 4, 1010};
        s.clients[1011] = {QStringLiteral("ООО «Василёк»"), 3, 1004};
        s.clients[1030] = {QStringLiteral("Покупатель"), 5, 0};
        s.clients[1] = {QStringLiteral("Головная фирма"), 3, 0};
        s.allowed = {{1010, true}, {1020, true}, {1030, true}, {1, true}, {1011, false}};
        // This is what the firm list returns when it is shown. It is optional, and an empty one
        // stands for a cancelled list.
        s.choice = shell::FirmChoice{1010, 3, QStringLiteral("ООО «Ромашка»"), QVariant(9), 1004};
        s.openSettings(QStringLiteral("ZOBRAN"));
    }
    FakeServices s;
    ui::ScriptedAnswerer answers;
};

TEST_F(AssetFirmTest, TheStoredFirmIsTakenOnlyWhenItIsAnAllowedFirmOrWarehouse)
{
    const struct
    {
        const char *stored; // none: no setting
        bool listShown;
    } cases[] = {
        {"1010", false}, // a firm the user may use
        {"1020", false}, // a warehouse the user may use
        {"1030", true},  // a client of another sign
        {"0", true},     // no firm
        {"1011", true},  // a firm the user may not use
        {nullptr, false} // no setting: client 1 is tried
    };
    for (const auto &c : cases) {
        // The services are shared by all the cases, so the settings and the call counter are
        // cleared on each pass; otherwise the case without a setting would still see the firm of
        // the case before it.
        s.options.clear();
        if (c.stored)
            s.options[QStringLiteral("1004/General/cdClient")] = QLatin1String(c.stored);
        s.chooseCalls = 0;
        answers.answer(ui::Button::No); // the default question, when asked
        shell::StartupGlobals g;
        g.cdClientSelf = shell::ReadStoredFirm(s);
        EXPECT_TRUE(shell::SettleFirm(s, g)) << (c.stored ? c.stored : "none");
        EXPECT_EQ(s.chooseCalls, c.listShown ? 1 : 0) << (c.stored ? c.stored : "none");
        // With no setting the result is 1; where the list is shown it is 1010, the prepared
        // choice; otherwise it is the stored number itself. So a stored 1020 stays 1020, while
        // 1030 ends as 1010.
        const int expected = !c.stored ? 1 : c.listShown ? 1010 : QString::fromLatin1(c.stored).toInt();
        EXPECT_EQ(g.cdClientSelf, expected) << (c.stored ? c.stored : "none");
    }
    EXPECT_TRUE(s.stored.isEmpty()) << "no was the answer to every default question";
}

TEST_F(AssetFirmTest, ACancelledChoiceEndsTheProgram)
{
    s.options[QStringLiteral("1004/General/cdClient")] = QStringLiteral("1011");
    // Firm 1011 is refused, so the list is called for, and the empty choice makes it come back
    // cancelled. The reason checked below must name the refused firm.
    s.choice.reset();
    shell::StartupGlobals g;
    g.cdClientSelf = shell::ReadStoredFirm(s);
    EXPECT_FALSE(shell::SettleFirm(s, g));
    EXPECT_EQ(s.reason, QStringLiteral("Нет права работать с фирмой по умолчанию «ООО «Василёк»». Выберите фирму."));
}

// Records whether the strip window was ever shown.
class ShowWatcher : public QObject
{
public:
    // The filter sits on the application because the strip window is created inside the program
    // body, where the test has no pointer to it. Counting show events also catches a window that
    // is closed again before the body returns.
    ShowWatcher() { qApp->installEventFilter(this); }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<assetdesk::TStartOs_Sr *>(watched))
            ++shown;
        // The event is only observed and goes on to its receiver as usual.
        return QObject::eventFilter(watched, event);
    }
};

// The program body with the real login on a fresh demo database.
class AssetDeskMainTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The start-up's own firm list, whatever client list an earlier case
        // of this program registered as the chooser.
        views::SetFirmChooser({});
        apptest::useConnectUser(m_dir, QStringLiteral("ConnectUser"), QStringLiteral("1"));
    }
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    void TearDown() override { qunsetenv("ERP_INSTALLATION_FILE"); }

    // Runs body against each visible top-level widget of the type, every
    // few milliseconds, while the program body runs its loops.
    template <class W>
    void whenShown(std::function<void(W *)> body)
    {
        // Polling is used because the widget does not exist yet when this is called, and the
        // program body then holds the thread until its loops end. The timer belongs to the
        // application, so it outlives this call.
        auto *timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, body] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *found = qobject_cast<W *>(w);
                if (found && found->isVisible()) {
                    // Stopped before the body runs, so a body that spins events cannot be entered
                    // a second time. The timer is deleted later because this code is running
                    // inside its own signal.
                    timer->stop();
                    timer->deleteLater();
                    body(found);
                    return;
                }
            }
        });
        timer->start(20);
    }

    // Reads through a connection of its own, independent of the program body's. Gives the first
    // field of the first row, or an invalid value when there are no rows, which turns into an
    // empty string or 0 in the checks.
    QVariant selectOne(const QString &sql)
    {
        data::Connection db;
        data::ConnectionParams p;
        p.database = databasePath();
        db.setParams(p);
        db.Open();
        data::Query q(db);
        q.setSQL(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
    }

    QTemporaryDir m_dir;
    ui::ScriptedAnswerer answers;
    ShowWatcher watcher;
};

TEST(AssetDeskArgumentsTest, ADashPasswordIsTheFirstLineOfTheInput)
{
    struct Case
    {
        QStringList arguments;
        QByteArray input;
        QStringList expected;
    };
    // In order: only the first line is taken and "rest" is ignored; a Windows line end is stripped
    // whole; empty input gives an empty password, not the dash; a password given outright leaves
    // the input out of it; and a dash in second place is a user name and stays.
    const Case cases[] = {
        {{"base.fdb", "бухгалтер", "-"}, "buh\nrest\n", {"base.fdb", "бухгалтер", "buh"}},
        {{"base.fdb", "бухгалтер", "-"}, "пароль\r\n", {"base.fdb", "бухгалтер", "пароль"}},
        {{"base.fdb", "бухгалтер", "-"}, "", {"base.fdb", "бухгалтер", ""}},
        {{"base.fdb", "бухгалтер", "buh"}, "other\n", {"base.fdb", "бухгалтер", "buh"}},
        {{"base.fdb", "-"}, "buh\n", {"base.fdb", "-"}},
    };
    for (const Case &c : cases) {
        // QBuffer works on the array it is pointed to, so each case gets a modifiable copy that
        // lives as long as the buffer.
        QByteArray bytes = c.input;
        QBuffer input(&bytes);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        EXPECT_EQ(assetdesk::PasswordFromInput(c.arguments, input), c.expected) << c.input.toStdString();
    }
}

TEST_F(AssetDeskMainTest, AWrongPasswordFromTheCommandLineEndsWithoutAWindow)
{
    // The body returns 1 by itself, without anything having to close a window; the single message
    // and the zero count of shown windows cover what the user would have seen.
    EXPECT_EQ(assetdesk::AssetDeskMain({databasePath(), QStringLiteral("бухгалтер"), QStringLiteral("wrong")}), 1);
    EXPECT_EQ(answers.messageTexts(), (QStringList{QStringLiteral("Не удалось подключиться к базе данных")}))
        << "one box, not two in a row";
    EXPECT_EQ(watcher.shown, 0);
}

TEST_F(AssetDeskMainTest, ADemoLoginReachesTheStripWithTheMonthAndKeepsItsLayoutPerUser)
{
    // As the connect dialog leaves it.
    ui::DialogService::instance().setApplicationTitle(
        QStringLiteral("ЗИР: Организация (%1/Бухгалтерова Мария Ивановна)").arg(databasePath()));
    QString caption;
    QString period;
    QString version;
    QString product;
    // The window exists only while the program body runs, so its texts are copied out here and
    // compared after the body has returned.
    whenShown<assetdesk::TStartOs_Sr>([&](assetdesk::TStartOs_Sr *window) {
        caption = window->windowTitle();
        period = window->findChild<QLabel *>(QStringLiteral("MainBarPanel2"))->text();
        version = window->findChild<QLabel *>(QStringLiteral("MainBarPanel0"))->text();
        product = shell::StoreVars ? shell::StoreVars->Title : QString();
        // Closing comes before leaving the event loop, so the window goes through its normal
        // close. The layout is looked up in the database only after the body has ended.
        window->close();
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(assetdesk::AssetDeskMain({databasePath(), QStringLiteral("бухгалтер"), QStringLiteral("buh")}), 0);
    EXPECT_EQ(watcher.shown, 1);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("ЗИР: Учет основных средств - ООО «Василёк» (")))
        << caption.toStdString();
    const QDate today = QDate::currentDate();
    // The expected text is worked out the same way as a first start's period, from the first of
    // the month to today, so the test holds on any day.
    EXPECT_EQ(period, QStringLiteral("Рабочий период: ") + QDate(today.year(), today.month(), 1).toString("dd.MM.yyyy")
                          + QStringLiteral(" - ") + today.toString("dd.MM.yyyy"));
    EXPECT_EQ(version, QStringLiteral("вер. 3.1.0"));
    EXPECT_EQ(product, QStringLiteral("ЗИР: Учет основных средств")) << "the product О программе names";
    EXPECT_EQ(ui::DialogService::instance().applicationTitle(), QStringLiteral("ЗИР: Учет основных средств"))
        << "the boxes' caption names neither the database nor the user";
    // The layout went to the user's own row.
    const QString layout =
        selectOne(QStringLiteral("select Body from obj$repository where Name = 'MainFormOS' and cdClientUser = 1102"))
            .toString();
    EXPECT_TRUE(layout.contains(QStringLiteral("Maximized"))) << layout.toStdString();
    // The count must be 0, which converts to false: a layout saved for anyone but user 1102 fails
    // here.
    EXPECT_FALSE(
        selectOne(
            QStringLiteral("select count(*) from obj$repository where Name = 'MainFormOS' and cdClientUser <> 1102"))
            .toInt());
}

TEST_F(AssetDeskMainTest, ClosingTheFirmListAtStartEndsTheProgram)
{
    // The cashier's stored firm is one she may not use: the list comes up.
    bool listed = false;
    // Reacts to the first visible dialog of any kind and notes whether it was the firm list.
    // Rejecting it whatever its name lets the program body finish, so a wrong dialog shows up as a
    // failed check.
    whenShown<QDialog>([&](QDialog *dialog) {
        listed = dialog->objectName() == QLatin1String("FirmChoiceForm");
        dialog->reject();
    });
    EXPECT_EQ(assetdesk::AssetDeskMain({databasePath(), QStringLiteral("кассир"), QStringLiteral("kassa")}), 1);
    EXPECT_TRUE(listed);
    EXPECT_EQ(watcher.shown, 0);
}

} // namespace
