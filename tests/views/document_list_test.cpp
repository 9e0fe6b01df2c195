// The document journal on the demo database: its rows by period, firm,
// type and invoice filter, its commands and what it keeps between sessions.
#include "views/document_list.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/xml_node.h"
#include "platform/rtl/date_time.h"
#include "platform/system/help.h"
#include "platform/ui/view_notify.h"
#include "shell/services/sql_utils.h"
#include "tests/views/documents_fixture.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using viewstest::processEvents;

// Each test fills January 2024 with a few known documents, opens a journal with show(), and then
// works its buttons, menu items and keys. Results are read from the list, from the status panels
// or straight from the database. The questions a command asks are answered through the answerer,
// which must be given its reply before the command runs. The firm filter and the user group are
// globals that outlive a test, so TearDown puts them back.
class DocumentListTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        m_savedFilter = shell::ClientSelfFilterGlb;
        shell::ClientSelfFilterGlb = 0;
        // The journal's caption ends with this firm name in brackets; the caption test expects
        // "(Alpha)".
        shell::ClientSelfGlb = QStringLiteral("Alpha");
        views::InstallReferenceCollector();
        views::RegisterDocumentJournal();
    }
    void TearDown() override
    {
        shell::ClientSelfFilterGlb = m_savedFilter;
        // The deletion test lowers the group to 101, and later tests need the administrator's
        // group again.
        shell::cdClientUserGroupGlb = 73958;
        DocumentsTest::TearDown();
    }

    // January 2024 of firm 1010 holds only these: D1 (type 2) with its
    // invoice (28), D2 and D3 (type 1), and D4 of another firm.
    void januaryDocuments()
    {
        asOwner(QStringLiteral(
            "insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself, cdclientuser, summadocum) "
            "values (9001, 2, 'Р-1', '2024-01-10', 1010, 1101, 100)"));
        // The child of 9001. Its type 28 makes 9001 a document with an invoice, and its parent key
        // keeps it out of the list until dependent documents are shown.
        asOwner(
            QStringLiteral("insert into documref (cddocum, cddocumparent, cdsigndocum, docnumber, docdate, "
                           "cdclientself, cdclientuser) values (9003, 9001, 28, 'СФ-1', '2024-01-10', 1010, 1101)"));
        // Dated on the last day of the period and entered by 1103, whose name the refused deletion
        // shows.
        asOwner(QStringLiteral(
            "insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself, cdclientuser, summadocum) "
            "values (9002, 1, 'П-1', '2024-01-31', 1010, 1103, 20.5)"));
        // Dated on the first day of the period, so the lower limit is tested as well.
        asOwner(QStringLiteral(
            "insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself, cdclientuser, summadocum) "
            "values (9004, 1, 'П-2', '2024-01-01', 1020, 1101, 3)"));
        // One day past the period: it is listed only after a test extends the period into
        // February.
        asOwner(QStringLiteral(
            "insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself, cdclientuser) "
            "values (9005, 1, 'П-3', '2024-02-01', 1010, 1101)"));
        m_storeVars.SetStartDate(QStringLiteral("01.01.2024"));
        m_storeVars.SetStopDate(QStringLiteral("31.01.2024"));
    }

    // A journal shown modeless, as the main window opens it.
    views::TDocumentListForm *show(int type, int kind = 0, const QString &text = QString())
    {
        views::ShowDocumentList(type, kind, text);
        processEvents();
        views::TDocumentListForm *found = nullptr;
        for (views::TViewForm *f : viewstest::openForms())
            if (auto *j = qobject_cast<views::TDocumentListForm *>(f))
                if (j->Journal()->cdSignDocum() == type && j->Journal()->Kind() == kind)
                    found = j;
        EXPECT_TRUE(found) << "journal of type " << type;
        return found;
    }

    // Reads the list from the first row to the end and leaves the cursor there. A test that needs
    // a current row has to call Locate afterwards.
    static std::vector<int> keys(views::TDocumentListForm &j)
    {
        std::vector<int> result;
        j.ListQ->First();
        while (!j.ListQ->Eof()) {
            result.push_back(j.CurrentDocum());
            j.ListQ->Next();
        }
        return result;
    }

    int m_savedFilter = 0;
};

TEST_F(DocumentListTest, TheInvoiceFilterListsDocumentsWithOrWithoutAnInvoice)
{
    januaryDocuments();
    views::TDocumentListForm *j = show(0);
    ASSERT_TRUE(j);
    // 9004 is of 1 January, 9001 of the 10th and 9002 of the 31st. 9003 is missing as a child of
    // 9001, and 9005 as a document of February.
    EXPECT_EQ(keys(*j), (std::vector<int>{9004, 9001, 9002}))
        << "period and firm with departments; dependent documents hidden; ordered by date";
    // The filter is set from the menu here and from the buttons below. The checks on the buttons
    // show that both follow the same mode.
    j->ScfPresentMI->trigger();
    // Only 9001 has a child of one of the types 28, 30 and 31, namely 9003.
    EXPECT_EQ(keys(*j), std::vector<int>{9001});
    EXPECT_TRUE(j->ScfPresentBtn->isChecked());
    EXPECT_FALSE(j->ScfAllBtn->isChecked());
    EXPECT_TRUE(j->ListQ->effectiveSQL().contains(QStringLiteral(
        "where Exists (Select * From Documref D2 Where (D2.cdDocumParent = D.cdDocum) and (D2.cdSignDocum in "
        "(28, 30, 31)))")))
        << j->ListQ->effectiveSQL().toStdString();
    // The opposite choice gives the other two of the three, so the two filters together cover the
    // whole list.
    j->ScfMissedBtn->click();
    EXPECT_EQ(keys(*j), (std::vector<int>{9004, 9002}));
    j->ScfAllBtn->click();
    EXPECT_EQ(j->ListQ->RecordCount(), 3);
}

TEST_F(DocumentListTest, StatusCaptionNameAndHelpFollowTheJournal)
{
    januaryDocuments();
    views::TDocumentListForm *j = show(0, 0, QStringLiteral("Все документы"));
    ASSERT_TRUE(j);
    EXPECT_EQ(j->statusText(0), QStringLiteral("C 01.01.2024 по 31.01.2024"));
    EXPECT_EQ(j->statusText(3), QStringLiteral("Документов: 3"));
    // Dependent documents join the list, and the count goes from 3 to 4 with the invoice 9003.
    j->ShowChildDocsMI->trigger();
    EXPECT_TRUE(j->ShowChildDocSBtn->isChecked());
    EXPECT_EQ(j->statusText(3), QStringLiteral("Документов: 4"));
    // This works only after the child documents are shown, as 9003 is not in the list before. The
    // type panel then follows the current row.
    j->ListQ->Locate(QStringLiteral("cdDocum"), 9003);
    EXPECT_EQ(j->statusText(2), QStringLiteral("Тип: Счёт-фактура выданный"));
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Список документов: Все документы (Alpha)"));
    EXPECT_EQ(j->View()->HelpContext(), 1002);
    // A journal of all types shows one panel and hides the other; a journal of type 1 shows
    // MainFilterP. isVisibleTo asks about the panel relative to the journal.
    EXPECT_TRUE(j->AllDocumsP->isVisibleTo(j));
    EXPECT_FALSE(j->MainFilterP->isVisibleTo(j));

    // "Горячие клавиши" opens the journal keys' page, F1's menu item the journal's
    QTemporaryDir help;
    // The pages may be empty, because only the names of the opened files are compared.
    for (const char *page : {"index.html", "topic-1002.html", "topic-2001.html"}) {
        QFile file(help.filePath(QLatin1String(page)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    sys::setHelpFolder(help.path());
    QStringList opened;
    // The opener records the file name instead of starting a browser. Returning true reports the
    // page as opened.
    sys::setHelpOpener([&](const QUrl &url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    });
    j->N4->trigger();
    j->HelpMI->trigger();
    // The opener refers to the local list and the folder is temporary, so both are reset before
    // the test leaves them behind.
    sys::setHelpOpener(nullptr);
    sys::setHelpFolder(QString());
    EXPECT_EQ(opened, (QStringList{QStringLiteral("topic-2001.html"), QStringLiteral("topic-1002.html")}));

    // The last argument decides how the text is read. With 1 the text is the journal's name, with
    // 3 it is the query and the name is fixed, and with 0 and no text the name comes from the
    // type.
    auto named = views::TView::make<views::TDocumentList>(QString(), 1, QStringLiteral("Приходы"), 1);
    EXPECT_EQ(named->ViewName(), QStringLiteral("Список документов: Приходы"));
    EXPECT_EQ(named->HelpContext(), 1001);
    auto assets = views::TView::make<views::TDocumentList>(QString(), 1, QStringLiteral("select 1"), 3);
    EXPECT_EQ(assets->ViewName(), QStringLiteral("Список документов: Приходные накладные ОС"));
    EXPECT_EQ(assets->SQLText(), QStringLiteral("select 1"));
    auto plain = views::TView::make<views::TDocumentList>(QString(), 1, QString(), 0);
    EXPECT_EQ(plain->ViewName(), QStringLiteral("Список документов: Приходные накладные"));
}

TEST_F(DocumentListTest, NewIsOfferedOnlyForTypesThatAreMadeByHand)
{
    januaryDocuments();
    // Of these types only 1 and 29 may be created from the journal. The button and the menu item
    // are checked separately, and the panel MainFilterP belongs to type 1 alone.
    for (int type : {0, 28, 29, 30, 32, 1}) {
        views::TDocumentListForm *j = show(type);
        ASSERT_TRUE(j) << type;
        EXPECT_EQ(j->NewSBtn->isEnabled(), type == 1 || type == 29) << type;
        EXPECT_EQ(j->NewMI->isEnabled(), type == 1 || type == 29) << type;
        EXPECT_EQ(j->MainFilterP->isVisibleTo(j), type == 1) << type;
        j->close();
        processEvents();
    }
}

TEST_F(DocumentListTest, AnotherUsersDocumentIsDeletedOnlyWithTheRight)
{
    januaryDocuments();
    // Set before the journal opens. An administrator's group would not show the refusal this test
    // is about.
    shell::cdClientUserGroupGlb = 101; // not an administrator
    // The generator serves as a switch: at 1 the deletion of another user's document is refused,
    // at 0 it goes through after a confirmation.
    asOwner(QStringLiteral("set generator opt_chg_alien_docum to 1"));
    views::TDocumentListForm *j = show(1);
    ASSERT_TRUE(j);
    ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("cdDocum"), 9002));
    j->DeleteMI->trigger();
    // The list holds exactly this one message, so the refusal came without a question to confirm
    // first.
    EXPECT_EQ(answerer.messageTexts(),
              QStringList{QStringLiteral("Этот документ может удалять только Кладовщиков Пётр Сергеевич")});
    // Counted in the database, since the row's presence in the list alone would not prove that the
    // document is still there.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from documref where cddocum = 9002")).toInt(), 1);

    asOwner(QStringLiteral("set generator opt_chg_alien_docum to 0"));
    // The reply is laid down before the click, because the question is asked and answered inside
    // it.
    answerer.answer(ui::Button::Yes);
    j->DelSBtn->click();
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from documref where cddocum = 9002")).toInt(), 0);
    // After 9002 is gone, 9004 is the only document of type 1 left in January: 9001 is of type 2
    // and 9005 is of February. Hence also the count of 1.
    EXPECT_EQ(j->CurrentDocum(), 9004) << "the list stands on the neighbour";
    EXPECT_EQ(j->statusText(3), QStringLiteral("Документов: 1"));
}

TEST_F(DocumentListTest, CopyDatesTheCopyTodayOrAsTheSourceAndStandsOnIt)
{
    const QDate today = QDate::currentDate();
    // The period runs from the first of this month to today, so a copy with either date falls
    // inside it and the journal can stand on the copy.
    const QDate first(today.year(), today.month(), 1);
    m_storeVars.SetStartDate(first.toString(QStringLiteral("dd.MM.yyyy")));
    m_storeVars.SetStopDate(today.toString(QStringLiteral("dd.MM.yyyy")));
    asOwner(QStringLiteral("insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself) "
                           "values (9020, 3, 'С-9', '%1', 1010)")
                .arg(first.toString(Qt::ISODate)));
    views::TDocumentListForm *j = show(3);
    ASSERT_TRUE(j);
    // Yes gives the copy today's date, No the date of the source, which is the first of the month.
    for (const auto &[answer, expectedDate] : {std::pair{ui::Button::Yes, today}, std::pair{ui::Button::No, first}}) {
        // The previous pass left the list on its copy, so the source has to be found again, or the
        // copy would be copied.
        ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("cdDocum"), 9020));
        answerer.answer(answer);
        j->CopyMI->trigger();
        const int copy = j->CurrentDocum();
        EXPECT_NE(copy, 9020);
        EXPECT_EQ(selectOne(QStringLiteral("select docnumber from documref where cddocum = %1").arg(copy)).toString(),
                  QStringLiteral("С-9"));
        // The date is compared inside the query, which avoids converting it. A count of 1 means
        // that the copy exists with the expected date.
        EXPECT_EQ(selectOne(QStringLiteral("select count(*) from documref where cddocum = %1 and docdate = '%2'")
                                .arg(copy)
                                .arg(expectedDate.toString(Qt::ISODate)))
                      .toInt(),
                  1);
    }
    // The third answer, Cancel, must leave the number of rows as it was. The last recorded message
    // is the question that was asked.
    const int before = j->ListQ->RecordCount();
    answerer.answer(ui::Button::Cancel);
    j->CopySBtn->click();
    EXPECT_EQ(j->ListQ->RecordCount(), before);
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Подтверждение операции"));
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Копировать документ с текущей датой?"));
}

// The journal's keys: Enter on a row opens its document as the edit command
// (a double click) does; F6 and the "Хозяйственные операции" button open the
// row's business operations in every journal, the operations mode with its
// commands, also where the menu item bearing F6 is hidden.
TEST_F(DocumentListTest, EnterOpensTheRowsDocumentAndF6ItsOperations)
{
    januaryDocuments();
    QList<int> operations;
    // This stands in for the operations window and only records the document's key, so the test
    // sees which row each command passed on.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowEconomyDocum"), [&](const QVariantList &args) {
        operations << args.value(0).toInt();
        return QVariant();
    });
    // Unregisters the call when the test ends, also when a failed ASSERT leaves it early. The
    // registered call refers to the local list, so it must not outlive the test.
    struct Unregister
    {
        ~Unregister() { views::TEntryPoints::instance().Unregister(QStringLiteral("ShowEconomyDocum")); }
    } unregister;
    views::TDocumentListForm *j = show(1);
    ASSERT_TRUE(j);
    // The keys reach the grid and its shortcuts only if the journal is the active window and the
    // grid has the focus.
    QApplication::setActiveWindow(j);
    j->ListGr->setFocus();
    ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("cdDocum"), 9002));
    EXPECT_FALSE(j->EconMI->isVisible()) << "a journal of one type hides the item";

    // The keys are sent to the native window, not to a widget, so they take the way of a real key
    // press with its shortcuts.
    QWindow *window = j->windowHandle();
    QTest::keyClick(window, Qt::Key_F6);
    EXPECT_EQ(operations, QList<int>{9002});
    j->obSpeedButton1->click();
    EXPECT_EQ(operations, (QList<int>{9002, 9002}));

    // Collects the keys of the open test cards. The check of the form's class keeps the journal
    // itself out of the result.
    const auto cards = [] {
        QList<int> keys;
        for (views::TViewForm *f : viewstest::openForms())
            if (dynamic_cast<viewstest::TestDocumentForm *>(f) && f->View())
                keys << f->View()->ID();
        return keys;
    };
    Registration incoming{1};
    QTest::keyClick(window, Qt::Key_Return);
    processEvents();
    EXPECT_EQ(cards(), QList<int>{9002}) << "Enter opened the row's card";
    EXPECT_TRUE(j->isVisible()) << "Enter opened the document, it did not close the journal";
    EXPECT_EQ(j->CurrentDocum(), 9002);
}

// Esc closes a journal, as its Close button does.
TEST_F(DocumentListTest, EscClosesTheJournal)
{
    views::TDocumentListForm *j = show(1);
    ASSERT_TRUE(j);
    QApplication::setActiveWindow(j);
    j->ListGr->setFocus();
    // The guard becomes null when the journal is destroyed, so the test asks for more than a
    // hidden window. After the key press the plain pointer must not be used.
    const QPointer<views::TDocumentListForm> guard(j);
    QTest::keyClick(j->windowHandle(), Qt::Key_Escape);
    processEvents();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(DocumentListTest, ASavedNewDocumentReopensTheJournalsOfItsTypeOnIt)
{
    januaryDocuments();
    // Three journals are open at once: the document's own type, all types and a foreign type. All
    // of them were read before the new rows are inserted, so a new row appears only in a journal
    // that is read again.
    views::TDocumentListForm *ones = show(1);
    views::TDocumentListForm *all = show(0);
    views::TDocumentListForm *twos = show(2);
    ASSERT_TRUE(ones && all && twos);
    asOwner(QStringLiteral("insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself) "
                           "values (9030, 1, 'П-9', '2024-01-15', 1010)"));
    asOwner(QStringLiteral("insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself) "
                           "values (9031, 2, 'Р-9', '2024-01-15', 1010)"));
    // A bare form takes the place of a saved card. Its identity is the key, the type and a flag
    // that marks the document as new, and Refresh(true) sends the notice to the journals.
    auto *card = new views::TViewForm;
    card->Identity() = {9030, 1, true};
    card->Refresh(true);
    processEvents();
    EXPECT_EQ(ones->CurrentDocum(), 9030);
    EXPECT_EQ(all->CurrentDocum(), 9030);
    // Document 9031 of type 2 is already in the table, so reading this journal again would give 2
    // rows. The count of 1 is the old 9001 alone.
    EXPECT_EQ(twos->ListQ->RecordCount(), 1) << "a journal of another type is not reopened";
    delete card;
}

// Another user's committed change reaches an open journal when it is read
// again, whatever this connection is doing meanwhile: nothing, holding a
// card's transaction open, or holding a cursor not yet read to its end.
TEST_F(DocumentListTest, ReadingAgainShowsAnotherUsersCommittedChange)
{
    januaryDocuments();
    // The two flags give four cases: with or without an open transaction, and read again directly
    // or on a notice.
    const struct
    {
        const char *state;
        bool cardTransaction;
        bool reopenOnNotice;
    } cases[] = {
        {"idle, reread by the list's reopen", false, false},
        {"a card's transaction open, reread by the list's reopen", true, false},
        {"idle, reread on another card's data-saved notice", false, true},
        {"a card's transaction open, reread on the notice", true, true},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // From the second pass on the journal is already open, and show() returns the same one.
        views::TDocumentListForm *j = show(1);
        ASSERT_TRUE(j);
        ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("cdDocum"), 9002));
        const QString before = j->ListQ->FieldByName(QStringLiteral("ClientEmployee"))->AsString();
        // The transaction starts before the other user's change. A reread that still saw the data
        // as of that moment would show the old row.
        if (c.cardTransaction)
            db().StartTransaction();
        // Choose whichever of the two users is not shown now, so each pass changes the name. 9002
        // starts with 1103, so the first pass writes 1101, the second 1103 again, and so on.
        const int author =
            before == selectOne(QStringLiteral("select client from clientref where cdclient = 1101")).toString() ? 1103
                                                                                                                 : 1101;
        const QString expected =
            selectOne(QStringLiteral("select client from clientref where cdclient = %1").arg(author)).toString();
        ASSERT_NE(expected, before);
        // The number differs in each pass, from П-1-1 to П-1-4, so a value left from an earlier
        // pass cannot satisfy the check.
        const QString docNumber = QStringLiteral("П-1-%1").arg(++number);
        asOwner(QStringLiteral("update documref set cdclientuser = %1, docnumber = '%2' where cddocum = 9002")
                    .arg(author)
                    .arg(docNumber));
        if (c.reopenOnNotice) {
            // The card of the same document, marked as not new, sends the notice, and the journal
            // has to read itself again without ReopenList being called.
            auto *card = new views::TViewForm;
            card->Identity() = {9002, 1, false};
            card->Refresh(true);
            processEvents();
            delete card;
        } else {
            j->ReopenList();
        }
        ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("cdDocum"), 9002));
        EXPECT_EQ(j->ListQ->FieldByName(QStringLiteral("ClientEmployee"))->AsString(), expected);
        EXPECT_EQ(j->ListQ->FieldByName(QStringLiteral("DocNumber"))->AsString(), docNumber);
        // End the transaction of this case, so that the next one starts from its own state.
        if (db().InTransaction())
            db().Rollback();
    }
}

TEST_F(DocumentListTest, ThePeriodBecomesTheWorkingPeriodAndATwinIsFocused)
{
    januaryDocuments();
    views::TDocumentListForm *j = show(1);
    ASSERT_TRUE(j);
    // The same type, kind and text again: no second window may appear.
    views::ShowDocumentList(1, 0, QString());
    processEvents();
    int journals = 0;
    for (views::TViewForm *f : viewstest::openForms())
        journals += qobject_cast<views::TDocumentListForm *>(f) ? 1 : 0;
    EXPECT_EQ(journals, 1) << "the open twin takes the focus";

    // Setting the journal's period also writes the working period shared by the other windows, and
    // reads the list again. The new end lets in 9005 of 1 February.
    j->Journal()->SetPeriod(rtl::toDate(QDate(2024, 1, 1)), rtl::toDate(QDate(2024, 2, 29)));
    EXPECT_EQ(m_storeVars.StartDate(), QStringLiteral("01.01.2024"));
    EXPECT_EQ(m_storeVars.StopDate(), QStringLiteral("29.02.2024"));
    EXPECT_EQ(j->statusText(0), QStringLiteral("C 01.01.2024 по 29.02.2024"));
    EXPECT_EQ(keys(*j), (std::vector<int>{9004, 9002, 9005}));
}

TEST_F(DocumentListTest, TheLayoutKeepsTheDocumentButNotTheInvoiceFilter)
{
    januaryDocuments();
    views::TDocumentListForm *j = show(0);
    ASSERT_TRUE(j);
    j->ScfMissedMI->trigger();
    j->ShowEconomyBtn->click();
    // 9002 has no invoice, so it is still listed under the filter for documents without one.
    ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("cdDocum"), 9002));
    EXPECT_TRUE(j->MainBookQ->Active());
    controls::XmlNode node;
    // The node shows what is written: the filter is stored as 2, although a new journal does not
    // take it up. The node itself is not used for reopening.
    j->SaveSettings(node);
    EXPECT_TRUE(node.find(QStringLiteral("EconomyG")));
    EXPECT_EQ(node.attribute(QStringLiteral("cdDocum")), QStringLiteral("9002"));
    EXPECT_EQ(node.attribute(QStringLiteral("ScfSearch")), QStringLiteral("2"));
    EXPECT_EQ(node.attribute(QStringLiteral("ShowEconomy")), QStringLiteral("1"));
    // The second journal gets its state from what this one leaves behind on closing, so it must be
    // closed before the next is opened.
    j->close();
    processEvents();

    views::TDocumentListForm *again = show(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->CurrentDocum(), 9002) << "the last document stood on";
    // The filter was 2 when the journal closed and is back to 0, while the current document and
    // the operations panel are kept.
    EXPECT_EQ(again->ScfMode(), 0);
    EXPECT_TRUE(again->ScfAllBtn->isChecked());
    EXPECT_TRUE(again->ShowEconomy());
}

TEST_F(DocumentListTest, DocumRefNamesADocumentAndChoosesOne)
{
    januaryDocuments();
    QString text;
    bool accept = false;
    views::ReferenceCollector().GetValue(QStringLiteral("DocumRef"), 9002, text, accept, nullptr);
    EXPECT_TRUE(accept);
    // The wording depends on the type: this one puts the number straight after the name, while the
    // type of 9001 below has № before it.
    EXPECT_EQ(text, QStringLiteral("Приходная накладная П-1 от 31.01.2024 (9002)"));
    // A key of 0 means that no document is chosen and gives a fixed word instead of a document's
    // name.
    views::ReferenceCollector().GetValue(QStringLiteral("DocumRef"), 0, text, accept, nullptr);
    EXPECT_EQ(text, QStringLiteral("Нет"));

    // InputValue waits until a document is selected, so the selection is queued first and runs
    // while the list is open.
    QTimer::singleShot(0, [] {
        for (views::TViewForm *f : viewstest::openForms())
            if (auto *j = qobject_cast<views::TDocumentListForm *>(f)) {
                j->ListQ->Locate(QStringLiteral("cdDocum"), 9001);
                j->SelectSBtn->click();
            }
    });
    int key = 0;
    // GetValue left this flag true; without the reset the check below would pass even if
    // InputValue never set it.
    accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("DocumRef"), QString(), key, text, accept, nullptr);
    EXPECT_TRUE(accept);
    EXPECT_EQ(key, 9001);
    EXPECT_EQ(text, QStringLiteral("Расходная накладная № Р-1 от 10.01.2024 (9001)"));
}

} // namespace
