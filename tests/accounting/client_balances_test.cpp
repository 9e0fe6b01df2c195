/*
 * Exercises the client balance window, the breakdown by document that it opens, and the database
 * procedures SALDOCLIENT_POST and SELECT_DECODE_SALDO_POST. Most tests make the window with
 * balance(), put it on a row and a column with onRow(), call a click handler directly, and read
 * the result from the window's query, from the window shownForm finds, or from the messages the
 * answerer has collected. In select mode the choice reaches the test through StoreSelection and
 * the view's Values. The expected codes and sums come from the demo data, which a test may first
 * change with asOwner or exec.
 */
#include "accounting/decode_saldo_client.h"
#include "accounting/economy_docum.h"
#include "accounting/economy_docum_form.h"
#include "accounting/saldo_client.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "reports/drill_down_targets.h"
#include "shell/services/sql_utils.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using accounting::TDecodeSaldoClient;
using accounting::TDecodeSaldoClientForm;
using accounting::TSaldoClient;
using accounting::TSaldoClientForm;
using accountingtest::AccountingTest;
using accountingtest::shownForm;

// These codes are keys in the demo data; the captions expected below depend on the names stored
// under them.
constexpr int kSupplier = 1030; // ООО «Поставка плюс»
constexpr int kBuyer = 4008;    // АО «Сеть Продукты»
constexpr int kFirm = 1010;     // ООО «Ромашка»

// A money text with its group separator as a plain space, whichever space the settings give.
QString grouped(QString text)
{
    // U+00A0 is the no-break space. The argument is a copy, so the label's own text stays as it
    // was.
    return text.replace(QChar(0xA0), QLatin1Char(' '));
}

class ClientBalancesTest : public AccountingTest
{
protected:
    // The order matters: the view goes while the base fixture is still up, because its form holds
    // a query on the fixture's database.
    void TearDown() override
    {
        // The forced Shift state is not part of the fixture object, so without this reset it would
        // carry over into the next test.
        shell::SetShiftPressedForTests(std::nullopt);
        m_view.reset();
        AccountingTest::TearDown();
    }

    // The balance made through its entry, prepared in select mode or not,
    // not shown.
    TSaldoClientForm &balance(int firm, int client, bool select = false)
    {
        // The entry takes the firm first and the client second. The new view replaces the one held
        // in m_view, so a form reference from an earlier call must not be used after this line.
        m_view = views::TEntryPoints::instance().MakeView(QStringLiteral("TSaldoClient.Create"), {firm, client});
        // EXPECT rather than ASSERT, because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(m_view->CreateForm(select));
        return *qobject_cast<TSaldoClientForm *>(m_view->Form());
    }

    // Makes one balance row and one grid column current, which is what the View and Select
    // handlers work from. It is static so that the captureless lambdas given to whenShown can call
    // it too. A failed ASSERT leaves only this helper, and the calling test goes on.
    static void onRow(TSaldoClientForm &form, int firm, const char *account, const char *field)
    {
        // The firm is part of the key because with all firms shown the same account can stand in
        // several rows.
        ASSERT_TRUE(
            form.SaldoQ->Locate(QStringLiteral("CDCLIENTSELF;BLNACC"), QVariantList{firm, QString::fromUtf8(account)}))
            << account;
        // The grid selects by the column number of its data model, so the number is looked up from
        // the field and does not depend on the column order.
        form.SaldoG->setSelectedColumn(
            form.SaldoG->dataModel()->columnOf(form.SaldoQ->FieldByName(QString::fromUtf8(field))));
        // Called by hand so that the buttons' enabled state matches the new row and column at
        // once; tests read isEnabled right after this helper.
        form.UpdateActions();
    }

    static QVariant param(TSaldoClientForm &form, const char *name)
    {
        // Reads what the query would send to the database, so a switch is checked by its effect on
        // the request and not by its tick.
        return form.SaldoQ->ParamByName(QLatin1String(name)).Value();
    }

    // Keeps the current view, and with it the form that balance() returns by reference, until the
    // next balance() call or TearDown.
    views::ViewPtr<views::TView> m_view;
};

TEST_F(ClientBalancesTest, TheBalanceNamesTheClientAndAsksForWhatTheSwitchesSay)
{
    // Firm 0 names no firm; the first check in the loop shows that the window then asks for kFirm.
    TSaldoClientForm &form = balance(0, kSupplier);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Сальдо по клиенту ООО «Поставка плюс»"));
    EXPECT_EQ(param(form, "cdClient").toInt(), kSupplier);
    struct Case
    {
        QAction *item;
        const char *param;
        int on;
        int off;
    };
    // With all firms on, cdClientSelf becomes 1004, the code that stands for every firm at once;
    // the other three switches are plain 1 and 0 flags.
    const Case cases[] = {{form.AllFirmsMI, "cdClientSelf", 1004, kFirm},
                          {form.AllOperMI, "AllFlag", 1, 0},
                          {form.FChildMI, "FChild", 1, 0},
                          {form.FChildClientMI, "FChildClient", 1, 0}};
    // Each switch is triggered twice, on and back off, so the next case and the checks after the
    // loop start again from the default parameters.
    for (const Case &c : cases) {
        EXPECT_EQ(param(form, c.param).toInt(), c.off) << c.param;
        c.item->trigger();
        EXPECT_EQ(param(form, c.param).toInt(), c.on) << c.param;
        c.item->trigger();
        EXPECT_EQ(param(form, c.param).toInt(), c.off) << c.param;
    }
    // Without "Все операции" an account that came out even is left out.
    EXPECT_TRUE(form.SaldoQ->Locate(QStringLiteral("BLNACC"), QStringLiteral("60.01")));
    // The same 7 400 is what the documents in the breakdown have to add up to in a later test.
    EXPECT_DOUBLE_EQ(form.SaldoQ->FieldByName(QStringLiteral("CREDITSALDO"))->AsFloat(), 7400.0);
    // The turnover is the documents' own postings; the links of the paid
    // invoices to their payments (posted on both sides) add nothing.
    const QString sum =
        QStringLiteral("select sum(SUMMA) from ECONOMYPOST where CDCLIENT = 1030 and CDCLIENTSELF = 1010 "
                       "and BLNACC = '60.01' and CDPOSTSIGN = :S and CDECONOMYLINK %1 0");
    // CDPOSTSIGN is 1 for a debit half and 0 for a credit half. The operator put in for %1 chooses
    // the postings: "<>" takes those made by payment links, "=" the documents' own.
    for (const auto &[field, side] : {std::pair{"DEBET", 1}, std::pair{"CREDIT", 0}}) {
        // Link postings must exist on both sides. If there were none, the comparison below would
        // also pass for a window that wrongly counted them.
        EXPECT_GT(selectOne(sum.arg(QStringLiteral("<>")), {{QStringLiteral("S"), side}}).toDouble(), 0) << field;
        EXPECT_NEAR(form.SaldoQ->FieldByName(QLatin1String(field))->AsFloat(),
                    selectOne(sum.arg(QStringLiteral("=")), {{QStringLiteral("S"), side}}).toDouble(), 0.005)
            << field;
    }
}

TEST_F(ClientBalancesTest, ABalanceCellOpensTheBreakdownOfItsSide)
{
    struct Case
    {
        const char *field;
        bool firmChildren;
        QString caption;
    };
    // The letter in brackets follows the column: Д for a debit column, К for a credit one, and
    // both for the account column, which has no side. The suffix about departments appears only
    // with the FChild switch on.
    const QString base = QStringLiteral("Расшифровка сальдо по клиенту: счет \"60.01\"");
    const Case cases[] = {
        {"BLNACC", false, base + QStringLiteral(" (Д,К), фирма ООО «Ромашка»")},
        {"CREDIT", false, base + QStringLiteral(" (К), фирма ООО «Ромашка»")},
        {"CREDITSALDO", false, base + QStringLiteral(" (К), фирма ООО «Ромашка»")},
        {"DEBETSALDO", true, base + QStringLiteral(" (Д), фирма ООО «Ромашка» (с подразделениями)")},
    };
    for (const Case &c : cases) {
        // A new window for each case starts with its switches at their defaults, so the order of
        // the cases does not matter. The switch is triggered before onRow because it changes what
        // the query asks for.
        TSaldoClientForm &form = balance(kFirm, kSupplier);
        if (c.firmChildren)
            form.FChildMI->trigger();
        onRow(form, kFirm, "60.01", c.field);
        ASSERT_TRUE(form.ViewBtn->isEnabled()) << c.field;
        form.ViewMIClick();
        TDecodeSaldoClientForm *decode = shownForm<TDecodeSaldoClientForm>();
        ASSERT_NE(decode, nullptr) << c.field;
        EXPECT_EQ(decode->windowTitle(), c.caption);
        // The window is closed and its events are processed before the next pass; otherwise
        // shownForm could find this breakdown instead of the new one.
        decode->close();
        viewstest::processEvents();
    }
}

TEST_F(ClientBalancesTest, TheBreakdownListsDocumentsWhoseRemaindersMakeTheBalanceRow)
{
    TSaldoClientForm &form = balance(kFirm, kSupplier);
    // Settled documents are let in as well; their remainders are zero, so the total has to agree
    // with them listed.
    form.AllOperMI->trigger();
    onRow(form, kFirm, "60.01", "BLNACC");
    // Credit minus debit gives one signed figure. The loop below takes the same difference for
    // each document, so a debit remainder lowers the total instead of being lost.
    const double row = form.SaldoQ->FieldByName(QStringLiteral("CREDITSALDO"))->AsFloat()
                       - form.SaldoQ->FieldByName(QStringLiteral("DEBETSALDO"))->AsFloat();
    form.ViewMIClick();
    TDecodeSaldoClientForm *decode = shownForm<TDecodeSaldoClientForm>();
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(decode->ClientL->text(), QStringLiteral("ООО «Поставка плюс»"));
    controls::TKivQuery &q = *decode->DecodeQ;
    // The latest document is current after opening.
    const QVariant current = q.FieldByName(QStringLiteral("CDDOCUM"))->Value();
    // Moving to the last row must not change the document, which proves that the cursor already
    // stood there.
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDDOCUM"))->Value(), current);
    // The description is put together from the document's number, its date and the name of its
    // kind.
    ASSERT_TRUE(q.Locate(QStringLiteral("CDDOCUM"), 760));
    EXPECT_EQ(q.FieldByName(QStringLiteral("DOCINFO"))->AsString(),
              QStringLiteral("№ 15 от 05.03.2024 Приходная накладная"));
    // The rows come by document date, the latest last.
    double total = 0;
    // Dates are compared as numbers, and starting from 0 lets the first row pass.
    double previousDate = 0;
    int rows = 0;
    for (q.First(); !q.Eof(); q.Next(), ++rows) {
        total += q.FieldByName(QStringLiteral("CREDITSALDO"))->AsFloat()
                 - q.FieldByName(QStringLiteral("DEBETSALDO"))->AsFloat();
        const double date = q.FieldByName(QStringLiteral("DOCDATE"))->AsDateTime();
        EXPECT_GE(date, previousDate) << "row " << rows;
        previousDate = date;
    }
    // Guards against a breakdown of one or two rows, where neither the order nor the sum would
    // prove much.
    EXPECT_GT(rows, 2);
    EXPECT_NEAR(total, row, 0.005);
    // Pins the amount itself, since two equal but wrong figures would satisfy the check above.
    EXPECT_NEAR(row, 7400.0, 0.005);
}

TEST_F(ClientBalancesTest, SettledDocumentsShowOnlyWithAllOperations)
{
    // The result of Locate is compared with the switch itself: document 766 must be found exactly
    // when all is true, while 768, which still has a remainder, is there both times.
    for (const bool all : {false, true}) {
        TSaldoClientForm &form = balance(kFirm, kBuyer);
        if (all)
            form.AllOperMI->trigger();
        onRow(form, kFirm, "62.01", "DEBET");
        form.ViewMIClick();
        TDecodeSaldoClientForm *decode = shownForm<TDecodeSaldoClientForm>();
        ASSERT_NE(decode, nullptr);
        // Р-30 is paid in full, Р-31 part-paid (4 000 left).
        EXPECT_EQ(decode->DecodeQ->Locate(QStringLiteral("CDDOCUM"), 766), all);
        ASSERT_TRUE(decode->DecodeQ->Locate(QStringLiteral("CDDOCUM"), 768));
        EXPECT_DOUBLE_EQ(decode->DecodeQ->FieldByName(QStringLiteral("DEBETSALDO"))->AsFloat(), 4000.0);
        // As the loop opens a second breakdown, this one has to be gone before shownForm looks
        // again.
        decode->close();
        viewstest::processEvents();
    }
}

TEST_F(ClientBalancesTest, RecountingWithShiftKeepsOtherClientsRemainders)
{
    struct Case
    {
        bool shift;
        int otherRowsLeft;
    };
    // Without Shift the whole document is recounted, and the row of client 1031, which has no
    // postings behind it, disappears. With Shift only the selected client is recounted and that
    // row stays.
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        // A wrong remainder of the client and a row of a client the
        // document has no postings of.
        asOwner(QStringLiteral("update ECONOMYDOCUMSALDO set CREDIT = 1 where CDDOCUM = 762 and CDCLIENT = 1030 "
                               "and BLNACC = '60.01'"));
        // The statement works whether or not the row exists: the first pass ends with it deleted,
        // and the second puts it back.
        asOwner(QStringLiteral("update or insert into ECONOMYDOCUMSALDO (CDDOCUM, BLNACC, CDCLIENT, DEBET, CREDIT) "
                               "values (762, '60.01', 1031, 5, 0) matching (CDDOCUM, BLNACC, CDCLIENT)"));
        TSaldoClientForm &form = balance(kFirm, kSupplier);
        onRow(form, kFirm, "60.01", "CREDIT");
        form.ViewMIClick();
        TDecodeSaldoClientForm *decode = shownForm<TDecodeSaldoClientForm>();
        ASSERT_NE(decode, nullptr);
        ASSERT_TRUE(decode->DecodeQ->Locate(QStringLiteral("CDDOCUM"), 762));
        // Set only now, just before the handler that reads it. In the second pass the window and
        // the breakdown therefore still open under the false left by the first.
        shell::SetShiftPressedForTests(c.shift);
        // The reply is queued before the click, because the question is asked and answered inside
        // the handler. Without Shift no reply is queued.
        if (c.shift)
            answerer.answer(ui::Button::Yes);
        decode->RecalcMIClick();
        // The recount must leave the cursor on the same document; the remainder checked next is
        // read from the current row.
        EXPECT_EQ(decode->DecodeQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger(), 762);
        // The stored credit was spoilt to 1 above, so 5 000 can only come from a real recount, and
        // it must come back in both modes.
        EXPECT_DOUBLE_EQ(decode->DecodeQ->FieldByName(QStringLiteral("CREDITSALDO"))->AsFloat(), 5000.0);
        EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYDOCUMSALDO where CDDOCUM = 762 and CDCLIENT = 1031")),
                  c.otherRowsLeft);
        if (c.shift) {
            EXPECT_EQ(answerer.messageTexts().last(),
                      QStringLiteral("Пересчитать сальдо по документу только для выбранного клиента?"));
        }
        decode->close();
        viewstest::processEvents();
    }
}

TEST_F(ClientBalancesTest, OnlyTheTurnoverColumnsChooseAnAccount)
{
    struct Case
    {
        const char *field;
        bool chosen;
        QString debet;
        QString credit;
    };
    // The side of the clicked turnover column decides which value carries the account: CREDIT
    // fills CreditSel and leaves DebetSel empty, DEBET the other way round. The two balance
    // columns are refused.
    const Case cases[] = {{"DEBETSALDO", false, {}, {}},
                          {"CREDITSALDO", false, {}, {}},
                          {"CREDIT", true, {}, QStringLiteral("60.01")},
                          {"DEBET", true, QStringLiteral("60.01"), {}}};
    for (const Case &c : cases) {
        TSaldoClientForm &form = balance(kFirm, kSupplier, true);
        onRow(form, kFirm, "60.01", c.field);
        ASSERT_TRUE(form.SelectBtn->isEnabled());
        // The answerer keeps the messages of all earlier cases, so a refusal is recognised by the
        // count growing by exactly one.
        const size_t before = answerer.messages().size();
        form.SelectMIClick();
        // A modal result of 1 marks a choice made; 0 means that the window has none.
        EXPECT_EQ(form.ModalResult(), c.chosen ? 1 : 0) << c.field;
        if (!c.chosen) {
            ASSERT_EQ(answerer.messages().size(), before + 1);
            EXPECT_EQ(answerer.messageTexts().last(),
                      QStringLiteral("Оплата только через колонки Дебет или Кредит этой таблицы"));
            continue;
        }
        // Copies the choice from the form into the view's values; reading them before this call
        // would miss it.
        m_view->StoreSelection();
        shell::TVariantMap &v = m_view->Values();
        EXPECT_EQ(v.GetValue(QStringLiteral("DebetSel")).toString(), c.debet);
        EXPECT_EQ(v.GetValue(QStringLiteral("CreditSel")).toString(), c.credit);
        // Zero says that an account was chosen without a particular document.
        EXPECT_EQ(v.GetValue(QStringLiteral("cdDocumSel")).toInt(), 0);
        EXPECT_EQ(v.GetValue(QStringLiteral("cdClient")).toInt(), kSupplier);
    }
}

TEST_F(ClientBalancesTest, WithShiftATypedDocumentMustBeTheClientsOnTheAccount)
{
    struct Case
    {
        const char *typed;
        int chosen; // 0: refused
    };
    // 762 is the supplier's invoice on 60.01; 766 the buyer's sale; 100500
    // no document at all.
    const Case cases[] = {{"762", 762}, {"766", 0}, {"100500", 0}};
    // Shift stays on for the whole test and makes SelectMIClick ask for a document code before it
    // accepts the account. TearDown takes it off.
    shell::SetShiftPressedForTests(true);
    for (const Case &c : cases) {
        TSaldoClientForm &form = balance(kFirm, kSupplier, true);
        onRow(form, kFirm, "60.01", "DEBET");
        // The typed code has to be waiting before the click, since the handler asks for it and
        // uses it within the same call.
        answerer.answerInput(QString::fromLatin1(c.typed));
        form.SelectMIClick();
        EXPECT_EQ(form.ModalResult(), c.chosen != 0 ? 1 : 0) << c.typed;
        if (c.chosen == 0) {
            // Document 766 exists but is refused with the same words as the missing 100500, so the
            // message does not tell the two cases apart.
            EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Нет документа с кодом %1").arg(c.typed));
            continue;
        }
        m_view->StoreSelection();
        EXPECT_EQ(m_view->Values().GetValue(QStringLiteral("cdDocumSel")).toInt(), c.chosen);
    }
    // An ASSERT, because back() on an empty container is undefined behaviour.
    ASSERT_FALSE(answerer.inputs().empty());
    EXPECT_EQ(answerer.inputs().back().caption, QStringLiteral("Введите код документа"));
    EXPECT_EQ(answerer.inputs().back().prompt, QStringLiteral("Код"));
}

TEST_F(ClientBalancesTest, ADocumentChosenInTheBreakdownIsTheChoice)
{
    TSaldoClientForm &form = balance(kFirm, kSupplier, true);
    onRow(form, kFirm, "60.01", "CREDIT");
    // The callback is registered before ViewMIClick opens the breakdown: the choice has to be made
    // while that call is still running, as the balance's own result is read straight after it.
    accountingtest::whenShown<TDecodeSaldoClientForm>([](TDecodeSaldoClientForm &decode) {
        ASSERT_TRUE(decode.DecodeQ->Locate(QStringLiteral("CDDOCUM"), 764));
        ASSERT_TRUE(decode.SelectBtn->isEnabled());
        decode.SelectMIClick();
    });
    form.ViewMIClick();
    // Choosing in the breakdown also completes the balance window, with no second click on its
    // Select.
    EXPECT_EQ(form.ModalResult(), 1);
    m_view->StoreSelection();
    shell::TVariantMap &v = m_view->Values();
    // The document comes from the breakdown, but the side still comes from the column clicked in
    // the balance: CREDIT, so CreditSel holds 60.01 and DebetSel stays empty.
    EXPECT_EQ(v.GetValue(QStringLiteral("cdDocumSel")).toInt(), 764);
    EXPECT_EQ(v.GetValue(QStringLiteral("CreditSel")).toString(), QStringLiteral("60.01"));
    EXPECT_EQ(v.GetValue(QStringLiteral("DebetSel")).toString(), QString());
}

TEST_F(ClientBalancesTest, SetPaymentThroughTheBalanceWindowPaysTheUnpaidOperation)
{
    // The paying operation is the demo's, dated two days before the build, and
    // the search keeps to the working period: the period follows the date.
    const QDate today = QDate::currentDate();
    // Counting back 31 days, and not from the first of the month, keeps an operation two days old
    // inside the period on the 1st and 2nd as well.
    shell::StoreVars->SetStartDate(today.addDays(-31).toString(QStringLiteral("dd.MM.yyyy")));
    shell::StoreVars->SetStopDate(today.toString(QStringLiteral("dd.MM.yyyy")));
    accounting::ShowEconomyDocum(764);
    auto *operations = shownForm<accounting::TEconomyDocumNewForm>();
    ASSERT_NE(operations, nullptr);
    ASSERT_TRUE(operations->ListQ->Locate(QStringLiteral("CDECONOMYDOCUM"), 764));
    // The button's state depends on the current row, so it is refreshed after Locate and before it
    // is read.
    operations->UpdateActions();
    ASSERT_TRUE(operations->SetPayBtn->isEnabled());
    // Registered ahead of SetPayClick, which opens the balance window and waits for its choice.
    // The DEBET column is picked because the paying operation debits 60.01, as checked further
    // down.
    accountingtest::whenShown<TSaldoClientForm>([](TSaldoClientForm &form) {
        onRow(form, kFirm, "60.01", "DEBET");
        form.SelectMIClick();
    });
    // Both sides are joined into one text, so a single comparison before and after the payment
    // covers debit and credit.
    const QString turnover = QStringLiteral("select DEBET || '/' || CREDIT from SALDOCLIENT_POST (1030, 1010, 1, 0, 0) "
                                            "where BLNACC = '60.01'");
    const QString before = selectOne(turnover).toString();
    operations->SetPayClick();
    EXPECT_EQ(selectOne(turnover).toString(), before) << "a payment link is no turnover";
    // The operation that was paid keeps the code of the one paying it. The code is read back here
    // because the window, not the test, found the payer.
    const int payer =
        selectOne(QStringLiteral("select CDECONOMYDOCUMPAY from ECONOMYDOCUM where CDECONOMYDOCUM = 764")).toInt();
    EXPECT_NE(payer, 0);
    // One link row stands for the payment, and two postings of operation 764 carry a link code,
    // one for each side.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYLINK where CDECONOMYDOCUM1 = 764")), 1);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYPOST where CDECONOMYDOCUM = 764 and CDECONOMYLINK <> 0")),
              2);
    // The paying operation debits 60.01 of the supplier.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from ECONOMYPOST where CDECONOMYDOCUM = :P and CDECONOMYLINK = 0 and "
                                   "CDPOSTSIGN = 1 and BLNACC = '60.01' and CDCLIENT = 1030"),
                    {{QStringLiteral("P"), payer}}),
              1);
    // The document's remainder is recounted from its postings.
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select CREDIT from ECONOMYDOCUMSALDO where CDDOCUM = 764 and "
                                              "BLNACC = '60.01' and CDCLIENT = 1030"))
                         .toDouble(),
                     2400.0);
}

TEST_F(ClientBalancesTest, AReportCellOpensTheBalanceThroughSaldocard)
{
    // Starts from a clean state, so that a target left by another test cannot answer this call.
    reports::DrillDownTargets::instance().Reset();
    // The parameters go by name here, unlike the positional list in balance(). The target makes
    // its own view, so m_view stays empty and the form is looked up among the shown windows.
    reports::DrillDownTargets::instance().Open(
        QStringLiteral("SALDOCARD"), {{QStringLiteral("cdClientSelf"), kFirm}, {QStringLiteral("cdClient"), kBuyer}});
    TSaldoClientForm *form = shownForm<TSaldoClientForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Сальдо по клиенту АО «Сеть Продукты»"));
    EXPECT_EQ(form->RowsFirm(), kFirm);
}

TEST_F(ClientBalancesTest, ThePaidAndOffsetPanelNeedsItsRightAndShowsTheRest)
{
    const QDate today = QDate::currentDate();
    // Running the period from the first of the month to today sets the bounds for the panel's
    // sums, and FromL must show that first day.
    shell::StoreVars->SetStartDate(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy")));
    shell::StoreVars->SetStopDate(today.toString(QStringLiteral("dd.MM.yyyy")));
    {
        TSaldoClientForm &form = balance(kFirm, kBuyer);
        ASSERT_TRUE(form.PayPanelShown());
        // 5 000 paid less 2 000 offset leaves 3 000 still to offset against payment, shown in
        // RestPayL, while RestOffsetL stays empty: only one of the two is filled at a time.
        EXPECT_EQ(grouped(form.PaidL->text()), QStringLiteral("5 000,00"));
        EXPECT_EQ(grouped(form.OffsetL->text()), QStringLiteral("2 000,00"));
        EXPECT_EQ(grouped(form.RestPayL->text()), QStringLiteral("3 000,00"));
        EXPECT_EQ(form.RestOffsetL->text(), QString());
        EXPECT_EQ(form.FromL->text(), shell::StoreVars->StartDate());
    }
    // More offset than paid: the rest to offset, in red.
    exec(QStringLiteral("update ECONOMYDOCUM set SUMMA = 6500 where CDECONOMYDOCUM = 773"));
    {
        // With 6 500 offset against 5 000 paid the difference changes sign, so 1 500 moves to
        // RestOffsetL and RestPayL becomes empty. A new window is made to read the changed sum.
        TSaldoClientForm &form = balance(kFirm, kBuyer);
        EXPECT_EQ(form.RestPayL->text(), QString());
        EXPECT_EQ(grouped(form.RestOffsetL->text()), QStringLiteral("1 500,00"));
        EXPECT_TRUE(form.RestOffsetL->styleSheet().contains(QStringLiteral("red")));
    }
    asOwner(QStringLiteral("delete from CLIENTDOLIST where CDCLIENT = 1101 and CDDO = 23"));
    // The window is made after the row is deleted, so it has to decide about the panel without
    // that right.
    EXPECT_FALSE(balance(kFirm, kBuyer).PayPanelShown());
}

// A client's balance is on the settlement accounts the chart marks: the halves that name the client
// on the firm's own cash desk and bank stay out, and an account marked later comes in.
TEST_F(ClientBalancesTest, TheBalanceKeepsToTheChartsSettlementAccounts)
{
    // A client of its own, with no earlier postings, so the balance consists only of the halves
    // inserted below.
    asOwner(QStringLiteral(
        "insert into CLIENTREF (CDCLIENT, CLIENT, CDSIGNCLIENT) values (98400, 'ООО «Новый клиент»', 1)"));
    asOwner(QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, CDCLIENTSELF, CDCLIENT) "
                           "values (98400, 21, 'К-1', '2026-12-01', 1010, 98400)"));
    asOwner(
        QStringLiteral("insert into ECONOMYDOCUM (CDECONOMYDOCUM, CDDOCUM, CDECONOMY, SUMMA, CDCLIENT, CDCLIENTSELF) "
                       "values (98400, 98400, 0, 1200, 98400, 1010)"));
    int key = 98400;
    // Inserts one half of a posting; sign is 1 for debit and 0 for credit. Each half takes the
    // current key and names the next one as its pair, and the increment keeps the keys unique.
    const auto half = [&](int sign, const char *account, double sum) {
        asOwner(QStringLiteral("insert into ECONOMYPOST (CDECONOMYPOST, CDECONOMYPOSTPAIR, CDPOSTSIGN, "
                               "CDECONOMYDOCUM, CDDOCUM, DOCDATE, BLNACC, SUMMA, CDCLIENTSELF, CDCLIENT) values "
                               "(%1, %2, %3, 98400, 98400, '2026-12-01', '%4', %5, 1010, 98400)")
                    .arg(key)
                    .arg(key + 1)
                    .arg(sign)
                    .arg(QLatin1String(account))
                    .arg(sum));
        ++key;
    };
    half(1, "50.01", 1200);  // the cash desk takes the money: no debt of the client's
    half(0, "62.01", 1200);  // the client's settlement: paid in advance
    half(0, "51", 12000);    // the bank pays out
    half(1, "60.01", 12000); // the supplier's settlement
    half(1, "76", 500);      // not in the chart as a settlement account yet
    // Hides the fixture's balance() inside this test and asks the procedure directly, with no
    // window. Each row becomes "account:debit:credit", for example "62.01:0.00:1200.00", with the
    // account trimmed of padding and the rows sorted so that the lists compare exactly.
    const auto balance = [&] {
        QStringList list;
        data::Query q(db());
        q.setSQL(QStringLiteral("select BLNACC, DEBETSALDO, CREDITSALDO from SALDOCLIENT_POST (98400, 1010, 0, 0, 0) "
                                "order by BLNACC"));
        for (q.Open(); !q.Eof(); q.Next())
            list << QStringLiteral("%1:%2:%3")
                        .arg(q.Fields(0)->AsString().trimmed())
                        .arg(q.Fields(1)->AsFloat(), 0, 'f', 2)
                        .arg(q.Fields(2)->AsFloat(), 0, 'f', 2);
        return list;
    };
    // 50.01 and 51 are absent although their halves name the client, and 76 is absent because the
    // chart does not list it yet.
    EXPECT_EQ(balance(), (QStringList{QStringLiteral("60.01:12000.00:0.00"), QStringLiteral("62.01:0.00:1200.00")}));
    // the same for every firm at once
    EXPECT_EQ(count(QStringLiteral("select 1 as X from SALDOCLIENT_POST (98400, 1004, 0, 0, 0)")), 2);

    // Only the chart changes here. The 500 posted to 76 earlier then appears without any new
    // posting, so the accounts are looked up when the balance is asked for.
    asOwner(QStringLiteral("insert into BLNACCREF (CDBLNACC, BLNACC, BLNACC_MAIN, BLNACCNAMED, CDINFO, CDCLIENTSELF) "
                           "values (98400, '76', '76', 'Расчёты с разными дебиторами', 1, 1010)"));
    EXPECT_EQ(balance(), (QStringList{QStringLiteral("60.01:12000.00:0.00"), QStringLiteral("62.01:0.00:1200.00"),
                                      QStringLiteral("76:500.00:0.00")}));
}

} // namespace

// A department of the supplier: its halves join the supplier's rows in the
// balance and its documents the breakdown only with "Учитывать
// подразделения клиента".
TEST_F(ClientBalancesTest, TheClientsDepartmentsCountOnlyWithTheirSwitch)
{
    // CDCLIENTPARENT = 1030 is what makes this client a department of the supplier.
    asOwner(QStringLiteral("insert into CLIENTREF (CDCLIENT, CLIENT, CDSIGNCLIENT, CDCLIENTPARENT) "
                           "values (98311, 'Отдел закупок поставщика', 4, 1030)"));
    asOwner(QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCNUMBER, DOCDATE, CDCLIENTSELF, CDCLIENT) "
                           "values (98311, 1, 'Д-1', '2024-03-20', 1010, 98311)"));
    asOwner(
        QStringLiteral("insert into ECONOMYDOCUM (CDECONOMYDOCUM, CDDOCUM, CDECONOMY, SUMMA, CDCLIENT, CDCLIENTSELF) "
                       "values (98311, 98311, 0, 300, 98311, 1010)"));
    asOwner(QStringLiteral("insert into ECONOMYPOST (CDECONOMYPOST, CDECONOMYPOSTPAIR, CDPOSTSIGN, CDECONOMYDOCUM, "
                           "CDDOCUM, DOCDATE, BLNACC, SUMMA, CDCLIENTSELF, CDCLIENT) "
                           "values (98311, 98312, 0, 98311, 98311, '2024-03-20', '60.01', 300, 1010, 98311)"));
    // Counts the remainder of the department's document from its single credit posting of 300,
    // before the breakdown is asked for it.
    asOwner(QStringLiteral("execute procedure ECONOMYDOCUMSALDO_RECALC (98311, 98311)"));

    const QString credit = QStringLiteral("select CREDIT from SALDOCLIENT_POST (1030, :F, 1, 0, :FC) where BLNACC = "
                                          "'60.01' and CDCLIENTSELF = 1010");
    const QString rows = QStringLiteral("select CREDITSALDO from SELECT_DECODE_SALDO_POST (1030, 1010, '60.01', 1, 0, "
                                        "1, :FC, 0, 1) where CDDOCUM = 98311");
    // Run for one firm and for 1004, all firms, since the department's rows must join in both. The
    // switch must add exactly the department's 300 to the supplier's own credit, which has to be
    // above zero for the comparison to mean anything.
    for (const int firm : {kFirm, 1004}) {
        const double own = selectOne(credit, {{QStringLiteral("F"), firm}, {QStringLiteral("FC"), 0}}).toDouble();
        EXPECT_GT(own, 0) << firm;
        EXPECT_NEAR(selectOne(credit, {{QStringLiteral("F"), firm}, {QStringLiteral("FC"), 1}}).toDouble(), own + 300,
                    0.005)
            << firm;
    }
    // With the switch off the document is missing altogether, not listed with a zero.
    EXPECT_EQ(count(rows, {{QStringLiteral("FC"), 0}}), 0);
    EXPECT_NEAR(selectOne(rows, {{QStringLiteral("FC"), 1}}).toDouble(), 300, 0.005);
    // The supplier's own documents keep their own remainders either way.
    const QString own =
        QStringLiteral("select sum(CREDITSALDO - DEBETSALDO) from SELECT_DECODE_SALDO_POST (1030, 1010, "
                       "'60.01', 1, 0, 2, :FC, 0, 1) where CDDOCUM <> 98311");
    // Leaving out document 98311, the remainders must add up the same with the switch on and off;
    // a difference would mean that it also changes the supplier's own documents.
    EXPECT_NEAR(selectOne(own, {{QStringLiteral("FC"), 1}}).toDouble(),
                selectOne(own, {{QStringLiteral("FC"), 0}}).toDouble(), 0.005);
}
