// The payment statement (63) and its line view (65) on the demo database:
// the line checks, new lines from the employee list, the expense order made
// from it, the lines frozen by "WarVedExclusiv", the close check over all its
// expense orders; and what the database keeps for them (the lines' links and
// total, the copy into an expense order, the delete with its lines).
#include "accounting/war_card_form.h"
#include "accounting/war_ved_str_form.h"
#include "accounting/warrant_ved_form.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/client_list_form.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/document_factory.h"
#include "views/document_list.h"

#include <QAction>
#include <QDate>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using accounting::TWarrantVedForm;

// Fixture shared by the tests of both forms. Its helpers drive the real windows: a statement is
// started from its journal and a line from the employee list, while selects read the database
// directly to check what was stored. The form helpers return null when a window did not open, so a
// test asserts the pointer before using it.
class WarrantVedTest : public accountingtest::AccountingTest
{
protected:
    // Goes through the journal's own "new" button, so the journal stays open behind the statement.
    // Events are processed after each step because the next one looks up a window which that step
    // opened.
    TWarrantVedForm *newStatement()
    {
        views::ShowDocumentList(63, 0, QString());
        viewstest::processEvents();
        views::TDocumentListForm *list = journal(63, 0);
        if (!list)
            return nullptr;
        list->NewBtnClick();
        viewstest::processEvents();
        return openForm<TWarrantVedForm>();
    }

    int demoStatement()
    {
        // The lowest key is the oldest statement, so statements added by a test do not change the
        // choice as long as keys grow. With no statement at all, min gives null, which reads as 0.
        return selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = 63")).toInt();
    }

    int orders(int statement)
    {
        // Lines hang on the same parent as orders, so the kind 22 filter is what keeps them out of
        // the count.
        return selectOne(QStringLiteral("select count(*) from DocumRef where cdDocumParent = %1 and cdSignDocum = 22")
                             .arg(statement))
            .toInt();
    }

    // "Новый" with the employee chosen in the client list.
    void addLine(TWarrantVedForm *c, int employee)
    {
        // The handler has to be in place before the click, since the list appears while the click
        // is being handled. It picks the employee by key and confirms the choice as a user would.
        accountingtest::whenShown<masterdata::TClientListForm>([employee](masterdata::TClientListForm &list) {
            list.ListQ->Locate(QStringLiteral("CDCLIENT"), employee);
            list.SelectMIClick();
        });
        // The new line is left in insert state and not yet posted, so the caller can go on to fill
        // in its sum.
        c->NewBtnClick();
        viewstest::processEvents();
    }

    // A new statement saved with one line of the storekeeper's.
    TWarrantVedForm *savedStatement(double sum)
    {
        TWarrantVedForm *c = newStatement();
        if (!c)
            return nullptr;
        addLine(c, 1103);
        L(c, "SUMMADOCUMVISIBLE").setAsFloat(sum);
        // The line is still unposted here, so this one click has to store it together with the
        // statement.
        c->SaveBtn->click();
        return c;
    }

    static data::Field &H(controls::TKivQuery *q, const char *name) { return *q->FieldByName(QLatin1String(name)); }

    // Reads the current row of the lines query, so right after addLine it means the new line.
    static data::Field &L(TWarrantVedForm *c, const char *name)
    {
        return *c->KassaWarListQ->FieldByName(QLatin1String(name));
    }
};

TEST_F(WarrantVedTest, NewLinesComeFromTheEmployeeListAndTheDatabaseTotalsThem)
{
    TWarrantVedForm *c = newStatement();
    ASSERT_TRUE(c);
    addLine(c, 1103);
    // A line is stored with its statement's key as parent, so the header needs a key before a line
    // can exist.
    ASSERT_GT(c->DocumentKey(), 0) << "the statement saved before its first line";
    ASSERT_EQ(c->KassaWarListQ->State(), data::DataSetState::Insert);
    EXPECT_EQ(L(c, "CDCLIENT").AsInteger(), 1103);
    EXPECT_EQ(L(c, "CLIENT").AsString().trimmed(), QStringLiteral("Кладовщиков Пётр Сергеевич"));
    ASSERT_TRUE(c->ListG->selectedField());
    EXPECT_EQ(c->ListG->selectedField()->FieldName(), QStringLiteral("SUMMADOCUMVISIBLE"))
        << "the input goes to the sum";
    L(c, "SUMMADOCUMVISIBLE").setAsFloat(4000);
    // The first line is still in insert state at this point. Starting the second has to post it,
    // otherwise the count below would be 1 instead of 2.
    addLine(c, 1104);
    L(c, "SUMMADOCUMVISIBLE").setAsFloat(3500);
    c->SaveBtn->click();
    const int key = c->DocumentKey();
    // The join asks for both ties of a line, its DocumLink row to the statement and its
    // cdDocumParent. A line lacking either one drops out of the count.
    EXPECT_EQ(count(QStringLiteral("select D.cdDocum from DocumRef D join DocumLink L on L.cdDocumFrom = D.cdDocum and "
                                   "L.cdDocumTo = %1 where D.cdSignDocum = 65 and D.cdDocumParent = %1")
                        .arg(key)),
              2);
    // 4000 + 3500 = 7500, read from the stored header first and from the open card next, so a
    // total that is right in the database but stale on screen is told apart.
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdDocum = %1").arg(key)).toDouble(),
        7500);
    EXPECT_DOUBLE_EQ(H(c->CardQ, "SUMMADOCUMVISIBLE").AsFloat(), 7500) << "the card shows the database's total";
    closeForms();
}

TEST_F(WarrantVedTest, TheOpenJournalListsANewStatementHoweverItIsSaved)
{
    // By the save button, and by closing the window with "Yes".
    for (const bool byClosing : {false, true}) {
        TWarrantVedForm *c = newStatement();
        ASSERT_TRUE(c);
        // Dated inside the journal's period.
        c->CardQ->Edit();
        // The first day of the period is inside the journal's filter by definition. With a date
        // outside it the row would be missing from the list for a reason that has nothing to do
        // with saving.
        H(c->CardQ, "DOCDATE").setValue(journal(63, 0)->ListQ->ParamByName(QStringLiteral("FromDate")).Value());
        addLine(c, 1103);
        L(c, "SUMMADOCUMVISIBLE").setAsFloat(byClosing ? 1500 : 2500);
        // The key is taken while the form is still open, because the closing branch gives the form
        // up before the journal is searched.
        const int key = c->DocumentKey();
        ASSERT_GT(key, 0);
        if (byClosing) {
            // The answer is queued first, since the question comes up inside close().
            answerer.answer(ui::Button::Yes);
            ASSERT_TRUE(c->close());
        } else {
            c->SaveBtn->click();
        }
        viewstest::processEvents();
        views::TDocumentListForm *list = journal(63, 0);
        ASSERT_TRUE(list);
        // The search runs in the journal that was open all along, without reopening it, so the row
        // can be found only if saving brought the list up to date.
        EXPECT_TRUE(list->ListQ->Locate(QStringLiteral("CDDOCUM"), key)) << (byClosing ? "closing" : "save button");
        closeForms();
    }
}

TEST_F(WarrantVedTest, ALineWithoutSumOrEmployeeStaysInEditWithItsMessage)
{
    // Each case breaks one rule and satisfies the other, so the message shows which check refused
    // the line. An empty sum has to be refused just like zero.
    const struct
    {
        QVariant sum;
        int client;
        const char *message;
    } cases[] = {
        {0.0, 1103, "Сумма определена неверно!"},
        {-10.0, 1103, "Сумма определена неверно!"},
        {QVariant(), 1103, "Сумма определена неверно!"},
        {500.0, 0, "Не определен \"Сотрудник\"!"},
    };
    TWarrantVedForm *c = newStatement();
    ASSERT_TRUE(c);
    for (const auto &k : cases) {
        // The row is appended straight to the query, past the employee list, because the list
        // could not produce a line without an employee.
        c->KassaWarListQ->Append();
        L(c, "SUMMADOCUMVISIBLE").setValue(k.sum);
        L(c, "CDCLIENT").setAsInteger(k.client);
        // Counting the messages beforehand proves that the last one belongs to this post and not
        // to the previous case, which may have had the same text.
        const auto asked = answerer.messages().size();
        EXPECT_THROW(c->KassaWarListQ->Post(), data::Abort);
        ASSERT_GT(answerer.messages().size(), asked);
        EXPECT_EQ(answerer.messages().back().text, QString::fromUtf8(k.message));
        // The refused row must survive with its values so the user can correct it. Cancel then
        // drops it, giving the next case a fresh row.
        EXPECT_EQ(c->KassaWarListQ->State(), data::DataSetState::Insert) << k.message;
        c->KassaWarListQ->Cancel();
    }
    closeForms();
}

TEST_F(WarrantVedTest, TheExpenseOrderIsMadeAndOpenedAndASecondOneOnlyAfterTheQuestion)
{
    TWarrantVedForm *c = savedStatement(2000);
    ASSERT_TRUE(c);
    const int key = c->DocumentKey();
    c->WarOutMI->trigger();
    viewstest::processEvents();
    ASSERT_EQ(orders(key), 1);
    auto *order = openForm<accounting::TWarCardForm>();
    ASSERT_TRUE(order) << "the order's card opens";
    EXPECT_EQ(
        order->DocumentKey(),
        selectOne(QStringLiteral("select cdDocum from DocumRef where cdDocumParent = %1 and cdSignDocum = 22").arg(key))
            .toInt());
    EXPECT_EQ(order->Kind(), 22);
    EXPECT_FALSE(c->NewBtn->isEnabled()) << "the lines freeze once the order exists";

    // "No" has to come first: it leaves the single order, and "Yes" then raises the count to 2. In
    // the reverse order both counts would be 2.
    for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
        answerer.answer(answer);
        c->WarOutMI->trigger();
        viewstest::processEvents();
        EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Расходный ордер(а) уже есть. Продолжить?"));
        EXPECT_EQ(orders(key), answer == ui::Button::Yes ? 2 : 1);
    }
    closeForms();
}

TEST_F(WarrantVedTest, AFailedSaveMakesNoExpenseOrder)
{
    TWarrantVedForm *c = savedStatement(2000);
    ASSERT_TRUE(c);
    const int key = c->DocumentKey();
    // A header the database refuses: the statement cannot be saved.
    c->CardQ->Edit();
    // Making an order saves the statement first, so a client key the database rejects stops the
    // action before any order is written.
    H(c->CardQ, "CDCLIENT").setAsInteger(999999);
    c->WarOutMI->trigger();
    viewstest::processEvents();
    EXPECT_EQ(orders(key), 0);
    EXPECT_EQ(openForm<accounting::TWarCardForm>(), nullptr);
    EXPECT_TRUE(c->IsModified()) << "the changes stay for the user to mend";
    closeForms();
}

TEST_F(WarrantVedTest, LinesStayOpenAfterTheOrderOnlyWithWarVedExclusiv)
{
    for (const char *exclusive : {"0", "1"}) {
        // The option is set before the statement is opened, so the form starts with it. The demo
        // statement already has an expense order, which is what freezes its lines under "0".
        setOption(1010, QStringLiteral("General"), QStringLiteral("WarVedExclusiv"), QLatin1String(exclusive));
        TWarrantVedForm *c = showDocument<TWarrantVedForm>(63, demoStatement());
        ASSERT_TRUE(c);
        const bool open = QLatin1String(exclusive) == QLatin1String("1");
        EXPECT_EQ(c->NewBtn->isEnabled(), open) << exclusive;
        EXPECT_EQ(c->NewMI->isEnabled(), open) << exclusive;
        EXPECT_EQ(c->ListG->Editing(), open) << exclusive;
        closeForms();
    }
}

TEST_F(WarrantVedTest, ClosingComparesTheTotalWithAllItsExpenseOrders)
{
    const int statement = demoStatement();
    const int first =
        selectOne(
            QStringLiteral("select cdDocum from DocumRef where cdDocumParent = %1 and cdSignDocum = 22").arg(statement))
            .toInt();
    // The statement's total is 27000. One order of 27000 or two of 15000 + 12000 match it; 15000 +
    // 10000 = 25000 and a lone 20000 do not, so closing is refused.
    const struct
    {
        double first;
        double second; // 0: no second order
        bool closes;
    } cases[] = {{27000, 0, true}, {15000, 12000, true}, {15000, 10000, false}, {20000, 0, false}};
    for (const auto &k : cases) {
        // Removes the second order of the previous case. Left in place, the 12000 one would turn
        // the third case into 15000 + 12000 + 10000 = 37000.
        asOwner(QStringLiteral("delete from DocumRef where cdDocumParent = %1 and cdSignDocum = 22 and cdDocum <> %2")
                    .arg(statement)
                    .arg(first));
        asOwner(
            QStringLiteral("update DocumRef set SummaDocumVisible = %1 where cdDocum = %2").arg(k.first).arg(first));
        if (k.second > 0)
            asOwner(
                QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdDocumParent, DocNumber, DocDate, "
                               "cdClientSelf, cdClient, cdClientUser, SummaDocumVisible) values (gen_id(gen_documref, "
                               "1), 22, %1, '2', 'TODAY', 1010, 1010, 1102, %2)")
                    .arg(statement)
                    .arg(k.second));
        // Opened only after the orders are rewritten, so the check works on this case's sums.
        TWarrantVedForm *c = showDocument<TWarrantVedForm>(63, statement);
        ASSERT_TRUE(c);
        const auto asked = answerer.messages().size();
        EXPECT_EQ(c->CanClose(), k.closes) << k.first << '+' << k.second;
        if (!k.closes) {
            ASSERT_GT(answerer.messages().size(), asked);
            EXPECT_EQ(answerer.messages().back().text,
                      QStringLiteral("Сумма ведомости не совпадает с суммой расходного ордера!"));
        }
        closeForms();
    }
}

TEST_F(WarrantVedTest, TheLineViewIsReadOnlyAndLeadsToItsStatement)
{
    const int statement = demoStatement();
    const int line =
        selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdDocumParent = %1 and cdSignDocum = 65")
                      .arg(statement))
            .toInt();
    auto *view = showDocument<accounting::TWarVedStrForm>(65, line);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Строчка платежной ведомости  (только просмотр)"));
    EXPECT_EQ(H(view->CardQ, "CLIENT").AsString().trimmed(), QStringLiteral("Кладовщиков Пётр Сергеевич"));
    EXPECT_DOUBLE_EQ(H(view->CardQ, "SUMMADOCUM").AsFloat(), 15000);
    EXPECT_THROW(view->CardQ->Edit(), std::exception);
    // Editing from the view means editing the owner: the statement's card opens in place of the
    // line's view.
    view->EditMI->trigger();
    viewstest::processEvents();
    auto *card = openForm<TWarrantVedForm>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->DocumentKey(), statement);
    EXPECT_EQ(openForm<accounting::TWarVedStrForm>(), nullptr) << "the view closed";
    closeForms();

    // Creating the document with key 0 still succeeds; the missing key is reported only when it is
    // shown.
    views::ViewPtr<views::TDocument> none = views::DocumentFactory().CreateDocument(65, 0, 0);
    ASSERT_TRUE(none);
    try {
        views::TView::Show(std::move(none));
        // FAIL returns from the test without throwing, so the handler below sees only what Show
        // raised.
        FAIL() << "opened without a key";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не задан код документа!"));
    }
    closeForms();
}

TEST_F(WarrantVedTest, TheDatabaseCopiesAStatementIntoAnOrderAndDeletesItWithItsLines)
{
    const int statement = demoStatement();
    exec(QStringLiteral("execute procedure COPYDOCUM(%1, 0, 22, 0, 0, 0, 1, 0)").arg(statement));
    // The demo statement already has an order, so the copy is picked out as the one with the
    // highest key.
    const int order = selectOne(QStringLiteral("select max(cdDocum) from DocumRef where cdDocumParent = %1 and "
                                               "cdSignDocum = 22")
                                    .arg(statement))
                          .toInt();
    ASSERT_GT(order, 0);
    // All the copied columns are compared in one query that must find exactly one row. In SQL a
    // null equals nothing, so a column left empty on either side fails the check too.
    EXPECT_EQ(
        count(QStringLiteral("select O.cdDocum from DocumRef O join DocumRef W on W.cdDocum = O.cdDocumParent where "
                             "O.cdDocum = %1 and O.cdSignDocum = 22 and W.cdDocum = %2 and O.cdClientSelf = "
                             "W.cdClientSelf and O.cdClient = W.cdClient and O.DocNumber = W.DocNumber and "
                             "O.Comment = W.Comment and O.SummaDocumVisible = 27000 and O.SummaDocum = 27000 "
                             "and O.DocDate = 'TODAY'")
                  .arg(order)
                  .arg(statement)),
        1);
    asOwner(QStringLiteral("execute procedure DocumDelete(%1)").arg(statement));
    // One count covers the statement itself and its children of kinds 64 and 65. Kind 22 is left
    // out because orders outlive their statement.
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdDocum = %1 or (cdDocumParent = %1 and "
                                   "cdSignDocum in (64, 65))")
                        .arg(statement)),
              0);
    // A null parent also reads as 0, so the check holds whichever way the link is cleared.
    EXPECT_EQ(selectOne(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = %1").arg(order)).toInt(), 0)
        << "its orders are let go";
}

} // namespace
