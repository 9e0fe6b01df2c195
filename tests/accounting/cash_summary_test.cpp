// The cash summary statement: the balance texts, the figures on the demo
// database, both statements prepared with the credit pages numbered on, and
// a cancelled dialog showing nothing.
#include "accounting/fr_sum_kassa_ved_dm.h"
#include "platform/report/module.h"
#include "platform/report/prepared_report.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/report/variables.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using accounting::CashSummarySaldoText;

// Checks that a negative balance gets the letter К and zero or more gets Д. The value -0.001 must
// read "Д 0,00", so an amount that rounds to nothing does not count as credit.
TEST(CashSummarySaldoTest, BelowZeroIsCreditAndTheRestDebit)
{
    // The second value is written as a running balance: -500 + 300 - 100 is -300, hence "К
    // 300,00". The sign shows only in the letter, and the figure itself is printed without a
    // minus.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{-500, "К 500,00"}, {-500 + 300 - 100, "К 300,00"}, {200, "Д 200,00"},      {0, "Д 0,00"},
                 {-0.001, "Д 0,00"}, {1234.5, "Д 1 234,50"},         {20000, "Д 20 000,00"}, {-31950, "К 31 950,00"}};
    // Money in the statement's money format, the group separator whatever the locale gives
    for (const auto &c : cases)
        EXPECT_EQ(CashSummarySaldoText(c.value).replace(QChar(0xA0), QLatin1Char(' ')), QString::fromUtf8(c.text))
            << c.value;
}

// Adds cash receipts and silent previews to the accounting fixture. A test calls prepareOnly
// before the first Show call, then reads the prepared pages instead of a window.
class CashSummaryTest : public accountingtest::AccountingTest
{
protected:
    // The preview entries are set outside the fixture and their lambdas capture this. They are
    // cleared first, so that no entry is left pointing at a destroyed test.
    void TearDown() override
    {
        report::setPreviewEntries({});
        AccountingTest::TearDown();
    }

    // Previews that only prepare, counted.
    void prepareOnly(accounting::TfrSumKassaVedDM &dm)
    {
        // Takes the place of showing a report: it builds the pages and passes on the result of
        // prepare(). ShowDebit and ShowCredit can then succeed with no window, and the pages stay
        // in the report for the test to read.
        const auto prepare = [](report::Report &r) { return r.prepare(); };
        dm.SetShower(prepare);
        // Only the cross-table entry is filled, the other stays null. The lambda holds its own
        // copy of prepare, because it is called after prepareOnly has returned.
        report::setPreviewEntries({nullptr, [this, prepare](report::TCrossPrintAdv &cross, report::Report *,
                                                            const QStringList &names, const QVariantList &values) {
                                       ++m_previews;
                                       report::Variables &globals = report::globalVariables();
                                       // Emptied before each cross preview, so that a value from
                                       // an earlier statement cannot show up in the next one. A
                                       // name with no matching value gets an invalid QVariant,
                                       // since value(i) accepts an index past the end.
                                       globals.clear();
                                       for (qsizetype i = 0; i < names.size(); ++i)
                                           globals.set(names.at(i), values.value(i));
                                       // The cross report gets the same silent shower before it is
                                       // shown, otherwise ShowReport would use its own.
                                       cross.SetShower(prepare);
                                       return cross.ShowReport();
                                   }});
    }

    // A cash receipt of the firm on a day, with its operation (template 15).
    void receipt(int firm, const QDateTime &when, double sum)
    {
        // The key is drawn before the inserts because both rows need it: the document as its own
        // key, the operation as its link to the document.
        const int key = selectOne(QStringLiteral("select gen_id(GEN_DOCUMREF, 1) from rdb$database")).toInt();
        exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                            "cdEconomy, cdMoney, MoneyRate) values (:K, 21, 'Т', :D, :F, 1030, 15, 1, 1)"),
             {{QStringLiteral("K"), key}, {QStringLiteral("D"), when}, {QStringLiteral("F"), firm}});
        // The amount is written here only; the DocumRef row above carries the rate but no sum.
        exec(QStringLiteral("insert into EconomyDocum (cdDocum, cdEconomy, Summa) values (:K, 15, :S)"),
             {{QStringLiteral("K"), key}, {QStringLiteral("S"), sum}});
    }

    // Joins the texts of one prepared page, counted from 0, one object to a line. The line breaks
    // keep neighbouring objects from running together into a phrase that is not on the page.
    static QString pageText(const report::Report &r, int page)
    {
        QStringList texts;
        for (const report::PreparedObject &o : r.preparedReport().page(page).objects)
            texts << o.text;
        return texts.join(QLatin1Char('\n'));
    }

    // Counts calls of the cross preview entry, whether it prepares or refuses. GoogleTest builds a
    // new fixture object for each test, so the count starts at 0 every time.
    int m_previews = 0;
};

// The period runs from the first of the current month to today, so the opening balance of 20000
// has to hold on whatever day the test runs.
TEST_F(CashSummaryTest, FiguresTakeTheOpeningBalanceAndTheStopDayWhole)
{
    const QDate today = QDate::currentDate();
    accounting::CashSummaryParams p;
    p.fromDate = QDate(today.year(), today.month(), 1);
    p.toDate = today;
    p.blnAcc = QStringLiteral("50");
    p.cdClientSelf = 1010;
    p.clientSelf = QStringLiteral("ООО «Ромашка»");
    accounting::TfrSumKassaVedDM dm;
    dm.Prepare(p);
    EXPECT_DOUBLE_EQ(dm.SaldoIn(), 20000) << "the demo's balance before the month";
    EXPECT_EQ(dm.BlnAccNamed(), QStringLiteral("Касса"));
    // Kept so that the check below works on the difference of 777 and does not depend on the
    // month's turnover in the demo data.
    const double before = dm.DebetTurn();
    EXPECT_GT(before, 0);
    // At 18:30 the receipt is later than midnight of toDate. A plain comparison with the bare date
    // would drop it.
    receipt(1010, QDateTime(today, QTime(18, 30)), 777);
    // The same module is prepared a second time, and its figures must be read anew rather than
    // kept from the first call.
    dm.Prepare(p);
    EXPECT_DOUBLE_EQ(dm.DebetTurn(), before + 777) << "an order late on the stop day counts";
}

// The order matters here: Prepare, then ShowDebit, then ShowCredit. The credit pages are numbered
// on from the last debit page, 2 + 1 = 3.
TEST_F(CashSummaryTest, ACreditStatementAfterTwoDebitPagesStartsAtPageThree)
{
    // Forty days of receipts in ООО «Василёк» fill two debit pages.
    const QDate first(2025, 3, 1);
    // The days run from 1 March to 9 April 2025 and the sums from 100 to 139, one receipt a day.
    // An invalid QTime with a valid date makes QDateTime take midnight.
    for (int i = 0; i < 40; ++i)
        receipt(1011, QDateTime(first.addDays(i), QTime()), 100 + i);
    accounting::CashSummaryParams p;
    p.fromDate = first;
    p.toDate = first.addDays(39);
    p.blnAcc = QStringLiteral("50");
    p.cdClientSelf = 1011;
    p.clientSelf = QStringLiteral("Василёк");
    accounting::TfrSumKassaVedDM dm;
    prepareOnly(dm);
    dm.Prepare(p);
    ASSERT_TRUE(dm.ShowDebit());
    EXPECT_EQ(m_previews, 1);
    EXPECT_EQ(dm.LastPage(), 2);
    ASSERT_TRUE(dm.ShowCredit());
    // The cast gives null both when the name is not found and when the component is of another
    // type, so the assertion below covers both cases before the pointer is used.
    auto *credit = dynamic_cast<report::Report *>(dm.module().find(QStringLiteral("CreditReport")));
    ASSERT_NE(credit, nullptr);
    const QString text = pageText(*credit, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("Стр. 3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Д 0"))) << "no balance before, none after: " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Кредит счета 50 в дебет счетов")));
}

TEST_F(CashSummaryTest, CancelledDialogShowsNothing)
{
    // This entry counts and then refuses, so a preview that opens in spite of the cancel is caught
    // by the count and still shows no pages.
    report::setPreviewEntries(
        {nullptr, [this](report::TCrossPrintAdv &, report::Report *, const QStringList &, const QVariantList &) {
             ++m_previews;
             return false;
         }});
    // Queued before Invoke, because the dialog holds control until it is closed. The timer fires
    // once events are processed and rejects the dialog from inside. Hidden dialogs are passed
    // over.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<accounting::TSumKassaVedDialog *>(w); d && d->isVisible())
                d->reject();
    });
    views::TEntryPoints::instance().Invoke(QStringLiteral("ShowCashSummary"), {});
    EXPECT_EQ(m_previews, 0);
}

TEST_F(CashSummaryTest, TheDialogIsWideEnoughForItsWholeCaption)
{
    accounting::TSumKassaVedDialog dialog;
    // The dialog is shown and its events are processed before measuring, so that the width is the
    // one it really gets on the screen.
    dialog.show();
    QApplication::processEvents();
    // the caption beside the title bar's buttons (about 100 pixels) is not elided
    EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 100);
}

// Under the table each account's column shows its own total and the "Итого" column the sum of all.
TEST_F(CashSummaryTest, TheTotalRowShowsEachColumnsOwnTotal)
{
    // Each call of cash takes three keys in a row: the first uses 98500 for the document, 98501
    // for the debit posting and 98502 for the credit one, and the next starts at 98503.
    int key = 98500;
    const auto cash = [&](const char *day, const char *credited, double sum) {
        const int doc = key++;
        asOwner(
            QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, CDCLIENTSELF, CDCLIENT) "
                           "values (%1, 21, 'Т', '%2', 1011, 1030)")
                .arg(doc)
                .arg(QLatin1String(day)));
        asOwner(QStringLiteral("insert into ECONOMYDOCUM (CDECONOMYDOCUM, CDDOCUM, CDECONOMY, SUMMA, CDCLIENT, "
                               "CDCLIENTSELF) values (%1, %1, 0, %2, 1030, 1011)")
                    .arg(doc)
                    .arg(sum));
        // The marker %4 stands twice but is filled by one arg call, since QString::arg replaces
        // every occurrence of the lowest marker. The document's key serves for its operation too.
        const QString post = QStringLiteral(
            "insert into ECONOMYPOST (CDECONOMYPOST, CDECONOMYPOSTPAIR, CDPOSTSIGN, CDECONOMYDOCUM, CDDOCUM, DOCDATE, "
            "BLNACC, SUMMA, CDCLIENTSELF, CDCLIENT) values (%1, %2, %3, %4, %4, '%5', '%6', %7, 1011, 1030)");
        // Both keys are taken before either insert, because each posting names the other as its
        // pair.
        const int debit = key++;
        const int credit = key++;
        // Sign 1 is the debit side on 50.01 and sign 0 the credit side on the other account. The
        // arg call with two strings fills %5 and %6 together, so the sum falls to %7.
        asOwner(post.arg(debit).arg(credit).arg(1).arg(doc).arg(QLatin1String(day), QStringLiteral("50.01")).arg(sum));
        asOwner(post.arg(credit).arg(debit).arg(0).arg(doc).arg(QLatin1String(day), QLatin1String(credited)).arg(sum));
    };
    // Account 70 gets 10000 + 2500 = 12500, account 71 gets 7200, and together they make 19700.
    // The second day has both accounts, so its row and its columns add up differently.
    cash("2025-06-02", "70", 10000);
    cash("2025-06-03", "70", 2500);
    cash("2025-06-03", "71", 7200);
    accounting::CashSummaryParams p;
    p.fromDate = QDate(2025, 6, 1);
    p.toDate = QDate(2025, 6, 30);
    // The postings stand on 50.01 while the statement is asked for 50, so the sub-account has to
    // be taken in.
    p.blnAcc = QStringLiteral("50");
    p.cdClientSelf = 1011;
    p.clientSelf = QStringLiteral("ООО «Василёк»");
    accounting::TfrSumKassaVedDM dm;
    prepareOnly(dm);
    dm.Prepare(p);
    ASSERT_TRUE(dm.ShowDebit());
    auto *debit = dynamic_cast<report::Report *>(dm.module().find(QStringLiteral("DebetReport")));
    ASSERT_NE(debit, nullptr);
    QStringList totals;
    // Gathers the total cells in page order and strips all but the digits, so separators do not
    // matter: 12 500,00 becomes 1250000.
    for (const report::PreparedObject &o : debit->preparedReport().page(0).objects)
        if (o.name == QLatin1String("DTurn"))
            totals << QString(o.text).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // 70, 71 and "Итого", in kopecks
    EXPECT_EQ(totals, (QStringList{QStringLiteral("1250000"), QStringLiteral("720000"), QStringLiteral("1970000")}));
    // The module's own turnover must agree with the printed "Итого" figure.
    EXPECT_DOUBLE_EQ(dm.DebetTurn(), 19700);
}

// The first index is the row and the second the column. Column 0 adds 0.1 + 0.2 + 100 to 100.3;
// column 1 has a single filled cell, and the empty ones add nothing.
TEST(CashSummaryColumnTotalTest, SumsOneColumnToTheKopeck)
{
    report::TCrossArray2d cells;
    cells.Resize(3, 2);
    cells.Set(0, 0, 0.1);
    cells.Set(1, 0, 0.2);
    cells.Set(2, 0, 100);
    cells.Set(1, 1, 7200);
    EXPECT_DOUBLE_EQ(accounting::CashSummaryColumnTotal(cells, 0), 100.3);
    EXPECT_DOUBLE_EQ(accounting::CashSummaryColumnTotal(cells, 1), 7200);
    // With two columns, the valid numbers are 0 and 1. Both 2 and -1 lie outside and must give 0
    // rather than read past the table.
    EXPECT_DOUBLE_EQ(accounting::CashSummaryColumnTotal(cells, 2), 0);
    EXPECT_DOUBLE_EQ(accounting::CashSummaryColumnTotal(cells, -1), 0);
}

} // namespace
