// Contracts on the demo database: the incoming contract 81100 with two
// supply orders, the outgoing contract 81110 with two orders (81111 paid by
// the cash receipt 81115), the credit contract 81120 of ПАО «Кредит-Банк»
// (81130) with the cash orders 81121 (100 000 received) and 81122 (40 000
// returned) linked and 81123 not; and the debt calculation on its own.
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_query.h"
#include "documents/credit_contract.h"
#include "documents/credit_debt.h"
#include "documents/in_contract.h"
#include "documents/out_contract.h"
#include "documents/registration.h"
#include "platform/data/field.h"
#include "platform/report/window_data_sets.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "shell/services/script_update_sql.h"
#include "tests/documents/plan_fixture.h"
#include "tests/support/error_box_hook.h"
#include "views/catalogue/ref_module.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list_form.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace documentstest {
namespace {

using documents::CalcCreditDebt;
using documents::CreditDays;
using documents::CreditDebtRow;
using documents::TInContractCardForm;
using documents::TInCreditContractForm;
using documents::TOutContractCardForm;

constexpr int kInContract = 81100;
constexpr int kOutContract = 81110;
constexpr int kPaidOrder = 81111;
constexpr int kCredit = 81120;
constexpr int kReceived = 81121;
constexpr int kReturned = 81122;
constexpr int kUnlinked = 81123;
constexpr int kCreditor = 81130;

// Amounts are compared as text with two decimals, so 986.3014 and 986.30 count as equal and noise
// below a kopeck cannot fail a test. QString::number ignores the locale, so the expected strings
// are written with a point, unlike the comma the cards show.
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// ---- the debt on its own ----

struct DebtCase
{
    const char *name;
    // Each row is a date, the sum received and the sum returned on it. The expected interest and
    // rest are text in the form money() gives, and the rest is the principal still owed plus the
    // interest.
    std::vector<CreditDebtRow> rows;
    double percent;
    QDate start;
    QDate until;
    const char *interest;
    const char *rest;
};

// Interest is simple, on the balance between documents, with a year of 365 days even in the leap
// year 2008. In the example 100 000 runs 30 days at 12 per cent, 100000 * 0.12 * 30 / 365 =
// 986.30, then 60 000 runs another 30 days for 591.78; together 1578.08, and 60 000 of principal
// makes the rest 61578.08. An overpaid contract goes on with a negative balance: 9.86 on 1000,
// then -19.73 on -2000, gives -9.86.
TEST(CreditDebtTest, TheDebtFollowsTheLinkedMoney)
{
    const QDate jan10(2008, 1, 10);
    const QDate feb9(2008, 2, 9);
    const QDate mar10(2008, 3, 10);
    const std::vector<DebtCase> cases = {
        {"the example", {{jan10, 100000, 0}, {feb9, 0, 40000}}, 12, jan10, mar10, "1578.08", "61578.08"},
        {"a document after the date is ignored",
         {{jan10, 100000, 0}, {feb9, 0, 40000}, {QDate(2008, 3, 20), 5000, 0}},
         12,
         jan10,
         mar10,
         "1578.08",
         "61578.08"},
        // 60 000 from 10.01 to 10.03: 60 days, nothing between the two.
        {"two on one day", {{jan10, 100000, 0}, {jan10, 0, 40000}}, 12, jan10, mar10, "1183.56", "61183.56"},
        {"no percentage", {{jan10, 100000, 0}, {feb9, 0, 40000}}, 0, jan10, mar10, "0.00", "60000.00"},
        {"a fraction of a per cent", {{jan10, 100000, 0}}, 0.4, jan10, mar10, "65.75", "100065.75"},
        {"no documents", {}, 12, QDate(), mar10, "0.00", "0.00"},
        {"more returned than received", {{jan10, 1000, 0}, {feb9, 0, 3000}}, 12, jan10, mar10, "-9.86", "-2009.86"},
        // 2100 is no leap year: February has 28 days.
        {"a span over 28.02.2100",
         {{QDate(2100, 2, 1), 36500, 0}},
         10,
         QDate(2100, 2, 1),
         QDate(2100, 3, 1),
         "280.00",
         "36780.00"},
    };
    for (const DebtCase &c : cases) {
        const documents::CreditDebt debt = CalcCreditDebt(c.rows, c.percent, c.start, c.until);
        EXPECT_EQ(money(debt.Interest), QLatin1String(c.interest)) << c.name;
        EXPECT_EQ(money(debt.Rest), QLatin1String(c.rest)) << c.name;
    }
}

// The two stretches of the example are run as separate debts, the second with its 60 000 balance
// passed in as a sum received on 09.02. The parts add up to the 1578.08 of the whole, so a change
// in how the balance is carried over shows up here.
TEST(CreditDebtTest, TheExampleTermsAreThoseOfTheContract)
{
    // 986.30 to the return, 591.78 after it.
    const QDate jan10(2008, 1, 10);
    const documents::CreditDebt first = CalcCreditDebt({{jan10, 100000, 0}}, 12, jan10, QDate(2008, 2, 9));
    EXPECT_EQ(money(first.Interest), QStringLiteral("986.30"));
    const documents::CreditDebt second =
        CalcCreditDebt({{QDate(2008, 2, 9), 60000, 0}}, 12, QDate(2008, 2, 9), QDate(2008, 3, 10));
    EXPECT_EQ(money(second.Interest), QStringLiteral("591.78"));
}

// The first day is not counted: 28.02 to 01.03 is one day in 1900 and in 2100, as neither is a
// leap year. A reversed span and an invalid start both give 0, so interest cannot run backwards.
TEST(CreditDebtTest, DaysAreCalendarDaysNeverBelowZero)
{
    EXPECT_EQ(CreditDays(QDate(1900, 3, 1), QDate(2100, 2, 28)), QDate(1900, 3, 1).daysTo(QDate(2100, 2, 28)));
    EXPECT_EQ(CreditDays(QDate(2100, 2, 28), QDate(2100, 3, 1)), 1);
    EXPECT_EQ(CreditDays(QDate(1900, 2, 28), QDate(1900, 3, 1)), 1);
    EXPECT_EQ(CreditDays(QDate(2008, 3, 10), QDate(2008, 1, 10)), 0);
    EXPECT_EQ(CreditDays(QDate(), QDate(2008, 1, 10)), 0);
}

// ---- the cards ----

class ContractTest : public PlanFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the list is registered unless one of that name is
        // known already. The collector outlives a single test, so the lookup keeps the second and
        // later tests from registering the same name again.
        PlanFixture::SetUp();
        for (PlanReference *list : {&employees}) {
            views::TSQLListReference *known = nullptr;
            if (!views::ReferenceCollector().FindSQLList(known, list->ReferenceName()))
                views::ReferenceCollector().RegisterSQLList(list);
        }
    }

    // The reference catalogue, for the document chooser "ClientDocs": made
    // once for the program, as its lists stay registered with the collector.
    static void withCatalogue()
    {
        static const auto catalogue = std::make_unique<views::TRefModule>();
        // Creating the module is expected to set the global RefModule to it. Later calls find the
        // same static object, so the check also catches another module having taken its place.
        ASSERT_EQ(views::RefModule, catalogue.get());
    }

    // The next document chooser: the keys it offers, then that key chosen
    // (none: cancelled).
    void chooseDocument(int key)
    {
        // Must be called before the action that opens the chooser. That action blocks in the
        // chooser's own event loop, so the zero timer queued here is what reads the list and
        // answers it from inside that loop. If no chooser is visible when the timer fires, nothing
        // is done and the set stays empty, which a test can check.
        offered.clear();
        QTimer::singleShot(0, [this, key] {
            for (views::TViewForm *form : viewstest::openForms())
                if (auto *shown = dynamic_cast<views::TKivSQLListForm *>(form); shown && shown->isVisible()) {
                    // All keys are collected before anything is chosen, because choosing closes
                    // the form. The walk leaves the cursor at the end, so the wanted key is
                    // located afresh afterwards; a key that is not in the list cancels the chooser
                    // just as 0 does.
                    for (shown->ListQ->First(); !shown->ListQ->Eof(); shown->ListQ->Next())
                        offered.insert(shown->ListQ->FieldByName(QStringLiteral("cdDocum"))->AsInteger());
                    if (key > 0 && shown->ListQ->Locate(QStringLiteral("cdDocum"), key))
                        shown->SelectMIClick();
                    else
                        shown->setModalResult(2);
                    return;
                }
        });
    }

    // Drops the time of day, so a field can be compared with a plain QDate.
    static QDate date(const data::Field &field) { return rtl::dateOf(field.AsDateTime()); }

    // Reads any single integer, not only a count: many tests use it to fetch one key column. A
    // NULL reads as 0, so a result of 0 does not tell an empty link from a zero one.
    int count(const QString &sql) { return selectOne(sql).toInt(); }

    // Static because the collector is given its address and keeps the list registered after the
    // test that registered it has ended; a member of each fixture object would leave a dangling
    // pointer there.
    static inline PlanReference employees{QStringLiteral("EmployeeRef")};
};

TEST_F(ContractTest, TheDemoCreditDebtIsCalculatedForToday)
{
    auto *card = open<TInCreditContractForm>(145, kCredit);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->ListQ->RecordCount(), 2);
    card->CalcBtnClick(); // "На дату" empty: today, nothing asked
    EXPECT_TRUE(answerer.messages().empty()) << answerer.messageTexts().join(QLatin1Char('\n')).toStdString();
    const QDate today = QDate::currentDate();
    const QDate jan10(today.year(), 1, 10);
    const QDate feb9(today.year(), 2, 9);
    // The expected debt comes from the same function the card is meant to use, as the figure
    // changes daily. This test therefore checks what the card feeds into it, namely the linked
    // rows, the percentage, the start and today's date; the arithmetic itself is pinned by
    // CreditDebtTest.
    const documents::CreditDebt expected = CalcCreditDebt({{jan10, 100000, 0}, {feb9, 0, 40000}}, 12, jan10, today);
    EXPECT_EQ(money(F(card->CardQ, "SUMMAREST").AsFloat()), money(expected.Rest));
    EXPECT_EQ(date(F(card->CardQ, "DATEREST")), today);
    EXPECT_EQ(date(F(card->CardQ, "DATESTART")), jan10);
    EXPECT_TRUE(card->SaveBtn->isEnabled()) << "computed, not saved";
    EXPECT_EQ(F(card->ListQ, "CDDOCUM").AsInteger(), kReturned) << "the last line stays current";
}

TEST_F(ContractTest, TheSumsShowFormattedFromTheOpening)
{
    auto *card = open<TInCreditContractForm>(145, kCredit);
    ASSERT_NE(card, nullptr);
    // The demo contract's sum is 100 000 with no kopecks: the two decimals
    // show from the opening, not only once the field is rewritten.
    EXPECT_EQ(card->SummaE->text(), QStringLiteral("100000,00"));
}

TEST_F(ContractTest, TheCalculationDateIsAskedAbout)
{
    auto *card = open<TInCreditContractForm>(145, kCredit);
    ASSERT_NE(card, nullptr);
    const QDate today = QDate::currentDate();
    const QDate mar10(today.year(), 3, 10);
    const QDate jan10(today.year(), 1, 10);
    const documents::CreditDebt onMarch =
        CalcCreditDebt({{jan10, 100000, 0}, {QDate(today.year(), 2, 9), 0, 40000}}, 12, jan10, mar10);
    // The answer is queued before the click, since the question is asked inside it. "No" keeps the
    // date already in the field and calculates for 10.03, "Yes" replaces it with today. The date
    // is put back at the top of each pass, so the second does not depend on what the first left.
    for (const auto &[button, expectedDate] : {std::pair{ui::Button::No, mar10}, std::pair{ui::Button::Yes, today}}) {
        setField(card->CardQ, "DATEREST", rtl::toDate(mar10));
        answerer.answer(button);
        card->CalcBtnClick();
        EXPECT_EQ(date(F(card->CardQ, "DATEREST")), expectedDate);
        if (button == ui::Button::No) {
            EXPECT_EQ(money(F(card->CardQ, "SUMMAREST").AsFloat()), money(onMarch.Rest));
            EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Расчитать на сейчас?")));
        }
    }
}

// Without a percentage the user is told, but the debt is still worked out with no interest: 100
// 000 - 40 000 = 60 000. A zero sum brings no message here because the first receipt supplies it;
// the message about the sum appears only when there is no receipt to take it from, as in the test
// of a new contract.
TEST_F(ContractTest, MissingPercentAndSumAreToldAndTheCalculationGoesOn)
{
    auto *card = open<TInCreditContractForm>(145, kCredit);
    ASSERT_NE(card, nullptr);
    setField(card->CardQ, "P", QVariant());
    setField(card->CardQ, "SUMMA", 0);
    card->CalcBtnClick();
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Задайте процент кредита.")));
    EXPECT_FALSE(answerer.messageTexts().contains(QStringLiteral("Задайте сумму договора.")));
    EXPECT_EQ(money(F(card->CardQ, "SUMMAREST").AsFloat()), QStringLiteral("60000.00")) << "the principal alone";
    EXPECT_EQ(F(card->CardQ, "SUMMA").AsFloat(), 100000) << "the first received sum";
}

// The key -1 opens a new document. With no linked rows there is no date to start from, so the
// start stays NULL and the debt is 0, and the missing sum is reported because nothing can fill it.
// The save must still succeed and write both the DocumRef row of type 145 and exactly one PartPays
// row.
TEST_F(ContractTest, ANewCreditContractWithoutDocumentsOwesNothing)
{
    auto *card = open<TInCreditContractForm>(145, -1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(F(card->CardQ, "CLIENT").AsString(), QStringLiteral("Нет"));
    EXPECT_EQ(F(card->CardQ, "CDCLIENTSELF").AsInteger(), kFirm);
    F(card->CardQ, "P").setAsFloat(12);
    F(card->CardQ, "CDCLIENT").setAsInteger(kCreditor);
    EXPECT_EQ(F(card->CardQ, "CDGOODSOUT").AsInteger(), kCreditor) << "the creditor's copy while 0";
    card->CalcBtnClick();
    EXPECT_TRUE(F(card->CardQ, "DATESTART").IsNull());
    EXPECT_EQ(F(card->CardQ, "SUMMAREST").AsFloat(), 0);
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Задайте сумму договора.")));
    ASSERT_TRUE(card->Save());
    const int key = card->DocumentKey();
    EXPECT_GT(key, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PartPays where cdDocum = %1").arg(key)), 1);
    EXPECT_EQ(count(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(key)), 145);
}

TEST_F(ContractTest, TheChooserOffersTheCreditorsUnlinkedMoneyAndLinksAtOnce)
{
    withCatalogue();
    auto *card = open<TInCreditContractForm>(145, kCredit);
    ASSERT_NE(card, nullptr);
    chooseDocument(kUnlinked);
    card->NewLine();
    // Only 81123 is offered, since the creditor's other two cash orders are already linked to this
    // contract. The link is then read straight from the database, before any Save of the card, to
    // show that choosing a document writes it.
    EXPECT_EQ(offered, (std::set<int>{kUnlinked}));
    EXPECT_EQ(count(QStringLiteral("select cdDocumDog from DocumRef where cdDocum = %1").arg(kUnlinked)), kCredit)
        << "linked without a save";
    EXPECT_EQ(card->ListQ->RecordCount(), 3);
    EXPECT_EQ(F(card->ListQ, "CDDOCUM").AsInteger(), kUnlinked);
    EXPECT_EQ(F(card->ListQ, "SUMMAOUT").AsFloat(), 10000);

    // Unlinking: the line leaves, the save leaves the document in place.
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDDOCUM"), kReceived));
    // A deleted line of a credit contract only clears the link: cdDocumDog becomes 0 and the cash
    // order itself survives the save. An incoming contract behaves differently, as there a deleted
    // line removes its document.
    card->ListQ->Delete();
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(count(QStringLiteral("select cdDocumDog from DocumRef where cdDocum = %1").arg(kReceived)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DocumRef where cdDocum = %1").arg(kReceived)), 1);
}

TEST_F(ContractTest, NothingLinksWhileTheHeaderCannotBeSaved)
{
    withCatalogue();
    auto *card = open<TInCreditContractForm>(145, kCredit);
    ASSERT_NE(card, nullptr);
    // A header whose update touches no row: the save fails, nothing is asked.
    card->CardUS->setModifySQL({QStringLiteral("update DocumRef set cdDocum = cdDocum where 1 = 0")});
    // The edit matters: it gives the header something to save, so NewLine has to write it before
    // it can offer documents. That write uses the statement above, matches no row and fails, and
    // so neither the chooser nor the link is reached.
    setField(card->CardQ, "COMMENT", QStringLiteral("изменён"));
    chooseDocument(kUnlinked);
    EXPECT_ANY_THROW(card->NewLine());
    EXPECT_TRUE(offered.empty()) << "the chooser did not open";
    EXPECT_EQ(count(QStringLiteral("select cdDocumDog from DocumRef where cdDocum = %1").arg(kUnlinked)), 0);
    // The queued timer holds a pointer to this fixture. Left pending, it could fire in a later
    // event loop, after the fixture is gone, or answer a chooser meant for another test.
    viewstest::processEvents(); // the unused chooser answer runs out
}

TEST_F(ContractTest, AFailingLinkLeavesTheList)
{
    withCatalogue();
    auto *card = open<TInCreditContractForm>(145, kCredit);
    ASSERT_NE(card, nullptr);
    // The document goes before the link is written: a right check refuses it.
    asOwner(QStringLiteral("create exception E_CONTRACT_TEST 'связь запрещена'"));
    // The trigger refuses only updates that change cdDocumDog, so other writes to DocumRef still
    // pass and the failure falls exactly on the link. The line added for the chosen document must
    // then be taken out again, back to 2 records, so the list does not show a link the database
    // lacks.
    asOwner(QStringLiteral("create trigger CONTRACT_TEST_REFUSE for DocumRef before update as begin "
                           "if (new.cdDocumDog <> old.cdDocumDog) then exception E_CONTRACT_TEST; end"));
    chooseDocument(kUnlinked);
    EXPECT_ANY_THROW(card->NewLine());
    EXPECT_EQ(card->ListQ->RecordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("select cdDocumDog from DocumRef where cdDocum = %1").arg(kUnlinked)), 0);
}

TEST_F(ContractTest, MainContractTogglesBitSixteenOnly)
{
    auto *card = open<TInCreditContractForm>(145, kCredit);
    ASSERT_NE(card, nullptr);
    // 5 has bits 1 and 4 set, which belong to other options. Switching the main contract on adds
    // 16 and gives 21, switching it off gives 5 again; a handler that assigned 16 or 0 would lose
    // the other bits and fail here.
    setField(card->CardQ, "OPTIONS", 5);
    card->MainDogovMI->setChecked(true); // as the menu toggles it before the click
    card->MainDogovMIClick();
    EXPECT_EQ(F(card->CardQ, "OPTIONS").AsInteger(), 21);
    EXPECT_TRUE(card->MainDogovMI->isChecked());
    card->MainDogovMI->setChecked(false);
    card->MainDogovMIClick();
    EXPECT_EQ(F(card->CardQ, "OPTIONS").AsInteger(), 5);
    EXPECT_FALSE(card->MainDogovMI->isChecked());
}

TEST_F(ContractTest, ASaveStartedDuringASaveSavesNothing)
{
    auto *card = open<TInContractCardForm>(118, kInContract);
    ASSERT_NE(card, nullptr);
    std::optional<bool> inner;
    const data::DataSet::Event post = card->CardQ->BeforePost;
    card->CardQ->BeforePost = [&](data::DataSet &set) {
        // The nested Save is tried from inside the post of the outer one, the moment when the card
        // is busy. Its result is kept once, so any later post goes straight to the card's own
        // handler, which must still run for the outer save to be complete.
        if (!inner)
            inner = card->Save();
        post(set);
    };
    card->CardQ->Edit();
    F(card->CardQ, "COMMENT").setAsString(QStringLiteral("Поставка муки и отрубей"));
    EXPECT_TRUE(card->Save());
    ASSERT_TRUE(inner.has_value());
    EXPECT_FALSE(*inner);
    // The hook refers to local variables of this test, while the card lives on after the body
    // ends. Without putting the old handler back, a later post would reach variables that no
    // longer exist.
    card->CardQ->BeforePost = post;
    EXPECT_EQ(selectOne(QStringLiteral("select Comment from DocumRef where cdDocum = %1").arg(kInContract)).toString(),
              QStringLiteral("Поставка муки и отрубей"));
}

TEST_F(ContractTest, ALineOfANewIncomingContractIsASupplyOrderOfItsSupplier)
{
    auto *card = open<TInContractCardForm>(118, -1);
    ASSERT_NE(card, nullptr);
    setField(card->CardQ, "CDCLIENT", 4003);
    EXPECT_EQ(F(card->CardQ, "CDGOODSOUT").AsInteger(), 4003) << "the shipper while 0";
    card->NewLine();
    viewstest::processEvents();
    const int contract = card->DocumentKey();
    ASSERT_GT(contract, 0) << "the contract saved first";
    ASSERT_EQ(card->ListQ->RecordCount(), 1);
    const int order = F(card->ListQ, "CDDOCUM").AsInteger();
    // QString::arg fills the lowest marker first: the order's key goes into %1 here, and each
    // later call puts a column name into the remaining %2. The same query thus reads one column
    // after another of the new order.
    const QString sql = QStringLiteral("select %2 from DocumRef where cdDocum = %1").arg(order);
    EXPECT_EQ(count(sql.arg(QStringLiteral("cdSignDocum"))), 119);
    EXPECT_EQ(count(sql.arg(QStringLiteral("cdDocumParent"))), contract);
    EXPECT_EQ(count(sql.arg(QStringLiteral("cdClientSelf"))), kFirm);
    EXPECT_EQ(count(sql.arg(QStringLiteral("cdClient"))), 4003);
    // The order's card opened on the key the card gave it.
    views::TViewForm *orderCard = nullptr;
    for (views::TViewForm *form : viewstest::openForms())
        if (form != card && form->Identity().ID == order)
            orderCard = form;
    ASSERT_NE(orderCard, nullptr);

    // Its save puts the lines on it.
    card->ListQ->First();
    // The order's card is not really saved; its identity is set to what a saved new order of type
    // 119 would carry, and the contract's card is told of the change directly. First() moves the
    // cursor beforehand, so the check does not merely see where NewLine had left it.
    orderCard->Identity().DocType = 119;
    orderCard->Identity().IsNew = true;
    card->ViewChanged(orderCard);
    EXPECT_EQ(F(card->ListQ, "CDDOCUM").AsInteger(), order);
}

TEST_F(ContractTest, ADeletedLineDeletesItsDocument)
{
    auto *card = open<TInContractCardForm>(118, kInContract);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->ListQ->RecordCount(), 2);
    // Order 81102 goes from the database as soon as its line is deleted, with no Save of the
    // contract. The list and DocumRef are both checked, since a line could vanish from the screen
    // while its document stayed.
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDDOCUM"), 81102));
    ui::guarded([&] { card->ListQ->Delete(); }); // as the navigator runs it
    viewstest::processEvents();
    EXPECT_EQ(count(QStringLiteral("select count(*) from DocumRef where cdDocum = 81102")), 0);
    EXPECT_EQ(card->ListQ->RecordCount(), 1);
}

TEST_F(ContractTest, ANewOutgoingContractStartsInForce)
{
    auto *card = open<TOutContractCardForm>(114, -1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(F(card->CardQ, "CDSIGNSTATE").AsInteger(), 50);
    EXPECT_EQ(F(card->CardQ, "DOCUMENT").AsString(), QStringLiteral("договор"));
    for (const char *name : {"CLIENT", "CLIENTWILL", "GOODSIN", "GOODSOUT"})
        EXPECT_EQ(F(card->CardQ, name).AsString(), QStringLiteral("Нет")) << name;
    // The payer fills the customer and the consignee while they are 0.
    setField(card->CardQ, "CDCLIENTWILL", 4001);
    setField(card->CardQ, "CDCLIENT", 4006);
    EXPECT_EQ(F(card->CardQ, "CDCLIENTWILL").AsInteger(), 4001);
    EXPECT_EQ(F(card->CardQ, "CDGOODSIN").AsInteger(), 4006);
    // One price kind: what is typed goes to both; cleared, both are "0".
    setField(card->CardQ, "P1", QStringLiteral("5"));
    EXPECT_EQ(F(card->CardQ, "P2").AsString(), QStringLiteral("5"));
    ASSERT_TRUE(card->Save());
    const int key = card->DocumentKey();
    setField(card->CardQ, "P1", QString());
    ASSERT_TRUE(card->Save());
    // In SQL a concatenation with NULL is NULL, so "0/0" proves that both columns really hold "0"
    // and neither was left empty when the price kind was cleared.
    EXPECT_EQ(selectOne(QStringLiteral("select P1 || '/' || P2 from DocumRef where cdDocum = %1").arg(key)).toString(),
              QStringLiteral("0/0"));
    EXPECT_EQ(count(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(key)), 114);
}

// A period ending before it starts is refused, naming both dates, and
// nothing is written; one ending on its first day is a period.
TEST_F(ContractTest, APeriodEndingBeforeItStartsIsRefused)
{
    auto *card = open<TOutContractCardForm>(114, -1);
    ASSERT_NE(card, nullptr);
    setField(card->CardQ, "CDCLIENTWILL", 4001);
    setField(card->CardQ, "CDCLIENT", 4006);
    card->CardQ->Edit();
    F(card->CardQ, "STARTUNLOAD").setValue(rtl::toDate(QDate(2026, 12, 10)));
    F(card->CardQ, "STOPUNLOAD").setValue(rtl::toDate(QDate(2026, 12, 1)));
    // The number of contracts is taken before the refused save and compared after it, so a header
    // inserted before the check and left behind would be noticed.
    const int before = count(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 114"));
    bool saved = true;
    QString text;
    // A refusal counts in either form: an exception carrying the text, or false with the text in a
    // message box. Whichever way it comes, the wording is compared below, and it must name both
    // dates.
    try {
        saved = card->Save();
    } catch (const std::exception &e) {
        saved = false;
        text = QString::fromUtf8(e.what());
    }
    EXPECT_FALSE(saved);
    if (text.isEmpty() && !answerer.messageTexts().isEmpty())
        text = answerer.messageTexts().last();
    EXPECT_EQ(text, QStringLiteral("Срок действия по 01.12.2026 раньше срока действия с 10.12.2026"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 114")), before);

    // The refused save may leave the record in edit state or not, so editing is resumed only if
    // needed. With the end moved to 10.12.2026, equal to the start, the same record saves and adds
    // exactly one contract.
    if (!card->CardQ->isEditing())
        card->CardQ->Edit();
    F(card->CardQ, "STOPUNLOAD").setValue(rtl::toDate(QDate(2026, 12, 10)));
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(count(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 114")), before + 1);
}

TEST_F(ContractTest, ThePriceKindSystemNamesThePriceKinds)
{
    struct Kind
    {
        const char *value;
        const char *first;
        const char *second;
    };
    // A null second caption means that the kind has one price only and its second field is hidden.
    // Kinds 1 and 2 show two fields with captions of their own.
    for (const Kind &k :
         {Kind{"0", "Тип цены", nullptr}, Kind{"1", "Тип цены для прод с акц. 100%", "Тип цены для прод с акц. 50%"},
          Kind{"2", "Тип цены для заселений", "Тип цены для простоя"}}) {
        setOption(kFirm, QStringLiteral("GENERAL"), QStringLiteral("CategoryKind"), QLatin1String(k.value));
        auto *card = open<TOutContractCardForm>(114, kOutContract);
        ASSERT_NE(card, nullptr) << k.value;
        EXPECT_EQ(card->PriceAKC100L->text(), QString::fromUtf8(k.first)) << k.value;
        // isVisibleTo asks whether the field would show if the card did, so the answer does not
        // depend on the card's window being on screen.
        EXPECT_EQ(card->PriceAKC50E->isVisibleTo(card), k.second != nullptr) << k.value;
        if (k.second) {
            EXPECT_EQ(card->PriceAKC50L->text(), QString::fromUtf8(k.second)) << k.value;
        }
        // The option is set before each opening, so every kind gets a fresh card. The old one is
        // deleted and its pending events are run first, so the next opening cannot meet the
        // previous card.
        delete card;
        viewstest::processEvents();
    }
    setOption(kFirm, QStringLiteral("GENERAL"), QStringLiteral("CategoryKind"), QStringLiteral("3"));
    try {
        // An unknown kind has to stop the opening itself with an exception; getting past this line
        // is already a failure, whatever the card would show.
        open<TOutContractCardForm>(114, kOutContract);
        ADD_FAILURE() << "the card opened";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка! Неизвестная система выбора типа цены"));
    }
}

TEST_F(ContractTest, APriceKindThatIsNoNumberIsRefused)
{
    auto *card = open<TOutContractCardForm>(114, kOutContract);
    ASSERT_NE(card, nullptr);
    card->PriceAKC100E->setText(QStringLiteral("x"));
    // The check returns its verdict as well as telling the user, so a caller can stop on false.
    // After a number is typed in the same card it passes again, so one refusal does not stick.
    EXPECT_FALSE(card->CheckPriceKind());
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Некорректный ввод")));
    card->PriceAKC100E->setText(QStringLiteral("7"));
    EXPECT_TRUE(card->CheckPriceKind());
}

TEST_F(ContractTest, TheWeekFieldsBelongToTheirSubjectItem)
{
    setOption(kFirm, QStringLiteral("GENERAL"), QStringLiteral("DOGOV_W38_VISIBLE"), QStringLiteral("14403"));
    auto *card = open<TOutContractCardForm>(114, kOutContract);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->W38E->isVisibleTo(card));
    // The option names the subject item 14403, and the fields appear once the contract's CDMAINADD
    // equals it. This happens on the field's change, without reopening the card.
    setField(card->CardQ, "CDMAINADD", 14403);
    EXPECT_TRUE(card->W38E->isVisibleTo(card));
    EXPECT_TRUE(card->W40E->isVisibleTo(card));
    setField(card->CardQ, "CREATEDWHEN", rtl::toDate(QDate(2026, 12, 25)));
    // The date shown is 14 days after the contract's: 25.12.2026 plus 14 days is 08.01.2027,
    // across the year's end. With the contract's date cleared it must be blank and not a date
    // counted from nothing.
    EXPECT_EQ(card->W40E->text(), QStringLiteral("08.01.2027"));
    setField(card->CardQ, "CREATEDWHEN", QVariant());
    EXPECT_TRUE(card->W40E->text().isEmpty());
}

TEST_F(ContractTest, TheOrdersShowWhatIsPaidAndOwed)
{
    auto *card = open<TOutContractCardForm>(114, kOutContract);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->ListQ->RecordCount(), 2);
    // The receipt covers 81111 completely, so 12 000 is paid and 0 owed, while 81112 has no
    // payment and owes all of its 8 000. Having one of each shows that a payment is counted for
    // its own order only.
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDDOCUM"), kPaidOrder));
    EXPECT_EQ(F(card->ListQ, "SUMMAPAYED").AsFloat(), 12000);
    EXPECT_EQ(F(card->ListQ, "SUMMADEBT").AsFloat(), 0);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDDOCUM"), 81112));
    EXPECT_EQ(F(card->ListQ, "SUMMAPAYED").AsFloat(), 0);
    EXPECT_EQ(F(card->ListQ, "SUMMADEBT").AsFloat(), 8000);
}

TEST_F(ContractTest, ACopiedOrderLandsUnderTheContractInStateEighty)
{
    auto *card = open<TOutContractCardForm>(114, kOutContract);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("CDDOCUM"), 81112));
    const int before = count(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 116"));
    card->CopyBtnClick();
    ASSERT_EQ(card->ListQ->RecordCount(), 3);
    // After the copy the cursor stands on the new line, so its key is read from the list and must
    // differ from 81112.
    const int copy = F(card->ListQ, "CDDOCUM").AsInteger();
    EXPECT_NE(copy, 81112);
    const QString sql = QStringLiteral("select %2 from DocumRef where cdDocum = %1").arg(copy);
    EXPECT_EQ(count(sql.arg(QStringLiteral("cdDocumParent"))), kOutContract);
    EXPECT_EQ(count(sql.arg(QStringLiteral("cdSignState"))), 80);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 116")), before + 1);

    // A failing copy leaves nothing behind.
    asOwner(QStringLiteral("create exception E_CONTRACT_COPY 'копия запрещена'"));
    asOwner(QStringLiteral("create trigger CONTRACT_TEST_NO_PARENT for DocumRef before update as begin "
                           "if (new.cdDocumParent <> old.cdDocumParent) then exception E_CONTRACT_COPY; end"));
    // The trigger refuses a change of cdDocumParent, so this copy fails when it is being put under
    // the contract, after its row has been made. The count staying at before + 1, the earlier good
    // copy, shows that the row was undone together with the failed step.
    EXPECT_ANY_THROW(card->CopyBtnClick());
    EXPECT_EQ(count(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 116")), before + 1);
}

TEST_F(ContractTest, AnOrderLineOpensItsCustomerOrder)
{
    auto *card = open<TOutContractCardForm>(114, kOutContract);
    ASSERT_NE(card, nullptr);
    card->NewLine();
    viewstest::processEvents();
    ASSERT_EQ(card->ListQ->RecordCount(), 3);
    // The new order is found as the highest key under the contract. It carries the contract twice,
    // as parent and in cdDocumDog, takes the client 4006, and is dated on the first day of a
    // month.
    const int order =
        count(QStringLiteral("select max(cdDocum) from DocumRef where cdDocumParent = %1").arg(kOutContract));
    const QString sql = QStringLiteral("select %2 from DocumRef where cdDocum = %1").arg(order);
    EXPECT_EQ(count(sql.arg(QStringLiteral("cdSignDocum"))), 116);
    EXPECT_EQ(count(sql.arg(QStringLiteral("cdDocumDog"))), kOutContract);
    EXPECT_EQ(count(sql.arg(QStringLiteral("cdClient"))), 4006);
    EXPECT_EQ(count(sql.arg(QStringLiteral("extract(day from DocDate)"))), 1) << "the term's start";
}

TEST_F(ContractTest, TheDeliveryContractPrintsTheContractsParties)
{
    auto *card = open<TOutContractCardForm>(114, kOutContract);
    ASSERT_NE(card, nullptr);
    const QString entry = QStringLiteral("TMenuGenerator.PrintTemplate");
    QString hint;
    QString buyer;
    QString account;
    // The print call is replaced by a handler that records what it is given, so nothing is
    // printed. The data set is lent only while the call lasts, so the buyer and the account are
    // copied out inside the handler; afterwards the lookup must find nothing.
    views::TEntryPoints::instance().RegisterCall(entry, [&](const QVariantList &args) {
        hint = args.value(1).toString();
        if (data::DataSet *lent = report::WindowDataSets::instance().find(QStringLiteral("OutContract.DogovQ"))) {
            buyer = lent->FieldByName(QStringLiteral("CLIENT"))->AsString();
            account = lent->FieldByName(QStringLiteral("ACCOUNT"))->AsString();
        }
        return QVariant();
    });
    card->DeliverContractMIClick();
    // Removed before the checks, because the handler writes to local variables of this test and
    // the registry outlives them.
    views::TEntryPoints::instance().Unregister(entry);
    EXPECT_EQ(hint, QStringLiteral("DeliverContract"));
    EXPECT_EQ(buyer, QStringLiteral("ООО «Фруктовый сад»"));
    EXPECT_EQ(account, QStringLiteral("40702818000000004008"));
    EXPECT_EQ(report::WindowDataSets::instance().find(QStringLiteral("OutContract.DogovQ")), nullptr)
        << "lent for the print only";
}

} // namespace
} // namespace documentstest
