// The bank statement's card on the demo database (its lines, their rules,
// balances, filling from payment orders, read-only, panels and layout) and
// the statement's procedures.
#include "accounting/write_card.h"
#include "accounting/write_card_new_form.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/xml_node.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/document_factory.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using accounting::TWriteCardNewForm;

// Each test opens the statement card through the document factory, writes to the card's queries as
// a user's typing would, and checks the outcome in the fields, in the controls, or in the database
// through selectOne. Rows a test needs beyond the demo data go in through asOwner. A value set on
// a query stays in memory until Post, and the tests reach the database through the save button or
// SaveCard.
class WriteCardTest : public accountingtest::AccountingTest
{
protected:
    // The default currency is a global outside the form, so it is given its value before a test
    // can open a card, and after the base fixture's own set-up.
    void SetUp() override
    {
        AccountingTest::SetUp();
        shell::cdMoneyDefaultGlb = 1;
    }

    // Opens document type 23 by key; the tests pass -1 for a new statement. The result is null
    // when the factory makes no document or no open form has this class, so callers assert it
    // first. The first match is taken, so with two statement cards open the result could be the
    // wrong one.
    TWriteCardNewForm *open(int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(23, 0, key);
        if (!document)
            return nullptr;
        // Ownership moves into the view here and the local pointer is empty afterwards, which is
        // why the form is looked up among the open ones.
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<TWriteCardNewForm *>(form))
                return c;
        return nullptr;
    }

    // Deletes the form directly and then lets pending events run, so that nothing queued by the
    // old window reaches the next one. The caller's pointer is dangling after this.
    void close(TWriteCardNewForm *form)
    {
        delete form;
        viewstest::processEvents();
    }

    // The lowest key among documents of type 23. With no such document min() gives null, which
    // toInt turns into 0.
    int demoStatement()
    {
        return selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = 23")).toInt();
    }

    // Dereferences the lookup at once, so the name must be a field of the query. The value belongs
    // to the row the cursor is on, so locate comes first when a particular line is meant.
    static data::Field &F(controls::TKivQuery *q, const char *name) { return *q->FieldByName(QLatin1String(name)); }

    // Moves the list's cursor to the line with this number; later F and set calls work on that
    // line. A false result means that they would touch some other one.
    static bool locate(TWriteCardNewForm *c, const char *number)
    {
        return c->ListQ->Locate(QStringLiteral("DOCNUMBER"), QString::fromUtf8(number));
    }

    // Starts an edit if none is running and assigns the field, which is the moment the card's
    // rules react. The query is left in edit state, so several calls build up one change and the
    // test ends it with Post or Cancel.
    static void set(controls::TKivQuery *q, const char *field, const QVariant &value)
    {
        if (!q->isEditing())
            q->Edit();
        q->FieldByName(QLatin1String(field))->setValue(value);
    }
};

// The figures hang together: income 15000 + 5000 = 20000, expense 12000 + 350 = 12350. A change to
// the demo lines has to be carried through the totals, both closing balances and the table of
// lines below.
TEST_F(WriteCardTest, TheDemoStatementShowsItsLinesTotalsAndBalances)
{
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Банковская выписка"));
    EXPECT_EQ(c->ListQ->RecordCount(), 4);
    EXPECT_EQ(c->SummaDebetE->text(), QStringLiteral("20000,00"));
    EXPECT_EQ(c->SummaCreditE->text(), QStringLiteral("12350,00"));
    EXPECT_EQ(c->SumDebetEPE->text(), QStringLiteral("4500,00"));
    EXPECT_EQ(c->SumCreditEPE->text(), QStringLiteral("12350,00"));
    EXPECT_EQ(c->InRestE->text(), QStringLiteral("0,00")) << "nothing before the first of the month";
    // Opening balance plus income minus expense: 0 + 20000 - 12350 = 7650.
    EXPECT_EQ(c->OutRestE->text(), QStringLiteral("7650,00"));
    // The same sum by postings: 0 + 4500 - 12350 = -7850.
    EXPECT_EQ(c->OutRestBlnE->text(), QStringLiteral("-7850,00"));
    QStringList shown;
    QStringList editable;
    // Captions are gathered in column order and compared as lists, so a moved column fails the
    // test just as a missing or renamed one does.
    for (const controls::TKivColumnDesc &column : c->ListG->Columns()) {
        if (column.Visible)
            shown << column.TitleCaption;
        if (column.Visible && !column.ReadOnly)
            editable << column.TitleCaption;
    }
    EXPECT_EQ(shown, (QStringList{"Приход",
                                  "Расход",
                                  "Клиент",
                                  "Валюта",
                                  "Курс",
                                  "Номер",
                                  "НДС %",
                                  "НДС",
                                  "Хоз. операция",
                                  "Счет",
                                  "Примечание",
                                  "Документ",
                                  "Инициатор",
                                  "Дебет",
                                  "Кредит",
                                  "Ошибка",
                                  "Приход по проводкам",
                                  "Расход по проводкам",
                                  "Описание ошибки",
                                  "Наименование договора"}));
    EXPECT_EQ(editable, (QStringList{"Приход", "Расход", "Клиент", "Валюта", "Курс", "Номер", "НДС %", "НДС",
                                     "Хоз. операция", "Примечание", "Документ", "Инициатор", "Наименование договора"}));
    // Type 24 is income and 25 is expense. An unposted line such as 318 has empty accounts and is
    // not marked wrong; 77 is marked, its operation being 500 short of the line.
    const struct
    {
        const char *number;
        int type;
        int wrong;
        const char *debet, *credit;
    } lines[] = {
        {"318", 24, 0, "", ""},
        {"200", 25, 0, "60.01", "51"},
        {"12", 25, 0, "91.02", "51"},
        {"77", 24, 1, "51", "62.01"},
    };
    for (const auto &l : lines) {
        ASSERT_TRUE(locate(c, l.number)) << l.number;
        EXPECT_EQ(F(c->ListQ, "CDSIGNDOCUM").AsInteger(), l.type) << l.number;
        EXPECT_EQ(F(c->ListQ, "SIGNDOCUM").AsString(),
                  l.type == 24 ? QStringLiteral("Приход") : QStringLiteral("Расход"));
        EXPECT_EQ(F(c->ListQ, "FL_WRONG_EP").AsInteger(), l.wrong) << l.number;
        // Trimmed, so that padding around the account text does not decide the comparison.
        EXPECT_EQ(F(c->ListQ, "DEBET").AsString().trimmed(), QLatin1String(l.debet)) << l.number;
        EXPECT_EQ(F(c->ListQ, "CREDIT").AsString().trimmed(), QLatin1String(l.credit)) << l.number;
        // The error text and the wrong mark must agree: filled when the mark is 1, empty when it
        // is 0.
        EXPECT_EQ(F(c->ListQ, "ERROR_MSG").AsString().isEmpty(), l.wrong == 0) << l.number;
    }
    close(c);
}

TEST_F(WriteCardTest, TheHeaderShowsTheWholeNameOfTheBank)
{
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    c->show();
    // The width is meaningful once the shown window has been laid out, hence the event round
    // before measuring.
    viewstest::processEvents();
    auto *bank = c->findChild<QLineEdit *>(QStringLiteral("BankE"));
    ASSERT_TRUE(bank);
    ASSERT_FALSE(bank->text().isEmpty());
    // The text's width in the field's own font plus 8 pixels of slack must fit, otherwise the end
    // of the name would be cut off.
    EXPECT_GT(bank->width(), bank->fontMetrics().horizontalAdvance(bank->text()) + 8) << bank->text().toStdString();
    close(c);
}

// Calls the grid's colour handler directly and inspects what it leaves in its output arguments, so
// nothing has to be painted.
TEST_F(WriteCardTest, TheDemoLinesAreColouredByTypeAndByWrongPostings)
{
    // A line posted by template 1 shows its posting columns in blue.
    asOwner(QStringLiteral("update DocumRef set cdEconomy = 1 where cdDocumParent = %1 and DocNumber = '12'")
                .arg(demoStatement()));
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    // Income and expense amounts are bold in their own colours, a wrongly posted line has its
    // client cell in white on green, and the posting columns turn blue for template 1.
    const struct
    {
        const char *number;
        const char *title;
        QColor background; // invalid: the grid's own
        QColor foreground;
        bool bold;
    } cells[] = {
        {"318", "Приход", QColor(), QColor(0, 128, 0), true},
        {"12", "Расход", QColor(), QColor(0, 0, 128), true},
        {"77", "Клиент", QColor(0, 128, 0), QColor(255, 255, 255), false},
        {"12", "Дебет", QColor(), QColor(0, 0, 255), true},
        {"12", "Кредит", QColor(), QColor(0, 0, 255), true},
        {"200", "Дебет", QColor(), QColor(), false}, // another template: the grid's own look
    };
    for (const auto &cell : cells) {
        ASSERT_TRUE(locate(c, cell.number));
        // RecNo counts from 1 while the handler is given a row counted from 0.
        const int row = c->ListQ->RecNo() - 1;
        QColor background, foreground;
        QFont font;
        // The next statement calls the handler, so its presence is asserted first.
        ASSERT_TRUE(c->ListG->onRowColors);
        c->ListG->onRowColors(*c->ListG, row, QString::fromUtf8(cell.title), background, foreground, font);
        if (cell.background.isValid()) {
            EXPECT_EQ(background, cell.background) << cell.number;
        }
        if (cell.foreground.isValid()) {
            EXPECT_EQ(foreground, cell.foreground) << cell.number << ' ' << cell.title;
        } else {
            // Without an expected colour the check is merely that the template's blue was not
            // applied; the grid's default is left open.
            EXPECT_NE(foreground, QColor(0, 0, 255)) << cell.number << ' ' << cell.title;
        }
        EXPECT_EQ(font.bold(), cell.bold) << cell.number << ' ' << cell.title;
    }
    close(c);
}

// An amount in one of the two columns decides the line's type, clears the other column and becomes
// the line's sum. Once a template is set, the type is locked.
TEST_F(WriteCardTest, IncomeAndExpenseColumnsFollowTheTypeRules)
{
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    // "318" is an income line without a template, "77" one with a template.
    ASSERT_TRUE(locate(c, "318"));
    set(c->ListQ, "SUMMAVISCREDIT", 100);
    EXPECT_EQ(F(c->ListQ, "CDSIGNDOCUM").AsInteger(), 25);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMAVISDEBET").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMADOCUMVISIBLE").AsFloat(), 100);
    set(c->ListQ, "SUMMAVISDEBET", 0);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMADOCUMVISIBLE").AsFloat(), 100) << "a 0 typed into the other column";
    EXPECT_EQ(F(c->ListQ, "CDSIGNDOCUM").AsInteger(), 25);
    c->ListQ->Post();

    ASSERT_TRUE(locate(c, "77"));
    // Caught by hand instead of with EXPECT_THROW because the message is compared too. FAIL
    // returns from the test, so it cannot end up in the catch.
    try {
        set(c->ListQ, "SUMMAVISCREDIT", 100);
        FAIL() << "a line with a template changed its type";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка! Нельзя изменять тип проведенной строки"));
    }
    // The refusal must also undo the typed amount: type, expense column and sum are back at 24, 0
    // and 5000 while the edit is still open.
    EXPECT_EQ(F(c->ListQ, "CDSIGNDOCUM").AsInteger(), 24);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMAVISCREDIT").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMADOCUMVISIBLE").AsFloat(), 5000);
    c->ListQ->Cancel();
    close(c);
}

// A template that debits the bank account makes the line income, one that credits it makes it
// expense. With the bank on both sides or on neither, the line keeps the type it had.
TEST_F(WriteCardTest, ATemplateDecidesTheTypeOnlyWhenItPostsOneSideOfTheBank)
{
    // 99 posts from one bank account to another: both sides, no decision.
    asOwner(QStringLiteral("insert into EconomyRef (cdEconomy, Economy, cdEconomyType, cdClientSelf) "
                           "values (99, 'Перевод между счетами', 3, 1004)"));
    asOwner(QStringLiteral("insert into EconomySingleList (cdEconomySingleList, cdEconomy, Debet, Credit) "
                           "values (9901, 99, '51', '52')"));
    // Traced for the first row: 15000 goes in as expense, giving type 25, then template 13 debits
    // 51 and turns the line to 24. Where the template decides, the start is the opposite type, so
    // a rule that did nothing would be noticed.
    const struct
    {
        int startType;
        int economy;
        int type;
    } cases[] = {
        {25, 13, 24},              // debit 51: income
        {24, 12, 25},              // credit 51: expense
        {24, 99, 24},              // both: unchanged
        {25, 99, 25}, {24, 2, 24}, // neither: unchanged
    };
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    ASSERT_TRUE(locate(c, "318"));
    // Each round first clears the template, because a line that has one refuses a change of type,
    // and then types the amount that sets the starting type.
    for (const auto &k : cases) {
        set(c->ListQ, "CDECONOMY", 0);
        set(c->ListQ, k.startType == 24 ? "SUMMAVISDEBET" : "SUMMAVISCREDIT", 15000);
        // Asserted, since a wrong starting type would make the result of the template meaningless.
        ASSERT_EQ(F(c->ListQ, "CDSIGNDOCUM").AsInteger(), k.startType);
        set(c->ListQ, "CDECONOMY", k.economy);
        EXPECT_EQ(F(c->ListQ, "CDSIGNDOCUM").AsInteger(), k.type) << k.economy;
        // The query that looks up the template's accounts must be closed again after each choice.
        EXPECT_FALSE(c->DebCredQ->Active());
    }
    c->ListQ->Cancel();
    close(c);
}

// The account must belong to the client just set. Both a remembered account and the line's
// previous one are tempting wrong answers, and the table offers one of each.
TEST_F(WriteCardTest, ALinesClientBringsItsMainAccountNeverAnotherPartys)
{
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    ASSERT_TRUE(locate(c, "318"));
    // A client's key typed into the line: 4001 has the accounts 4001 (main)
    // and 4002, 4005 has 4006 (main) and 4007; 4003 is another client's.
    const struct
    {
        int lastChosen; // cdAccountClientGlb, 0 for none
        int account;    // the line's account before the client changes
        int client;
        int expected;
    } cases[] = {
        {4003, 0, 4001, 4001}, // the last chosen is another party's: the main one
        {0, 4002, 4005, 4006}, // the line's account was the old client's: the new one's main
    };
    // The order of assignments matters. The client is zeroed first so that setting it afterwards
    // is a real change, and the account is written in between so that clearing the client cannot
    // disturb the value the case starts from.
    for (const auto &k : cases) {
        shell::cdAccountClientGlb = k.lastChosen ? rtl::Variant(k.lastChosen) : rtl::Variant();
        set(c->ListQ, "CDCLIENT", 0);
        set(c->ListQ, "CDACCOUNTCLIENT", k.account);
        set(c->ListQ, "CDCLIENT", k.client);
        EXPECT_EQ(F(c->ListQ, "CDACCOUNTCLIENT").AsInteger(), k.expected) << k.client << ' ' << k.lastChosen;
    }
    // This global outlives the form, so it is emptied here to keep the last case from influencing
    // later tests.
    shell::cdAccountClientGlb = rtl::Variant();
    c->ListQ->Cancel();
    close(c);
}

// MONEYRATEOBR is the reciprocal of MONEYRATE, and writing either one side or a currency must keep
// the two in step.
TEST_F(WriteCardTest, ALinesRateIsItsCurrencysOnTheDateAndTheReciprocalOneForNone)
{
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    ASSERT_TRUE(locate(c, "318"));
    const struct
    {
        QVariant shown;
        // 0.5 gives 1 / 0.5 = 2 and 4 gives 0.25. Zero and null have no reciprocal, so they count
        // as a rate of 1 instead of a division by zero.
        double rate;
    } cases[] = {{0.5, 2}, {0, 1}, {QVariant(), 1}, {4, 0.25}};
    for (const auto &k : cases) {
        set(c->ListQ, "MONEYRATEOBR", k.shown);
        EXPECT_DOUBLE_EQ(F(c->ListQ, "MONEYRATE").AsFloat(), k.rate) << k.shown.toString().toStdString();
    }
    // A currency brings its rate on the line's date (the demo's dollar is
    // 92.5 since the first of the month), and F9 fetches it again.
    set(c->ListQ, "CDMONEY", 2);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "MONEYRATE").AsFloat(), 92.5);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "MONEYRATEOBR").AsFloat(), 1 / 92.5);
    set(c->ListQ, "MONEYRATE", 1);
    // The rate was overwritten with 1 just before, so getting 92.5 back proves a new lookup and
    // not a leftover value.
    c->SetMoneyRateMI->trigger();
    EXPECT_DOUBLE_EQ(F(c->ListQ, "MONEYRATE").AsFloat(), 92.5);
    c->ListQ->Cancel();
    close(c);
}

// Follows a statement from an empty header to its saved total, with the copy switch in both
// positions. A line needs its statement's key, so adding the first line forces the header to be
// saved.
TEST_F(WriteCardTest, TheFirstLineOfANewStatementIsAnIncomeWithTheFirmsVatRate)
{
    TWriteCardNewForm *c = open(-1);
    ASSERT_TRUE(c);
    // The firm and its account are filled in on opening, before the user has typed anything.
    EXPECT_EQ(F(c->CardQ, "CDCLIENTSELF").AsInteger(), 1010);
    EXPECT_EQ(F(c->CardQ, "CDACCOUNTCLIENTSELF").AsInteger(), 2) << "the firm's main account";
    set(c->CardQ, "DOCNUMBER", QStringLiteral("5"));
    // The switch down with nothing to copy yet: the header's account.
    c->CopyPrevBtn->setChecked(true);
    // The list is empty here, so the copy switch has no source line and the defaults must apply:
    // income, 20 % VAT and the header's account.
    c->AddLineBtn->click();
    EXPECT_GT(c->DocumentKey(), 0) << "the statement was saved for its first line";
    ASSERT_TRUE(c->ListQ->isEditing());
    EXPECT_EQ(F(c->ListQ, "CDSIGNDOCUM").AsInteger(), 24);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "NDS_P").AsFloat(), 20);
    EXPECT_EQ(F(c->ListQ, "CDACCOUNTCLIENTSELF").AsInteger(), 2) << "the header's account";
    set(c->ListQ, "SUMMAVISDEBET", 1000);
    set(c->ListQ, "CDCLIENT", 1030);
    c->ListQ->Post();
    // The switch up copies nothing but the account.
    c->CopyPrevBtn->setChecked(false);
    c->AddLineBtn->click();
    // Client and sum are checked against the line just posted, which held 1030 and 1000; had
    // anything been copied, these would not be 0.
    EXPECT_EQ(F(c->ListQ, "CDCLIENT").AsInteger(), 0);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMADOCUMVISIBLE").AsFloat(), 0);
    EXPECT_EQ(F(c->ListQ, "CDACCOUNTCLIENTSELF").AsInteger(), 2);
    c->ListQ->Cancel();
    // The switch down copies the line the user stood on.
    c->CopyPrevBtn->setChecked(true);
    c->AddLineBtn->click();
    // The same button now repeats client, sum and type from the posted line.
    EXPECT_EQ(F(c->ListQ, "CDCLIENT").AsInteger(), 1030);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMADOCUMVISIBLE").AsFloat(), 1000);
    EXPECT_EQ(F(c->ListQ, "CDSIGNDOCUM").AsInteger(), 24);
    c->ListQ->Cancel();
    c->SaveBtn->click();
    // The two later lines were cancelled, so 1000 from the first one is the whole total; 2000
    // would mean that the copied line was saved as well.
    EXPECT_EQ(
        selectOne(QStringLiteral("select sum(SummaDocum) from DocumRef where cdDocumParent = %1").arg(c->DocumentKey()))
            .toDouble(),
        1000);
    close(c);
}

// A line's template is its operation: saving the card posts the line by it,
// follows a new template or sum and takes the operation away with the
// template. An operation the user made otherwise (a payment, a hand-over,
// a sum of its own) is left as it is.
TEST_F(WriteCardTest, ALineIsPostedByItsTemplateWhenTheCardSaves)
{
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    ASSERT_TRUE(locate(c, "318")); // income 15000 from 1030, no template yet
    // The key is kept because the checks below query the database for this line wherever the
    // list's cursor may be.
    const int line = F(c->ListQ, "CDDOCUM").AsInteger();
    // Runs its query anew at each call, so it shows what the last save left in the database.
    const auto operations = [&] {
        return selectOne(QStringLiteral("select count(*) from EconomyDocum where cdDocum = %1").arg(line)).toInt();
    };
    // Sum posted to one account on one side, 1 for debit and 0 for credit. With no matching
    // posting coalesce gives 0, which is what the step without a template expects.
    const auto posted = [&](const char *account, int side) {
        return selectOne(QStringLiteral("select coalesce(sum(P.Summa), 0) from EconomyPost P join EconomyDocum E "
                                        "on E.cdEconomyDocum = P.cdEconomyDocum where E.cdDocum = %1 "
                                        "and P.BlnAcc = '%2' and P.cdPostSign = %3 and P.cdEconomyLink = 0")
                             .arg(line)
                             .arg(QLatin1String(account))
                             .arg(side))
            .toDouble();
    };
    // The line must start without an operation, otherwise the count of 1 after the first save
    // would prove nothing.
    ASSERT_EQ(operations(), 0);
    // The steps build on one another and their order matters: the corrected sum must change the
    // existing operation, not add a second, and giving the template again must create one anew
    // after its removal.
    const struct
    {
        const char *step;
        int economy;
        double sum;
        int operations;
        double bank;   // debit of 51
        double client; // credit of 62.01
    } cases[] = {
        {"a template given", 13, 15000, 1, 15000, 15000},
        {"the sum corrected", 13, 16000, 1, 16000, 16000},
        {"the template taken away", 0, 16000, 0, 0, 0},
        {"given again", 13, 16000, 1, 16000, 16000},
    };
    // The line is located again for each step, so the test does not depend on where saving leaves
    // the cursor.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.step);
        ASSERT_TRUE(locate(c, "318"));
        set(c->ListQ, "CDECONOMY", k.economy);
        set(c->ListQ, "SUMMAVISDEBET", k.sum);
        c->ListQ->Post();
        // Post merely ends the edit in the list; the operation is expected once the card is saved.
        c->SaveBtn->click();
        EXPECT_EQ(operations(), k.operations);
        EXPECT_DOUBLE_EQ(posted("51", 1), k.bank);
        EXPECT_DOUBLE_EQ(posted("62.01", 0), k.client);
    }
    // The operation made from the template carries the line's own client.
    EXPECT_EQ(selectOne(QStringLiteral("select cdClient from EconomyDocum where cdDocum = %1").arg(line)).toInt(),
              1030);

    // Line 77 is posted by hand for less than came in: saving it again with
    // another comment keeps that operation's sum.
    ASSERT_TRUE(locate(c, "77"));
    const int handPosted = F(c->ListQ, "CDDOCUM").AsInteger();
    set(c->ListQ, "COMMENT", QStringLiteral("Оплата по договору № 7, уточнено"));
    c->ListQ->Post();
    c->SaveBtn->click();
    // The line's sum is 5000, so a result of 5000 here would mean that saving had replaced the
    // manual operation with one from the template.
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select sum(Summa) from EconomyDocum where cdDocum = %1").arg(handPosted)).toDouble(),
        4500);
    close(c);
}

// Both the user's group and the option are set before the card opens, so that it opens read-only.
// Changes are tried straight on the queries too, since a disabled button alone would not stop
// them.
TEST_F(WriteCardTest, AnotherUsersStatementRefusesEveryChangeSilently)
{
    shell::cdClientUserGroupGlb = 101;
    asOwner(QStringLiteral("set generator OPT_CHG_ALIEN_DOCUM to 1"));
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->ReadOnly());
    EXPECT_TRUE(c->ReadOnlyL->isVisibleTo(c));
    EXPECT_EQ(c->ReadOnlyL->text(), QStringLiteral("Нет прав на изменение чужой выписки"));
    for (QAction *a : {c->LoadPlatMI->menuAction(), c->LineCardMI, c->EconomyCardMI, c->SetMoneyRateMI})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // The line panel's buttons do nothing here, so they do not look as if
    // they would.
    for (const char *name :
         {"AddLineBtn", "DeleteLineBtn", "ChangeTypeBtn", "LineCardBtn", "EconomyCardBtn", "SetMoneyRateBtn"}) {
        auto *b = c->findChild<QAbstractButton *>(QLatin1String(name));
        ASSERT_TRUE(b) << name;
        EXPECT_FALSE(b->isEnabled()) << name;
    }
    // Remembered before the attempts and compared after them, so messages from opening the card do
    // not count.
    const int asked = static_cast<int>(answerer.messages().size());
    // The unary plus turns each lambda into a plain function pointer; without it the lambdas would
    // have different types and the braced list could not be deduced.
    for (auto change :
         {+[](TWriteCardNewForm *f) { f->CardQ->Edit(); }, +[](TWriteCardNewForm *f) { f->ListQ->Edit(); },
          +[](TWriteCardNewForm *f) { f->ListQ->Append(); }, +[](TWriteCardNewForm *f) { f->ListQ->Delete(); },
          +[](TWriteCardNewForm *f) { f->EconomyQ->Edit(); }}) {
        // Abort stops the operation without telling the user, so the exception is expected while
        // the number of messages stays the same.
        EXPECT_THROW(change(c), data::Abort);
    }
    EXPECT_EQ(static_cast<int>(answerer.messages().size()), asked) << "no message";
    close(c);
}

// Loading must be repeatable: an order already linked to the statement is found and shown, not
// added again. Both ways of loading run twice to prove it.
TEST_F(WriteCardTest, LinesFromAPaymentOrderComeOnceAndTheCursorGoesToIt)
{
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    // Order 201 is dated today, order 200 is on the statement already.
    for (int round = 0; round < 2; ++round) {
        // The answer is given before the call because the number is asked for while the call is
        // running.
        answerer.answerInput(QStringLiteral("201"));
        c->LoadPlatByNumMIClick();
        EXPECT_EQ(F(c->ListQ, "DOCNUMBER").AsString().trimmed(), QStringLiteral("201"));
        EXPECT_EQ(F(c->ListQ, "CDSIGNDOCUM").AsInteger(), 25);
        // The first round adds the fifth line; the second must go to that line and leave the count
        // at 5.
        EXPECT_EQ(c->ListQ->RecordCount(), 5) << "round " << round;
    }
    answerer.answerInput(QStringLiteral("200"));
    c->LoadPlatByNumMIClick();
    EXPECT_EQ(c->ListQ->RecordCount(), 5);
    // One link for order 200, which the demo statement already had, and one for 201.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumLink where cdSignLink = 5")).toInt(), 2);

    // By date (the dialog offers today): every order of that day not on
    // the statement yet, 201 not a second time.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                           "cdAccountClientSelf, cdClientUser, SummaDocumVisible) values (5557, 5, '202', 'TODAY', "
                           "1010, 4001, 2, 1102, 500)"));
    // Today's orders are counted, not assumed, and the figures below are derived from the count;
    // 201 and the new 202 make at least 2.
    const int today = selectOne(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 5 and "
                                               "cdClientSelf = 1010 and cdAccountClientSelf = 2 and DocDate = 'TODAY'"))
                          .toInt();
    ASSERT_GE(today, 2);
    for (int round = 0; round < 2; ++round) {
        // The dialog blocks the call below in its own event loop. The timer is set beforehand and
        // fires inside that loop, where the dialog is the active modal window and can be
        // confirmed.
        QTimer::singleShot(0, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
        });
        c->LoadPlatByDateMIClick();
        // The four demo lines plus one for each of today's orders. With two orders that is 6, with
        // 201 counted once although it was loaded by number before.
        EXPECT_EQ(c->ListQ->RecordCount(), 4 + today) << "round " << round;
        EXPECT_TRUE(locate(c, "202"));
    }
    // The link of order 200 plus one for each order of today, so a repeated round adds no links
    // either.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumLink where cdSignLink = 5")).toInt(), 1 + today);
    close(c);
}

// Header and lines are saved as one unit. The header's change is valid by itself, which makes it
// the witness: it must not reach the database when a line fails.
TEST_F(WriteCardTest, AFailingLineSavesNothing)
{
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    set(c->CardQ, "DOCNUMBER", QStringLiteral("1-изм"));
    c->CardQ->Post();
    ASSERT_TRUE(locate(c, "318"));
    set(c->ListQ, "CDCLIENT", 999999); // no such client
    c->ListQ->Post();
    EXPECT_ANY_THROW(c->SaveCard());
    // The card must still count as changed after the failure, so the user's work is not taken for
    // saved.
    EXPECT_TRUE(c->IsModified());
    EXPECT_EQ(
        selectOne(QStringLiteral("select DocNumber from DocumRef where cdDocum = %1").arg(demoStatement())).toString(),
        QStringLiteral("1"));
    close(c);
}

TEST_F(WriteCardTest, ControlSumsShowTogetherAndTheTurnoverPanelFollows)
{
    TWriteCardNewForm *c = open(demoStatement());
    ASSERT_TRUE(c);
    // Ends on true, because the settings saved below are expected to record the sums as shown.
    for (const bool shown : {true, false, true}) {
        c->ShowEPSumsMI->setChecked(shown);
        // The handler is called explicitly, since setChecked on an action does not emit triggered.
        c->ShowEPSumsMIClick();
        EXPECT_EQ(c->TurnoverP->height(), shown ? 90 : 45);
        // isVisibleTo asks whether a control would show within the form, so the answer does not
        // depend on the form itself being on screen.
        for (QWidget *w : c->PostingControls)
            EXPECT_EQ(w->isVisibleTo(c), shown);
    }
    controls::XmlNode node(QStringLiteral("FORM"));
    c->CopyPrevBtn->setChecked(true);
    c->SaveSettings(node);
    for (const char *key : {"EconomyG_Height", "CopyPrevBtn_Down", "ShowEPSumsMI_Checked", "EconomyP_Visible"})
        EXPECT_TRUE(node.find(QLatin1String(key)) || node.hasAttribute(QLatin1String(key))) << key;
    // The fallback is 0, so a 1 must have come from the node and cannot be a default.
    EXPECT_EQ(controls::ReadXmlInt(node, QStringLiteral("CopyPrevBtn_Down"), 0), 1);
    EXPECT_EQ(controls::ReadXmlInt(node, QStringLiteral("ShowEPSumsMI_Checked"), 0), 1);
    close(c);

    // The next window starts as the last one was left.
    TWriteCardNewForm *again = open(demoStatement());
    ASSERT_TRUE(again);
    // The node is handed over directly, which ties the result to these saved values.
    again->LoadSettings(node);
    EXPECT_TRUE(again->CopyPrevBtn->isChecked());
    EXPECT_TRUE(again->ShowEPSumsMI->isChecked());
    close(again);
}

TEST_F(WriteCardTest, AStatementIsDeletedWithItsLinesAndTheirPostings)
{
    // The key is read beforehand; after the deletion demoStatement could not find this statement
    // any more.
    const int statement = demoStatement();
    asOwner(QStringLiteral("execute procedure DOCUMDELETE(%1)").arg(statement));
    EXPECT_EQ(
        selectOne(QStringLiteral("select count(*) from DocumRef where cdDocumParent = %1").arg(statement)).toInt(), 0);
    // Looks for operations whose document is gone, which would be left over if the lines were
    // removed without their postings.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from EconomyDocum ed where not exists "
                                       "(select 1 from DocumRef d where d.cdDocum = ed.cdDocum)"))
                  .toInt(),
              0);
    // The count by parent would also be 0 for lines merely detached from the statement; searching
    // by type finds those too.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where cdSignDocum in (24, 25)")).toInt(), 0);
}

} // namespace
