/*
 * Runs the bill, order and supply order cards against the demo database and follows the documents
 * they issue: order to bill or supply order, bill to invoice or act, supply order to incoming
 * invoice. A test opens a card through the factory, calls its handler directly, takes the returned
 * key (0 when nothing was issued) and selects the new rows. DocHowManyVisible on the source's
 * lines ties the two ends together, as it follows what the issued documents hold. A card left open
 * over a direct update of its document is refreshed before it issues again, and a question is
 * answered ahead of the call that asks it.
 */
#include "controls/db_edit.h"
#include "controls/kiv_query.h"
#include "documents/act_card_doc.h"
#include "documents/bill_card_new_doc.h"
#include "documents/bill_card_new_form.h"
#include "documents/order_in_card_form.h"
#include "documents/order_in_document.h"
#include "documents/order_new_card_form.h"
#include "documents/order_new_document.h"
#include "documents/out_card_new_doc.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "tests/documents/in_card_fixture.h"
#include "tests/views/test_views.h"
#include "views/document_factory.h"
#include "views/entry_points.h"
#include "views/store_card_params.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace documentstest {
namespace {

using documents::TBillCardNewForm;
using documents::TOrderInCardForm;
using documents::TOrderNewCardForm;

// The demo database with the bill, the two orders and the documents they
// issue registered as the program registers them.
class BillOrdersTest : public InCardTest
{
protected:
    // Besides the cards opened here (3, 116 and 119), the types they issue are registered too: 2
    // for invoices, 40 and 41 for acts.
    void SetUp() override
    {
        InCardTest::SetUp();
        views::DocumentFactory().Register(2, views::documentClass<documents::TOutCardNewDoc>());
        views::DocumentFactory().Register(3, views::documentClass<documents::TBillCardNewDoc>());
        for (const int act : {40, 41})
            views::DocumentFactory().Register(act, views::documentClass<documents::TActCardDoc>());
        views::DocumentFactory().Register(116, views::documentClass<documents::TOrderNewDocument>());
        views::DocumentFactory().Register(119, views::documentClass<documents::TOrderInDocument>());
        shell::cdMoneyDefaultGlb = 1;
    }

    void TearDown() override
    {
        // One test registers this entry, but removing it here covers also the case where that test
        // stops early at a failed ASSERT.
        views::TEntryPoints::instance().Unregister(views::kStoreCardEntry);
        for (const int type : {2, 3, 40, 41, 116, 119})
            views::DocumentFactory().Unregister(type);
        InCardTest::TearDown();
    }

    // Opens a card and finds its form by class and key, so two cards of one class can be open
    // together, as the lock test needs. With key -1 the first form of the class is taken, because
    // the new document's key is not known here; earlier cards of that class must be closed by
    // then. Null means no document or no matching form.
    template <class Form>
    Form *openCard(int type, int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(type, 0, key);
        if (!document)
            return nullptr;
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *card = qobject_cast<Form *>(form); card && (key == -1 || card->Identity().ID == key))
                return card;
        return nullptr;
    }

    void closeAll()
    {
        // Open edits are cancelled before IsModified() is asked, so the No is given just for
        // changes that remain, and it is given before close() can ask. This lets a test end in the
        // middle of an edit.
        for (views::TViewForm *form : viewstest::openForms()) {
            for (controls::TKivQuery *q : form->findChildren<controls::TKivQuery *>())
                if (q->isEditing())
                    q->Cancel();
            if (form->IsModified())
                answerer.answer(ui::Button::No);
            form->close();
        }
        viewstest::processEvents();
    }

    int selectInt(const QString &sql) { return selectOne(sql).toInt(); }
    double selectFloat(const QString &sql) { return selectOne(sql).toDouble(); }
    // Writes the right straight into the table for the administrator's key. An open card notices
    // it without being reopened: the lock test grants 30 and asks the same card again.
    void grantRight(int right)
    {
        asOwner(QStringLiteral("insert into ClientDoList (cdClient, cdDo, cdOn) values (%1, %2, 0)")
                    .arg(kAdminKey)
                    .arg(right));
    }
    // The context variable belongs to one database session, so this select means something just on
    // the connection the cards use. Firebird gives null for a variable that is not set, which is
    // how the tests tell that it was cleared.
    QVariant sessionFlag()
    {
        return selectOne(QStringLiteral("select rdb$get_context('USER_SESSION', 'NOCHECKDOCCHANGE') from jobs_empty"));
    }
    int newest(int type)
    {
        return selectInt(QStringLiteral("select max(cdDocum) from DocumRef where cdSignDocum = %1").arg(type));
    }
    int demoOrder() { return selectInt(QStringLiteral("select cdDocum from DocumRef where DocNumber = 'З-1'")); }
    int demoSupplyOrder() { return selectInt(QStringLiteral("select cdDocum from DocumRef where DocNumber = 'ЗП-1'")); }
    // Leaves the query in edit with the value unposted, so that Save() stores it or closeAll()
    // cancels it.
    static void setField(controls::TKivQuery *q, const char *field, const QVariant &v)
    {
        if (!q->isEditing())
            q->Edit();
        q->FieldByName(QLatin1String(field))->setValue(v);
    }
};

// A new bill: type 3 in state 10 for the firm's store client, the firm's
// calculation flags, indirect expenses; its date by GENERAL/IN_DOCDATEDEF.
TEST_F(BillOrdersTest, ANewBillTakesItsDefaultsAndItsDateByTheSetting)
{
    // Set before a card is opened: the new bill takes its client from this global, and CDCLIENT is
    // checked against 1030 below.
    shell::cdClientStoreGlb = 1030;
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QString server;
    shell::ServerDateStr(server);
    // Rule 0 gives the local date, 1 the server's, and 2 and 3 both give the stop date. Where the
    // local clock agrees with the server, 0 and 1 expect the same text.
    const struct
    {
        const char *rule;
        QString date;
    } cases[] = {{"0", today}, {"1", server}, {"2", shell::StoreVars->StopDate()}, {"3", shell::StoreVars->StopDate()}};
    for (const auto &c : cases) {
        setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), QLatin1String(c.rule));
        auto *card = openCard<TBillCardNewForm>(3, -1);
        ASSERT_TRUE(card) << c.rule;
        EXPECT_EQ(card->HeaderDateText(), c.date) << c.rule;
        EXPECT_EQ(value(card->CardQ, "CDSIGNDOCUM").toInt(), 3);
        EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 10);
        EXPECT_EQ(value(card->CardQ, "CDCLIENT").toInt(), 1030);
        EXPECT_EQ(value(card->CardQ, "FLTEMPDIFFNU").toInt(), 1);
        EXPECT_TRUE(card->TDiffTempMI->isChecked());
        // The flags are computed for a date, and the rule has just chosen that date, so the
        // expected value comes from the header's own firm and date and not from today.
        EXPECT_EQ(value(card->CardQ, "OPTIONS").toInt(),
                  shell::GetPriceCalcFlags(value(card->CardQ, "CDCLIENTSELF").toInt(),
                                           card->CardQ->FieldByName(QStringLiteral("DOCDATE"))->AsDateTime()));
        // Needed inside the loop: with key -1 openCard takes the first bill form it meets, which
        // could be the one from the rule before.
        closeAll();
    }
}

// A bill without firm is refused, not saved ("Определите \"фирму\"").
TEST_F(BillOrdersTest, ABillWithoutFirmIsNotSaved)
{
    auto *card = openCard<TBillCardNewForm>(3, -1);
    ASSERT_TRUE(card);
    setField(card->CardQ, "CDCLIENTSELF", 0);
    const int before = selectInt(QStringLiteral("select count(*) from DocumRef"));
    // Save() may refuse by returning false or by throwing; both end as false here, and the message
    // and the row count then show that it was the missing firm and that nothing was stored.
    bool saved = true;
    try {
        saved = card->Save();
    } catch (const std::exception &) {
        saved = false;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Определите \"фирму\""));
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from DocumRef")), before);
    closeAll();
}

// Locked: right 30 edits a locked bill only on the server's day; the lock
// opens on the bill's own day where ChangeInCurrDate allows it.
TEST_F(BillOrdersTest, ALockedBillOpensByRightOrOnItsOwnDay)
{
    // The dates come from the server's TODAY, the day right 30 is compared with. Bill 107 is dated
    // today and 108 three days back, so the same right opens one and not the other.
    asOwner(
        QStringLiteral("update DocumRef set UpdateState = 10, DocDate = cast('TODAY' as date) where cdDocum = 107"));
    asOwner(QStringLiteral(
        "update DocumRef set UpdateState = 10, DocDate = cast('TODAY' as date) - 3 where cdDocum = 108"));
    auto *card = openCard<TBillCardNewForm>(3, 107);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->IsLocked()) << "without right 30";
    grantRight(30);
    EXPECT_FALSE(card->IsLocked()) << "right 30 on the server's day";
    auto *other = openCard<TBillCardNewForm>(3, 108);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->IsLocked()) << "right 30 on another day";
    EXPECT_FALSE(other->UpdateAbleMI->isChecked());
    // The menu item goes by another right than 30, so it unlocks a bill of another day:
    // UPDATESTATE becomes 0, and the second trigger puts 10 back.
    other->UpdateAbleMI->trigger();
    EXPECT_EQ(value(other->CardQ, "UPDATESTATE").toInt(), 0) << "the administrator holds the firm's right 10";
    EXPECT_FALSE(other->IsLocked());
    other->UpdateAbleMI->trigger();
    EXPECT_EQ(value(other->CardQ, "UPDATESTATE").toInt(), 10) << "locking needs no right";
    closeAll();
}

// "Выписать новый расход" issues the goods still to ship, at the bill's
// prices; a second invoice carries only what the first left.
TEST_F(BillOrdersTest, InvoicesFromABillCarryWhatIsStillToShip)
{
    auto *card = openCard<TBillCardNewForm>(3, 107);
    ASSERT_TRUE(card);
    // Returns the new invoice's key. The session value NOCHECKDOCCHANGE must be gone again once
    // the call is over, which the check below reads from the database.
    const int first = card->CreateOutMIClick();
    ASSERT_GT(first, 0);
    EXPECT_TRUE(sessionFlag().isNull()) << "the session value is cleared";
    // State 80 is what comes out without right 17; the test of acts grants that right and expects
    // 100.
    EXPECT_EQ(selectInt(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(first)), 80)
        << "without right 17";
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(first)), 1)
        << "the goods only";
    EXPECT_DOUBLE_EQ(
        selectFloat(QStringLiteral("select sum(HowManyVisible) from MoveList where cdDocum = %1").arg(first)), 120);
    EXPECT_DOUBLE_EQ(selectFloat(QStringLiteral("select PriceVisible from MoveList where cdDocum = %1").arg(first)),
                     110)
        << "at the bill's price";
    // The effect runs back to the bill: its line now shows as executed the 120 that the invoice
    // holds.
    EXPECT_DOUBLE_EQ(
        selectFloat(QStringLiteral("select DocHowManyVisible from MoveList where cdDocum = 107 and cdMain = 10004")),
        120);

    // The invoice shipped 50 only: the rest goes into the second one.
    asOwner(QStringLiteral("update MoveList set HowManyVisible = 50, DocHowManyVisible = 50 where cdDocum = %1")
                .arg(first));
    // Shrinking the invoice takes the bill's executed quantity down too, which leaves 120 - 50 =
    // 70 to ship.
    EXPECT_DOUBLE_EQ(
        selectFloat(QStringLiteral("select DocHowManyVisible from MoveList where cdDocum = 107 and cdMain = 10004")),
        50);
    // The card was loaded before the direct update, so it is refreshed before it works out the
    // rest.
    card->RefreshData();
    answerer.answer(ui::Button::Yes); // "Расход(ы) уже есть. Продолжить?"
    const int second = card->CreateOutMIClick();
    ASSERT_GT(second, first);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Расход(ы) уже есть. Продолжить?"));
    EXPECT_DOUBLE_EQ(
        selectFloat(QStringLiteral("select sum(HowManyVisible) from MoveList where cdDocum = %1").arg(second)), 70);
    card->RefreshData();
    answerer.answer(ui::Button::Yes);
    // 50 + 70 = 120 covers the whole line, so even after Yes there is nothing to issue: the result
    // is 0 and a second message follows the question.
    EXPECT_EQ(card->CreateOutMIClick(), 0);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("По этому счету уже все отгружено !!!"));
    closeAll();
}

// A line written as the cards write it (the executed column empty, or sent
// back as shown) has executed nothing until a document is issued from it:
// a new bill issues its invoice, a new order its bill, and then each line
// has executed what the issued document holds.
TEST_F(BillOrdersTest, ANewLineHasExecutedNothingUntilADocumentIsIssuedFromIt)
{
    // Both source types are tried with the column null and with 12, the line's full quantity. A 12
    // taken at its word would leave nothing to issue, so it must be stored as 0.
    const struct
    {
        int type, state, key;
        const char *executed; // the column as the card sends it
    } cases[] = {{3, 10, 9911, "null"}, {3, 10, 9912, "12"}, {116, 200, 9913, "null"}, {116, 200, 9914, "12"}};
    for (const auto &c : cases) {
        asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocDate, cdClientSelf,"
                               " cdClient, cdMoney, MoneyRate, NDS_P, Options) values (%1, %2, %3,"
                               " cast('TODAY' as date), 1020, 1030, 1, 1, 20, 256)")
                    .arg(c.key)
                    .arg(c.type)
                    .arg(c.state));
        // %1 stands twice, so the line takes its document's key as its own and can be found
        // through cdMove. The sum is 12 x 110 = 1 320.
        asOwner(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, cdMshMain, MshRate,"
                               " DocHowManyVisible, HowManyVisible, PriceVisible, SummaVisible, NDS_P, LinePos)"
                               " values (%1, %1, 10004, 166, 166, 1, %2, 12, 110, 1320, 20, 1)")
                    .arg(c.key)
                    .arg(QLatin1String(c.executed)));
        // Holds the statement, not its result; it is run again after each step to see the quantity
        // stay at 0 and then become 12.
        const QString executed = QStringLiteral("select DocHowManyVisible from MoveList where cdMove = %1").arg(c.key);
        EXPECT_DOUBLE_EQ(selectFloat(executed), 0) << c.key;
        // Written again with the quantity as executed: still nothing issued.
        asOwner(QStringLiteral("update MoveList set DocHowManyVisible = 12, PriceVisible = 111 where cdMove = %1")
                    .arg(c.key));
        EXPECT_DOUBLE_EQ(selectFloat(executed), 0) << c.key;

        int issued = 0;
        // A bill issues an invoice and an order issues a bill; the checks after this are the same
        // for both.
        if (c.type == 3) {
            auto *card = openCard<TBillCardNewForm>(3, c.key);
            ASSERT_TRUE(card) << c.key;
            issued = card->CreateOutMIClick();
        } else {
            auto *card = openCard<TOrderNewCardForm>(116, c.key);
            ASSERT_TRUE(card) << c.key;
            issued = card->CreateBillMIClick();
        }
        ASSERT_GT(issued, 0) << c.key << " " << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(
            selectFloat(QStringLiteral("select sum(HowManyVisible) from MoveList where cdDocum = %1").arg(issued)), 12)
            << c.key;
        EXPECT_DOUBLE_EQ(selectFloat(executed), 12) << c.key;
        closeAll();
    }
}

// The act carries the services; a bill of goods only has none to render;
// right 17 issues confirmed documents; a refused copy leaves the session
// value cleared.
TEST_F(BillOrdersTest, ActsFromABillStatesByRightAndAFailedCopy)
{
    auto *card = openCard<TBillCardNewForm>(3, 108);
    ASSERT_TRUE(card);
    // Granted before the act is issued, since the right decides the state the new document is
    // given.
    grantRight(17);
    const int act = card->CreateActMIClick();
    ASSERT_GT(act, 0);
    EXPECT_EQ(selectInt(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(act)), 41);
    EXPECT_EQ(selectInt(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(act)), 100);
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(act)), 1);
    card->RefreshData();
    // One act exists by now, so the card asks first, and a No ends the call with 0.
    answerer.answer(ui::Button::No);
    EXPECT_EQ(card->CreateActMIClick(), 0);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Акт услуг уже существует. Продолжить?"));
    closeAll();

    // Item 10293 is what an act for bill 116 would carry; with it gone the call finds no service
    // left and returns 0.
    asOwner(QStringLiteral("delete from MoveList where cdDocum = 116 and cdMain = 10293"));
    card = openCard<TBillCardNewForm>(3, 116);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->CreateActMIClick(), 0);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Все услуги по этому счету оказаны !!!"));

    // The exception has to exist before the trigger that names it. The trigger refuses new headers
    // of type 2, so the failure comes from the database while the invoice is being issued.
    asOwner(QStringLiteral("create exception E_TEST_REFUSED 'refused'"));
    asOwner(QStringLiteral("create trigger TEST_REFUSE_OUT for DocumRef before insert as begin"
                           " if (new.cdSignDocum = 2) then exception E_TEST_REFUSED; end"));
    EXPECT_ANY_THROW(card->CreateOutMIClick());
    // A value left behind would stay in force for the rest of the session, so the failing path has
    // to clear it like the successful one.
    EXPECT_TRUE(sessionFlag().isNull()) << "cleared after the failure too";
    closeAll();
}

// A bill in state 210 executes nothing of its order's lines.
TEST_F(BillOrdersTest, ACancelledBillLeavesTheOrderUnbilled)
{
    const int order = demoOrder();
    auto *card = openCard<TOrderNewCardForm>(116, order);
    ASSERT_TRUE(card);
    EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 200) << "the demo order is provided";
    const int bill = card->CreateBillMIClick();
    ASSERT_GT(bill, 0);
    EXPECT_EQ(selectInt(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(bill)), 10);
    // The order's two lines hold 200 and 10, and the one bill covers both, hence 210.
    EXPECT_DOUBLE_EQ(
        selectFloat(QStringLiteral("select sum(DocHowManyVisible) from MoveList where cdDocum = %1").arg(order)), 210);
    card->RefreshData();
    answerer.answer(ui::Button::No);
    EXPECT_EQ(card->CreateBillMIClick(), 0);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Счет(а) на оплату уже есть. Продолжить?"));

    // The state alone is changed and the bill's lines stay, yet the order's executed quantity
    // drops from 210 to 0.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 210 where cdDocum = %1").arg(bill));
    EXPECT_DOUBLE_EQ(
        selectFloat(QStringLiteral("select sum(DocHowManyVisible) from MoveList where cdDocum = %1").arg(order)), 0);
    card->RefreshData();
    // Counted before the call, because the last message would still be the earlier question; an
    // unchanged size shows that no new one was asked.
    const int questions = answerer.messageTexts().size();
    EXPECT_GT(card->CreateBillMIClick(), 0) << "a cancelled bill is no bill";
    EXPECT_EQ(answerer.messageTexts().size(), questions) << "no question";
    card->RefreshData();
    // The bill made just above is a live one, so the question comes again, and after Yes there is
    // nothing left to bill.
    answerer.answer(ui::Button::Yes);
    EXPECT_EQ(card->CreateBillMIClick(), 0);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Все счета на оплату уже созданы !!!"));
    closeAll();
}

// The code edit searches the configured column of the goods with the text
// as a parameter; a setting naming no column of the goods hides it.
TEST_F(BillOrdersTest, TheCodeEditSearchesItsColumnWithTheTextBound)
{
    // SQL doubles the apostrophe, so the stored code is O'Bri"en. With both kinds of quote in it,
    // the text would break a statement it was pasted into.
    asOwner(QStringLiteral("update MainRef set Articul = 'O''Bri\"en' where cdMain = 10005"));
    // The second setting begins with a real column name and then goes on, so the whole text has to
    // name a column for the edit to appear; matching its beginning is not enough.
    const struct
    {
        const char *column;
        bool shown;
    } cases[] = {{"ARTICUL", true}, {"Articul; delete from MainRef", false}, {"NOSUCHCOLUMN", false}};
    for (const auto &c : cases) {
        setOption(1004, QStringLiteral("BillCardForm"), QStringLiteral("BillCardForm_CodeFind"),
                  QLatin1String(c.column));
        // The neighbouring info edit is checked along the way: it is set to a field the lines do
        // not have, so it stays hidden in all three cases.
        setOption(1004, QStringLiteral("BillCardForm"), QStringLiteral("BillCardForm_Info"),
                  QStringLiteral("NOSUCHFIELD"));
        auto *card = openCard<TBillCardNewForm>(3, 107);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->CodeFindE->isVisibleTo(card), c.shown) << c.column;
        EXPECT_FALSE(card->InfoE->isVisibleTo(card)) << "no such line field";
        if (c.shown) {
            const int lines = card->ListQ->RecordCount();
            card->CodeFindE->setText(QStringLiteral("O'Bri\"en"));
            // The search is started by a direct call. One item matches the text, so one line is
            // added and the count grows by 1.
            card->CodeEditEnter();
            EXPECT_EQ(card->ListQ->RecordCount(), lines + 1);
            EXPECT_EQ(value(card->ListQ, "CDMAIN").toInt(), 10005);
        }
        closeAll();
    }
}

// The simple bill prints with the discount's form only for a whole per cent.
TEST_F(BillOrdersTest, TheSimpleBillsFormFollowsTheDiscount)
{
    auto *card = openCard<TBillCardNewForm>(3, 107);
    ASSERT_TRUE(card);
    // 0.5 keeps the plain form although it is a discount, 1.0 switches to the discount form, and
    // 0.0 shows that the choice goes back. The value is read while the header is still in edit.
    for (const auto &[discount, form] :
         {std::pair{0.5, "SimpleBill"}, std::pair{1.0, "SimpleBillDiscount"}, std::pair{0.0, "SimpleBill"}}) {
        setField(card->CardQ, "CUSTOM_PERCENT", discount);
        EXPECT_EQ(card->SimpleBillTemplate(), QLatin1String(form)) << discount;
    }
    closeAll();
}

// Where the firm asks for it, a bill of a client without region and
// country stays open.
TEST_F(BillOrdersTest, ABillOfAClientWithoutRegionStaysOpen)
{
    setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("NEEDREGION"), QStringLiteral("1"));
    asOwner(QStringLiteral("update ClientDetailRef set cdRegion = 0, cdCountry = 0 where cdClient = 1031"));
    auto *card = openCard<TBillCardNewForm>(3, 107);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->CanClose());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Не задан регион (страна) клиента"));
    // A region alone is enough, as the country stays 0. The card is not reopened in between, so
    // CanClose() has to look at the client's data again when called.
    asOwner(QStringLiteral("update ClientDetailRef set cdRegion = 6 where cdClient = 1031"));
    EXPECT_TRUE(card->CanClose());
    closeAll();
}

// The supply order: the recipient asked once (bit 4 gone after the save),
// "с доставкой" twice restores the options and the lines' switches,
// AllowSetOutCommand, the incoming invoice's state and "Принято".
// A new supply order names its missing contract "Нет" at once, not only
// once reopened.
TEST_F(BillOrdersTest, ANewSupplyOrderNamesNoContract)
{
    auto *card = openCard<TOrderInCardForm>(119, -1);
    ASSERT_TRUE(card);
    EXPECT_EQ(value(card->CardQ, "CDDOCUMDOG").toInt(), 0);
    EXPECT_EQ(value(card->CardQ, "DOGOVNAMED").toString(), QStringLiteral("Нет"));
    closeAll();
}

TEST_F(BillOrdersTest, ASupplyOrdersOptionsAndItsIncomingInvoice)
{
    const int key = demoSupplyOrder();
    ASSERT_GT(key, 0);
    // The demo order starts with bit 4 set. The checks below follow it into the card, where
    // opening clears it and leaves a change to save, and back into the table as 0.
    EXPECT_EQ(selectInt(QStringLiteral("select OrderOptions from MoveOrderRef where cdDocum = %1").arg(key)), 4);
    auto *card = openCard<TOrderInCardForm>(119, key);
    ASSERT_TRUE(card);
    EXPECT_EQ(value(card->CardQ, "ORDEROPTIONS").toInt() & 4, 0) << "asked at opening";
    EXPECT_TRUE(card->SaveBtn->isEnabled());
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(selectInt(QStringLiteral("select OrderOptions from MoveOrderRef where cdDocum = %1").arg(key)), 0);
    const int options = value(card->CardQ, "OPTIONS").toInt();
    // Bit 1 is the delivery switch, so ORDEROPTIONS goes 0, 1, 0. The lines' OPTIONS must
    // afterwards equal the header value noted before the first click.
    card->DeliverCB->click();
    EXPECT_EQ(value(card->CardQ, "ORDEROPTIONS").toInt(), 1);
    card->DeliverCB->click();
    EXPECT_EQ(value(card->CardQ, "ORDEROPTIONS").toInt(), 0);
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next())
        EXPECT_EQ(value(card->ListQ, "OPTIONS").toInt(), options);
    EXPECT_TRUE(card->AllowMoneyOutMI->isEnabled());
    ASSERT_TRUE(card->Save());

    const int in = card->CreateInMIClick();
    ASSERT_GT(in, 0) << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(selectInt(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(in)), 60);
    // The demo order has no service left to account for, so no act is made and 0 comes back with a
    // message.
    EXPECT_EQ(card->CreateActMIClick(), 0);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Все услуги по этому счету учтены !!!"));
    // Summed from the order's own lines, so the check does not depend on the quantity the demo
    // data holds.
    const double ordered =
        selectFloat(QStringLiteral("select sum(HowManyVisible) from MoveList where cdDocum = %1").arg(key));
    EXPECT_DOUBLE_EQ(
        selectFloat(QStringLiteral("select sum(DocHowManyVisible) from MoveList where cdDocum = %1").arg(key)), ordered)
        << "the invoice received it all";
    // Lowers the received quantity behind the card's back. The order's executed sum must follow
    // down to 5 and not stay at what was first received.
    asOwner(QStringLiteral("update MoveList set HowManyVisible = 5 where cdDocum = %1").arg(in));
    EXPECT_DOUBLE_EQ(
        selectFloat(QStringLiteral("select sum(DocHowManyVisible) from MoveList where cdDocum = %1").arg(key)), 5);
    closeAll();

    // Set between two openings: the card opened before had the menu item enabled, and the one
    // opened next must show it disabled.
    setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("AllowSetOutCommand"), QStringLiteral("0"));
    card = openCard<TOrderInCardForm>(119, key);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->AllowMoneyOutMI->isEnabled());
    closeAll();
}

// A new order: state 100, planned three days on, the agent's 10 %; one
// without client is not saved.
TEST_F(BillOrdersTest, ANewOrderAndOneWithoutClient)
{
    auto *card = openCard<TOrderNewCardForm>(116, -1);
    ASSERT_TRUE(card);
    EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 100);
    EXPECT_DOUBLE_EQ(value(card->CardQ, "CUSTOM_PERCENT").toDouble(), 10);
    // Date values count in days, so the difference is the number of days itself; the tolerance
    // absorbs floating-point rounding.
    const double doc = card->CardQ->FieldByName(QStringLiteral("DOCDATE"))->AsDateTime();
    const double plan = card->CardQ->FieldByName(QStringLiteral("REALDATE"))->AsDateTime();
    EXPECT_NEAR(plan - doc, 3, 1e-6);
    // The two buttons wait for different things: saving enables the calculation, while the supply
    // order stays closed as long as the order is in state 100.
    EXPECT_FALSE(card->CalcBtn->isEnabled()) << "unsaved";
    EXPECT_FALSE(card->CreatePlanBtn->isEnabled());
    // The missing client is refused by an exception. The header stays in edit after it, so naming
    // the client and saving again is enough.
    EXPECT_ANY_THROW(card->Save());
    EXPECT_TRUE(card->CardQ->isEditing()) << "the header stays in edit";
    setField(card->CardQ, "CDCLIENT", 1030);
    EXPECT_TRUE(card->Save());
    EXPECT_FALSE(card->CreatePlanBtn->isEnabled()) << "state 100";
    EXPECT_TRUE(card->CalcBtn->isEnabled());
    EXPECT_EQ(card->CreateBillMIClick(), 0);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Ошибка! Заявка не рассчитана!"));
    closeAll();
}

// The stock card's choice links the smaller of what the line lacks and the
// chosen rest, bound whatever the locale's decimal separator.
class StockChoice : public viewstest::TestView
{
public:
    using TestView::TestView;
    // Shared through a static, because the view is made by the registered factory, out of the
    // test's reach.
    static double &rest()
    {
        static double r = 0;
        return r;
    }
    // Reports the chosen stock line and how much is left on it; the quantity linked must not
    // exceed this rest.
    void StoreSelection() override
    {
        Values().SetValue(QStringLiteral("cdMoveInSel"), 1001);
        Values().SetValue(QStringLiteral("RestInSel"), rest());
    }
};

TEST_F(BillOrdersTest, ProvisionFromStockLinksWhatTheLineLacks)
{
    views::TEntryPoints::instance().RegisterView(views::kStoreCardEntry, [](const QVariantList &) {
        return views::TView::make<StockChoice>(QStringLiteral("ID=0"));
    });
    // Builds an order with one line of 12, of which a stock link below already covers 4, so the
    // line lacks 12 - 4 = 8.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocDate, cdClientSelf, cdClient)"
                           " values (9901, 116, 110, cast('TODAY' as date), 1020, 1030)"));
    asOwner(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, HowManyVisible, DocHowManyVisible)"
                           " values (9902, 9901, 10004, 166, 12, 0)"));
    const int stock = selectInt(QStringLiteral("select min(cdMove) from MoveList where cdDocum = 4200"));
    asOwner(QStringLiteral("insert into MoveLink (cdMoveFrom, cdMoveTo, cdSignLink, HowMany) values (%1, 9902, 7, 4)")
                .arg(stock));
    // A default-constructed QLocale copies the current default, kept here to be put back after the
    // loop. German writes 8.5 as 8,5, and such a comma in a statement's text would split one value
    // into two.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    // A rest of 20 is cut to the lacking 8, and 5 is taken whole. For 8.5 the line is raised to 20
    // and lacks 16, so the fraction is linked whole as well.
    const struct
    {
        double rest;
        double linked;
    } cases[] = {{20, 8}, {5, 5}, {8.5, 8.5}};
    for (const auto &c : cases) {
        // Removes the link made by the pass before and keeps the first one of 4; otherwise the
        // line would lack less than the table of cases assumes. The check below leaves that first
        // link out in the same way.
        asOwner(QStringLiteral("delete from MoveLink where cdMoveTo = 9902 and HowMany <> 4"));
        auto *card = openCard<TOrderNewCardForm>(116, 9901);
        ASSERT_TRUE(card);
        StockChoice::rest() = c.rest;
        if (c.rest == 8.5)
            asOwner(QStringLiteral("update MoveList set HowManyVisible = 20 where cdMove = 9902"));
        // The quantity may have been raised after the card was opened, so the card is brought up
        // to date before it works out what is lacking.
        card->RefreshData();
        viewstest::confirmModalList();
        card->HaveInsertClick();
        EXPECT_DOUBLE_EQ(selectFloat(QStringLiteral("select max(HowMany) from MoveLink where cdMoveTo = 9902"
                                                    " and HowMany <> 4")),
                         c.linked)
            << c.rest;
        closeAll();
    }
    QLocale::setDefault(before);
    // With the need down to 4, the first link covers it alone. No list is confirmed this time,
    // because the message comes in its place.
    asOwner(QStringLiteral("update MoveList set HowManyVisible = 4 where cdMove = 9902"));
    auto *card = openCard<TOrderNewCardForm>(116, 9901);
    ASSERT_TRUE(card);
    card->HaveInsertClick();
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Ошибка! Строка полностью обеспечена"));
    closeAll();
}

// CALC_ORDER: a new order's earlier stock links go first (FLCLEAR 1); a
// calculated one keeps them (0). "Создать заказ" then makes the supply
// order for what is left, linked kind 8.
TEST_F(BillOrdersTest, ASupplyOrderFromAnOrderCarriesItsSumsWithoutVat)
{
    // An order line that holds no price without VAT (priced with neither
    // calculation switch) gives the supply order line one out of its price
    // and VAT rate, as the line calculator would.
    struct Case
    {
        const char *order;
        bool wipeScf;
        double summa, summaScf, summNds;
    };
    const Case cases[] = {
        // З-15: 10 and 20 at 50,00 without VAT.
        {"З-15", false, 1500, 1500, 0},
        // З-1 wiped of its sides without VAT: 200 at 115,00 and 10 at 140,00
        // with 20 % inside: 23 000,00 + 1 400,00 = 24 400,00, without VAT
        // 24 400 / 1,2 = 20 333,33, VAT 4 066,67.
        {"З-1", true, 24400, 20333.333333, 4066.666667},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        // The numbers are Cyrillic in UTF-8, so fromUtf8 is needed where the ASCII literals
        // elsewhere make do with QLatin1String.
        const int order = selectInt(
            QStringLiteral("select cdDocum from DocumRef where DocNumber = '%1'").arg(QString::fromUtf8(c.order)));
        ASSERT_GT(order, 0);
        // Takes away the figures without VAT, so the supply order has to derive them from the
        // price and the rate: 115 / 1,2 = 95,83 for the first line.
        if (c.wipeScf) {
            asOwner(
                QStringLiteral("update MoveList set PriceSCFVisible = null, NDSVisible = null, SummaSCFVisible = null"
                               " where cdDocum = %1")
                    .arg(order));
            // Linked quantities count as provided and would not be ordered again; without the
            // links the full 200 and 10 go into the supply order, as the expected 24 400 assumes.
            asOwner(QStringLiteral(
                        "delete from MoveLink where cdMoveTo in (select cdMove from MoveList where cdDocum = %1)")
                        .arg(order));
        }
        auto *card = openCard<TOrderNewCardForm>(116, order);
        ASSERT_TRUE(card);
        const int plan = card->CreatePlanBtnClick();
        ASSERT_GT(plan, 0) << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
        // One pattern for three sums: %1 takes the column and %2 the new order's key.
        const QString sums = QStringLiteral("select sum(%1) from MoveList where cdDocum = %2");
        EXPECT_NEAR(selectFloat(sums.arg(QStringLiteral("SummaVisible")).arg(plan)), c.summa, 0.005);
        EXPECT_NEAR(selectFloat(sums.arg(QStringLiteral("SummaSCFVisible")).arg(plan)), c.summaScf, 0.005);
        EXPECT_NEAR(selectFloat(sums.arg(QStringLiteral("SummNDSVisible")).arg(plan)), c.summNds, 0.005);
        // The total could look right while a single line lacks its price without VAT, so lines
        // with null or 0 are counted as well.
        EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = %1 and"
                                           " (PriceSCFVisible is null or PriceSCFVisible = 0)")
                                .arg(plan)),
                  0);
        closeAll();
    }
}

// Takes one order through its states: 200 when provided, set back to 100 by hand, 110 when the
// stock covers a part, and 200 again once a supply order makes up the rest.
TEST_F(BillOrdersTest, CalculatingAnOrderAndItsSupplyOrder)
{
    const int order = demoOrder();
    // Counts the links that end at the order's lines, through cdMoveTo; the supply order's side is
    // cdMoveFrom, used further down.
    const int before =
        selectInt(QStringLiteral("select count(*) from MoveLink k join MoveList l on l.cdMove = k.cdMoveTo"
                                 " where l.cdDocum = %1")
                      .arg(order));
    auto *card = openCard<TOrderNewCardForm>(116, order);
    ASSERT_TRUE(card);
    card->CalcBtnClick();
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveLink k join MoveList l on l.cdMove = k.cdMoveTo"
                                       " where l.cdDocum = %1")
                            .arg(order)),
              before)
        << "FLCLEAR 0 keeps the links and finds nothing more";
    EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 200);
    // State 100 makes the order count as new, and the links of kind 8 are removed so that no
    // supply order covers it. The calculation then has just the stock to draw on. The card was
    // open meanwhile and is refreshed first.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 100 where cdDocum = %1").arg(order));
    asOwner(QStringLiteral("delete from MoveLink where cdSignLink = 8 and cdMoveTo in"
                           " (select cdMove from MoveList where cdDocum = %1)")
                .arg(order));
    card->RefreshData();
    card->CalcBtnClick();
    EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 110) << "the stock covers part";
    EXPECT_TRUE(card->CreatePlanBtn->isEnabled());
    const int plan = card->CreatePlanBtnClick();
    ASSERT_GT(plan, 0);
    EXPECT_EQ(selectInt(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(plan)), 119);
    // Joined from the other end, through cdMoveFrom: one link of kind 8 must lead from the supply
    // order's lines to what the stock could not cover.
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveLink k join MoveList l on l.cdMove = k.cdMoveFrom"
                                       " where l.cdDocum = %1 and k.cdSignLink = 8")
                            .arg(plan)),
              1);
    // The supply order now counts as cover, so the same calculation ends at 200, and asking for a
    // further supply order throws.
    card->CalcBtnClick();
    EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 200);
    EXPECT_ANY_THROW(card->CreatePlanBtnClick()) << "Заявка полностью обеспечена";
    closeAll();
}

} // namespace
} // namespace documentstest
