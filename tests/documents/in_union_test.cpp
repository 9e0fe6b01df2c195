/*
 * Tests three document windows against a demo database: the card that combines invoices by links,
 * the list that shows the linked invoices' items together, and the conveyor card. A test opens a
 * window through the document factory or an entry point, changes fields on its queries, saves, and
 * reads the tables by SQL to see what was stored. Modal choices are answered by a zero timer,
 * reference choices by scripted lists. Sums are the main thread: they run from an invoice's lines
 * to the invoice, on to the combined document, and back into open windows.
 */
#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "documents/in_card_new_form.h"
#include "documents/in_union_form.h"
#include "documents/in_union_move_new_form.h"
#include "documents/pipe_create_card_form.h"
#include "documents/registration.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/ui/guarded.h"
#include "tests/documents/scripted_reference.h"
#include "tests/support/error_box_hook.h"
#include "tests/views/documents_fixture.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list_form.h"
#include "views/reference_collector.h"
#include "views/sql_list_reference.h"
#include "views/visible_calculator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace documentstest {
namespace {

using documents::TInUnionForm;
using documents::TInUnionMoveNewForm;
using documents::TPipeCreateCardForm;

// This document links П-101 with 12500 and П-103 with 1990, so its total starts at 14490. Most
// sums expected below are built from these two figures.
constexpr int kDemoUnion = 7820;
constexpr int kDemoPipe = 7821;
constexpr int kFirm = 1010;
constexpr int kSupplier = 1030;
// The constants are named after the printed numbers, not the keys, and the two are easy to mix up:
// kInvoice101 is key 100, while kInvoice100 is key 102. SQL texts that say cdDocum = 100 or 118
// mean П-101 and П-103.
constexpr int kInvoice101 = 100; // П-101
constexpr int kInvoice103 = 118; // П-103
constexpr int kInvoice100 = 102; // П-100, not linked
constexpr int kBread = 1;

// The demo database with the documents subsystem registered, the working
// period this month up to today (the demo documents' days) and helpers that
// open the cards as the journals do.
class InUnionTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // The period runs from the first of the current month to today, so it moves with the clock
        // as the demo documents do.
        const QDate today = QDate::currentDate();
        m_storeVars.SetStartDate(rtl::dateToStr(rtl::toDate(QDate(today.year(), today.month(), 1))));
        m_storeVars.SetStopDate(rtl::dateToStr(rtl::toDate(today)));
        documents::RegisterDocuments();
        // A name stays registered for the process: the lists live as long.
        for (ScriptedReference *list : {&goods, &firms}) {
            // The lookup serves just to learn whether the name is taken: the second test of a run
            // finds the list of the first one there and must not register it again. What it puts
            // into known is not used.
            views::TSQLListReference *known = nullptr;
            if (!views::ReferenceCollector().FindSQLList(known, list->ReferenceName()))
                views::ReferenceCollector().RegisterSQLList(list);
        }
        // The scripted list is static and shared by the tests, so a choice or a count left by an
        // earlier test is wiped here.
        goods.chosen = 0;
        goods.asked = 0;
    }

    void TearDown() override
    {
        // The cards point at the journal they were opened from: they go first.
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        // The order matters: the forms go first, pending events then run while the journal still
        // exists, and the journal follows. The subsystem is unregistered after its windows are
        // gone and before the base class takes down the rest.
        viewstest::processEvents();
        m_journal.reset();
        // So that the next case registers them afresh.
        documents::UnregisterDocuments();
        DocumentsTest::TearDown();
    }

    // Returns the first open form of the class, or null. Key 0 accepts whichever document the form
    // shows; another key narrows the search to that document, which tells two cards of one class
    // apart.
    template <class Form>
    static Form *find(int key = 0)
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *f = qobject_cast<Form *>(form))
                if (key == 0 || f->Identity().ID == key)
                    return f;
        return nullptr;
    }

    // A card as the factory shows it; from the journal of its type when asked.
    template <class Form>
    Form *open(int type, int key, bool fromJournal = false)
    {
        // The key decides what opens: -1 makes a new document, a positive key loads that one. Type
        // 85 gives the combined card and 86 the conveyor card.
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(type, 0, key);
        if (!document)
            return nullptr;
        // The journal is attached before Show, because a new card takes its defaults, such as type
        // and date, from it. The card gets a bare pointer, so m_journal has to outlive it. There
        // is room for one journal, so a test opens at most one card this way.
        if (fromJournal) {
            m_journal = views::TView::make<views::TDocumentList>(QStringLiteral("ID=0"), type);
            document->setOwnerList(m_journal.get());
        }
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        return find<Form>();
    }

    // The next document choice takes that key (none: cancelled) and keeps
    // the keys offered.
    void chooseDocument(int key, const std::function<void()> &whileOpen = {})
    {
        offered.clear();
        // The choice runs in a modal window that blocks its caller, so the answer is queued
        // beforehand and fires inside that window's own event loop. Call this directly before the
        // action that opens the choice: events processed in between would fire the timer with no
        // window there. The key and the callback are captured by value because this method has
        // returned by then.
        QTimer::singleShot(0, [this, key, whileOpen] {
            auto *list = qobject_cast<views::TViewListForm *>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            for (list->ListQ->First(); !list->ListQ->Eof(); list->ListQ->Next())
                offered.insert(list->ListQ->FieldByName(QStringLiteral("cdDocum"))->AsInteger());
            if (whileOpen)
                whileOpen();
            // Locate also moves the cursor to the wanted row, which is the row an accepted choice
            // takes. Result 1 accepts and 2 cancels. A key of 0 cancels, and so does a key that
            // was not among those offered.
            const bool found = key > 0 && list->ListQ->Locate(QStringLiteral("cdDocum"), key);
            list->setModalResult(found ? 1 : 2);
        });
    }

    static data::Field &F(controls::TKivQuery *q, const char *name) { return *q->FieldByName(QLatin1String(name)); }

    // Sets a field of the current row, posting it.
    static void setField(controls::TKivQuery *q, const char *name, const QVariant &value)
    {
        // A row already being edited or inserted is left in that state and just gets the value.
        // The Post matters, since the tests of recalculation look at the row after it.
        if (!q->isEditing())
            q->Edit();
        F(q, name).setValue(value);
        q->Post();
    }

    double number(const QString &sql) { return selectOne(sql).toDouble(); }

    static inline ScriptedReference goods{QStringLiteral("MainRef")};
    static inline ScriptedReference firms{QStringLiteral("FirmRef")};
    // Filled while the choice is open and emptied by chooseDocument, so a set that is not empty
    // also proves that the choice window came up.
    std::set<int> offered;
    views::ViewPtr<views::TDocumentList> m_journal;
};

// --- the combined card

TEST_F(InUnionTest, NewCardTakesTodayTheFirmNoSupplierAndTheJournalsTypeAndItsKeyOnSave)
{
    TInUnionForm *card = open<TInUnionForm>(85, -1, true);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(F(card->CardQ, "DOCDATE").AsDateTime(), rtl::toDate(QDate::currentDate()));
    EXPECT_EQ(F(card->CardQ, "CDCLIENTSELF").AsInteger(), kFirm);
    EXPECT_EQ(F(card->CardQ, "CLIENT").AsString(), QStringLiteral("Нет"));
    EXPECT_EQ(F(card->CardQ, "CDSIGNDOCUM").AsInteger(), 85);
    EXPECT_TRUE(card->SaveBtn->isEnabled());
    ASSERT_TRUE(card->Save());
    const int key = card->DocumentKey();
    EXPECT_GT(key, 0);
    // A new card has no usable key until it is saved. The save has to bring the key to the view as
    // well as to the card, since later lookups go by either.
    EXPECT_EQ(card->View()->ID(), key);
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(key)).toInt(), 85);
    EXPECT_FALSE(card->SaveBtn->isEnabled());
}

TEST_F(InUnionTest, AddingALinkSavesFirstAndOffersOnlyUnlinkedIncomingDocumentsOfTheSupplier)
{
    TInUnionForm *card = open<TInUnionForm>(85, -1, true);
    ASSERT_NE(card, nullptr);
    setField(card->CardQ, "CDCLIENT", kSupplier);
    // Starts at -1 so that a callback that did not run differs from a header that was not found,
    // which would give 0.
    int headersWhileChoosing = -1;
    chooseDocument(kInvoice100, [&] {
        headersWhileChoosing =
            selectOne(QStringLiteral("select count(*) from DocumRef where cdDocum = %1").arg(card->DocumentKey()))
                .toInt();
    });
    card->AddLinkedDocument();
    // The header row is counted while the choice is still open. One row there means that the card
    // was saved before the list appeared, not after a document was taken.
    EXPECT_EQ(headersWhileChoosing, 1);
    ASSERT_FALSE(offered.empty());
    // The demo combined document holds П-101 and П-103 already.
    EXPECT_EQ(offered.count(kInvoice101), 0u);
    EXPECT_EQ(offered.count(kInvoice103), 0u);
    EXPECT_EQ(offered.count(kInvoice100), 1u);
    // Checks the filter row by row: an offered document belongs to the supplier set above and is
    // of type 1 or 40.
    for (const int key : offered) {
        SCOPED_TRACE(key);
        EXPECT_EQ(number(QStringLiteral("select count(*) from DocumRef where cdDocum = %1 and cdClient = %2 and "
                                        "cdSignDocum in (1, 40)")
                             .arg(key)
                             .arg(kSupplier)),
                  1);
    }
    // At this point the link is a row in the card's query and not yet in DocumLink, so the count
    // there stays 0 until Save. After it the combined total is 31000, the sum of П-100 alone.
    ASSERT_EQ(card->ListQ->RecordCount(), 1);
    EXPECT_EQ(F(card->ListQ, "DOCNUMBER").AsString().trimmed(), QStringLiteral("П-100"));
    // Written by the save, with no kind, and counted in the header's total.
    EXPECT_EQ(number(QStringLiteral("select count(*) from DocumLink where cdDocumTo = %1").arg(card->DocumentKey())),
              0);
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(number(QStringLiteral("select cdSignLink from DocumLink where cdDocumTo = %1 and cdDocumFrom = %2")
                         .arg(card->DocumentKey())
                         .arg(kInvoice100)),
              0);
    EXPECT_DOUBLE_EQ(
        number(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(card->DocumentKey())), 31000.0);
}

TEST_F(InUnionTest, TheHeaderShowsTheDatabasesTotalAfterEverySaveInKopecks)
{
    TInUnionForm *card = open<TInUnionForm>(85, -1, true);
    ASSERT_NE(card, nullptr);
    setField(card->CardQ, "CDCLIENT", kSupplier);
    chooseDocument(kInvoice100);
    card->AddLinkedDocument();
    // Still zero although a link is listed: the header shows the total that the database makes of
    // stored links, and this one is not stored yet.
    EXPECT_EQ(card->SummaE->text(), QStringLiteral("0,00"));
    // The next link saves the first one before the choice, here cancelled.
    chooseDocument(0);
    card->AddLinkedDocument();
    // The second call stored the first link and the cancelled choice added nothing, so there is
    // nothing left to save.
    EXPECT_FALSE(card->IsModified());
    EXPECT_DOUBLE_EQ(F(card->CardQ, "SUMMADOCUM").AsFloat(), 31000.0);
    EXPECT_EQ(card->SummaE->text(), QStringLiteral("31000,00"));
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("cdDocum"), kInvoice100));
    EXPECT_EQ(card->ListQ->RecordCount(), 1);
}

TEST_F(InUnionTest, ADocumentLinkedTwiceIsRefusedAndTheSaveKeepsTheCardsChanges)
{
    TInUnionForm *card = open<TInUnionForm>(85, -1, true);
    ASSERT_NE(card, nullptr);
    setField(card->CardQ, "CDCLIENT", kSupplier);
    chooseDocument(kInvoice100);
    card->AddLinkedDocument();
    ASSERT_EQ(card->ListQ->RecordCount(), 1);
    // Another session links the same document meanwhile.
    asOwner(QStringLiteral("insert into DocumLink (cdDocumFrom, cdDocumTo) values (%1, %2)")
                .arg(kInvoice100)
                .arg(card->DocumentKey()));
    setField(card->CardQ, "DOCNUMBER", QStringLiteral("ПО-9"));
    try {
        card->Save();
        // ADD_FAILURE lets the test go on, so the checks on the database still report even if the
        // save was not refused.
        ADD_FAILURE() << "linked twice";
    } catch (const data::Error &e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).contains(QStringLiteral("Документ № П-100 уже связан с этим документом")))
            << e.what();
    }
    EXPECT_EQ(number(QStringLiteral("select count(*) from DocumLink where cdDocumTo = %1").arg(card->DocumentKey())),
              1);
    // The new number went into the same save as the link. Its absence from the table shows that
    // the header was not written when the link was refused. The card stays modified with its row
    // in place, so the user's work is not lost.
    EXPECT_NE(selectOne(QStringLiteral("select DocNumber from DocumRef where cdDocum = %1").arg(card->DocumentKey()))
                  .toString()
                  .trimmed(),
              QStringLiteral("ПО-9"));
    EXPECT_EQ(card->ListQ->RecordCount(), 1);
    EXPECT_TRUE(card->IsModified());
}

TEST_F(InUnionTest, AChoiceCancelledAddsNoLinkAndAnotherInsertIsSilent)
{
    TInUnionForm *card = open<TInUnionForm>(85, kDemoUnion);
    ASSERT_NE(card, nullptr);
    chooseDocument(0);
    card->AddLinkedDocument();
    EXPECT_EQ(card->ListQ->RecordCount(), 2);
    // Append goes straight to the query, past the document choice. It must leave the two links as
    // they are and show no message.
    ui::guarded([&] { card->ListQ->Append(); }, card);
    EXPECT_EQ(card->ListQ->RecordCount(), 2);
    EXPECT_TRUE(answerer.messages().empty());
}

TEST_F(InUnionTest, DeletingALinkRemovesOnlyTheLinkAndTheTotalFollows)
{
    TInUnionForm *card = open<TInUnionForm>(85, kDemoUnion);
    ASSERT_NE(card, nullptr);
    EXPECT_DOUBLE_EQ(F(card->CardQ, "SUMMADOCUM").AsFloat(), 12500.0 + 1990.0);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("cdDocum"), kInvoice101));
    card->ListQ->Delete();
    ASSERT_TRUE(card->Save());
    // The invoice itself stays; just its link row goes. Of 12500 + 1990 the total keeps the 1990
    // of П-103.
    EXPECT_EQ(number(QStringLiteral("select count(*) from DocumRef where cdDocum = %1").arg(kInvoice101)), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from DocumLink where cdDocumTo = %1").arg(kDemoUnion)), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(kDemoUnion)),
                     1990.0);
}

TEST_F(InUnionTest, TheHeadersWriteDoesNotOverrideTheLinksTotal)
{
    TInUnionForm *card = open<TInUnionForm>(85, kDemoUnion);
    ASSERT_NE(card, nullptr);
    // The 5 is a deliberately wrong total. The number is changed along with it, and the table must
    // still say 14490 after the save, which is 12500 + 1990 from the links.
    setField(card->CardQ, "SUMMADOCUM", 5.0);
    setField(card->CardQ, "DOCNUMBER", QStringLiteral("ПО-2"));
    ASSERT_TRUE(card->Save());
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(kDemoUnion)),
                     14490.0);
}

TEST_F(InUnionTest, EditingALinkOpensItsDocumentAndChangesNothing)
{
    TInUnionForm *card = open<TInUnionForm>(85, kDemoUnion);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("cdDocum"), kInvoice103));
    // Called as the navigator's edit button would. On this list it opens the linked invoice's own
    // card instead of putting the link row into editing, hence the check that the card is
    // unmodified.
    card->ListDBN->EditClick(nullptr);
    viewstest::processEvents();
    EXPECT_NE(find<documents::TInCardNewForm>(kInvoice103), nullptr);
    EXPECT_FALSE(card->IsModified());
    EXPECT_EQ(card->ListQ->RecordCount(), 2);
}

TEST_F(InUnionTest, SavingALinkedInvoiceInItsCardRefreshesTheListAndTotal)
{
    TInUnionForm *card = open<TInUnionForm>(85, kDemoUnion);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("cdDocum"), kInvoice103));
    card->OpenLinkedDocument();
    viewstest::processEvents();
    documents::TInCardNewForm *invoice = find<documents::TInCardNewForm>(kInvoice103);
    ASSERT_NE(invoice, nullptr);
    invoice->ListQ->First();
    // Ten more on one line has to travel a long way: from the line to the invoice's sum on save,
    // then into the link row and the header of the combined card, which is open and not saved
    // here.
    setField(invoice->ListQ, "SUMMAVISIBLE", F(invoice->ListQ, "SUMMAVISIBLE").AsFloat() + 10);
    invoice->SaveBtnClick();
    viewstest::processEvents();
    // The new sum is read back from the database rather than taken as 2000, so the checks below
    // compare the card with what was stored.
    const double invoiceSum =
        number(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(kInvoice103));
    EXPECT_NE(invoiceSum, 1990.0);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("cdDocum"), kInvoice103));
    EXPECT_DOUBLE_EQ(F(card->ListQ, "SUMMADOCUM").AsFloat(), invoiceSum);
    EXPECT_DOUBLE_EQ(F(card->CardQ, "SUMMADOCUM").AsFloat(), 12500.0 + invoiceSum);
}

TEST_F(InUnionTest, TheCombinedCompositionSavesTheCardFirst)
{
    TInUnionForm *card = open<TInUnionForm>(85, -1, true);
    ASSERT_NE(card, nullptr);
    setField(card->CardQ, "CDCLIENT", kSupplier);
    // Save is not called in this test. The supplier found in the table below can therefore have
    // come just from the button, which stores the card before it opens the list.
    card->UnionBtn->click();
    viewstest::processEvents();
    const int key = card->DocumentKey();
    EXPECT_EQ(number(QStringLiteral("select cdClient from DocumRef where cdDocum = %1").arg(key)), kSupplier);
    TInUnionMoveNewForm *list = find<TInUnionMoveNewForm>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CombinedDocument(), key);
    // One window per combined document.
    card->UnionBtn->click();
    viewstest::processEvents();
    int lists = 0;
    for (views::TViewForm *form : viewstest::openForms())
        lists += qobject_cast<TInUnionMoveNewForm *>(form) ? 1 : 0;
    EXPECT_EQ(lists, 1);
}

// --- the combined list

class InUnionMoveTest : public InUnionTest
{
protected:
    TInUnionMoveNewForm *openList()
    {
        views::TEntryPoints::instance().Invoke(QStringLiteral("ShowInUnionMove"), {kDemoUnion});
        viewstest::processEvents();
        return find<TInUnionMoveNewForm>();
    }
    static bool locate(TInUnionMoveNewForm *list, int docum, int item)
    {
        // Both columns are needed: the same item occurs in several linked invoices, as bread does
        // in П-101 and П-103, and the item alone would find whichever row comes first.
        return list->ListQ->Locate(QStringLiteral("CDDOCUM;CDMAIN"), QVariantList{docum, item});
    }
    // Reads one stored line by SQL, so the result does not depend on what the form shows.
    double lineSum(int cdMove, const char *column = "SummaVisible")
    {
        return number(
            QStringLiteral("select %1 from MoveList where cdMove = %2").arg(QLatin1String(column)).arg(cdMove));
    }
};

TEST_F(InUnionMoveTest, RowsAreEachLinkedDocumentsItemsWithOnlyTheSumsEditable)
{
    TInUnionMoveNewForm *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ListQ->RecordCount(), 4); // two items in each of two invoices
    for (const char *field : {"DOCHOWMANYVISIBLE", "HOWMANYVISIBLE", "SUMMASCFVISIBLE", "SUMMNDSVISIBLE",
                              "SUMMAVISIBLE", "SUMMABOOK", "OBOZN"}) {
        SCOPED_TRACE(field);
        const int column = list->ListGR->IndexOfField(QLatin1String(field), true);
        ASSERT_GE(column, 0);
        // Of the seven fields this makes SUMMASCFVISIBLE, SUMMNDSVISIBLE and SUMMAVISIBLE
        // editable. The quantities, OBOZN and SUMMABOOK must be read-only.
        const bool editable = QByteArray(field).startsWith("SUMM") && QByteArray(field) != "SUMMABOOK";
        EXPECT_EQ(list->ListGR->Columns().at(static_cast<size_t>(column)).ReadOnly, !editable);
    }
    const int rows = list->ListQ->RecordCount();
    // Rows come from the linked invoices, so adding or deleting here must do nothing: the same row
    // count, no message, and no change waiting to be saved.
    ui::guarded([&] { list->ListQ->Append(); }, list);
    ui::guarded([&] { list->ListQ->Delete(); }, list);
    EXPECT_EQ(list->ListQ->RecordCount(), rows);
    EXPECT_TRUE(answerer.messages().empty());
    EXPECT_FALSE(list->IsModified());
}

TEST_F(InUnionMoveTest, AChangedSumIsSpreadExactlyOverItsOwnDocumentsLinesOnly)
{
    // A second bread line in П-101, so the row spreads over two lines.
    asOwner(QStringLiteral("insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, DocHowManyVisible, HowManyVisible,"
                           " PriceVisible, NDS_P, SummaVisible, SummaSCFVisible, SummNDSVisible, MoneyRate, Options)"
                           " select cdDocum, cdMain, cdMsh, 1, 5, 5, 100, NDS_P, 500, 500 * 100 / 120, 500 * 20 / 120,"
                           " 1, Options from MoveList where cdDocum = 100 and cdMain = 1"));
    // The line just inserted has the higher key, so min gives the demo's line and max the added
    // one of 500.
    const int first = number(QStringLiteral("select min(cdMove) from MoveList where cdDocum = 100 and cdMain = 1"));
    const int second = number(QStringLiteral("select max(cdMove) from MoveList where cdDocum = 100 and cdMain = 1"));
    const int other = number(QStringLiteral("select cdMove from MoveList where cdDocum = 118 and cdMain = 1"));
    const double otherBefore = lineSum(other);
    const double firstBefore = lineSum(first);
    const double firstQuantity = lineSum(first, "HowManyVisible");
    TInUnionMoveNewForm *list = openList();
    ASSERT_NE(list, nullptr);
    // Recalculation is on when the list opens. Triggering the item switches it off, so the three
    // sums set below stay as given instead of being worked out from one another.
    list->CalcVisibleMnu->trigger(); // the sums as typed
    ASSERT_TRUE(locate(list, kInvoice101, kBread));
    const double total = firstBefore + 500;
    list->ListQ->Edit();
    F(list->ListQ, "SUMMAVISIBLE").setAsFloat(total + 1);
    F(list->ListQ, "SUMMASCFVISIBLE").setAsFloat(1000);
    F(list->ListQ, "SUMMNDSVISIBLE").setAsFloat(200);
    list->ListQ->Post();
    ASSERT_TRUE(list->Save());
    const double firstAfter = lineSum(first);
    // The first line takes its share by its old sum, rounded to kopecks, and the second takes the
    // rest, so nothing is lost in rounding. With 1500 and 500, for instance, a total of 2001 would
    // give 2001 * 1500 / 2000 = 1500.75 and leave 500.25.
    EXPECT_NEAR(firstAfter, std::round((total + 1) * firstBefore / total * 100) / 100, 1e-9);
    EXPECT_NEAR(firstAfter + lineSum(second), total + 1, 1e-9);
    EXPECT_NEAR(lineSum(first, "SummaSCFVisible") + lineSum(second, "SummaSCFVisible"), 1000, 1e-9);
    EXPECT_NEAR(lineSum(first, "SummNDSVisible") + lineSum(second, "SummNDSVisible"), 200, 1e-9);
    // The price is worked out anew from the new sum and the unchanged quantity.
    EXPECT_NEAR(lineSum(first, "PriceVisible"), firstAfter / firstQuantity, 1e-9);
    // The bread line of П-103 has the same item but belongs to another invoice, so the spread must
    // not reach it.
    EXPECT_DOUBLE_EQ(lineSum(other), otherBefore);
    // The invoice's and the combined document's sums follow.
    EXPECT_NEAR(number(QStringLiteral("select SummaDocum from DocumRef where cdDocum = 100")), 12500 + 500 + 1, 1e-6);
    EXPECT_NEAR(number(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(kDemoUnion)),
                12500 + 500 + 1 + 1990, 1e-6);
}

TEST_F(InUnionMoveTest, AnOpenCombinedJournalShowsTheTotalTheLinkedSumsMake)
{
    views::ShowDocumentList(85, 0, QString());
    viewstest::processEvents();
    views::TDocumentListForm *journal = find<views::TDocumentListForm>();
    ASSERT_NE(journal, nullptr);
    // Gives the total in the journal's own row, or -1 when the row is not there, which no expected
    // sum equals.
    const auto listed = [journal] {
        return journal->ListQ->Locate(QStringLiteral("cdDocum"), kDemoUnion) ? F(journal->ListQ, "SUMMADOCUM").AsFloat()
                                                                             : -1.0;
    };
    EXPECT_DOUBLE_EQ(listed(), 12500.0 + 1990.0);
    TInUnionMoveNewForm *list = openList();
    ASSERT_NE(list, nullptr);
    list->CalcVisibleMnu->trigger(); // the sum as typed
    ASSERT_TRUE(locate(list, kInvoice101, kBread));
    setField(list->ListQ, "SUMMAVISIBLE", F(list->ListQ, "SUMMAVISIBLE").AsFloat() + 25);
    ASSERT_TRUE(list->Save());
    viewstest::processEvents();
    // The journal was not refreshed by the test. The 25 reached it through the list's save, by way
    // of the invoice and the combined document.
    EXPECT_NEAR(listed(), 12500.0 + 1990.0 + 25, 1e-6) << "reopened without being asked";
    // A journal of another type still keeps to its own documents' saves.
    EXPECT_FALSE(views::JournalFollows(2, 1));

    // The card's own save (code 4 of type 85) reopens it too.
    TInUnionForm *card = open<TInUnionForm>(85, kDemoUnion);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("cdDocum"), kInvoice101));
    // П-101 now stands at 12525 and leaves with its link, so 1990 remains both in the journal and
    // in the card's header.
    card->ListQ->Delete();
    card->SaveBtnClick();
    viewstest::processEvents();
    EXPECT_NEAR(listed(), 1990.0, 1e-6);
    EXPECT_NEAR(F(card->CardQ, "SUMMADOCUM").AsFloat(), 1990.0, 1e-6);
}

TEST_F(InUnionMoveTest, ALockedLinkedDocumentRefusesAndNothingOfTheSaveIsWritten)
{
    // State 10 locks П-103 against changes, while П-101 stays open to them.
    asOwner(QStringLiteral("update DocumRef set UpdateState = 10 where cdDocum = 118"));
    const double before = number(QStringLiteral("select sum(SummaVisible) from MoveList where cdDocum = 100"));
    TInUnionMoveNewForm *list = openList();
    ASSERT_NE(list, nullptr);
    // Both invoices are changed, so the save has one part that could pass and one that cannot. The
    // sum of П-101 is compared afterwards to show that the part that could pass was not written
    // either.
    for (const int docum : {kInvoice101, kInvoice103}) {
        ASSERT_TRUE(locate(list, docum, kBread));
        setField(list->ListQ, "SUMMAVISIBLE", F(list->ListQ, "SUMMAVISIBLE").AsFloat() + 7);
    }
    try {
        list->Save();
        ADD_FAILURE() << "a locked document was changed";
    } catch (const data::Error &e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).contains(QStringLiteral("Нельзя изменить документ. Смените состояние.")))
            << e.what();
    }
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(SummaVisible) from MoveList where cdDocum = 100")), before);
    EXPECT_TRUE(list->IsModified());
}

TEST_F(InUnionMoveTest, RecalculationCompletesARowOnlyWhileSwitchedOn)
{
    TInUnionMoveNewForm *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->CalcVisibleMnu->isChecked());
    ASSERT_TRUE(locate(list, kInvoice101, kBread));
    const double vat = F(list->ListQ, "SUMMNDSVISIBLE").AsFloat();
    // At 20 % the VAT contained in 1200 is 1200 * 20 / 120 = 200. The old value is compared too,
    // so that 200 cannot simply have been there before.
    setField(list->ListQ, "SUMMAVISIBLE", 1200.0);
    EXPECT_NEAR(F(list->ListQ, "SUMMNDSVISIBLE").AsFloat(), 200.0, 0.01);
    EXPECT_NE(F(list->ListQ, "SUMMNDSVISIBLE").AsFloat(), vat);
    list->CalcVisibleMnu->trigger();
    EXPECT_FALSE(list->CalcVisibleMnu->isChecked());
    // With recalculation on, 2400 would bring a VAT of 400. It stays at 200 because the item is
    // now switched off.
    setField(list->ListQ, "SUMMAVISIBLE", 2400.0);
    EXPECT_NEAR(F(list->ListQ, "SUMMNDSVISIBLE").AsFloat(), 200.0, 0.01);
}

TEST_F(InUnionMoveTest, ClosingWithChangesAsks)
{
    TInUnionMoveNewForm *list = openList();
    ASSERT_NE(list, nullptr);
    // An unchanged list closes without a question, so the single message counted further down
    // belongs to the change.
    EXPECT_TRUE(list->CanClose());
    EXPECT_TRUE(answerer.messages().empty());
    setField(list->ListQ, "SUMMAVISIBLE", 10.0);
    // The answer is set before the question comes up. Cancel keeps the window open; No, set later,
    // lets it close without saving.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(list->CanClose());
    ASSERT_EQ(answerer.messages().size(), 1u);
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Документ был изменен"));
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(list->CanClose());
}

// --- the conveyor card

TEST_F(InUnionTest, NewConveyorDocumentTakesItsTypeStateDepartmentAndTheJournalsDate)
{
    TPipeCreateCardForm *card = open<TPipeCreateCardForm>(86, -1, true);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(F(card->CardQ, "CDSIGNDOCUM").AsInteger(), 86);
    EXPECT_EQ(F(card->CardQ, "CDSIGNSTATE").AsInteger(), 100);
    EXPECT_EQ(F(card->CardQ, "CDCLIENTSELF").AsInteger(), m_journal->cdClientSelf());
    // The department's name comes from the scripted firm list, which makes it from its own name
    // and the key.
    EXPECT_EQ(F(card->CardQ, "CLIENTSELF").AsString(), QStringLiteral("FirmRef %1").arg(m_journal->cdClientSelf()));
    // The journal's end date may carry a time of day; the document takes the date alone.
    EXPECT_EQ(F(card->CardQ, "DOCDATE").AsDateTime(), rtl::truncDate(m_journal->StopDate()));
    EXPECT_EQ(F(card->CardQ, "CLIENT").AsString(), QStringLiteral("Нет"));
    // The states of type 86.
    QStringList states;
    // The box is compared as a whole list, so a state of another type, a missing one or a
    // different order would show.
    for (int i = 0; i < card->SignStateCB->count(); ++i)
        states << card->SignStateCB->itemText(i);
    EXPECT_EQ(states, (QStringList{QStringLiteral("Обычный"), QStringLiteral("Предварительный")}));
    EXPECT_EQ(card->SignStateCB->currentText(), QStringLiteral("Предварительный"));
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(number(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(card->View()->ID())),
              100);
}

TEST_F(InUnionTest, AConveyorCardWithoutKeyIsRefused)
{
    // Key 0 is neither an existing document nor the -1 of a new one. The document object is still
    // made; the refusal comes from Show, as an exception with the text below.
    views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(86, 0, 0);
    ASSERT_NE(document, nullptr);
    try {
        views::TView::Show(std::move(document));
        ADD_FAILURE() << "opened";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не задан код документа!"));
    }
    viewstest::processEvents();
}

TEST_F(InUnionTest, ANewConveyorLineComesOnlyFromAChosenItem)
{
    TPipeCreateCardForm *card = open<TPipeCreateCardForm>(86, -1, true);
    ASSERT_NE(card, nullptr);
    // Zero makes the scripted goods list answer with nothing chosen. It was asked once, yet no
    // line may appear.
    goods.chosen = 0;
    int key = Qt::Key_F3;
    card->KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(goods.asked, 1);
    EXPECT_EQ(card->ListQ->RecordCount(), 0);
    // The document was saved before the choice.
    EXPECT_EQ(number(QStringLiteral("select count(*) from DocumRef where cdDocum = %1").arg(card->View()->ID())), 1);
    goods.chosen = 10001;
    // The key is set again before the second call, so a change that KeyDown made to the variable
    // cannot carry over.
    key = Qt::Key_F3;
    card->KeyDown(key, Qt::NoModifier);
    ASSERT_EQ(card->ListQ->RecordCount(), 1);
    EXPECT_EQ(F(card->ListQ, "CDMAIN").AsInteger(), 10001);
    EXPECT_DOUBLE_EQ(F(card->ListQ, "HOWMANYVISIBLE").AsFloat(), 1.0);
    ASSERT_NE(card->ListKivGrid->selectedField(), nullptr);
    EXPECT_EQ(card->ListKivGrid->selectedField()->FieldName().toUpper(), QStringLiteral("HOWMANYVISIBLE"));
    // The quantity typed next into the cell the card chose is taken, with
    // the chosen goods' own unit.
    const QModelIndex cell = card->ListKivGrid->currentIndex();
    ASSERT_TRUE(cell.isValid());
    EXPECT_TRUE(card->ListKivGrid->model()->setData(cell, 5.0, Qt::EditRole));
    EXPECT_NO_THROW(card->ListQ->Post());
    EXPECT_DOUBLE_EQ(F(card->ListQ, "HOWMANYVISIBLE").AsFloat(), 5.0);
    EXPECT_EQ(F(card->ListQ, "CDMSH").AsInteger(),
              number(QStringLiteral("select cdMsh from MainRef where cdMain = 10001")));
    // A plain Append brings no item with it and must leave the single line alone; the save then
    // stores exactly that one.
    ui::guarded([&] { card->ListQ->Append(); }, card);
    EXPECT_EQ(card->ListQ->RecordCount(), 1);
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(number(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(card->View()->ID())), 1);
}

TEST_F(InUnionTest, AConveyorLinesSumFollowsItsQuantityOnlyWhileRecalculating)
{
    TPipeCreateCardForm *card = open<TPipeCreateCardForm>(86, kDemoPipe);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->ListQ->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(kDemoPipe)),
                     1800.0);
    card->ListQ->First();
    const double price = F(card->ListQ, "PRICEVISIBLE").AsFloat();
    // With recalculation on, the sum becomes 4 * price. After the switch below, a quantity of 5
    // leaves it at 4 * price.
    setField(card->ListQ, "HOWMANYVISIBLE", 4.0);
    EXPECT_NEAR(F(card->ListQ, "SUMMAVISIBLE").AsFloat(), 4 * price, 1e-6);
    card->CalcVisibleMnu->trigger();
    EXPECT_FALSE(card->CalcVisibleMnu->isChecked());
    setField(card->ListQ, "HOWMANYVISIBLE", 5.0);
    EXPECT_NEAR(F(card->ListQ, "SUMMAVISIBLE").AsFloat(), 4 * price, 1e-6);
    card->SaveBtnClick();
    // The other two lines make 1200 of the first total of 1800, so the saved total is 1200 plus
    // the first line's kept sum.
    EXPECT_NEAR(number(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(kDemoPipe)),
                1200 + 4 * price, 1e-6);
}

TEST_F(InUnionTest, TheOperationColumnAsksForTheConveyorsTemplatesOfTheFirm)
{
    TPipeCreateCardForm *card = open<TPipeCreateCardForm>(86, kDemoPipe);
    ASSERT_NE(card, nullptr);
    const int column = card->ListKivGrid->IndexOfField(QStringLiteral("ECONOMY"), true);
    ASSERT_GE(column, 0);
    // The column refers to its reference list and its context by name. The context holds the
    // values that narrow the choice, here the document type and the firm, so both the names and
    // the values are checked.
    const controls::TKivColumnDesc &economy = card->ListKivGrid->Columns().at(static_cast<size_t>(column));
    EXPECT_EQ(economy.Reference, QStringLiteral("EconomyRef"));
    EXPECT_EQ(economy.Context, QStringLiteral("EconomyContext"));
    EXPECT_EQ(card->EconomyContext->GetValue(QStringLiteral("CDSIGNDOCUM")).toInt(), 86);
    EXPECT_EQ(card->EconomyContext->GetValue(QStringLiteral("CDCLIENTSELF")).toInt(), 4032);
    // The demo allows "Выполнение работ" for the firm's conveyor documents.
    EXPECT_EQ(number(QStringLiteral("select count(*) from EnabledEconomyList where cdSignDocum = 86 and "
                                    "cdClientSelf = %1 and cdEconomy = 3")
                         .arg(kFirm)),
              1);
    EXPECT_EQ(F(card->ListQ, "ECONOMY").AsString(), QStringLiteral("Выполнение работ"));
}

TEST_F(InUnionTest, ARefreshReturnsToTheLastPostedLine)
{
    TPipeCreateCardForm *card = open<TPipeCreateCardForm>(86, kDemoPipe);
    ASSERT_NE(card, nullptr);
    goods.chosen = 10005;
    int key = Qt::Key_F3;
    card->KeyDown(key, Qt::NoModifier);
    goods.chosen = 10006;
    key = Qt::Key_F3;
    card->KeyDown(key, Qt::NoModifier);
    // The cursor is on the line added last, and its key is read before the save. The final check
    // needs the same key after saving and refreshing.
    const int last = F(card->ListQ, "CDMOVE").AsInteger();
    ASSERT_TRUE(card->Save());
    // Moves the cursor away on purpose: the refresh has to return to the line posted last and not
    // to where the cursor stood. Three demo lines and two added ones make the five rows.
    card->ListQ->First();
    card->RefreshData();
    EXPECT_EQ(card->ListQ->RecordCount(), 5);
    EXPECT_EQ(F(card->ListQ, "CDMOVE").AsInteger(), last);
}

} // namespace
} // namespace documentstest
