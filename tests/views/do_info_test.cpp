// The change-history windows on the demo database: which rows each kind
// lists, its caption, the user and period choices, and the journal's
// command that opens a document's history.
#include "views/do_info.h"

#include "controls/kiv_date_panel.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "tests/views/documents_fixture.h"
#include "views/catalogue/ref_module.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list_form.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using viewstest::processEvents;

// Every test starts with exactly six rows in doinfo, a session signed on as user 1102 and January
// 2024 as the working period. The tests open a window through the views functions, find it again
// among the open forms and compare its caption and its rows with what SetUp wrote. The session's
// user, his name and the entry points outlive a test, so TearDown puts them back.
class DoInfoTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        views::InstallReferenceCollector();
        views::RegisterDocumentJournal();
        views::RegisterHistoryEntries();
        // Save both globals before they are overwritten below, or TearDown would restore the
        // test's own values.
        m_savedUser = shell::cdClientUserGlb;
        m_savedName = shell::UserFIOGlb;
        // User 1102 owns five of the six rows. The sixth belongs to 1101 and lies inside January,
        // so it shows up if the user condition is lost.
        shell::cdClientUserGlb = 1102;
        shell::UserFIOGlb = QStringLiteral("Бухгалтерова Мария Ивановна");
        m_storeVars.SetStartDate(QStringLiteral("01.01.2024"));
        m_storeVars.SetStopDate(QStringLiteral("31.01.2024"));
        // Only these rows: January 2024 of the accountant, its edges, and
        // another user.
        asOwner(QStringLiteral("delete from doinfo"));
        // The values follow the column order of the insert below: datetime, cddo, cd1, cd5,
        // cdclientdo, comment. The key 5 stands in cd1 for two rows and in cd5 for a third, so a
        // history that filters by the wrong column lists the wrong comments.
        for (const char *row : {
                 "'2023-12-31 23:59:00', 6, null, null, 1102, 'декабрь'",
                 "'2024-01-01 00:00:00', 6, null, null, 1102, 'начало'",
                 "'2024-01-15 10:00:00', 2, 5, null, 1102, 'документ'",
                 "'2024-01-31 23:58:00', 5, 5, null, 1102, 'конец месяца'",
                 "'2024-02-01 00:00:00', 6, null, null, 1102, 'февраль'",
                 "'2024-01-20 12:00:00', 4, null, 5, 1101, 'товар'",
             })
            asOwner(QStringLiteral("insert into doinfo (datetime, cddo, cd1, cd5, cdclientdo, comment) values (%1)")
                        .arg(QString::fromUtf8(row)));
    }
    // The entry points sit in one shared instance, so they are taken out here and SetUp registers
    // them afresh for the next test. The base class is torn down last because it was set up first.
    void TearDown() override
    {
        shell::cdClientUserGlb = m_savedUser;
        shell::UserFIOGlb = m_savedName;
        views::TEntryPoints::instance().Unregister(QStringLiteral("ShowDocumentHistory"));
        views::TEntryPoints::instance().Unregister(QStringLiteral("ShowNomenclatureHistory"));
        views::TEntryPoints::instance().Unregister(QStringLiteral("ShowUserHistory"));
        DocumentsTest::TearDown();
    }

    // The last shown window of the kind.
    template <class Form>
    static Form *shown()
    {
        // Each match overwrites the one before, so the last visible form wins. Hidden forms are
        // passed over, and the result is null when none fits, which is why callers assert on it
        // before use.
        Form *found = nullptr;
        for (views::TViewForm *f : viewstest::openForms())
            if (auto *form = qobject_cast<Form *>(f); form && form->isVisible())
                found = form;
        return found;
    }
    static views::TDoInfoForm *shownHistory() { return shown<views::TDoInfoForm>(); }
    static views::TKivSQLListForm *shownList() { return shown<views::TKivSQLListForm>(); }

    // The rows' comments, joined by "|".
    static std::string comments(views::TDoInfoForm &form)
    {
        QStringList result;
        // This moves the window's own cursor and leaves it past the last row. The comments come in
        // the order of the query, and a list without rows gives an empty string.
        for (form.ListQ->First(); !form.ListQ->Eof(); form.ListQ->Next())
            result << form.ListQ->FieldByName(QStringLiteral("COMMENT"))->AsString();
        return result.join(QLatin1Char('|')).toStdString();
    }

    // What the two session globals held before SetUp changed them.
    int m_savedUser = 0;
    QString m_savedName;
};

// Each kind of history: its condition, caption and rows; a key without
// rows still names itself.
TEST_F(DoInfoTest, EachHistoryListsItsKeyUnderItsCaption)
{
    struct Case
    {
        const char *name;
        // A stored call, so that each window opens only when the loop reaches its case and a
        // failure is reported under that case's name.
        std::function<void()> show;
        const char *condition;
        const char *caption;
        const char *rows;
    };
    // The first two cases share the key 5 and differ only in the column they filter by. No row
    // carries 777, so that case expects no comments while the caption still shows the key.
    const Case cases[] = {
        {"document 5", [] { views::ShowDocumentHistory(5); }, "(I.cd1 = :cdKey)",
         "История изменений документа (код: 5)", "документ|конец месяца"},
        {"goods item 5", [] { views::ShowNomenclatureHistory(5); }, "(I.cd5 = :cdKey)",
         "История изменений номенклатуры (код: 5)", "товар"},
        {"a document without rows", [] { views::ShowDocumentHistory(777); }, "(I.cd1 = :cdKey)",
         "История изменений документа (код: 777)", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        processEvents();
        views::TDoInfoForm *form = shownHistory();
        ASSERT_TRUE(form);
        // The condition is one line of the query's text, picked out by its index. value() gives an
        // empty string for an index past the end, so a shorter query fails the comparison instead
        // of stopping the test.
        EXPECT_EQ(form->ListQ->SQL().split(QLatin1Char('\n')).value(views::kDoInfoConditionLine),
                  QString::fromUtf8(c.condition));
        EXPECT_EQ(form->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(comments(*form), c.rows);
        // A history of one key offers neither choice; the user history in the next test has both
        // buttons enabled.
        EXPECT_FALSE(form->UserSBtn->isEnabled());
        EXPECT_FALSE(form->PeriodSBtn->isEnabled());
        // Close the window before the next case, so that shownHistory() cannot return the previous
        // one if a new window fails to open.
        form->close();
        processEvents();
    }
}

// The whole last day counts, the midnight after it does not, whatever the
// user's dialect; the period and user come from the working context.
TEST_F(DoInfoTest, UserHistoryCoversTheWorkingPeriodToItsLastMinute)
{
    // The call takes no arguments: the user and the dates in the caption are the ones SetUp put
    // into the globals and the working period.
    views::ShowUserHistory();
    processEvents();
    views::TDoInfoForm *form = shownHistory();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle().toStdString(),
              std::string("История действий пользователя \"Бухгалтерова Мария Ивановна\", "
                          "за период с \"01.01.2024\" по \"31.01.2024\""));
    // Of the five rows of 1102, 31 December 23:59 and 1 February 00:00 fall outside. 1 January
    // 00:00 and 31 January 23:58 are the outermost rows that stay.
    EXPECT_EQ(comments(*form), "начало|документ|конец месяца");
    EXPECT_TRUE(form->UserSBtn->isEnabled());
    EXPECT_TRUE(form->PeriodSBtn->isEnabled());

    // Another period keeps the user. The date limit follows the session's
    // user: the administrator, who has none, picks a period of 2024.
    shell::cdClientUserGlb = kAdminKey;
    // The click below does not return while the dialog is open, so the answer has to be queued
    // first. It runs inside the dialog's own event loop, where the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("FirstPanel"))
            ->SetDate(rtl::toDate(QDate(2024, 2, 1)));
        dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("SecondPanel"))
            ->SetDate(rtl::toDate(QDate(2024, 2, 29)));
        dialog->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    form->PeriodSBtn->click();
    // The dialog has been answered by the time the click returns, so the new caption can be
    // checked without processing events again.
    EXPECT_EQ(form->windowTitle().toStdString(),
              std::string("История действий пользователя \"Бухгалтерова Мария Ивановна\", "
                          "за период с \"01.02.2024\" по \"29.02.2024\""));
    // The row of 1 February 00:00, left out of January, is now the first moment of the period and
    // is listed, so the lower limit is inclusive.
    EXPECT_EQ(comments(*form), "февраль");

    // Another user keeps the period; without the catalogue the users' own
    // list offers them.
    QTimer::singleShot(0, [] {
        views::TKivSQLListForm *list = shownList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->ListQ->Locate(QStringLiteral("CDCLIENT"), 1101));
        list->SelectSBtn->click();
    });
    form->UserSBtn->click();
    EXPECT_EQ(form->windowTitle().toStdString(),
              std::string("История действий пользователя \"Администраторов Алексей "
                          "Петрович\", за период с \"01.02.2024\" по \"29.02.2024\""));
    // The caption shows only the name, so the key is read from the view behind the window.
    auto *user = dynamic_cast<views::TDoInfoUser *>(form->HistoryView());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->cdUser, 1101);
    // The one row of 1101 is dated 20 January. An empty list therefore shows that February was
    // kept when the user changed.
    EXPECT_EQ(comments(*form), "");
}

// With the catalogue in the build, the user comes from its managers' list.
TEST_F(DoInfoTest, TheCatalogueManagersListChoosesTheUser)
{
    // Declared before the window is opened, so the catalogue is there when the user button is
    // clicked, and it goes away at the end of the test. The previous test needs it absent.
    const views::TRefModule catalogue;
    views::ShowUserHistory();
    processEvents();
    views::TDoInfoForm *form = shownHistory();
    ASSERT_TRUE(form);
    QTimer::singleShot(0, [] {
        views::TKivSQLListForm *list = shownList();
        ASSERT_TRUE(list);
        // The caption tells the managers' list from the users' own list, which has the same
        // CDCLIENT column and select button.
        EXPECT_EQ(list->windowTitle(), QStringLiteral("Справочник менеджеров"));
        ASSERT_TRUE(list->ListQ->Locate(QStringLiteral("CDCLIENT"), 1103));
        list->SelectSBtn->click();
    });
    form->UserSBtn->click();
    auto *user = dynamic_cast<views::TDoInfoUser *>(form->HistoryView());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->cdUser, 1103);
    // Only the name changes; the period is still January from SetUp.
    EXPECT_EQ(form->windowTitle().toStdString(),
              std::string("История действий пользователя \"Кладовщиков Пётр Сергеевич\", за период с \"01.01.2024\" "
                          "по \"31.01.2024\""));
    form->close();
    processEvents();
}

// Every change of a document leaves a row of the session's user with his
// login, the delete included.
TEST_F(DoInfoTest, DocumentChangesAreLoggedForTheSessionsUser)
{
    // These statements run on the session's connection, not through asOwner, since the log has to
    // name the session's login. SetUp's 1102 does not matter here: the rows below are expected
    // under 1101.
    data::Query q(db());
    q.setSQL(QStringLiteral("insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself) "
                            "values (9100, 1, 'П-9', '2024-01-10', 1010)"));
    q.ExecSQL();
    q.setSQL(QStringLiteral("update documref set summadocum = 50 where cddocum = 9100"));
    q.ExecSQL();
    // The same value is written a second time. Of four statements only three may leave a row.
    q.setSQL(QStringLiteral("update documref set summadocum = 50 where cddocum = 9100"));
    q.ExecSQL(); // nothing changed: no action
    q.setSQL(QStringLiteral("execute procedure documdelete(9100)"));
    q.ExecSQL();
    // Ordered by the log's own key, because changes made this quickly may carry the same time.
    q.setSQL(QStringLiteral("select cddo, cd2, cd3, ip, cdclientdo, comment from doinfo where cd1 = 9100 "
                            "order by cdlog"));
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(q.Fields(0)->AsInteger())
                    .arg(q.Fields(1)->AsInteger())
                    .arg(q.Fields(2)->AsInteger())
                    .arg(q.Fields(3)->AsString())
                    .arg(q.Fields(4)->AsInteger())
                    .arg(q.Fields(5)->AsString());
    // The first number, cddo, is 1 for the insert, 2 for the update and 3 for the delete. The next
    // two repeat the document's type 1 and firm 1010, and ip holds the login. The delete's row
    // still has the number П-9, although the document is gone.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 1 1010 администратор 1101 № П-9"),
                                 QStringLiteral("2 1 1010 администратор 1101 № П-9"),
                                 QStringLiteral("3 1 1010 администратор 1101 № П-9")}));
    // The group logins read the log and never write it.
    data::Query write(db());
    write.setSQL(QStringLiteral("delete from doinfo"));
    // The connection that has just caused three log rows may not remove them itself; SetUp clears
    // the table through asOwner instead.
    EXPECT_THROW(write.ExecSQL(), std::exception);
}

TEST_F(DoInfoTest, TheJournalOpensTheCurrentDocumentsHistory)
{
    // This row names document 9001 before the document exists. The insert that follows adds a log
    // row of its own, so the history has two.
    asOwner(QStringLiteral("insert into doinfo (datetime, cddo, cd1, cdclientdo, comment) "
                           "values ('2024-01-12 09:00:00', 2, 9001, 1101, 'из журнала')"));
    asOwner(QStringLiteral(
        "insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself, cdclientuser, summadocum) "
        "values (9001, 2, 'Р-1', '2024-01-10', 1010, 1101, 100)"));
    views::ShowDocumentList(0, 0, QString());
    processEvents();
    views::TDocumentListForm *journal = nullptr;
    for (views::TViewForm *f : viewstest::openForms())
        if (auto *j = qobject_cast<views::TDocumentListForm *>(f))
            journal = j;
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->ListQ->Locate(QStringLiteral("cdDocum"), 9001));
    // The commands are brought up to date for the row just located. The button must be enabled
    // before it is clicked, because clicking a disabled button does nothing.
    journal->UpdateActions();
    ASSERT_TRUE(journal->ChangesBtn->isEnabled());
    EXPECT_TRUE(journal->ChangesMI->isEnabled());
    journal->ChangesBtn->click();
    processEvents();
    views::TDoInfoForm *history = shownHistory();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->windowTitle(), QStringLiteral("История изменений документа (код: 9001)"));
    EXPECT_EQ(comments(*history), "из журнала|№ Р-1"); // the second by the insert
}

// One query passes through all the cases, and each step starts from the state the previous one
// left, so their order matters.
TEST_F(DoInfoTest, IsDataSetModifiedOnlyForUnsavedEdits)
{
    data::Query query(db());
    query.setSQL(QStringLiteral("select cdDocum, DocNumber from DocumRef where cdDocum = 100"));
    // With cached updates, Post keeps the change in memory instead of writing it. That allows the
    // last case, where the query is browsing again and still has something unsaved.
    query.setCachedUpdates(true);
    query.setRequestLive(true);
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        bool modified;
    };
    const Case cases[] = {
        {"closed", [&] { query.Close(); }, false},
        {"browsing", [&] { query.Open(); }, false},
        {"inserting", [&] { query.Append(); }, true},
        {"editing",
         [&] {
             // Drop the appended record first, so that Edit works on the existing document 100.
             query.Cancel();
             query.Edit();
         },
         true},
        {"browsing with a pending update",
         [&] {
             query.FieldByName(QStringLiteral("DOCNUMBER"))->setAsString(QStringLiteral("П-999"));
             query.Post();
         },
         true},
    };
    // A missing dataset counts as unmodified, so callers may pass null.
    EXPECT_FALSE(views::IsDataSetModified(nullptr));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(views::IsDataSetModified(&query), c.modified);
    }
}

} // namespace
