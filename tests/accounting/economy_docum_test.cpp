// The business operations of a document: their postings and balance in the
// database, and the operations window on the demo database.
#include "accounting/economy_docum.h"
#include "accounting/economy_docum_form.h"
#include "accounting/select_posting_date.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/entry_points.h"
#include "views/refer.h"
#include "views/reference_collector.h"
#include "views/view_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using accounting::TEconomyDocumNewForm;

// --- the taxes, a pure rule --------------------------------------------------

TEST(EconomyTaxesTest, SalesTaxComesOffFirstAndVatFromTheRest)
{
    // Both percentages are contained in summa, not added to it. The second row of fields holds the
    // expected results.
    struct Case
    {
        double summa, prodP, ndsP, rate;
        double prod, nds, visible, prev;
    };
    // First row: 1180 * 5 / 105 = 56.19 of sales tax leaves 1123.81, and 1123.81 * 18 / 118 =
    // 171.43 is the VAT. The second shows that the rate touches SummaVisible alone, 120 * 2 = 240.
    // The third keeps the sign through the division, and the fourth gives no tax at zero percent.
    const Case cases[] = {
        {1180, 5, 18, 1, 56.19, 171.43, 1180, 1123.81},
        {120, 0, 20, 2, 0, 20, 240, 120},
        {-100, 0, 18, 1, 0, -15.25, -100, -100},
        {500, 0, 0, 1, 0, 0, 500, 500},
    };
    for (const Case &c : cases) {
        // The VAT percentage goes before the sales tax percentage, the reverse of their order in
        // Case. Both are doubles, so a swap would compile and show only in the first row, the one
        // with different results for the two orders and both rates set.
        const accounting::EconomyTaxes t = accounting::RecalcEconomyTaxes(c.summa, c.ndsP, c.prodP, c.rate);
        EXPECT_NEAR(t.PROD, c.prod, 0.001) << c.summa;
        EXPECT_NEAR(t.NDS, c.nds, 0.001) << c.summa;
        EXPECT_NEAR(t.SummaVisible, c.visible, 0.001) << c.summa;
        EXPECT_NEAR(t.SummaPrev, c.prev, 0.001) << c.summa;
    }
}

// --- a template choice and a balance choice for the window ------------------

// "EconomyRef" answering with the template in answer() (0: cancelled).
class TestEconomyRef : public views::TRefer
{
public:
    using TRefer::TRefer;
    // useTestTemplates() drops whatever holds this name before registering the class, so that the
    // window's question for a template ends up here.
    static QString ReferenceName() { return QStringLiteral("EconomyRef"); }
    // A new view is made for a question, so anything a test wants to set or read has to live
    // outside the instance, in the statics below.
    static views::ViewPtr<views::TRefer> CreateForInput(int, const QString &, bool, controls::TobContext *)
    {
        return views::TView::make<TestEconomyRef>(QString());
    }
    // With answer() at 0 the three output arguments are left as they came, and the caller sees a
    // cancelled choice. The question is counted in either case, so a test can tell "asked and
    // cancelled" from "not asked".
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override
    {
        ++asked();
        // Keeps the document type that the window passes along, so that a test can check that the
        // choice was offered for the right type.
        if (Context)
            contextType() = Context->Values().GetValue(QStringLiteral("CDSIGNDOCUM")).toQVariant().toInt();
        if (answer() > 0) {
            cdVal = answer();
            Val = QStringLiteral("Шаблон %1").arg(answer());
            Accept = true;
        }
    }
    // Function statics outlast a test within one run. SetUp puts answer() and asked() back to 0;
    // contextType() keeps its last value, so read it only after asked() has gone up.
    static int &answer()
    {
        static int a = 0;
        return a;
    }
    static int &asked()
    {
        static int n = 0;
        return n;
    }
    static int &contextType()
    {
        static int t = 0;
        return t;
    }
};

// "TSaldoClient.Create": a balance choice that closes at once with the row in row().
class TestSaldoForm : public views::TViewForm
{
public:
    void Init(bool SelectMode, bool &Cancel) override
    {
        TViewForm::Init(SelectMode, Cancel);
        // The zero timer fires from the event loop, after Init has returned and the form is
        // running, so the form closes as if a user had chosen at once.
        QTimer::singleShot(0, this, [this] { setModalResult(1); });
    }
};

class TestSaldoClient : public views::TView
{
public:
    TestSaldoClient(Token token, const QString &params)
        : TView(token, params)
    {}
    // Leaves the chosen row under the names the operations window reads: client 1030, debit 60.01,
    // no credit and paying document 610. The same values come back in the argument string that the
    // payment test compares.
    void StoreSelection() override
    {
        Values().SetValue(QStringLiteral("cdClient"), 1030);
        Values().SetValue(QStringLiteral("DebetSel"), QStringLiteral("60.01"));
        Values().SetValue(QStringLiteral("CreditSel"), QString());
        Values().SetValue(QStringLiteral("cdDocumSel"), 610);
    }
    // The arguments with which the window opened the balance choice, filled by the factory in
    // useTestBalances().
    static QVariantList &args()
    {
        static QVariantList a;
        return a;
    }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override { return std::make_unique<TestSaldoForm>(); }
};

// Answers the next posting-date question with a choice (0: cancel).
void answerPostingDate(int choice, QDate typed = QDate())
{
    // Call this before the click that opens the dialog. The dialog holds up its caller until it
    // closes, so the answer has to come from a timer that runs inside the dialog's own event loop.
    QTimer::singleShot(0, [choice, typed] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<accounting::TEconDocDateCaseForm *>(w); form && form->isVisible()) {
                if (choice == 0) {
                    form->reject();
                    return;
                }
                // The choice is set before the date, in the order a user would work: first the way
                // of choosing, then the typed date that goes with it.
                form->SetChoice(choice);
                if (typed.isValid())
                    form->DateE->setDate(typed);
                form->accept();
                return;
            }
        // No dialog is visible yet, so the answer queues itself again and keeps trying. An answer
        // whose dialog does not come would therefore be given to a later one: queue exactly one
        // for each expected question.
        answerPostingDate(choice, typed);
    });
}

class EconomyDocumTest : public accountingtest::AccountingTest
{
protected:
    void SetUp() override
    {
        AccountingTest::SetUp();
        TestEconomyRef::answer() = 0;
        TestEconomyRef::asked() = 0;
        TestSaldoClient::args().clear();
    }

    void TearDown() override { AccountingTest::TearDown(); }

    // The test template choice in place of whatever answers "EconomyRef".
    void useTestTemplates()
    {
        dropReference(QStringLiteral("EconomyRef"));
        views::ReferenceCollector().RegisterReference(views::referClass<TestEconomyRef>());
    }
    // Ids and Classes are parallel lists, so the same position has to go from both, or the names
    // after it would point to the wrong classes. An unknown name changes nothing.
    void dropReference(const QString &name)
    {
        views::TReferenceCollector &c = views::ReferenceCollector();
        const int at = c.IndexOf(name);
        if (at >= 0) {
            c.Ids.removeAt(at);
            c.Classes.erase(c.Classes.begin() + at);
        }
    }
    void useTestBalances()
    {
        // The arguments are recorded before the view is made, so a test can read them after the
        // choice has closed.
        views::TEntryPoints::instance().RegisterView(QStringLiteral("TSaldoClient.Create"), [](const QVariantList &a) {
            TestSaldoClient::args() = a;
            return views::ViewPtr<views::TView>(views::TView::make<TestSaldoClient>(QString()));
        });
    }

    // The Show functions return no form, so the window is looked up among the top-level widgets by
    // its document key. The result is null when no such window is there, which is why the tests
    // assert on it first.
    TEconomyDocumNewForm *open(int cdDocum, bool allPosts = false)
    {
        if (allPosts)
            accounting::ShowEconomyDocumPosts(cdDocum);
        else
            accounting::ShowEconomyDocum(cdDocum);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TEconomyDocumNewForm *>(w); form && form->cdDocum() == cdDocum)
                return form;
        return nullptr;
    }

    QVariant one(const QString &sql) { return selectOne(sql); }
    double num(const QString &sql) { return selectOne(sql).toDouble(); }
};

// --- the database's postings ------------------------------------------------

TEST_F(EconomyDocumTest, AnInsertWithoutKeyGetsOneAndItsPostingsAndBalance)
{
    exec(QStringLiteral("insert into EconomyDocum (cdDocum, cdEconomy, Summa, NDS) values (118, 1, 1990, 331.67)"));
    const int key = one(QStringLiteral("select max(cdEconomyDocum) from EconomyDocum where cdDocum = 118")).toInt();
    // Keys from the generator lie above 1000, clear of the demo's own operations such as 101 or
    // 104.
    EXPECT_GT(key, 1000);
    // The insert gave no client, so 1030 has to come from document 118.
    EXPECT_EQ(one(QStringLiteral("select cdClient from EconomyDocum where cdEconomyDocum = %1").arg(key)).toInt(),
              1030);
    // Template 1: 41.01/60.01 without VAT, 19.03/60.01 the VAT; a pair each.
    EXPECT_EQ(count(QStringLiteral("select * from EconomyPost where cdEconomyDocum = %1").arg(key)), 4);
    // 1990 - 331.67 = 1658.33: the goods are posted without their VAT.
    EXPECT_NEAR(num(QStringLiteral("select Summa from Select_EconomyDocum_Post_List(0, 118, 1, 0) "
                                   "where Debet = '41.01'")),
                1658.33, 0.001);
    // Both postings credit 60.01, so its balance is 1658.33 + 331.67 = 1990, while each debit
    // account gets its own part.
    EXPECT_NEAR(num(QStringLiteral("select Credit from Select_Docum_Saldo(118, 0) where BlnAcc = '60.01'")), 1990,
                0.001);
    EXPECT_NEAR(num(QStringLiteral("select Debet from Select_Docum_Saldo(118, 0) where BlnAcc = '19.03'")), 331.67,
                0.001);
}

TEST_F(EconomyDocumTest, ADebetOverrideAndADeleteRewriteThePostingsAndTheBalance)
{
    // The override replaces the debit of both postings of the operation, the VAT one included.
    // That is why 10.01 appears twice and its balance is the whole 31 000, with nothing left on
    // 41.01.
    exec(QStringLiteral("update EconomyDocum set Debet = '10.01' where cdEconomyDocum = 102"));
    EXPECT_EQ(count(QStringLiteral("select * from Select_EconomyDocum_Post_List(102, 102, 1, 0) "
                                   "where Debet = '10.01'")),
              2);
    EXPECT_EQ(count(QStringLiteral("select * from Select_Docum_Saldo(102, 0) where BlnAcc = '41.01'")), 0);
    EXPECT_NEAR(num(QStringLiteral("select Debet from Select_Docum_Saldo(102, 0) where BlnAcc = '10.01'")), 31000,
                0.001);
    exec(QStringLiteral("delete from EconomyDocum where cdEconomyDocum = 102"));
    EXPECT_EQ(count(QStringLiteral("select * from EconomyPost where cdEconomyDocum = 102")), 0);
    // The balance rows have to go together with the postings; a leftover row would show a balance
    // that nothing supports.
    EXPECT_EQ(count(QStringLiteral("select * from Select_Docum_Saldo(102, 1)")), 0);
}

TEST_F(EconomyDocumTest, TheSummedViewAddsThePostingsOfEachAccountPair)
{
    exec(QStringLiteral("insert into EconomyDocum (cdDocum, cdEconomy, Summa, NDS) values (100, 1, 1200, 200)"));
    // The new operation adds 1200 - 200 = 1000 to the same account pair, so the summed row is 10
    // 416.67 + 1 000 = 11 416.67. The last argument turns the summing on.
    EXPECT_NEAR(num(QStringLiteral("select Summa from Select_EconomyDocum_Post_List(0, 100, 1, 1) "
                                   "where Debet = '41.01' and Credit = '60.01'")),
                10416.67 + 1000, 0.001);
    EXPECT_EQ(
        count(QStringLiteral("select * from Select_EconomyDocum_Post_List(0, 100, 0, 0) where Credit = '60.01'")),
        count(QStringLiteral("select * from Select_EconomyDocum_Post_List(0, 100, 1, 0) where Credit = '60.01'")));
}

TEST_F(EconomyDocumTest, APaymentLinksBothOperationsAndItsRemovalUnlinksThem)
{
    // The link is kept at both ends: the invoice's operation 101 names the paying operation 104,
    // and 104 names document 100.
    EXPECT_EQ(one(QStringLiteral("select cdEconomyDocumPay from EconomyDocum where cdEconomyDocum = 101")).toInt(),
              104);
    EXPECT_EQ(one(QStringLiteral("select cdDocumPay from EconomyDocum where cdEconomyDocum = 104")).toInt(), 100);
    // Operations 101-119 are this demo's; the balances' demo links its own.
    EXPECT_EQ(count(QStringLiteral("select * from EconomyPost where cdEconomyLink <> 0 and cdEconomyDocum < 120")), 4);
    exec(QStringLiteral("execute procedure EconomyDocum_DelPay (101, 104)"));
    EXPECT_EQ(count(QStringLiteral("select * from EconomyDocum where cdEconomyDocumPay <> 0 and cdEconomyDocum < 120")),
              0);
    EXPECT_EQ(count(QStringLiteral("select * from EconomyPost where cdEconomyLink <> 0 and cdEconomyDocum < 120")), 0);
    // The client's earliest unpaid operation in the firm, found without a
    // document: the second payment order's.
    exec(QStringLiteral("execute procedure CREATE_ECONOMYPAY_AUTO_DOCUM (101, 0, 1030, '60.01', '', 100, 0, 0, 0, "
                        "0, 0, null, null, 0, 1004)"));
    // The paying operation is now 105, not the 104 that was just unlinked, so the result cannot be
    // a leftover of the old link.
    EXPECT_EQ(one(QStringLiteral("select cdEconomyDocumPay from EconomyDocum where cdEconomyDocum = 101")).toInt(),
              105);
    // Nothing left to pay with says so.
    try {
        exec(QStringLiteral("execute procedure CREATE_ECONOMYPAY_AUTO_DOCUM (103, 0, 1031, '62.01', '', 103, 0, 0, 0, "
                            "0, 0, null, null, 0, 1010)"));
        // Reached only when the procedure did not raise an error; the catch below then checks the
        // reason given.
        ADD_FAILURE() << "no payment expected";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Не найдена хозяйственная операция")), -1)
            << e.what();
    }
}

// January 2023 of ООО «Ромашка» with the supplier ООО «Поставка плюс» (1030): two invoices
// (template 1, 41.01/60.01: 60.01 on the credit side) and payment orders (template 760, 60.01/51).
class EconomyPaymentTest : public EconomyDocumTest
{
protected:
    // A document of the type with one operation of the template; the operation's key is the document's.
    int document(int key, int type, const char *number, const char *date, double sum, int economy)
    {
        // The header is written before the operation, because the operation refers to it by
        // cdDocum. The plain and the visible sum are the same here, so no currency rate comes into
        // the figures.
        exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                            "SummaDocum, SummaDocumVisible, cdClientUser) values (:K, :T, :N, :D, 1010, 1030, :S, :S, "
                            "1102)"),
             {{QStringLiteral("K"), key},
              {QStringLiteral("T"), type},
              {QStringLiteral("N"), QString::fromUtf8(number)},
              {QStringLiteral("D"), QString::fromLatin1(date)},
              {QStringLiteral("S"), sum}});
        // One key serves for both document and operation. The tests rely on it: pay() takes an
        // operation as its first argument and a document as its second, and both come from here.
        exec(QStringLiteral("insert into EconomyDocum (cdEconomyDocum, cdDocum, cdEconomy, Summa, SummaPrev, "
                            "SummaVisible, DocDate) values (:K, :K, :E, :S, :S, :S, :D)"),
             {{QStringLiteral("K"), key},
              {QStringLiteral("E"), economy},
              {QStringLiteral("S"), sum},
              {QStringLiteral("D"), QString::fromLatin1(date)}});
        return key;
    }
    // "Проставить оплату" on the credit of 60.01, for the period of January 2023 or for all time.
    void pay(int operation, int chosenDocument, bool period)
    {
        // A chosen document of 0 leaves it to the procedure to find what to pay. The period's
        // dates are passed in either case, and the flag decides whether they count. :O stands for
        // the operation and again for its document, which works because document() gives them the
        // same key.
        exec(QStringLiteral("execute procedure CREATE_ECONOMYPAY_AUTO_DOCUM (:O, :P, 1030, '', '60.01', :O, 0, 0, 0, "
                            "0, 0, '2023-01-01', '2023-01-31', :F, 1004)"),
             {{QStringLiteral("O"), operation},
              {QStringLiteral("P"), chosenDocument},
              {QStringLiteral("F"), period ? 1 : 0}});
    }
    double linked(int a, int b)
    {
        // The two operations may be stored in either order, so both are looked for. The coalesce
        // gives 0 when there is no link, which lets a test expect "not linked" as a plain number.
        return num(QStringLiteral("select coalesce(sum(Summa), 0) from EconomyLink where (cdEconomyDocum1 = %1 and "
                                  "cdEconomyDocum2 = %2) or (cdEconomyDocum1 = %2 and cdEconomyDocum2 = %1)")
                       .arg(a)
                       .arg(b));
    }
    // The payment postings of an operation on one side, and its paying operation (0: not paid whole).
    double paymentPosted(int operation)
    {
        // cdPostSign = 1 takes one half of each posting pair. Without it both halves would be
        // added and a payment of 2 400 would read as 4 800.
        return num(QStringLiteral("select coalesce(sum(Summa), 0) from EconomyPost where cdEconomyDocum = %1 and "
                                  "cdEconomyLink <> 0 and cdPostSign = 1")
                       .arg(operation));
    }
    int paidBy(int operation)
    {
        return one(QStringLiteral("select cdEconomyDocumPay from EconomyDocum where cdEconomyDocum = %1")
                       .arg(operation))
            .toInt();
    }
};

TEST_F(EconomyPaymentTest, APaymentCoversAnInvoiceOnlyAsFarAsItOwesAndTheRestStaysFree)
{
    const int invoice17 = document(9101, 1, "17", "2023-01-05", 2400, 1);
    const int invoice100 = document(9102, 1, "П-100", "2023-01-10", 31000, 1);
    const int order501 = document(9103, 5, "П-501", "2023-01-20", 5000, 760);
    // Chosen invoice 17 owes 2 400 of the 5 000: the link and both payment pairs are 2 400, the
    // invoice is paid, the order keeps 2 600 and may pay again.
    pay(order501, 9101, false);
    EXPECT_NEAR(linked(order501, invoice17), 2400, 0.001);
    EXPECT_NEAR(paymentPosted(order501), 2400, 0.001);
    EXPECT_NEAR(paymentPosted(invoice17), 2400, 0.001);
    EXPECT_EQ(paidBy(invoice17), order501);
    EXPECT_EQ(paidBy(order501), 0);
    // The rest goes to the next invoice; 2 600 of 31 000 does not make П-100 paid.
    pay(order501, 0, false);
    EXPECT_NEAR(linked(order501, invoice100), 2600, 0.001);
    EXPECT_EQ(paidBy(invoice100), 0);
    EXPECT_EQ(paidBy(order501), invoice17) << "used up, the order is paid by its first link";
    EXPECT_NEAR(paymentPosted(order501), 5000, 0.001);
    // A later payment reaches П-100's other 28 400 and leaves its own 1 600 free.
    const int order502 = document(9104, 5, "П-502", "2023-01-25", 30000, 760);
    pay(order502, 0, false);
    EXPECT_NEAR(linked(order502, invoice100), 28400, 0.001);
    EXPECT_EQ(paidBy(invoice100), order501) << "paid whole now, by its earliest link";
    EXPECT_EQ(paidBy(order502), 0);
    // An invoice paid whole pays nothing more, even when chosen.
    const int order503 = document(9105, 5, "П-503", "2023-01-26", 100, 760);
    // Invoice 17 owes nothing since its 2 400 were paid, so the procedure raises an error. It does
    // not turn to another invoice when one was named.
    EXPECT_THROW(pay(order503, 9101, false), std::exception);
    // Removing the first link opens invoice 17 and the order again.
    exec(QStringLiteral("execute procedure EconomyDocum_DelPay (%1, %2)").arg(order501).arg(invoice17));
    // The order loses 2 400 of its 5 000 and is no longer used up, so its payer goes back to 0.
    // Its other 2 600 stay on П-100, which is still paid whole by 2 600 + 28 400.
    EXPECT_EQ(paidBy(invoice17), 0);
    EXPECT_EQ(paidBy(order501), 0);
    EXPECT_EQ(paidBy(invoice100), order501);
}

TEST_F(EconomyPaymentTest, ForThePeriodAPaymentIsSplitOverTheInvoicesInDateOrder)
{
    const int early = document(9111, 1, "18", "2023-01-05", 2400, 1);
    const int late = document(9112, 1, "19", "2023-01-10", 31000, 1);
    document(9113, 1, "20", "2022-12-28", 700, 1); // before the period: not reached
    const int order = document(9114, 5, "П-511", "2023-01-20", 5000, 760);
    // With the period flag one call goes on to the next invoice: 2 400 to the first, and the
    // remaining 2 600 to the second. Without the flag, as in the test above, each call made a
    // single link.
    pay(order, 0, true);
    EXPECT_NEAR(linked(order, early), 2400, 0.001);
    EXPECT_NEAR(linked(order, late), 2600, 0.001);
    EXPECT_NEAR(linked(order, 9113), 0, 0.001);
    EXPECT_EQ(paidBy(early), order);
    EXPECT_EQ(paidBy(late), 0) << "26 000 + 2 400 still owed";
    EXPECT_EQ(paidBy(order), early);
    // A payment larger than all the period owes pays it off and keeps the rest.
    const int big = document(9115, 5, "П-512", "2023-01-21", 30000, 760);
    pay(big, 0, true);
    // 31 000 - 2 600 = 28 400 was still owed, so 1 600 of the 30 000 stay free and the new order
    // does not count as paid.
    EXPECT_NEAR(linked(big, late), 28400, 0.001);
    // The payer named is the first link's order, although the later payment was the one that
    // completed the sum.
    EXPECT_EQ(paidBy(late), order);
    EXPECT_EQ(paidBy(big), 0);
    EXPECT_NEAR(paymentPosted(big), 28400, 0.001);
}

TEST_F(EconomyDocumTest, AnalyticsAreStoredOnBothHalvesOnlyOverTheValuesRead)
{
    // Takes the debit half of the operation's first posting. The procedure is given this one half
    // and has to find the other itself.
    const int post = one(QStringLiteral("select min(cdEconomyPost) from EconomyPost where cdEconomyDocum = 102 "
                                        "and cdPostSign = 1"))
                         .toInt();
    // The values 1 to 6 are the new analytics, three for the debit and three for the credit. The
    // six zeros at the end are the values the caller read before; the write goes through only
    // while they still match the table.
    exec(QStringLiteral("execute procedure ECONOMYPOST_CDBLNANLSET (%1, 0, 102, 0, 0, 0, 1, 2, 3, 4, 5, 6, "
                        "0, 0, 0, 0, 0, 0)")
             .arg(post));
    EXPECT_EQ(one(QStringLiteral("select CDBLNANL1 || CDBLNANL2 || CDBLNANL3 from EconomyPost where cdEconomyPost = %1")
                      .arg(post))
                  .toString(),
              QStringLiteral("123"));
    // The same six values seen from the list, where both halves of the pair are in one row: 123
    // for the debit and 456 for the credit.
    EXPECT_EQ(
        one(QStringLiteral("select DebetCdBlnAnl1 || DebetCdBlnAnl2 || DebetCdBlnAnl3 || CreditCdBlnAnl1 || "
                           "CreditCdBlnAnl2 || CreditCdBlnAnl3 from Select_EconomyDocum_Post_List(102, 102, 0, 0) "
                           "where Debet = '41.01'"))
            .toString(),
        QStringLiteral("123456"));
    // This caller still claims to have read zeros, but the row now holds 1 to 6. The refusal keeps
    // one user's change from overwriting another's.
    EXPECT_THROW(exec(QStringLiteral("execute procedure ECONOMYPOST_CDBLNANLSET (%1, 0, 102, 0, 0, 0, 7, 7, 7, 7, 7, "
                                     "7, 0, 0, 0, 0, 0, 0)")
                          .arg(post)),
                 std::exception);
}

// --- the window -------------------------------------------------------------

TEST_F(EconomyDocumTest, TheWindowShowsTheDocumentItsOperationsPostingsAndBalance)
{
    TEconomyDocumNewForm *form = open(100);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->OpenDocMI->text().startsWith(QStringLiteral("(100) Приходная накладная № П-101 от ")))
        << form->OpenDocMI->text().toStdString();
    EXPECT_EQ(form->ListQ->RecordCount(), 1);
    // The first 24 characters end with the "ПП" that opens the payment order's number; the
    // document key 610 is checked at the other end of the text.
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("DOCPAYINFO"))->AsString().left(24),
              QStringLiteral("Платёжное поручение № ПП"));
    EXPECT_TRUE(form->ListQ->FieldByName(QStringLiteral("DOCPAYINFO"))->AsString().endsWith(QStringLiteral("(610)")));
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("DOCUSEINFO"))->AsString(), QStringLiteral("нет"));
    EXPECT_TRUE(form->EconomyPostQ->Active());
    // Three postings: the two of template 1 and one for the payment.
    EXPECT_EQ(form->EconomyPostQ->RecordCount(), 3);
    EXPECT_EQ(form->SaldoQ->RecordCount(), 3);
    // Money reads with its thousands apart in all three grids.
    const struct
    {
        controls::TKivDBGrid *grid;
        const char *field;
    } money[] = {{form->ListG, "SUMMA"}, {form->EconomyPostG, "SUMMA"}, {form->SaldoG, "CREDIT"}};
    for (const auto &m : money) {
        // A missing column gives a negative index, and the cast to size_t below would turn that
        // into a huge position, hence the assertion before it is used.
        const int index = m.grid->IndexOfField(QString::fromUtf8(m.field), true);
        ASSERT_GE(index, 0) << m.field;
        const data::Field *field = m.grid->dataSet()->FindField(QString::fromUtf8(m.field));
        ASSERT_NE(field, nullptr);
        // The value is handed in, so the check does not depend on the sums of the demo rows. The
        // separator between thousands is a no-break space, which looks like a plain one but does
        // not compare equal to it.
        EXPECT_EQ(m.grid->cellText(&m.grid->Columns()[size_t(index)], field, 12500.0), QStringLiteral("12\u00a0500,00"))
            << m.grid->objectName().toStdString();
    }
    // Paid: no payment to set, one to remove, the paying document to open.
    EXPECT_FALSE(form->SetPayBtn->isEnabled());
    EXPECT_TRUE(form->DelPayBtn->isEnabled());
    EXPECT_TRUE(form->DocPayBtn->isEnabled());
    form->AllAccCB->click();
    EXPECT_EQ(form->SaldoQ->RecordCount(), 3);
    form->CreditRB->click();
    EXPECT_EQ(form->EconomyPostQ->RecordCount(), 3);
    form->SumCB->click();
    EXPECT_EQ(form->EconomyPostQ->RecordCount(), 3);
    // A summed row stands for several postings at once and so has no key of its own: it reads 0.
    EXPECT_EQ(form->EconomyPostQ->FieldByName(QStringLiteral("CDECONOMYPOST"))->AsInteger(), 0);
    // A posting is never inserted by hand.
    EXPECT_THROW(form->EconomyPostQ->Append(), data::Abort);
    // The refusal comes before a row is started, so the dataset has nothing to cancel.
    EXPECT_EQ(form->EconomyPostQ->State(), data::DataSetState::Browse);
}

TEST_F(EconomyDocumTest, AnUnknownDocumentIsRefusedWithItsKey)
{
    try {
        accounting::ShowEconomyDocum(999);
        ADD_FAILURE() << "an error expected";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет документа с кодом 999"));
    }
}

TEST_F(EconomyDocumTest, WithoutTemplatesAndBalancesNewAndSetPaymentAreNotAvailable)
{
    // Both have to be gone before the window opens. Document 102 is not paid, and the payment test
    // finds its button enabled, so here the button is off for want of a balance choice and not
    // because of a payment.
    dropReference(QStringLiteral("EconomyRef"));
    views::TEntryPoints::instance().Unregister(QStringLiteral("TSaldoClient.Create"));
    TEconomyDocumNewForm *form = open(102);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->NewMI->isEnabled());
    EXPECT_EQ(form->NewNavBtn->toolTip(), views::notAvailableText());
    EXPECT_FALSE(form->SetPayBtn->isEnabled());
    EXPECT_EQ(form->SetPayBtn->toolTip(), views::notAvailableText());
}

TEST_F(EconomyDocumTest, NewAsksTheDateThenTheTemplateAndTakesTheDocumentsValues)
{
    useTestTemplates();
    TEconomyDocumNewForm *form = open(102);
    ASSERT_NE(form, nullptr);
    const int before = form->ListQ->RecordCount();
    // Cancelled date: nothing.
    answerPostingDate(0);
    form->NewMIClick();
    EXPECT_EQ(form->ListQ->State(), data::DataSetState::Browse);
    EXPECT_EQ(TestEconomyRef::asked(), 0);
    // A date, but no template: nothing.
    answerPostingDate(1);
    form->NewMIClick();
    // The date comes first: the cancelled date above left this counter at 0, and now the template
    // has been asked for once.
    EXPECT_EQ(TestEconomyRef::asked(), 1);
    EXPECT_EQ(TestEconomyRef::contextType(), 1);
    EXPECT_EQ(form->ListQ->State(), data::DataSetState::Browse);
    // A typed date and template 12.
    TestEconomyRef::answer() = 12;
    // Choice 4 takes the date typed into the dialog, and the row saved below has to carry it.
    answerPostingDate(4, QDate(2026, 12, 3));
    form->NewMIClick();
    // The new row is left open for the user to look over. Nothing is in the table until Post, and
    // still the key further down is already given.
    ASSERT_EQ(form->ListQ->State(), data::DataSetState::Insert);
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(), 1030);
    // The sum and the VAT come from document 102 itself: 31 000 * 20 / 120 = 5 166.67.
    EXPECT_NEAR(form->ListQ->FieldByName(QStringLiteral("SUMMA"))->AsFloat(), 31000, 0.001);
    EXPECT_NEAR(form->ListQ->FieldByName(QStringLiteral("NDS"))->AsFloat(), 5166.67, 0.001);
    EXPECT_GT(form->ListQ->FieldByName(QStringLiteral("CDECONOMYDOCUM"))->AsInteger(), 1000);
    form->ListQ->Post();
    EXPECT_EQ(form->ListQ->RecordCount(), before + 1);
    EXPECT_EQ(count(QStringLiteral("select * from EconomyDocum where cdDocum = 102 and cdEconomy = 12 and "
                                   "DocDate = '2026-12-03'")),
              1);
    // The document's own date.
    answerPostingDate(1);
    form->NewMIClick();
    // Choice 1 gives the document's own date, compared here with the header query so that the test
    // does not repeat the demo's date.
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("DOCDATE"))->AsDateTime(),
              form->DocumQ->FieldByName(QStringLiteral("DOCDATE"))->AsDateTime());
    form->ListQ->Cancel();
    // With "Пересчет полей" off a changed sum keeps its taxes.
    form->CalcVisMI->setChecked(false);
    form->ListQ->Edit();
    form->ListQ->FieldByName(QStringLiteral("SUMMA"))->setAsFloat(1000);
    // With the recalculation on, 1 000 at the same 20 % would give 166.67; the old VAT shows that
    // the edit left it alone.
    EXPECT_NEAR(form->ListQ->FieldByName(QStringLiteral("NDS"))->AsFloat(), 5166.67, 0.001);
    form->ListQ->Cancel();
}

// F2 saves a new operation wherever the window's keyboard focus is: the
// list, or the cell being edited.
TEST_F(EconomyDocumTest, F2SavesTheNewOperationAsTheSaveButtonDoes)
{
    useTestTemplates();
    TEconomyDocumNewForm *form = open(102);
    ASSERT_NE(form, nullptr);
    form->show();
    form->activateWindow();
    // Focus and key presses reach the right widget only in an active window, so the test does not
    // go on without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    const QString saved = QStringLiteral("select * from EconomyDocum where cdDocum = 102 and cdEconomy = 12");
    const int before = count(saved);
    for (const bool inCell : {false, true}) {
        SCOPED_TRACE(inCell ? "the cell being edited" : "the list");
        TestEconomyRef::answer() = 12;
        answerPostingDate(1);
        form->NewMIClick();
        // Lets pending events run before the state of the save action and its button is read.
        QApplication::processEvents();
        ASSERT_EQ(form->ListQ->State(), data::DataSetState::Insert);
        EXPECT_TRUE(form->SaveMI->isEnabled()) << "the new row is there to be saved";
        EXPECT_TRUE(form->SaveBtn->isEnabled());
        QWidget *target = form->ListG;
        form->ListG->setFocus();
        if (inCell) {
            // Stays on the new row and moves to column 1, because a cell editor needs a current
            // cell to open in.
            form->ListG->setCurrentIndex(form->ListG->model()->index(form->ListG->currentIndex().row(), 1));
            form->ListG->edit(form->ListG->currentIndex());
            QApplication::processEvents();
            // The open editor is a widget of its own and holds the focus, so the key has to be
            // sent there as a real press would be. If no editor took the focus, the list stays the
            // target.
            if (QWidget *editor = QApplication::focusWidget(); editor && editor != form->ListG)
                target = editor;
        }
        QTest::keyClick(target, Qt::Key_F2);
        QApplication::processEvents();
        EXPECT_EQ(form->ListQ->State(), data::DataSetState::Browse);
        // Each pass adds one row and none is removed, so the second pass expects two more than at
        // the start.
        EXPECT_EQ(count(saved), before + (inCell ? 2 : 1)) << "F2 wrote the operation to the database";
        EXPECT_FALSE(form->SaveMI->isEnabled());
    }
}

// An incoming invoice as its card leaves it: a header without a VAT rate of
// its own and lines with VAT inside the price, the sums counted by the
// database when the lines are committed.
TEST_F(EconomyDocumTest, ANewOperationOfACardMadeInvoicePostsTheVatTheInvoiceSaved)
{
    useTestTemplates();
    const struct
    {
        int cdDocum;
        double secondRate;
        double vat;
        // The lines come to 10 * 59.40 = 594 and 5 * 338.20 = 1 691, in all 2 285. At 20 % they
        // hold 99 and 281.83 of VAT, together 380.83. With the second line at 10 % it holds 1 691
        // * 10 / 110 = 153.73, and the header has no single rate.
        double headerRate;
    } cases[] = {{9001, 20, 380.83, 20}, {9002, 10, 99 + 153.73, 0}};
    for (const auto &c : cases) {
        exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdClientSelf, cdClient, DocDate, DocNumber,"
                            " cdMoney, MoneyRate, Options) values (:d, 1, 1010, 1030, '2026-12-01', 'П-900', 1, 1,"
                            " 256)"),
             {{QStringLiteral("d"), c.cdDocum}});
        const struct
        {
            int cdMain;
            double howMany, price, rate;
        } lines[] = {{1, 10, 59.40, 20}, {2, 5, 338.20, c.secondRate}};
        for (const auto &l : lines) {
            const double sum = l.howMany * l.price;
            // The VAT is rounded to cents for each line, as in 594 * 20 / 120 = 99.00. The
            // header's VAT is the sum of these rounded figures, so rounding the total instead
            // could differ by a cent.
            exec(QStringLiteral("insert into MoveList (cdDocum, cdMain, cdMsh, MshRate, DocHowManyVisible,"
                                " HowManyVisible, PriceVisible, NDS_P, SummaVisible, SummNDSVisible, cdMoney,"
                                " MoneyRate, Options) values (:d, :m, 1, 1, :q, :q, :p, :r, :s, :v, 1, 1, 256)"),
                 {{QStringLiteral("d"), c.cdDocum},
                  {QStringLiteral("m"), l.cdMain},
                  {QStringLiteral("q"), l.howMany},
                  {QStringLiteral("p"), l.price},
                  {QStringLiteral("r"), l.rate},
                  {QStringLiteral("s"), sum},
                  {QStringLiteral("v"), std::round(sum * l.rate / (100 + l.rate) * 100) / 100}});
        }
        // The insert of the header gave no VAT; the figure has to have been counted by the
        // database from the two lines.
        EXPECT_NEAR(num(QStringLiteral("select NDS from DocumRef where cdDocum = %1").arg(c.cdDocum)), c.vat, 0.001);
        EXPECT_NEAR(num(QStringLiteral("select NDS_P from DocumRef where cdDocum = %1").arg(c.cdDocum)), c.headerRate,
                    1e-9)
            << "the lines' one rate, or none when they differ";

        TEconomyDocumNewForm *form = open(c.cdDocum);
        ASSERT_NE(form, nullptr);
        TestEconomyRef::answer() = 1; // "Поступление товаров от поставщика"
        answerPostingDate(1);
        form->NewMIClick();
        ASSERT_EQ(form->ListQ->State(), data::DataSetState::Insert);
        EXPECT_NEAR(form->ListQ->FieldByName(QStringLiteral("SUMMA"))->AsFloat(), 2285, 0.001);
        // The operation has to take the saved VAT as it is. For 9002 the header's rate is 0, and a
        // VAT worked out from that rate would be 0 instead of 252.73.
        EXPECT_NEAR(form->ListQ->FieldByName(QStringLiteral("NDS"))->AsFloat(), c.vat, 0.001);
        form->ListQ->Post();
        // The first arg() fills %1 and leaves %2 open, so the same text serves for both accounts
        // below. The goods get 2 285 - 380.83 = 1 904.17 for 9001 and 2 285 - 252.73 = 2 032.27
        // for 9002.
        const QString posted = QStringLiteral("select Summa from Select_EconomyDocum_Post_List(0, %1, 1, 0) "
                                              "where Debet = '%2'")
                                   .arg(c.cdDocum);
        EXPECT_NEAR(num(posted.arg(QStringLiteral("41.01"))), 2285 - c.vat, 0.001);
        EXPECT_NEAR(num(posted.arg(QStringLiteral("19.03"))), c.vat, 0.001);
        form->close();
    }
}

TEST_F(EconomyDocumTest, PaidRowsRefuseEditsAndDeletesSilently)
{
    useTestTemplates();
    TEconomyDocumNewForm *form = open(100);
    ASSERT_NE(form, nullptr);
    EXPECT_THROW(form->ListQ->Edit(), data::Abort);
    EXPECT_EQ(form->ListQ->State(), data::DataSetState::Browse);
    // A single paid row is passed over without a question or a message. With several rows
    // selected, as in the next test, the user is asked and told.
    form->DeleteClick();
    EXPECT_EQ(form->ListQ->RecordCount(), 1);
    EXPECT_TRUE(answerer.messages().empty());
}

TEST_F(EconomyDocumTest, DeletingOneOperationMarksTheDocumentAndAPaidOneAmongSeveralDeletesNone)
{
    useTestTemplates();
    exec(QStringLiteral("insert into EconomyDocum (cdDocum, cdEconomy, Summa) values (100, 1, 10)"));
    exec(QStringLiteral("insert into EconomyDocum (cdDocum, cdEconomy, Summa) values (100, 1, 20)"));
    // The two new operations' keys come from the generator, wherever the
    // demo left it.
    const int first = one(QStringLiteral("select min(cdEconomyDocum) from EconomyDocum where cdDocum = 100 "
                                         "and cdEconomyDocum <> 101"))
                          .toInt();
    const int second = one(QStringLiteral("select max(cdEconomyDocum) from EconomyDocum where cdDocum = 100")).toInt();
    TEconomyDocumNewForm *form = open(100);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ListQ->RecordCount(), 3);
    // Selection goes by the row's key as text. Operation 101 is the paid one, and it alone has to
    // stop the deletion of all three.
    for (const int k : {101, first, second})
        form->ListG->ToggleSelection(QString::number(k));
    answerer.answer(ui::Button::Yes);
    form->DeleteClick();
    EXPECT_EQ(form->ListQ->RecordCount(), 3);
    // Message 0 is the question answered with Yes, and message 1 is the notice. value() gives an
    // empty text when there is no second message, so the test fails cleanly instead of running
    // past the end.
    EXPECT_EQ(answerer.messageTexts().value(1), QStringLiteral("Оплаченные операции не удаляются. Ничего не удалено."));
    // The selection would still hold the paid operation; it is cleared so that the deletion works
    // on the current row.
    form->ListG->ClearSelection();
    ASSERT_TRUE(form->ListQ->Locate(QStringLiteral("CDECONOMYDOCUM"), first));
    answerer.answer(ui::Button::Yes);
    form->DeleteClick();
    EXPECT_EQ(form->ListQ->RecordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("select * from EconomyDocum where cdEconomyDocum = %1").arg(first)), 0);
    // Deleting an operation also writes to the document's header, where cdEconomy has to be 1000
    // afterwards.
    EXPECT_EQ(one(QStringLiteral("select cdEconomy from DocumRef where cdDocum = 100")).toInt(), 1000);
}

TEST_F(EconomyDocumTest, SetPaymentPassesTheChosenBalanceRowAndThePeriod)
{
    useTestBalances();
    // The procedure is replaced by one that writes its arguments into this table, so the test sees
    // exactly what the window passes and no payment is made.
    asOwner(QStringLiteral("create table PAY_CALLS (ARGS varchar(400))"));
    // The parameters have to stay in the order and number that the window's call uses. Joining
    // text with a null gives null in SQL, so a single null argument would empty the whole record
    // and fail the comparison.
    asOwner(QStringLiteral(
        "create or alter procedure CREATE_ECONOMYPAY_AUTO_DOCUM (CDECONOMYDOCUM1 integer, CDDOCUMPAYIN integer, "
        "CDCLIENT integer, DEBET varchar(40), CREDIT varchar(40), CDDOCUM integer, SUMMA double precision, "
        "NDS double precision, NDS_P double precision, PROD double precision, PROD_P double precision, "
        "DATESTART date, DATESTOP date, FLAG integer, CDCLIENTSELFPARENT integer) returns (CDECONOMYLINK integer) as "
        "begin insert into PAY_CALLS values (:CDECONOMYDOCUM1 || '/' || :CDDOCUMPAYIN || '/' || :CDCLIENT || '/' || "
        ":DEBET || '/' || :CREDIT || '/' || :CDDOCUM || '/' || cast(:SUMMA as integer) || '/' || "
        "cast(:NDS as integer) || '/' || cast(:NDS_P as integer) || '/' || cast(:PROD as integer) || '/' || "
        "cast(:PROD_P as integer) || '/' || extract(day from :DATESTART) || '/' || extract(day from :DATESTOP) || "
        "'/' || :FLAG || '/' || :CDCLIENTSELFPARENT); end"));
    // The table belongs to the owner, while the window works as the session's user, so rights on
    // it have to be given.
    asOwner(QStringLiteral("grant all on PAY_CALLS to public"));
    TEconomyDocumNewForm *form = open(102);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->SetPayBtn->isEnabled());
    form->SetPayClick();
    // The balance choice is opened for firm 1004 and the client of document 102.
    EXPECT_EQ(TestSaldoClient::args(), (QVariantList{1004, 1030}));
    // In order: operation 102, chosen document 610, client 1030, debit 60.01, an empty credit,
    // document 102, five zero sums and rates, the period's days 1 and 15, the period flag 1, and
    // firm 1004.
    EXPECT_EQ(one(QStringLiteral("select ARGS from PAY_CALLS")).toString(),
              QStringLiteral("102/610/1030/60.01//102/0/0/0/0/0/1/15/1/1004"));
}

TEST_F(EconomyDocumTest, AStornoReversesTheSumAndAPaidOneIsLinkedToTheSamePayment)
{
    useTestTemplates();
    TEconomyDocumNewForm *form = open(102);
    ASSERT_NE(form, nullptr);
    // The sum is typed into an input box that StornoClick opens, so the answer is queued first.
    // 100 is written as -100, with the old template and without a question about it.
    answerer.answerInput(QStringLiteral("100"));
    form->StornoClick();
    EXPECT_EQ(TestEconomyRef::asked(), 0);
    EXPECT_EQ(
        count(QStringLiteral("select * from EconomyDocum where cdDocum = 102 and Summa = -100 and cdEconomy = 1")), 1);
    // Reversing a negative sum asks for the template; none chosen keeps the old.
    answerer.answerInput(QStringLiteral("-100"));
    form->StornoClick();
    EXPECT_EQ(TestEconomyRef::asked(), 1);
    // The reference was left at 0, a cancelled choice. The row is still written, here with +100,
    // so cancelling the template does not cancel the storno.
    EXPECT_EQ(count(QStringLiteral("select * from EconomyDocum where cdDocum = 102 and Summa = 100")), 1);
    // The paid receipt of invoice 100: the storno pays through its payment order.
    form->close();
    form = open(100);
    ASSERT_NE(form, nullptr);
    answerer.answerInput(QStringLiteral("12500"));
    form->StornoClick();
    const int storno = one(QStringLiteral("select cdEconomyDocum from EconomyDocum where cdDocum = 100 and "
                                          "Summa = -12500"))
                           .toInt();
    // The storno row of the paid invoice has to name the same paying operation as the row it
    // reverses, 104.
    EXPECT_EQ(
        one(QStringLiteral("select cdEconomyDocumPay from EconomyDocum where cdEconomyDocum = %1").arg(storno)).toInt(),
        104);
    EXPECT_EQ(count(QStringLiteral("select * from EconomyLink where cdEconomyDocum1 = %1").arg(storno)), 1);
}

TEST_F(EconomyDocumTest, APaidStornoWhosePaymentFailsLeavesNoRow)
{
    // The payment step is made to fail for certain, after the point where the storno row has been
    // prepared.
    asOwner(QStringLiteral("create or alter procedure CREATE_ECONOMYPAY_AUTO_DOCUM (CDECONOMYDOCUM1 integer, "
                           "CDDOCUMPAYIN integer, CDCLIENT integer, DEBET varchar(40), CREDIT varchar(40), "
                           "CDDOCUM integer, SUMMA double precision, NDS double precision, NDS_P double precision, "
                           "PROD double precision, PROD_P double precision, DATESTART date, DATESTOP date, "
                           "FLAG integer, CDCLIENTSELFPARENT integer) returns (CDECONOMYLINK integer) as "
                           "begin exception E_ECONOMYPAY 'Отказ'; end"));
    TEconomyDocumNewForm *form = open(100);
    ASSERT_NE(form, nullptr);
    answerer.answerInput(QStringLiteral("12500"));
    EXPECT_THROW(form->StornoClick(), std::exception);
    // The one row left is the original operation 101. The storno and its payment stand or fall
    // together, so a reversed sum cannot remain without its link.
    EXPECT_EQ(count(QStringLiteral("select * from EconomyDocum where cdDocum = 100")), 1);
}

TEST_F(EconomyDocumTest, SelectedPaymentsAreRemovedTogether)
{
    TEconomyDocumNewForm *form = open(100);
    ASSERT_NE(form, nullptr);
    form->ListG->ToggleSelection(QStringLiteral("101"));
    answerer.answer(ui::Button::Yes);
    form->DelPayClick();
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Удалить выбранные оплаты?"));
    // Keys from 120 up belong to other demo data with links of its own, so the count stops below
    // them.
    EXPECT_EQ(count(QStringLiteral("select * from EconomyDocum where cdEconomyDocumPay <> 0 and cdEconomyDocum < 120")),
              0);
    EXPECT_FALSE(form->DelPayBtn->isEnabled());
}

TEST_F(EconomyDocumTest, TheAllPostingsModeShowsTheDocumentsPostingsAndGivesTheMenuBack)
{
    useTestTemplates();
    TEconomyDocumNewForm *form = open(100, true);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->AllPostsMode());
    // In this mode the list of operations is not open at all; the three postings are read for the
    // document as a whole.
    EXPECT_FALSE(form->ListQ->Active());
    EXPECT_EQ(form->EconomyPostQ->RecordCount(), 3);
    EXPECT_FALSE(form->MainMI->menuAction()->isEnabled());
    // Leaving the mode has to open the list and give back the menu. NewMI can be enabled here
    // because the test templates are registered.
    form->AllPostsBtn->click();
    EXPECT_FALSE(form->AllPostsMode());
    EXPECT_TRUE(form->ListQ->Active());
    EXPECT_TRUE(form->MainMI->menuAction()->isEnabled());
    EXPECT_TRUE(form->NewMI->isEnabled());
}

TEST_F(EconomyDocumTest, TheBalanceIsRecalculatedOnRequest)
{
    TEconomyDocumNewForm *form = open(100);
    ASSERT_NE(form, nullptr);
    // Removes the stored balance and leaves the postings, so the window has something to count it
    // from again.
    asOwner(QStringLiteral("delete from EconomyDocumSaldo where cdDocum = 100"));
    form->AllAccountsClick();
    // Switching the accounts only reads what is stored, so the balance stays empty until the
    // recalculation is asked for.
    EXPECT_EQ(form->SaldoQ->RecordCount(), 0);
    form->RecalcSaldoClick();
    EXPECT_EQ(form->SaldoQ->RecordCount(), 3);
}

TEST_F(EconomyDocumTest, AnotherUsersPaymentOrderIsReadOnly)
{
    useTestTemplates();
    // The option is kept as a generator's value and is changed as the owner. Like the session user
    // and group below, it has to be in place before the window opens, since the read-only state is
    // checked right after that.
    asOwner(QStringLiteral("set generator OPT_CHG_ALIEN_DOCUM to 1"));
    shell::cdClientUserGlb = 1102;
    shell::cdClientUserGroupGlb = 0;
    TEconomyDocumNewForm *form = open(611);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ReadOnlyDocument());
    EXPECT_FALSE(form->NewMI->isEnabled());
    EXPECT_FALSE(form->StornoBtn->isEnabled());
    EXPECT_ANY_THROW(form->ListQ->Edit());
    EXPECT_EQ(form->ListQ->State(), data::DataSetState::Browse);
}

TEST_F(EconomyDocumTest, ThePostingDateDialogChecksTheSettingsChoice)
{
    setOption(1004, QStringLiteral("PostDateSignDocum"), QStringLiteral("1"), QStringLiteral("5"));
    // Set up before SelectPostingDate, which does not return until the dialog is closed.
    // answerPostingDate() is not used because it would make a choice, and here the one given by
    // the settings has to be accepted as it stands.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<accounting::TEconDocDateCaseForm *>(w); form && form->isVisible()) {
                EXPECT_EQ(form->Choice(), 0);
                EXPECT_FALSE(form->DateE->isVisible());
                form->accept();
            }
    });
    QDate date;
    // The date comes back through the second argument; with the settings' choice accepted it is
    // today's, and no date field was offered for typing.
    EXPECT_EQ(accounting::SelectPostingDate(100, date), accounting::kPostingDateGiven);
    EXPECT_EQ(date, QDate::currentDate());
}

} // namespace
