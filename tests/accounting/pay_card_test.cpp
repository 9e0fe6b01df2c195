// The payment order's card on the demo database: the money-card pattern
// (save button, closing, read-only rule, operations), a new order's
// defaults, the journal's type, copies and the print; and what the database
// keeps for the money documents (national sums, author, bank details).
#include "accounting/economy_docum_form.h"
#include "accounting/pay_card_doc.h"
#include "accounting/pay_card_form.h"
#include "controls/db_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "shell/services/script_update_sql.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/document_factory.h"
#include "views/document_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using accounting::TPayCardForm;

// Cards are opened through the document factory, and their data set is edited directly instead of
// through the edit boxes. The results are then read back with separate queries, so a test sees
// what was stored and not only what the card shows.
class PayCardTest : public accountingtest::AccountingTest
{
protected:
    void SetUp() override
    {
        AccountingTest::SetUp();
        // The default currency is a global of the session. A new order takes it, and the test of
        // the defaults expects currency 1, the rouble.
        shell::cdMoneyDefaultGlb = 1;
    }

    void TearDown() override
    {
        // The account last chosen is a global too, and the test of the defaults changes it.
        // Clearing it here works even when a failed ASSERT leaves that test early.
        shell::cdAccountClientSelfGlb = rtl::Variant();
        // One test gives type 21 the payment order's card. The entry is removed here so that it
        // does not reach the next test.
        views::DocumentFactory().Unregister(21);
        AccountingTest::TearDown();
    }

    // Returns the first card found among the open forms, or nullptr. It is only unambiguous while
    // one card is open, so tests that open several close each before the next.
    TPayCardForm *card()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<TPayCardForm *>(form))
                return c;
        return nullptr;
    }

    // The card of a payment order (-1: a new one) as the factory opens it.
    TPayCardForm *open(int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(5, 0, key);
        if (!document)
            return nullptr;
        // Show takes over the document and returns no card to the test, so the form is looked up
        // among the open ones once the pending events have run.
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        return card();
    }

    // Deletes the form instead of closing it, so no save question is asked and unsaved changes are
    // dropped. Tests about closing call CanClose or close() on the form itself.
    void close(TPayCardForm *form)
    {
        delete form;
        viewstest::processEvents();
    }

    // Finds a demo order by its printed number, limited to type 5 because other kinds of documents
    // may bear the same number.
    int demoOrder(const char *number)
    {
        return selectOne(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 5 and DocNumber = :N"),
                         {{QStringLiteral("N"), QLatin1String(number)}})
            .toInt();
    }

    static data::Field &F(TPayCardForm *c, const char *name) { return *c->CardQ->FieldByName(QLatin1String(name)); }

    // Puts the data set into edit mode once and then changes the field, so several fields can be
    // set in a row. On a read-only card Edit throws, and the field stays as it was.
    static void type(TPayCardForm *c, const char *field, const QVariant &value)
    {
        if (!c->CardQ->isEditing())
            c->CardQ->Edit();
        c->CardQ->FieldByName(QLatin1String(field))->setValue(value);
    }
};

// --- the pattern ---------------------------------------------------------------

TEST_F(PayCardTest, SaveIsEnabledExactlyWhileTheCardHasChanges)
{
    TPayCardForm *c = open(demoOrder("200"));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->SaveBtn->isEnabled());
    EXPECT_FALSE(c->SaveMI->isEnabled());
    type(c, "DOCNUMBER", QStringLiteral("200а"));
    EXPECT_TRUE(c->SaveBtn->isEnabled());
    EXPECT_TRUE(c->SaveMI->isEnabled());
    // The save runs inside click(), so the buttons and the database can be checked right after it
    // without running events.
    c->SaveBtn->click();
    EXPECT_FALSE(c->SaveBtn->isEnabled());
    EXPECT_FALSE(c->SaveMI->isEnabled());
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where DocNumber = '200а'")).toInt(), 1);
    close(c);
}

TEST_F(PayCardTest, ClosingAsksAndEachAnswerDoesWhatItSays)
{
    const int order = demoOrder("200");
    // Cancel keeps the card open and No closes it, both leaving number 200 stored. Yes stores the
    // new number and closes, unless the save fails: then the card stays open and 200 remains in
    // the database.
    const struct
    {
        ui::Button answer;
        bool failingSave;
        bool closes;
        const char *stored;
    } cases[] = {
        {ui::Button::Cancel, false, false, "200"},
        {ui::Button::No, false, true, "200"},
        {ui::Button::Yes, false, true, "201-копия"},
        {ui::Button::Yes, true, false, "200"},
    };
    for (const auto &c : cases) {
        TPayCardForm *form = open(order);
        ASSERT_TRUE(form);
        type(form, "DOCNUMBER", QStringLiteral("201-копия"));
        if (c.failingSave)
            // A header the database refuses: the save fails, nothing is lost.
            type(form, "CDCLIENT", 999999);
        answerer.answer(c.answer);
        // The list of messages grows through all the cases, so its length is noted first. The
        // question is read at that index and not from the end, because a failed save may add
        // messages after it.
        const int asked = static_cast<int>(answerer.messages().size());
        bool closes = false;
        try {
            // A refused save may come out as false or as an exception, and both count as a card
            // that stays open.
            closes = form->CanClose();
        } catch (const std::exception &) {
            closes = false; // the error window of the event loop's guard
        }
        ASSERT_GT(static_cast<int>(answerer.messages().size()), asked);
        const ui::MessageRequest &question = answerer.messages().at(static_cast<size_t>(asked));
        EXPECT_EQ(question.caption, QStringLiteral("Документ был изменен"));
        EXPECT_EQ(question.text, QStringLiteral("Сохранить изменения"));
        EXPECT_EQ(closes, c.closes) << static_cast<int>(c.answer) << c.failingSave;
        EXPECT_EQ(selectOne(QStringLiteral("select DocNumber from DocumRef where cdDocum = %1").arg(order)).toString(),
                  QString::fromUtf8(c.stored));
        if (c.failingSave) {
            EXPECT_TRUE(form->IsModified()) << "the changes stay for the user to mend";
        }
        close(form);
        // Put the number back for the next case.
        support::runAsOwner(databasePath(),
                            QStringLiteral("update DocumRef set DocNumber = '200' where cdDocum = %1").arg(order));
    }
}

TEST_F(PayCardTest, AnOrderSavedByClosingShowsInTheOpenJournal)
{
    views::ShowDocumentList(5, 0, QString());
    viewstest::processEvents();
    views::TDocumentListForm *list = journal(5, 0);
    ASSERT_TRUE(list);
    list->NewBtnClick();
    viewstest::processEvents();
    TPayCardForm *c = card();
    ASSERT_TRUE(c);
    // Dated inside the journal's period.
    type(c, "DOCDATE", list->ListQ->ParamByName(QStringLiteral("FromDate")).Value());
    type(c, "DOCNUMBER", QStringLiteral("778"));
    type(c, "CDCLIENT", 4001);
    type(c, "SUMMADOCUMVISIBLE", 900);
    answerer.answer(ui::Button::Yes);
    // This is the form's own close(), not the helper above: it asks the question, and the queued
    // Yes saves the new order on the way out.
    ASSERT_TRUE(c->close());
    viewstest::processEvents();
    const int key =
        selectOne(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 5 and DocNumber = '778'")).toInt();
    ASSERT_GT(key, 0);
    // The journal is looked up again instead of trusting the pointer taken before the save. The
    // test itself does not refresh it, so finding the key means that the save did.
    list = journal(5, 0);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->ListQ->Locate(QStringLiteral("CDDOCUM"), key));
}

TEST_F(PayCardTest, AnotherUsersOrderIsReadOnlyUnlessAlienDocumentsMayChange)
{
    // Order 200 is the accountant's (1102); the administrator's group would
    // always be allowed, so the session is an ordinary user's.
    shell::cdClientUserGroupGlb = 101;
    for (const int alienAllowed : {0, 1}) {
        // The option is held as the value of a generator, and its sense is reversed: 0 lets users
        // change the documents of others, 1 forbids it. It is set before the card opens, as the
        // card is expected to open read-only already.
        asOwner(QStringLiteral("set generator OPT_CHG_ALIEN_DOCUM to %1").arg(alienAllowed ? 0 : 1));
        TPayCardForm *c = open(demoOrder("200"));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->ReadOnly(), !alienAllowed);
        const int asked = static_cast<int>(answerer.messages().size());
        bool refused = false;
        try {
            // Abort ends the edit after the reason has been shown in a message, so the test checks
            // both the exception and the text, which names the owner of the document.
            c->CardQ->Edit();
        } catch (const data::Abort &) {
            refused = true;
        }
        EXPECT_EQ(refused, !alienAllowed);
        if (!alienAllowed) {
            ASSERT_GT(static_cast<int>(answerer.messages().size()), asked);
            EXPECT_EQ(answerer.messages().back().text,
                      QStringLiteral("Этот документ может изменять только Бухгалтерова Мария Ивановна"));
        }
        close(c);
    }
}

TEST_F(PayCardTest, AKeyWithoutHeaderIsRefusedNotOpenedAsNew)
{
    // Creating the document succeeds even for a key that does not exist. The refusal comes from
    // Show, so the ASSERT on the document must pass before the try block.
    views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(5, 0, 999);
    ASSERT_TRUE(document);
    try {
        views::TView::Show(std::move(document));
        FAIL() << "opened";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет документа с кодом 999"));
    }
    viewstest::processEvents();
    // The failed opening must not leave a half-built card among the open forms.
    EXPECT_EQ(card(), nullptr);
}

TEST_F(PayCardTest, OperationsAskTheSaveQuestionFirst)
{
    TPayCardForm *c = open(demoOrder("200"));
    ASSERT_TRUE(c);
    type(c, "DOCNUMBER", QStringLiteral("202"));
    // Cancel leaves the card open with its change, so the second trigger below asks the same
    // question again. This time Yes stores number 202 first and then opens the operations.
    answerer.answer(ui::Button::Cancel);
    c->EconomyMI->trigger();
    viewstest::processEvents();
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
    const auto economyWindow = [] {
        for (views::TViewForm *form : viewstest::openForms())
            if (qobject_cast<accounting::TEconomyDocumNewForm *>(form))
                return true;
        return false;
    };
    EXPECT_FALSE(economyWindow()) << "Cancel keeps the card and opens nothing";
    answerer.answer(ui::Button::Yes);
    c->EconomyMI->trigger();
    viewstest::processEvents();
    EXPECT_TRUE(economyWindow());
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where DocNumber = '202'")).toInt(), 1);
}

// --- the payment order ---------------------------------------------------------

TEST_F(PayCardTest, ANewOrderTakesItsDefaultsAndTheFirmsOwnAccount)
{
    // The last account chosen in the session may be another party's; only
    // the firm's own counts (2 is ООО «Ромашка»'s main one, 4002 a client's).
    for (const int lastChosen : {0, 4002, 2}) {
        // 0 stands for no account chosen and becomes an empty variant. All three passes must end
        // with account 2: the first by default, the second because 4002 is not the firm's, the
        // third because 2 is.
        shell::cdAccountClientSelfGlb = lastChosen ? rtl::Variant(lastChosen) : rtl::Variant();
        TPayCardForm *c = open(-1);
        ASSERT_TRUE(c);
        // Only the date is compared, since the field may carry a time as well.
        EXPECT_EQ(rtl::dateOf(F(c, "DOCDATE").AsDateTime()), QDate::currentDate());
        EXPECT_EQ(F(c, "ORDERPAY").AsInteger(), 5);
        EXPECT_EQ(F(c, "SIGNPLAT").AsString(), QStringLiteral("Электронно"));
        EXPECT_EQ(F(c, "CDCLIENTSELF").AsInteger(), 1010);
        EXPECT_EQ(F(c, "CDACCOUNTCLIENTSELF").AsInteger(), 2) << lastChosen;
        EXPECT_EQ(F(c, "SENDBANK").AsString(), QStringLiteral("ПАО «Первый банк»"));
        EXPECT_EQ(F(c, "SENDBANKCITY").AsString(), QStringLiteral("Москва"));
        EXPECT_DOUBLE_EQ(F(c, "NDS_P").AsFloat(), 20) << "constants/nds of the demo";
        EXPECT_EQ(F(c, "CDMONEY").AsInteger(), 1);
        EXPECT_EQ(c->MoneyCB->currentText(), QStringLiteral("Российский рубль"));
        EXPECT_TRUE(F(c, "DOCNUMBER").AsString().isEmpty()) << "no counter numbers a money document";
        close(c);
    }
    // Set only after the loop, which needs the built-in priority 5. The card opened next takes 3
    // from the option.
    setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("PlatOrderPay"), QStringLiteral("3"));
    TPayCardForm *c = open(-1);
    ASSERT_TRUE(c);
    EXPECT_EQ(F(c, "ORDERPAY").AsInteger(), 3);
    close(c);
}

TEST_F(PayCardTest, ACommaOrASlashTypedAsTheVatRateIsAPoint)
{
    TPayCardForm *c = open(-1);
    ASSERT_TRUE(c);
    // The card is shown explicitly because the typed keys and the change of focus below act on
    // visible widgets.
    c->show();
    for (const char *typed : {"18/5", "18,5"}) {
        c->NDSPE->setFocus();
        // Selecting the old text makes the typed keys replace it, so the second pass does not add
        // to the 18.5 left by the first.
        c->NDSPE->selectAll();
        QTest::keyClicks(c->NDSPE, QLatin1String(typed));
        EXPECT_EQ(c->NDSPE->text(), QStringLiteral("18.5")) << typed;
    }
    // The box hands its text to the field when it loses the focus, so the focus is moved before
    // the field is read. Until then only the text of the box can be checked.
    c->SummaE->setFocus();
    viewstest::processEvents();
    EXPECT_DOUBLE_EQ(F(c, "NDS_P").AsFloat(), 18.5);
    close(c);
}

TEST_F(PayCardTest, AnOrderFromACashJournalIsSavedAsAPaymentOrderAndReopensWithItsDetails)
{
    // The receipts' journal with the payment order's card in place of its own.
    views::DocumentFactory().Unregister(21);
    // The card now opens from a journal of type 21 although it is a payment order, which makes the
    // journal's type and the card's own type differ.
    views::DocumentFactory().Register(21, views::documentClass<accounting::TPayCardDoc>());
    views::ShowDocumentList(21, 0, QString());
    viewstest::processEvents();
    views::TDocumentListForm *list = journal(21, 0);
    ASSERT_TRUE(list);
    list->NewBtnClick();
    viewstest::processEvents();
    TPayCardForm *c = card();
    ASSERT_TRUE(c);
    type(c, "DOCNUMBER", QStringLiteral("777"));
    type(c, "CDCLIENT", 4001);
    type(c, "CDACCOUNTCLIENT", 4002);
    type(c, "SUMMADOCUMVISIBLE", 1200);
    type(c, "REASON", QStringLiteral("За товар"));
    c->SaveBtn->click();
    // A new order has no key until it is saved, so a key above 0 shows that the insert went
    // through.
    const int key = c->DocumentKey();
    ASSERT_GT(key, 0);
    // The stored type is the card's own 5, not the journal's 21, and the identity of the open card
    // agrees with it. Reopening the order as type 5 below depends on this.
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(key)).toInt(), 5);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from Plat where cdDocum = %1").arg(key)).toInt(), 1);
    EXPECT_EQ(c->Identity().DocType, 5);
    close(c);

    c = open(key);
    ASSERT_TRUE(c);
    EXPECT_EQ(F(c, "REASON").AsString(), QStringLiteral("За товар"));
    EXPECT_EQ(F(c, "ORDERPAY").AsInteger(), 5);
    // The client's second account was chosen, so the number and the city must be that account's
    // and not those of the main one.
    EXPECT_EQ(F(c, "RECVRASACCOUNT").AsString(), QStringLiteral("40702812000000004002")) << "the account chosen";
    EXPECT_EQ(F(c, "RECVBANKCITY").AsString(), QStringLiteral("Тверь"));
    EXPECT_EQ(F(c, "CLIENTEMPLOYEE").AsString().trimmed(), QStringLiteral("Администраторов Алексей Петрович"))
        << "the author the database filled in";
    close(c);
}

TEST_F(PayCardTest, AJournalCopyOpensAndSaves)
{
    const int order = demoOrder("200");
    views::ShowDocumentList(5, 0, QString());
    viewstest::processEvents();
    views::TDocumentListForm *list = journal(5, 0);
    ASSERT_TRUE(list);
    // The copy is made from the row the journal stands on, so the position is set and checked
    // before the button is pressed.
    list->ReopenAt(order);
    ASSERT_EQ(list->CurrentDocum(), order);
    // "Копировать документ с текущей датой?" No: the copy keeps the order's
    // date, inside the journal's period.
    answerer.answer(ui::Button::No);
    list->CopyBtnClick();
    const int copy = list->CurrentDocum();
    ASSERT_GT(copy, 0);
    ASSERT_NE(copy, order) << "the journal stands on the copy";
    // The payment details live in a table of their own, and the copy needs its own row there.
    // Sharing the original's would let an edit of one change the other.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from Plat where cdDocum = %1").arg(copy)).toInt(), 1);

    list->EditBtnClick();
    viewstest::processEvents();
    TPayCardForm *c = card();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->DocumentKey(), copy);
    // The dates are compared inside the database: the join gives one row if the copy has the date
    // of the order and none if it has not.
    EXPECT_EQ(count(QStringLiteral("select C.cdDocum from DocumRef C join DocumRef O on O.DocDate = C.DocDate "
                                   "where C.cdDocum = %1 and O.cdDocum = %2")
                        .arg(copy)
                        .arg(order)),
              1)
        << "the order's date";
    EXPECT_EQ(F(c, "REASON").AsString(),
              QStringLiteral("Оплата по счёту № 15 за товар. В том числе НДС 20% - 2000.00"));
    EXPECT_EQ(F(c, "RECVRASACCOUNT").AsString(), QStringLiteral("40702811000000004001"));
    type(c, "DOCNUMBER", QStringLiteral("203"));
    type(c, "REASON", QStringLiteral("Оплата по счёту № 16"));
    // The question about a zero sum comes only when the sum is zero, so the answer is queued only
    // then. One left in the queue could be taken by a later question.
    if (std::abs(F(c, "SUMMADOCUMVISIBLE").AsFloat()) < 0.005)
        answerer.answer(ui::Button::Yes); // the copy's sum of 0,00 is asked about
    c->SaveBtn->click();
    EXPECT_FALSE(c->IsModified());
    EXPECT_EQ(selectOne(QStringLiteral("select P.Reason from Plat P join DocumRef D on D.cdDocum = P.cdDocum "
                                       "where D.cdDocum = %1 and D.DocNumber = '203' and D.cdSignDocum = 5")
                            .arg(copy))
                  .toString(),
              QStringLiteral("Оплата по счёту № 16"));
    EXPECT_EQ(selectOne(QStringLiteral("select Reason from Plat where cdDocum = %1").arg(order)).toString(),
              QStringLiteral("Оплата по счёту № 15 за товар. В том числе НДС 20% - 2000.00"))
        << "the original keeps its own";
    close(c);
}

TEST_F(PayCardTest, AnOrderSavedWithoutItsOwnRowOpensAsItselfAndGetsIt)
{
    // An order written by an older program: no Plat row, no initiator, no
    // template, no account.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient,"
                           " cdClientUser) values (5555, 5, '55', 'TODAY', 1010, 4001, 1101)"));
    // The order has a header and no payment row. It must open as document 55 and not as a new one,
    // with the receiver's bank details taken from the main account.
    TPayCardForm *c = open(5555);
    ASSERT_TRUE(c);
    EXPECT_EQ(F(c, "DOCNUMBER").AsString(), QStringLiteral("55"));
    EXPECT_EQ(F(c, "RECVRASACCOUNT").AsString(), QStringLiteral("40702811000000004001")) << "the main account";
    type(c, "REASON", QStringLiteral("Долг"));
    answerer.answer(ui::Button::Yes); // an order of 0,00: asked, and saved on Yes
    c->SaveBtn->click();
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Сумма документа равна 0,00. Сохранить документ с нулевой суммой?"));
    // Reading the reason from Plat proves that the save inserted the row the order did not have;
    // an update alone would have changed nothing.
    EXPECT_EQ(selectOne(QStringLiteral("select Reason from Plat where cdDocum = 5555")).toString(),
              QStringLiteral("Долг"));
    close(c);
}

TEST_F(PayCardTest, ASubdivisionChosenAsSenderMakesItsFirmTheSender)
{
    TPayCardForm *c = open(-1);
    ASSERT_TRUE(c);
    type(c, "CDCLIENTSELF", 4031); // the shop of ООО «Ромашка»
    // Stands in for the choice from the list, which would supply the firm of the chosen
    // subdivision. The change handler then reads it and replaces 4031 by 1010.
    c->SenderC->Values().SetValue(QStringLiteral("cdClientGR1"), rtl::Variant(1010));
    c->SenderEChange();
    EXPECT_EQ(F(c, "CDCLIENTSELF").AsInteger(), 1010);
    close(c);
}

TEST_F(PayCardTest, AReceiverOrAccountChosenShowsThatAccountsBank)
{
    TPayCardForm *c = open(-1);
    ASSERT_TRUE(c);
    // The steps run on one card, and each starts from what the one before left. In the third,
    // account 4003 belongs to another client, and the card goes back to the main account 4001, not
    // to 4002, which was set just before.
    const struct
    {
        const char *field;
        int value;
        int account;
        const char *city;
    } steps[] = {
        {"CDCLIENT", 4001, 4001, "Москва"},        // a key typed: the main account
        {"CDACCOUNTCLIENT", 4002, 4002, "Тверь"},  // the client's second one
        {"CDACCOUNTCLIENT", 4003, 4001, "Москва"}, // another client's: the main one again
        {"CDCLIENT", 4051, 0, ""},                 // an employee without accounts
    };
    for (const auto &step : steps) {
        type(c, step.field, step.value);
        // An account that was cleared reads as 0, which is how the employee without accounts is
        // checked.
        EXPECT_EQ(F(c, "CDACCOUNTCLIENT").AsInteger(), step.account) << step.field << step.value;
        EXPECT_EQ(F(c, "RECVBANKCITY").AsString(), QString::fromUtf8(step.city)) << step.field << step.value;
    }
    close(c);
}

// --- the database --------------------------------------------------------------

TEST_F(PayCardTest, NationalSumsFollowTheShownSumsAndTheRate)
{
    const int order = demoOrder("200");
    // Both national sums are the shown ones times the rate: 100 at 90.5 gives 9050, and its VAT of
    // 20 gives 1810. With rate 0 the sums are taken over unchanged instead of becoming zero.
    const struct
    {
        double visible, nds, rate;
        double summa, ndsRub;
    } cases[] = {
        {12000, 2000, 1, 12000, 2000}, {100, 20, 90.5, 9050, 1810}, {100, 20, 0, 100, 20}, // no rate counts as 1
    };
    for (const auto &c : cases) {
        // The row is updated by plain SQL without the card, so the national sums can only have
        // been worked out by the database.
        support::runAsOwner(databasePath(),
                            QStringLiteral("update DocumRef set SummaDocumVisible = %1, NDSVisible = %2,"
                                           " MoneyRate = %3 where cdDocum = %4")
                                .arg(c.visible)
                                .arg(c.nds)
                                .arg(c.rate)
                                .arg(order));
        EXPECT_DOUBLE_EQ(
            selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(order)).toDouble(),
            c.summa);
        EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select NDS from DocumRef where cdDocum = %1").arg(order)).toDouble(),
                         c.ndsRub);
    }
    // A goods document's sum is its lines', not derived here.
    support::runAsOwner(databasePath(), QStringLiteral("update DocumRef set MoneyRate = 2 where cdDocum = 100"));
    // With a rate of 2 a derived sum would have changed; the goods document keeps its 12500.
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = 100")).toDouble(),
                     12500);
}

TEST_F(PayCardTest, ANewDocumentsAuthorIsTheSessionsUser)
{
    // Runs on the session's own connection and not as the owner, because the author is taken from
    // the user who is logged in. The insert names neither column, so both must be filled in by the
    // database.
    data::Query q(db());
    q.setSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, cdClientSelf) "
                            "values (5556, 5, 'TODAY', 1010)"));
    q.ExecSQL();
    EXPECT_EQ(selectOne(QStringLiteral("select cdClientEmployee from DocumRef where cdDocum = 5556")).toInt(),
              kAdminKey);
    EXPECT_EQ(selectOne(QStringLiteral("select cdClientUser from DocumRef where cdDocum = 5556")).toInt(), kAdminKey);
    // In SQL a comparison with null is not true, so documents that have either column empty are
    // not counted as differing.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where cdSignDocum in (1, 2, 5) and "
                                       "cdClientEmployee <> cdClientUser"))
                  .toInt(),
              0)
        << "the demo's documents are their users'";
}

TEST_F(PayCardTest, BankDetailsAreTheChosenAccountsWhenTheyAreThePartysElseTheMainOnes)
{
    // Each account is written straight into the header, then the view is asked which number it
    // shows. 4002 belongs to client 4001 and is kept; 0 and 4003 both lead to the main account.
    const struct
    {
        int account;
        const char *number;
    } cases[] = {
        {4002, "40702812000000004002"}, // the receiver's second account
        {0, "40702811000000004001"},    // none: the main one
        {4003, "40702811000000004001"}, // another client's: the main one
    };
    const int order = demoOrder("200");
    for (const auto &c : cases) {
        support::runAsOwner(
            databasePath(),
            QStringLiteral("update DocumRef set cdClient = 4001, cdAccountClient = %1 where cdDocum = %2")
                .arg(c.account)
                .arg(order));
        EXPECT_EQ(
            selectOne(QStringLiteral("select Account from Docum_Rekviz_Info where cdDocum = %1").arg(order)).toString(),
            QLatin1String(c.number))
            << c.account;
    }
    // The sender's side is checked once after the loop: the changes to the receiver's account must
    // not have touched it.
    EXPECT_EQ(
        selectOne(QStringLiteral("select AccountSelf from Docum_Rekviz_Info where cdDocum = %1").arg(order)).toString(),
        QStringLiteral("40702810400000000002"));
}

TEST_F(PayCardTest, TheDocumentHeaderOfAMoneyDocumentIsItsOwn)
{
    // Order 201 names the supplier's second account and has no goods lines.
    const int order = demoOrder("201");
    asOwner(QStringLiteral("update DocumRef set P1 = '1', P2 = 'договор' where cdDocum = %1").arg(order));
    // The procedure is queried like a table, and each check below puts one column in front of this
    // text. Every check therefore runs it again and sees the header as it is at that moment.
    const QString from = QStringLiteral(" from GET_DOCUM(%1, '')").arg(order);
    // The three figures belong together: 3600 includes VAT of 600, which is 20 per cent of the
    // remaining 3000.
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select SummaDocumVisible") + from).toDouble(), 3600);
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select NDS") + from).toDouble(), 600);
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select NDS_P") + from).toDouble(), 20);
    EXPECT_EQ(selectOne(QStringLiteral("select cdAccountClient") + from).toInt(), 4007);
    EXPECT_EQ(selectOne(QStringLiteral("select Account") + from).toString(), QStringLiteral("40702817000000004007"));
    EXPECT_EQ(selectOne(QStringLiteral("select P1") + from).toString(), QStringLiteral("1"));
    EXPECT_EQ(selectOne(QStringLiteral("select P2") + from).toString(), QStringLiteral("договор"));
    // Without an account of its own the client's main one.
    asOwner(QStringLiteral("update DocumRef set cdAccountClient = 4003 where cdDocum = %1").arg(order));
    // Account 4003 is not one of this client's, so the header gives the client's main account 4006
    // in its place, although the row itself still names 4003.
    EXPECT_EQ(selectOne(QStringLiteral("select cdAccountClient") + from).toInt(), 4006);
}

TEST_F(PayCardTest, TheDocumentHeaderCarriesTheDeliveryOfAnInvoice)
{
    const int invoice = selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = 2")).toInt();
    ASSERT_GT(invoice, 0);
    // The statement changes the delivery row if the invoice has one and inserts it otherwise, so
    // the test does not depend on what the demo data holds for this invoice.
    asOwner(QStringLiteral("update or insert into MoveOrderRef (cdDocum, Car, CarStateNumber, RoadPaper, cdSignSupply,"
                           " cdClientAutoFirm, CarPrice) values (%1, 'ГАЗель', 'А123ВС77', 'ПЛ-5', 1, 4001, 1500)"
                           " matching (cdDocum)")
                .arg(invoice));
    data::Query q(db());
    q.setSQL(QStringLiteral("select Car, CarStateNumber, RoadPaper, cdSignSupply, cdClientAutoFirm, ClientAutoFirm, "
                            "CarPrice from GET_DOCUM(:D, '')"));
    q.ParamByName(QStringLiteral("D")).setAsInteger(invoice);
    q.Open();
    // Checked before any field is read, so that an empty result ends the test here instead of
    // failing on each column.
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName(QStringLiteral("CAR"))->AsString(), QStringLiteral("ГАЗель"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CARSTATENUMBER"))->AsString(), QStringLiteral("А123ВС77"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ROADPAPER"))->AsString(), QStringLiteral("ПЛ-5"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDSIGNSUPPLY"))->AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDCLIENTAUTOFIRM"))->AsInteger(), 4001);
    // The row stores only the key of the carrier, so the name must have been looked up by the
    // procedure. It is compared with the client table and not with fixed text.
    EXPECT_EQ(q.FieldByName(QStringLiteral("CLIENTAUTOFIRM"))->AsString(),
              selectOne(QStringLiteral("select Client from ClientRef where cdClient = 4001")).toString());
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("CARPRICE"))->AsFloat(), 1500);
}

} // namespace
