/*
 * Drives the inventory count card through its windows against the demo database: defaults, saving,
 * new lines, state changes, the selection list and printing. RevCardTest registers the document
 * class and a scripted goods list; open() then creates a card through the document factory and
 * finds its form among the open ones. The tests act through buttons, key presses and dataset
 * edits, queue the answers to questions before the command that asks them, and compare the card
 * with values read directly by SQL. RevCardPrintTest adds a report catalogue and collects the
 * prepared pages' text. The document type, the entry points and the report shower are set in
 * shared places, so TearDown has to take them back.
 */
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "documents/rev_card_new_doc.h"
#include "documents/rev_card_new_form.h"
#include "documents/revision_select_card.h"
#include "platform/data/field.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/ui/dialog_service.h"
#include "reports/menu_generator.h"
#include "reports/report_functions.h"
#include "reports/report_run.h"
#include "tests/views/documents_fixture.h"
#include "views/document_factory.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"
#include "views/sql_list_reference.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace documentstest {
namespace {

using documents::TRevCardNewForm;
using documents::TRevisionSelectCardForm;

// Key of the count stored in the demo. Expectations below rest on its content: four lines, a sum
// of 15 218,63, the number И-1 and at least one line whose counted quantity differs from the
// system one.
constexpr int kDemoCount = 7500;
// Serves both as a count's firm (CDCLIENTSELF) and as the warehouse in the stock queries. The two
// must agree, or the expected rests would describe other stock than the card works with.
constexpr int kWarehouse = 1020;

// The goods list as the count's new line runs it: chooses the item set
// before the command.
class GoodsChoice : public viewstest::TestView
{
public:
    using TestView::TestView;
    // Shared by the test, which sets the key, and the view, which the entry point creates later
    // and the test never holds. The key stays set after a choice, so chooseLine() writes it each
    // time.
    static int &chosen()
    {
        static int key = 0;
        return key;
    }
    // Only cdMain varies between choices. The name is the same for every item, so tests have to
    // tell the resulting lines apart by CDMAIN.
    void StoreSelection() override
    {
        Values().SetValue(QStringLiteral("cdMain"), chosen());
        Values().SetValue(QStringLiteral("Obozn"), QStringLiteral("Выбранный товар"));
        Values().SetValue(QStringLiteral("cdMSH"), 1);
        Values().SetValue(QStringLiteral("BarCode"), QString());
    }
};

// The demo database with the count registered under type 9, the working
// period ending today (the demo count's and the stock's day) and helpers
// that open cards as the journal opens them.
class RevCardTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A new count takes its DOCDATE from this end of the period, which is why the defaults
        // test expects today's date there.
        m_storeVars.SetStopDate(rtl::dateToStr(rtl::toDate(QDate::currentDate())));
        views::DocumentFactory().Register(9, views::documentClass<documents::TRevCardNewDoc>());
        // The caller's parameter string follows "ID=0;". Without arguments value(0) is an empty
        // variant, and the view gets "ID=0;" alone.
        views::TEntryPoints::instance().RegisterView(QStringLiteral("TMainList"), [](const QVariantList &args) {
            return views::TView::make<GoodsChoice>(QStringLiteral("ID=0;") + args.value(0).toString());
        });
    }

    // Undoes SetUp in reverse order: both registrations go while the base fixture is still up, and
    // neither is left for the next test.
    void TearDown() override
    {
        views::TEntryPoints::instance().Unregister(QStringLiteral("TMainList"));
        views::DocumentFactory().Unregister(9);
        DocumentsTest::TearDown();
    }

    // A key of -1 opens a new count, a positive key a stored one, and 0 makes the creation throw.
    // Show() takes over the document, so the card has to be found among the open forms. The first
    // count card found is returned: a test that opens several must delete the earlier one first.
    // Null means that no document was created or no card appeared.
    TRevCardNewForm *open(int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(9, 0, key);
        if (!document)
            return nullptr;
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *card = qobject_cast<TRevCardNewForm *>(form))
                return card;
        return nullptr;
    }

    // Null when no selection window is open; tests use that to check that the window was refused
    // or has closed.
    static TRevisionSelectCardForm *selectionWindow()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *list = qobject_cast<TRevisionSelectCardForm *>(form))
                return list;
        return nullptr;
    }

    // Runs the goods list's choice of that item; the modal list answers OK.
    void chooseLine(TRevCardNewForm *card, int cdMain)
    {
        GoodsChoice::chosen() = cdMain;
        // Has to be armed before the key press: the modal list runs its own event loop inside
        // KeyDown, so code after that call would come too late to answer it. The zero timer fires
        // within that loop. If no view form is modal at that moment, nothing is answered.
        QTimer::singleShot(0, [] {
            if (auto *list = qobject_cast<views::TViewForm *>(QApplication::activeModalWidget()))
                list->setModalResult(1);
        });
        int key = Qt::Key_F3;
        card->KeyDown(key, Qt::NoModifier);
    }

    // Reads the rest kept in a table, while reportRest() has a stored procedure work it out for
    // today. The applying test checks both, so a change that reaches only one of them shows up.
    double stockRest(int cdMain)
    {
        return selectOne(
                   QStringLiteral("select HowManyRest from MovelistHowMany where cdMain = %1 and cdClientSelf = %2 "
                                  "and cdManufacturer = 0")
                       .arg(cdMain)
                       .arg(kWarehouse))
            .toDouble();
    }

    // The last argument leaves one document's own movement out of the sum, as needed for the
    // system quantity of a count already stored. With the default 0 the whole rest is returned,
    // and coalesce turns "no rows" into 0.
    double reportRest(int cdMain, int cdDocumExcluded = 0)
    {
        return selectOne(QStringLiteral("select coalesce(sum(HowMany), 0) from stock_rest_on_date ('TODAY', %1, %2, 0, "
                                        "0, %3)")
                             .arg(kWarehouse)
                             .arg(cdMain)
                             .arg(cdDocumExcluded))
            .toDouble();
    }

    // Reads from the dataset's current row, so callers position the query first with First(),
    // Next() or Locate().
    static QVariant value(controls::TKivQuery *q, const char *field)
    {
        return q->FieldByName(QLatin1String(field))->Value();
    }
};

// With key -1 there is no stored row behind the card, so the values checked here are the ones that
// opening a new count fills in.
TEST_F(RevCardTest, ANewCountTakesItsDefaultsAndKeepsTheTypesNameAsCaption)
{
    TRevCardNewForm *card = open(-1);
    ASSERT_TRUE(card);
    EXPECT_EQ(value(card->CardQ, "CDCLIENT").toInt(), 1002);
    EXPECT_EQ(value(card->CardQ, "CDSIGNDOCUM").toInt(), 9);
    EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 10);
    EXPECT_EQ(value(card->CardQ, "CDCLIENTSELF").toInt(), 1010) << "the working context's firm, there being no journal";
    EXPECT_EQ(rtl::dateOf(card->CardQ->FieldByName(QStringLiteral("DOCDATE"))->AsDateTime()), QDate::currentDate())
        << "the working period's end";
    EXPECT_EQ(card->CardQ->FieldByName(QStringLiteral("REALDATE"))->AsDateTime(), rtl::toDate(QDate::currentDate()))
        << "today, without a time";
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Инвентаризация"));
    EXPECT_TRUE(card->RollBackBtn->isChecked());
    EXPECT_FALSE(card->RevisionBtn->isChecked());
    EXPECT_TRUE(card->CalcVisibleMnu->isChecked());
    EXPECT_TRUE(card->FirmE->isEnabled());
    // Items of all visible menus with this title go into one list. A second state menu left
    // visible would lengthen it and fail the comparison.
    QStringList stateMenus;
    for (QAction *menu : card->menuBar()->actions())
        if (menu->isVisible() && menu->text() == QStringLiteral("Состояние"))
            for (QAction *item : menu->menu()->actions())
                stateMenus << item->text();
    EXPECT_EQ(stateMenus, QStringList({QStringLiteral("Редактируемый"), QStringLiteral("Пересчет полей")}))
        << "one state menu, without the invoices' price and VAT switches";
}

// The count's sums group thousands as the other cards' sums do, in the
// lines and in the total under them.
TEST_F(RevCardTest, TheSumsGroupThousandsInTheLinesAndTheTotal)
{
    TRevCardNewForm *card = open(kDemoCount);
    ASSERT_TRUE(card);
    // Points into the grid's column list and is used after the loop, so it relies on Columns()
    // returning the grid's own container and not a temporary copy.
    const controls::TKivColumnDesc *sum = nullptr;
    for (const controls::TKivColumnDesc &c : card->ListKivGrid->Columns())
        if (c.FieldName.compare(QLatin1String("SUMMAVISIBLE"), Qt::CaseInsensitive) == 0)
            sum = &c;
    ASSERT_TRUE(sum);
    // the group separator is the locale's (a no-break space in Russian)
    EXPECT_EQ(card->ListKivGrid->footerText(*sum).replace(QChar(0x00A0), QLatin1Char(' ')),
              QStringLiteral("15 218,63"));
    for (const controls::TKivColumnDesc &c : card->ListKivGrid->Columns())
        if (c.FieldName.compare(QLatin1String("PRICEVISIBLE"), Qt::CaseInsensitive) == 0
            || c.FieldName.compare(QLatin1String("SUMMAVISIBLE"), Qt::CaseInsensitive) == 0) {
            // In this pattern the comma asks for grouping and the point for decimals; the locale
            // supplies the characters shown. In Russian 15218.63 becomes 15 218,63, matching the
            // total checked above.
            EXPECT_EQ(c.DisplayFormat, QStringLiteral("#,##0.00")) << c.FieldName.toStdString();
        }
}

// Covers two refusals at different moments: key 0 fails while the card is being opened, a missing
// firm only when the card is saved.
TEST_F(RevCardTest, ACountWithoutKeyOrFirmIsRefusedAndNothingIsWritten)
{
    try {
        open(0);
        // Reached only if open() did not throw; without it a card that opened quietly would pass
        // the test.
        ADD_FAILURE() << "a card without key opened";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не задан код документа!"));
    }

    // Taken before the card opens, so a header row written at any moment up to the refused save
    // would change the count.
    const int before = selectOne(QStringLiteral("select count(*) from DocumRef")).toInt();
    TRevCardNewForm *card = open(-1);
    ASSERT_TRUE(card);
    card->CardQ->Edit();
    card->CardQ->FieldByName(QStringLiteral("DOCNUMBER"))->setAsString(QStringLiteral("И-77"));
    // A firm key of 0 means that no firm is chosen. Save() must both show the message and throw.
    card->CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(0);
    EXPECT_THROW(card->Save(), std::exception);
    ASSERT_FALSE(answerer.messageTexts().isEmpty());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Определите \"фирму\""));
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef")).toInt(), before);
    EXPECT_EQ(card->Document()->ID(), -1) << "no key was drawn";
    EXPECT_TRUE(card->CardQ->isEditing()) << "the header keeps its edits";
    EXPECT_EQ(value(card->CardQ, "DOCNUMBER").toString(), QStringLiteral("И-77"));

    // Supplying the firm on the same card must be enough to save it. The number typed before the
    // refusal is then found in the database, so the failed attempt lost nothing.
    card->CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(kWarehouse);
    EXPECT_TRUE(card->Save());
    EXPECT_EQ(
        selectOne(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 9 and DocNumber = 'И-77'")).toInt(),
        1);
}

// The first line for an item takes the whole system rest, and a repeat of the item takes 0. With a
// rest of 5 the lines hold 5 and 0, so their sum still equals the stock; taking the rest twice
// would give 10.
TEST_F(RevCardTest, ANewLineTakesTheSystemRestOnceAndTheFirmIsFixedByTheFirstLine)
{
    TRevCardNewForm *card = open(-1);
    ASSERT_TRUE(card);
    card->CardQ->Edit();
    card->CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(kWarehouse);
    // Read before the line exists, to serve as the expected quantity. It must be above zero, or
    // the first line could not be told from the zero lines that follow.
    const double rest = reportRest(10008);
    ASSERT_GT(rest, 0);
    answerer.answer(ui::Button::Yes); // the new header is saved before the goods list opens
    chooseLine(card, 10008);
    ASSERT_EQ(card->ListQ->RecordCount(), 1);
    EXPECT_GT(card->Document()->ID(), 0);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), rest);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), rest);
    EXPECT_EQ(value(card->ListQ, "CDSIGNSTATE").toInt(), 10) << "the header's state";
    // Checked only after a line exists: the line's quantity was taken from this firm's stock, so
    // another firm would no longer fit it.
    EXPECT_FALSE(card->FirmE->isEnabled());

    const struct
    {
        int cdMain;
        const char *why;
    } zeroes[] = {{10008, "the same goods again"}, {10294, "goods without stock"}};
    for (const auto &c : zeroes) {
        // One answer is queued for each choice, ready for the save question that comes before the
        // goods list.
        answerer.answer(ui::Button::Yes);
        chooseLine(card, c.cdMain);
        // Reads the current row without moving, so the line just added must also be the current
        // one.
        EXPECT_EQ(value(card->ListQ, "CDMAIN").toInt(), c.cdMain) << c.why;
        EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), 0) << c.why;
        EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), 0) << c.why;
    }
    EXPECT_TRUE(card->Save());
    // Three rows are expected: item 10008 twice and item 10294 once. A repeated item gets a line
    // of its own and is not merged into the first.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(card->Document()->ID()))
                  .toInt(),
              3);
}

TEST_F(RevCardTest, LockedAndAppliedCountsRefuseChangesButTheStateButtons)
{
    const int yesterday = -1;
    // Each row pairs a stored header with the outcome of changing a quantity. UpdateState 10
    // refuses the change unless right 30 is held and the count is dated today; state 30 refuses it
    // as an applied count even with UpdateState 0; the last row has neither obstacle.
    const struct
    {
        int updateState;
        int state;
        int dayOffset;
        bool rightThirty;
        const char *refusal; // null: the quantity may change
    } cases[] = {
        {10, 10, 0, false, "Смените состояние"},
        {10, 10, 0, true, nullptr}, // right 30 on the count's own day
        {10, 10, yesterday, true, "Смените состояние"},
        {0, 30, 0, false, "Нельзя изменять примененную инвентаризацию"},
        {0, 10, 0, false, nullptr},
    };
    for (const auto &c : cases) {
        const QString label = QStringLiteral("update %1 state %2 day %3 right %4")
                                  .arg(c.updateState)
                                  .arg(c.state)
                                  .arg(c.dayOffset)
                                  .arg(c.rightThirty);
        // Written before the card opens, because the card must load this state from the database.
        // The parentheses around the offset keep the expression valid for -1, giving "+ (-1)".
        asOwner(QStringLiteral(
                    "update DocumRef set UpdateState = %1, cdSignState = %2, DocDate = cast('TODAY' as date) + (%3) "
                    "where cdDocum = %4")
                    .arg(c.updateState)
                    .arg(c.state)
                    .arg(c.dayOffset)
                    .arg(kDemoCount));
        // Removing the right first gives each case a known start: the insert below cannot meet a
        // row left by an earlier case, and cases without the right do not inherit it.
        asOwner(QStringLiteral("delete from ClientDoList where cdClient = %1 and cdDo = 30").arg(kAdminKey));
        if (c.rightThirty)
            asOwner(
                QStringLiteral("insert into ClientDoList (cdClient, cdDo, cdOn) values (%1, 30, 0)").arg(kAdminKey));
        TRevCardNewForm *card = open(kDemoCount);
        ASSERT_TRUE(card) << label.toStdString();
        // The button that refills system quantities must be available exactly when the applying
        // button is, whatever the case.
        EXPECT_EQ(card->RefreshDHMBtn->isEnabled(), card->RevisionBtn->isEnabled()) << label.toStdString();
        const double before = value(card->ListQ, "HOWMANYVISIBLE").toDouble();
        // Remembered so that a message left by an earlier case cannot pass for this one's refusal.
        const size_t asked = answerer.messages().size();
        // A refusal may throw from any of these three calls. The exception is swallowed because
        // the outcome is judged below by the message shown and by the dataset's content.
        try {
            card->ListQ->Edit();
            card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(before + 1);
            card->ListQ->Post();
        } catch (const std::exception &) {
        }
        if (c.refusal) {
            ASSERT_GT(answerer.messages().size(), asked) << label.toStdString();
            EXPECT_EQ(answerer.messages().back().text, QString::fromUtf8(c.refusal)) << label.toStdString();
            EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Нельзя изменить документ"));
            // A refused edit must leave nothing pending, or a later save would still write it.
            EXPECT_FALSE(card->ListQ->HasChanges()) << label.toStdString();
        } else {
            EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), before + 1) << label.toStdString();
        }
        // Holds for one case, the applied count. The buttons must be able to bring it back to
        // state 10, since its lines cannot be edited until then.
        if (c.state == 30) {
            // The state buttons pass the applied count's protection.
            card->RevisionBtn->click();
            EXPECT_TRUE(card->RevisionBtn->isChecked());
            card->RollBackBtn->click();
            EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 10);
            EXPECT_TRUE(card->RollBackBtn->isChecked());
        }
        // The card must be gone before the next pass, because open() returns the first count card
        // it finds and could otherwise hand back this one with the old state.
        delete card;
        viewstest::processEvents();
    }
}

TEST_F(RevCardTest, ApplyingMovesTheStockByTheDifferencesAndRollingBackRestoresIt)
{
    TRevCardNewForm *card = open(kDemoCount);
    ASSERT_TRUE(card);
    // Stops on the first line whose counted and system quantities differ and leaves the cursor
    // there. The reads and the edit below all act on that row.
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next())
        if (value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble() != value(card->ListQ, "HOWMANYVISIBLE").toDouble())
            break;
    ASSERT_FALSE(card->ListQ->Eof()) << "the demo has a short line";
    const int item = value(card->ListQ, "CDMAIN").toInt();
    const double system = value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble();
    const double counted = value(card->ListQ, "HOWMANYVISIBLE").toDouble();
    const double before = stockRest(item);
    card->ListQ->Edit();
    // Left without a Post on purpose: applying and saving must take in a quantity still being
    // edited. With a system quantity of 10 and a count of 8, the line now says 7 and applying has
    // to move the stock by 7 - 10 = -3.
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(counted - 1);
    card->RevisionBtn->click();
    EXPECT_DOUBLE_EQ(stockRest(item), before) << "nothing before the save";
    EXPECT_TRUE(card->Save());
    EXPECT_DOUBLE_EQ(stockRest(item), before + (counted - 1 - system));
    // No document is excluded here, so the applied count's own movement is part of the computed
    // rest and must match the stored one.
    EXPECT_DOUBLE_EQ(reportRest(item), before + (counted - 1 - system));

    // Returning to the unapplied state has to take back the whole difference on saving, so the
    // rest equals the value read before the first change.
    card->RollBackBtn->click();
    EXPECT_TRUE(card->Save());
    EXPECT_DOUBLE_EQ(stockRest(item), before);

    // A save the database refuses changes no stock and keeps the card's change.
    asOwner(QStringLiteral("create exception E_TEST_COUNT 'Не принято'"));
    // Firebird fires the triggers of one event in rising position, so at 100 this one comes after
    // those with lower numbers, and whatever they did must be undone with the refused update. It
    // raises only for state 30, so just the applying save fails.
    asOwner(QStringLiteral("create trigger TEST_COUNT_FAILS for DOCUMREF after update position 100 as begin "
                           "if (new.cdSignState = 30) then exception E_TEST_COUNT; end"));
    card->RevisionBtn->click();
    EXPECT_THROW(card->Save(), std::exception);
    EXPECT_DOUBLE_EQ(stockRest(item), before);
    // The change stays pending after the failure, so the user can try the save again.
    EXPECT_TRUE(card->CardQ->HasChanges());
}

// 999 marks a system quantity that has not been refilled. It is written by SQL first for the whole
// document and then again for the single line, so a button that did nothing would leave it
// visible.
TEST_F(RevCardTest, SystemQuantitiesAreSetForTheDocumentAndForOneLineUnderTheWaitText)
{
    asOwner(QStringLiteral("update MoveList set DocHowManyVisible = 999 where cdDocum = %1").arg(kDemoCount));
    TRevCardNewForm *card = open(kDemoCount);
    ASSERT_TRUE(card);
    card->RefreshDHMBtn->click();
    EXPECT_TRUE(std::count(answerer.waits().begin(), answerer.waits().end(),
                           QStringLiteral("Проставляется компьютер. кол-во")));
    // The count itself is excluded from the expected rest: its own movement must not feed into the
    // system quantity it is compared with.
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next())
        EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(),
                         reportRest(value(card->ListQ, "CDMAIN").toInt(), kDemoCount));

    card->ListQ->First();
    // The line's key is kept because the refresh reloads the rows, and the line has to be found
    // again by key afterwards.
    const int line = value(card->ListQ, "CDMOVE").toInt();
    asOwner(QStringLiteral("update MoveList set DocHowManyVisible = 999 where cdDocum = %1").arg(kDemoCount));
    // The card still holds the quantities from the first refill; it has to reload to see the 999
    // written behind its back.
    card->RefreshData();
    // The line button works on the current row, so the cursor must stand on the remembered line
    // before the click.
    card->ListQ->Locate(QStringLiteral("CDMOVE"), line);
    const size_t waits = answerer.waits().size();
    card->RefreshDHMLineBtn->click();
    EXPECT_GT(answerer.waits().size(), waits);
    // Of the four lines one is refilled and three still hold 999. The table is read without a
    // Save() in between, so the button itself must write to the database.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1 and DocHowManyVisible = 999")
                            .arg(kDemoCount))
                  .toInt(),
              3)
        << "the other lines keep theirs";
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select DocHowManyVisible from MoveList where cdMove = %1").arg(line)).toDouble(),
        reportRest(value(card->ListQ, "CDMAIN").toInt(), kDemoCount));
}

TEST_F(RevCardTest, TheSelectionListFiltersByExciseAndBarCodeInItsOrder)
{
    // Gives one known item the excise code 2, so that each filter setting has a definite answer
    // for it.
    asOwner(QStringLiteral("update MainRef set cdAKC = 2 where cdMain = 10008"));
    TRevCardNewForm *card = open(kDemoCount);
    ASSERT_TRUE(card);
    int key = Qt::Key_F5;
    card->KeyDown(key, Qt::NoModifier);
    TRevisionSelectCardForm *list = selectionWindow();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->AKCCB->currentText(), QStringLiteral("Все"));
    EXPECT_FALSE(list->cdSignE->isEnabled()) << "no group reference in this program yet";

    // The code is the list position less one: position 0 gives -1, which filters nothing, and
    // positions 1 to 3 give the codes 0 to 2.
    const struct
    {
        int index;
        int code;
    } excise[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}};
    for (const auto &c : excise) {
        list->AKCCB->setCurrentIndex(c.index);
        EXPECT_EQ(list->ExciseCode(), c.code);
        list->FormListBtn->click();
        bool hasItem = false;
        for (list->ListQ->First(); !list->ListQ->Eof(); list->ListQ->Next())
            hasItem = hasItem || value(list->ListQ, "CDMAIN").toInt() == 10008;
        // Item 10008 has code 2, so it must appear without a filter and under code 2, and be
        // absent under codes 0 and 1.
        EXPECT_EQ(hasItem, c.code == -1 || c.code == 2) << c.code;
    }

    list->AKCCB->setCurrentIndex(0);
    list->FormListBtn->click();
    // With no filter set, the list must show as many rows as the stock procedure returns for the
    // warehouse, neither dropping nor repeating any.
    EXPECT_EQ(list->ListQ->RecordCount(), selectOne(QStringLiteral("select count(*) from report_rest_new_p ('TODAY', "
                                                                   "%1, 0, 0, 0, 0)")
                                                        .arg(kWarehouse))
                                              .toInt());
    // Starts empty, and an empty string sorts before or equal to any other, so the first row
    // passes. Equal neighbours pass too: rows without a bar code may repeat.
    QString previous;
    for (list->ListQ->First(); !list->ListQ->Eof(); list->ListQ->Next()) {
        const QString barCode = value(list->ListQ, "BARCODE").toString();
        EXPECT_LE(previous, barCode) << "by bar code";
        previous = barCode;
    }

    // The blanks around the pattern must be trimmed, or no bar code would match. The percent sign
    // is the SQL wildcard for any ending, hence the check by prefix.
    list->BarCodeE->setText(QStringLiteral("  460001070066%  "));
    list->FormListBtn->click();
    ASSERT_GT(list->ListQ->RecordCount(), 0);
    for (list->ListQ->First(); !list->ListQ->Eof(); list->ListQ->Next())
        EXPECT_TRUE(value(list->ListQ, "BARCODE").toString().startsWith(QStringLiteral("460001070066")));

    list->BarCodeE->setText(QStringLiteral("нет такого"));
    list->FormListBtn->click();
    EXPECT_EQ(list->ListQ->RecordCount(), 0);
    const int lines = card->ListQ->RecordCount();
    // The list is empty at this point. Events are processed before counting, because rows reach
    // the card only after the window has sent its notification.
    list->UploadListBtn->click();
    viewstest::processEvents();
    EXPECT_EQ(card->ListQ->RecordCount(), lines) << "an empty list adds nothing";
}

// A group or subgroup reference as the collector sees it: every key is known.
class AnyKeyList : public views::TSQLListReference
{
public:
    explicit AnyKeyList(QString name)
        : m_name(std::move(name))
    {}
    QString ReferenceName() const override { return m_name; }
    QString ReferenceKind() const override { return {}; }
    void SetReferenceKind(const QString &) override {}
    void SetAskedWithoutContext(bool) override {}
    // Accepts every key and shows its digits as the text, so the tests can set keys that no
    // reference table backs.
    void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        Val = QString::number(cdVal);
        Accept = true;
    }
    // Declines every interactive choice; the test sets its keys directly with SetKey().
    void InputValue(int &, QString &, bool &Accept, controls::TobContext *) override { Accept = false; }
    // Key 0 stands for "no group". The test sets it to clear a filter between cases.
    void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        cdVal = 0;
        Val = QStringLiteral("Нет");
        Accept = true;
    }
    views::ViewPtr<views::TView> CreateView() override { return nullptr; }

private:
    QString m_name;
};

TEST_F(RevCardTest, GroupAndSubgroupNarrowTheListOnceTheirReferencesExist)
{
    AnyKeyList groups(QStringLiteral("SignRef"));
    AnyKeyList subgroups(QStringLiteral("SignSubRef"));
    // Registered before the selection window opens, because its two edits are enabled only if
    // their references exist; the preceding test sees the group edit disabled without them.
    views::ReferenceCollector().RegisterSQLList(&groups);
    views::ReferenceCollector().RegisterSQLList(&subgroups);
    // The collector is given pointers to local objects. Declared after them, the guard runs before
    // they are destroyed, also when a failed ASSERT leaves the test early, so no dangling pointer
    // stays registered.
    const auto remove = qScopeGuard([&] {
        views::ReferenceCollector().RemoveSQLList(&groups);
        views::ReferenceCollector().RemoveSQLList(&subgroups);
    });
    TRevCardNewForm *card = open(kDemoCount);
    ASSERT_TRUE(card);
    card->ListAnotherBtn->click();
    TRevisionSelectCardForm *list = selectionWindow();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->cdSignE->isEnabled());
    ASSERT_TRUE(list->cdSignSubE->isEnabled());
    // The group and subgroup are taken from an existing item, so that each filter has something to
    // match.
    const int group = selectOne(QStringLiteral("select cdSign from MainRef where cdMain = 10008")).toInt();
    const int subgroup = selectOne(QStringLiteral("select cdSignSub from MainRef where cdMain = 10008")).toInt();
    const struct
    {
        controls::TKivRefEdit *edit;
        int key;
        const char *column;
    } cases[] = {{list->cdSignE, group, "cdSign"}, {list->cdSignSubE, subgroup, "cdSignSub"}};
    for (const auto &c : cases) {
        // Both edits are cleared first so that each pass tests one filter alone; otherwise the
        // subgroup pass would still be narrowed by the group.
        list->cdSignE->SetKey(0);
        list->cdSignSubE->SetKey(0);
        c.edit->SetKey(c.key);
        list->FormListBtn->click();
        const int expected =
            selectOne(QStringLiteral("select count(*) from report_rest_new_p ('TODAY', %1, 0, 0, 0, 0) R "
                                     "join MainRef M on M.cdMain = R.cdMain where M.%2 = %3")
                          .arg(kWarehouse)
                          .arg(QLatin1String(c.column))
                          .arg(c.key))
                .toInt();
        // Guards the comparison below: if both counts were 0, a filter that matches nothing would
        // pass.
        EXPECT_GT(expected, 0) << c.column;
        EXPECT_EQ(list->ListQ->RecordCount(), expected) << c.column;
    }
}

TEST_F(RevCardTest, TheListsRowsBecomeLinesAfterItsWindowClosed)
{
    // The count starts without lines, so after the upload its line count must equal the list's row
    // count exactly.
    asOwner(QStringLiteral("delete from MoveList where cdDocum = %1").arg(kDemoCount));
    TRevCardNewForm *card = open(kDemoCount);
    ASSERT_TRUE(card);
    card->ListAnotherBtn->click();
    TRevisionSelectCardForm *list = selectionWindow();
    ASSERT_TRUE(list);
    list->BarCodeE->setText(QStringLiteral("46000107178%"));
    list->FormListBtn->click();
    const int rows = list->ListQ->RecordCount();
    // More than one row is needed to show that the whole list is carried over and not just its
    // current row.
    ASSERT_GT(rows, 1);
    list->UploadListBtn->click();
    viewstest::processEvents(); // the window is gone before the count reads the notification
    EXPECT_EQ(selectionWindow(), nullptr);
    ASSERT_EQ(card->ListQ->RecordCount(), rows);
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next()) {
        // Nothing is excluded, since the count's own lines were deleted and no movement of its own
        // can be in the rest. Each new line takes this rest as both its system and its counted
        // quantity.
        const double rest = reportRest(value(card->ListQ, "CDMAIN").toInt());
        EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), rest);
        EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), rest);
    }
    EXPECT_TRUE(card->Save());
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(kDemoCount)).toInt(),
              rows);
}

TEST_F(RevCardTest, UnsavedChangesAreAskedAboutBeforeTheListAndTheQuantityCommands)
{
    // Cancel must stop the command, No must go on without writing, and Yes must write the header
    // first and then go on.
    const struct
    {
        ui::Button answer;
        bool opens;
        bool saved;
    } cases[] = {{ui::Button::Cancel, false, false}, {ui::Button::No, true, false}, {ui::Button::Yes, true, true}};
    for (const auto &c : cases) {
        TRevCardNewForm *card = open(kDemoCount);
        ASSERT_TRUE(card);
        card->CardQ->Edit();
        // The text carries the answer's number, so the query below recognises only what this pass
        // saved and not a comment from another one.
        card->CardQ->FieldByName(QStringLiteral("COMMENT"))
            ->setAsString(QStringLiteral("Пересчёт %1").arg(int(c.answer)));
        answerer.answer(c.answer);
        card->ListAnotherBtn->click();
        EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Документ был изменен"));
        EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
        EXPECT_EQ(selectionWindow() != nullptr, c.opens) << int(c.answer);
        EXPECT_EQ(
            selectOne(QStringLiteral("select Comment from DocumRef where cdDocum = %1").arg(kDemoCount)).toString()
                == QStringLiteral("Пересчёт %1").arg(int(c.answer)),
            c.saved)
            << int(c.answer);
        // Removes the card and, where it opened, the selection window. Deleting a widget sends it
        // no close event, so closing logic cannot ask about the changes that Cancel and No leave
        // unsaved.
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
    }
}

} // namespace
} // namespace documentstest

namespace documentstest {
namespace {

// The list prints from the demo catalogue through the card's "Печать" menu,
// its text taken from the prepared pages instead of the preview.
class RevCardPrintTest : public RevCardTest
{
protected:
    void SetUp() override
    {
        RevCardTest::SetUp();
        reports::RegisterReportFunctions();
        catalogue = std::make_unique<reports::TMenuGenerator>(cache.path());
        // The card's print command arrives through this entry point: the first argument is the
        // object to print from, the second the template's name.
        views::TEntryPoints::instance().RegisterCall(
            QStringLiteral("TMenuGenerator.PrintTemplate"), [this](const QVariantList &args) {
                catalogue->PrintTemplate(args.value(0).value<QObject *>(), args.value(1).toString());
                return QVariant();
            });
        // Takes the place of the preview: prepares the report, keeps its text and reports whether
        // preparing succeeded. Both lists are emptied on each run, so they describe the last
        // report only.
        reports::setReportShower([this](report::Report &r) {
            const bool prepared = r.prepare();
            texts.clear();
            lineNumbers.clear();
            for (int p = 0; p < r.preparedReport().pageCount(); ++p) {
                texts << r.preparedReport().pageTexts(p);
                for (const report::PreparedObject &o : r.preparedReport().page(p).objects)
                    if (o.name == QLatin1String("L1"))
                        lineNumbers << o.text;
            }
            return prepared;
        });
    }
    // The shower and the entry point go first, because their functions use this fixture's members.
    // The catalogue is released next, while the base fixture is still up.
    void TearDown() override
    {
        reports::setReportShower({});
        views::TEntryPoints::instance().Unregister(QStringLiteral("TMenuGenerator.PrintTemplate"));
        catalogue.reset();
        RevCardTest::TearDown();
    }

    // Declared before the catalogue and so destroyed after it; the directory is deleted from disk
    // together with this object.
    QTemporaryDir cache;
    std::unique_ptr<reports::TMenuGenerator> catalogue;
    QStringList texts;
    QStringList lineNumbers; // the "№" column, top to bottom
};

TEST_F(RevCardPrintTest, TheListPrintsCountedAndSystemQuantitiesTheirDifferenceAndTotals)
{
    TRevCardNewForm *card = open(kDemoCount);
    ASSERT_TRUE(card);
    card->InventoryListMI->trigger();
    // The shower has already run inside trigger(), so the texts are complete here. Pages are
    // joined so that a string is found on whichever page it was printed.
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("ИНВЕНТАРИЗАЦИОННАЯ ОПИСЬ № И-1"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Склад «Центральный»")));
    EXPECT_TRUE(all.contains(QStringLiteral("-2"))) << "the short line's difference";
    EXPECT_TRUE(all.contains(QStringLiteral("Итого:")));
    // The lines are numbered down the page as the card lists them, whatever
    // position each line was stored with.
    EXPECT_EQ(lineNumbers,
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
}

} // namespace
} // namespace documentstest
