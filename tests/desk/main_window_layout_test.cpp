/*
 * Runs the main window against a fresh database and checks what part of its layout survives
 * closing, a change of user and a damaged stored body. The fixture opens the connection, points
 * the memento list at it and picks a user; a test then lets a form save through that list, or
 * inserts the XML by hand, and looks at a later form or queries the table directly. The list, the
 * filter variable and the exception hook are shared by the whole process, so the user must be
 * chosen before a form is shown, and TearDown resets all three. The closing test leaves layout
 * aside and drives menu commands from settings records.
 */
#include "controls/xml_node.h"
#include "desk/exception_hook.h"
#include "desk/main_menu_form.h"
#include "desk/report_menus.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/store_vars.h"
#include "tests/desk/main_window_stand_ins.h"
#include "tests/support/database_test.h"
#include "tests/support/scripted_answerer.h"
#include "views/tool_panels.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps the message and drops the other two arguments, so a test can assert both how many errors
// were reported and that there were none.
struct RecordingSink : shell::ExceptionSink
{
    QStringList messages;
    void HandleException(const QString &message, const QString &, const QStringList &) override { messages << message; }
};

// The main window's layout kept per user in the blob store of a real database.
class MainWindowLayoutTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        data::ConnectionParams params;
        params.database = databasePath();
        m_db.setParams(params);
        m_db.Open();
        shell::KivMementoList().Clear();
        shell::KivMementoList().setDatabaseName(m_db.name());
        useUser(1101);
        // The hook holds the address of a fixture member, so TearDown has to uninstall it before
        // the fixture is destroyed.
        shell::InstallExceptionHook(&sink);
    }
    void TearDown() override
    {
        shell::InstallExceptionHook(nullptr);
        shell::KivMementoList().Clear();
        shell::KivMementoList().setDatabaseName(QString());
        shell::ClientSelfFilterGlb = 0;
    }

    // Empties the list before changing the key, so entries gathered under one user are not carried
    // over to the next. A test that needs them in the database has to save them first.
    void useUser(int user)
    {
        shell::KivMementoList().Clear();
        shell::KivMementoList().setUserKey(user);
    }
    // Queries the table past the memento list, so it shows only what has really been written. A
    // missing row and an empty body both come back as an empty string.
    QString storedBody(int user)
    {
        data::Query q(m_db);
        q.setSQL(QStringLiteral("select Body from obj$repository where Name = :N and cdClientUser = :U"));
        q.ParamByName(QStringLiteral("N")).setAsString(QStringLiteral("Главное окно"));
        q.ParamByName(QStringLiteral("U")).setAsInteger(user);
        q.Open();
        return q.IsEmpty() ? QString() : q.Fields(0)->AsString();
    }
    // A plain insert, meant for a user who has no row yet. Call it before the form is shown, since
    // showing is when the layout is restored.
    void storeBody(int user, const QString &body)
    {
        data::Query q(m_db);
        q.setSQL(QStringLiteral("insert into obj$repository (Name, cdClientUser, Body) values (:N, :U, :B)"));
        q.ParamByName(QStringLiteral("N")).setAsString(QStringLiteral("Главное окно"));
        q.ParamByName(QStringLiteral("U")).setAsInteger(user);
        q.ParamByName(QStringLiteral("B")).setAsString(body);
        q.ExecSQL();
    }
    // Recent reports at the top of "Отчёты": caption, tag and hint.
    static QStringList recent(const shell::TMainMenuForm &form)
    {
        QStringList items;
        for (QAction *item : form.ReportsMI->actions()) {
            // Tag -1 marks the end of the recent block. An item with no Tag property reads as 0,
            // so it would be listed, not end the loop.
            if (item->property("Tag").toInt() == -1)
                break;
            items << QStringLiteral("%1/%2/%3")
                         .arg(item->text())
                         .arg(item->property("Tag").toInt())
                         .arg(item->property(shell::kHintProperty).toString());
        }
        return items;
    }

    apptest::ContextScope context;
    // The memento list and the settings object are given this connection's name, not the object
    // itself.
    data::Connection m_db{QStringLiteral("MAINWIN_LAYOUT_TEST")};
    RecordingSink sink;
    ui::ScriptedAnswerer answers;
};

TEST_F(MainWindowLayoutTest, AFirstStartIsMaximizedWithNoRecentReports)
{
    shell::TMainMenuForm form;
    form.show();
    EXPECT_TRUE(form.isMaximized());
    EXPECT_TRUE(recent(form).isEmpty());
    EXPECT_EQ(shell::ClientSelfFilterGlb, 0);
    EXPECT_TRUE(form.StoreP->isVisibleTo(&form));
    // The catalogue knows no reports: the report menu keeps its own item.
    EXPECT_EQ(form.ReportMnu->actions().last()->text(), QStringLiteral("Аналитический отчет"));
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(MainWindowLayoutTest, TheLayoutComesBackForItsOwnUserOnly)
{
    {
        shell::TMainMenuForm form;
        form.show();
        // A first start is maximized, so the window has to leave that state before its own
        // geometry can be set and saved.
        form.showNormal();
        form.setGeometry(40, 50, 700, 300);
        form.StoreP->hide();
        form.InsertRecentReport(QStringLiteral("Остатки"), 12, QStringLiteral("FF01"));
        form.InsertRecentReport(QStringLiteral("Касса за день"), 31, QStringLiteral("0102"));
        shell::ClientSelfFilterGlb = 5;
        ASSERT_TRUE(form.close());
    }
    // The query below sees only database rows, so the list is flushed first.
    shell::KivMementoList().SaveAll();
    // The body's XML header names Win1251, but toUtf8 yields UTF-8 bytes; the name is swapped so
    // that the parser decodes the Cyrillic captions correctly.
    const std::unique_ptr<controls::XmlNode> stored =
        controls::XmlNode::fromXml(storedBody(1101).toUtf8().replace("Win1251", "UTF-8"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->find(QStringLiteral("Maximized"))->text(), QStringLiteral("0"));
    EXPECT_EQ(stored->find(QStringLiteral("StoreP_Visible"))->text(), QStringLiteral("0"));
    EXPECT_EQ(stored->find(QStringLiteral("KassaP_Visible"))->text(), QStringLiteral("1"));
    EXPECT_EQ(stored->find(QStringLiteral("CashReports"))->child(0)->name(), QStringLiteral("CashRep1"));

    // Zeroed so that the 5 expected at the end can come only from the stored layout.
    shell::ClientSelfFilterGlb = 0;
    useUser(1102);
    {
        shell::TMainMenuForm other;
        other.show();
        EXPECT_TRUE(other.isMaximized()) << "another user starts afresh";
        EXPECT_TRUE(recent(other).isEmpty());
        EXPECT_TRUE(other.StoreP->isVisibleTo(&other));
    }

    // This also clears the list, so the next form has to read the layout from the database and not
    // from memory.
    useUser(1101);
    shell::TMainMenuForm again;
    again.show();
    EXPECT_FALSE(again.isMaximized());
    // The height follows the panels shown; the place and the width are the user's.
    EXPECT_EQ(again.geometry().topLeft(), QPoint(40, 50));
    EXPECT_EQ(again.width(), 700);
    EXPECT_FALSE(views::PanelShown(again.StoreP));
    EXPECT_EQ(again.StoreP->height(), 1) << "kept as a 1-pixel line";
    EXPECT_TRUE(views::PanelShown(again.KassaP));
    // The latest report comes first: 12 was inserted before 31, and the restored menu shows 31
    // above 12.
    EXPECT_EQ(recent(again), (QStringList{"Касса за день/31/0102", "Остатки/12/FF01"}));
    EXPECT_EQ(shell::ClientSelfFilterGlb, 5);
    EXPECT_TRUE(sink.messages.isEmpty());
}

// CashRep2 is restored, the tag "семь" of CashRep1 fails, and CashRep0 is never reached. The
// maximized state and the filter still take effect although they follow the reports in the XML, so
// restoring does not go by document order; size and panels are lost.
TEST_F(MainWindowLayoutTest, ARecentReportWithoutAnIntegerTagStopsTheRestoring)
{
    storeBody(1101, QStringLiteral("<?xml version=\"1.0\" encoding=\"Win1251\"?><MainMenuForm>"
                                   "<CashReports><CashRep2 Caption=\"Первый\" Tag=\"7\" Hint=\"FF00\"/>"
                                   "<CashRep1 Caption=\"Сломанный\" Tag=\"семь\" Hint=\"FF00\"/>"
                                   "<CashRep0 Caption=\"Третий\" Tag=\"9\" Hint=\"FF00\"/></CashReports>"
                                   "<SIZE Left=\"10\" Top=\"10\" Width=\"640\" Height=\"200\"/>"
                                   "<Maximized>0</Maximized><LastClientSelfFilter>3</LastClientSelfFilter>"
                                   "<StoreP_Visible>0</StoreP_Visible></MainMenuForm>"));
    shell::TMainMenuForm form;
    // A width other than the stored 640, so that the check below can tell whether the size was
    // applied.
    form.resize(900, 600);
    form.show();
    // Must be an ASSERT, because the next line indexes the first message.
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages[0].contains(QStringLiteral("семь")));
    EXPECT_EQ(recent(form), QStringList{"Первый/7/FF00"});
    EXPECT_FALSE(form.isMaximized());
    EXPECT_EQ(shell::ClientSelfFilterGlb, 3);
    EXPECT_NE(form.width(), 640) << "the size is not restored";
    EXPECT_TRUE(form.StoreP->isVisibleTo(&form)) << "nor are the panels";
}

} // namespace

namespace {

TEST_F(MainWindowLayoutTest, LoggingInAgainKeepsEachUsersLayoutApart)
{
    storeBody(1102, QStringLiteral("<?xml version=\"1.0\" encoding=\"Win1251\"?><MainMenuForm>"
                                   "<CashReports><CashRep0 Caption=\"Зарплата\" Tag=\"5\" Hint=\"FF02\"/></CashReports>"
                                   "<Maximized>0</Maximized></MainMenuForm>"));
    shell::TMainMenuForm form;
    shell::MainWindowServices services;
    // Stands in for the login dialog: it switches the global user and reports success, leaving the
    // list's user key for the form to change.
    services.connectDialog = [] {
        shell::cdClientUserGlb = 1102;
        return true;
    };
    form.setServices(services);
    form.show();
    form.InsertRecentReport(QStringLiteral("Остатки"), 12, QStringLiteral("FF01"));

    // The test neither saves nor changes the key itself, so the relogin has to write 1101's
    // layout, move the list to 1102 and load that user's layout.
    form.ReloginClick();
    EXPECT_TRUE(storedBody(1101).contains(QStringLiteral("Caption=\"Остатки\""))) << "written for the user leaving";
    // The recent reports are replaced, not merged: "Остатки" of the previous user is gone.
    EXPECT_EQ(recent(form), QStringList{"Зарплата/5/FF02"});
    EXPECT_FALSE(form.isMaximized());
    EXPECT_EQ(shell::KivMementoList().userKey(), 1102);
    EXPECT_TRUE(sink.messages.isEmpty());
}

} // namespace

namespace {

TEST_F(MainWindowLayoutTest, AFirmsSettingShowsItsCommandAtTheNextActivation)
{
    shell::tDBIniFile settings;
    settings.Open(QStringLiteral("ZOBRAN"), m_db.name());
    shell::DBIni = &settings;
    // Locals are destroyed in reverse order: the form goes while DBIni is still set, then this
    // guard clears the pointer, and only then does the settings object go.
    struct Release
    {
        ~Release() { shell::DBIni = nullptr; }
    } release;
    // The same firm number as in the settings written below.
    shell::StoreVars->SetcdClientSelf(1010);
    shell::StoreVars->SetStopDate(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    // The demo switches the import on for every firm: the firm's own 0 first.
    settings.SetOptString(1010, 0, QString(), QString(), QString(), 0, QString(), 0, QStringLiteral("General"),
                          QStringLiteral("Bank_Import"), QStringLiteral("0"));
    // And the copy of documents too.
    settings.SetOptString(1010, 0, QString(), QString(), QString(), 0, QString(), 0, QStringLiteral("General"),
                          QStringLiteral("Copy_Docums"), QStringLiteral("0"));
    shell::TMainMenuForm form;
    QAction *bankImport = form.findChild<QAction *>(QStringLiteral("BankImportItem"));
    form.FormActivate();
    EXPECT_FALSE(bankImport->isVisible());
    settings.SetOptString(1010, 0, QString(), QString(), QString(), 0, QString(), 0, QStringLiteral("General"),
                          QStringLiteral("Bank_Import"), QStringLiteral("1"));
    // The same form is activated again, so the changed setting has to be picked up without
    // building a new window.
    form.FormActivate();
    EXPECT_TRUE(bankImport->isVisible());
    // Its setting is still 0, so the second activation must reveal the import alone.
    EXPECT_FALSE(form.findChild<QAction *>(QStringLiteral("CopyDocumsItem"))->isVisible());
}

} // namespace
