// The advance report (60) on the demo database: a new report and its first
// line, the sum and rest the database keeps, the closing order made and
// removed, the previous report's rest, the line's incoming invoice, the
// orders panel; and the cash orders list that attaches orders to a report.
#include "accounting/advance_card.h"
#include "accounting/orders_list.h"
#include "accounting/war_card_form.h"
#include "accounting/warrant_ved_form.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_radio_group.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "shell/services/sql_utils.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/document_list.h"

#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using accounting::TAdvanceCardForm;
using accounting::TOrdsLstForm;

// Rows made by the helpers go straight into DocumRef by SQL, past the card, so a test that reads
// SummaRestTo after them sees what the database worked out. Tests that open a card close it again
// with closeForms before they end.
class AdvanceTest : public accountingtest::AccountingTest
{
protected:
    // Walks the way a user does: journal, New button, card, with the event queue run after each
    // step so that the window is there before it is looked for. Gives nullptr when the journal did
    // not open, so callers assert the result before using it.
    TAdvanceCardForm *newReport()
    {
        views::ShowDocumentList(60, 0, QString());
        viewstest::processEvents();
        views::TDocumentListForm *list = journal(60, 0);
        if (!list)
            return nullptr;
        list->NewBtnClick();
        viewstest::processEvents();
        return openForm<TAdvanceCardForm>();
    }

    int demoReport()
    {
        // Finds the report by its number because its key is not fixed here. A missing value turns
        // into 0, which lets a caller assert a key above 0 before relying on it.
        return selectOne(QStringLiteral("select cdDocum from DocumRef where DocNumber = 'АО-1'")).toInt();
    }

    // A report of a person in firm 1010 with a rest before it and nothing
    // else, dated as given.
    int report(int person, double restFrom, const QDate &on)
    {
        // The key is taken before the insert because the number is built from it: key 5001 becomes
        // "Т-5001". The closing-order test expects that same number on the order's tooltip.
        const int key = shell::NextKey(QStringLiteral("DocumRef"));
        // SummaRestTo and the visible sum are left out on purpose of the column list; with no
        // lines and no orders the rest the database stores equals the rest before, as the 250 of
        // the previous-rest test shows.
        exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                            "SummaRestFrom, Document) values (:K, 60, :N, :D, 1010, :P, :R, '0')"),
             {{QStringLiteral("K"), key},
              {QStringLiteral("N"), QStringLiteral("Т-%1").arg(key)},
              {QStringLiteral("D"), on},
              {QStringLiteral("P"), person},
              {QStringLiteral("R"), restFrom}});
        return key;
    }

    // A cash document of the person, child of parent.
    int order(int type, int parent, double sum, const QDate &on, int person = 1104)
    {
        // A parent of 0 makes an order attached to nothing. The default person 1104 and firm 1010
        // are also the ones showList asks for, so orders made here can turn up in the cash orders
        // list.
        const int key = shell::NextKey(QStringLiteral("DocumRef"));
        exec(
            QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdDocumParent, DocNumber, DocDate, "
                           "cdClientSelf, cdClient, cdMoney, MoneyRate, SummaDocumVisible) values (:K, :T, :P, :N, :D, "
                           "1010, :C, 1, 1, :S)"),
            {{QStringLiteral("K"), key},
             {QStringLiteral("T"), type},
             {QStringLiteral("P"), parent},
             {QStringLiteral("N"), QStringLiteral("О-%1").arg(key)},
             {QStringLiteral("D"), on},
             {QStringLiteral("C"), person},
             {QStringLiteral("S"), sum}});
        return key;
    }

    double restTo(int key)
    {
        // Reads the stored column and adds up nothing, so a wrong rest in the database cannot be
        // hidden by the test's own arithmetic.
        return selectOne(QStringLiteral("select SummaRestTo from DocumRef where cdDocum = %1").arg(key)).toDouble();
    }

    // H reads the report's own row and L the line ListQ stands on at the moment of the call.
    // Locate or Append has to come first, or L answers for another line.
    static data::Field &H(TAdvanceCardForm *c, const char *name) { return *c->CardQ->FieldByName(QLatin1String(name)); }
    static data::Field &L(TAdvanceCardForm *c, const char *name) { return *c->ListQ->FieldByName(QLatin1String(name)); }
};

// Follows one new report from its empty state to a saved line: Append forces the header into the
// database, the line copies the header's values, and saving brings the new totals back to the
// card.
TEST_F(AdvanceTest, ANewReportsFirstLineSavesItAndTakesItsHeader)
{
    TAdvanceCardForm *c = newReport();
    ASSERT_TRUE(c);
    EXPECT_EQ(H(c, "DOCUMENT").AsString(), QStringLiteral("0"));
    EXPECT_EQ(H(c, "CDSIGNDOCUM").AsInteger(), 60);
    EXPECT_EQ(H(c, "CDCLIENTSELF").AsInteger(), 1010);
    EXPECT_EQ(rtl::dateOf(H(c, "DOCDATE").AsDateTime()), QDate::currentDate());
    // Null and zero are checked apart, since a sum that was never set and a sum of 0 are different
    // results for whoever reads the card.
    for (const char *sum : {"SUMMADOCUMVISIBLE", "SUMMARESTFROM", "SUMMARESTTO"}) {
        EXPECT_FALSE(H(c, sum).IsNull()) << sum << ": a new report shows 0, not nothing";
        EXPECT_DOUBLE_EQ(H(c, sum).AsFloat(), 0) << sum;
    }
    // Person and number have to be in the header before Append, because that call saves the report
    // and the line then takes both from it.
    H(c, "CDCLIENT").setAsInteger(1104);
    H(c, "DOCNUMBER").setAsString(QStringLiteral("АО-9"));
    // Nothing has been saved up to here. A line needs its report's key as parent, so appending one
    // must first store the report, which is why DocumentKey is above 0 straight afterwards.
    c->ListQ->Append();
    const int key = c->DocumentKey();
    ASSERT_GT(key, 0) << "the report saved before its first line";
    EXPECT_EQ(L(c, "CDSIGNDOCUM").AsInteger(), 62);
    EXPECT_EQ(L(c, "CDDOCUMPARENT").AsInteger(), key);
    EXPECT_EQ(L(c, "FLTEMPDIFFNU").AsInteger(), 1);
    // The radio group shows the line's FLTEMPDIFFNU, and its index equals the stored flag, 1 for a
    // new line.
    EXPECT_EQ(c->TempDiffRG->ItemIndex(), 1);
    L(c, "SUMMADOCUMVISIBLE").setAsFloat(700);
    L(c, "COMMENT").setAsString(QStringLiteral("Бумага"));
    c->ListQ->Post();
    c->SaveBtnClick();
    // The test itself set only the sum and the comment of the line; person, firm, number and flag
    // in this condition all had to come from the header or from the defaults.
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdDocumParent = %1 and cdSignDocum = 62 and "
                                   "cdClient = 1104 and cdClientSelf = 1010 and DocNumber = 'АО-9' and "
                                   "flTempDiffNU = 1")
                        .arg(key)),
              1);
    EXPECT_DOUBLE_EQ(H(c, "SUMMADOCUMVISIBLE").AsFloat(), 700) << "the card shows the lines' total";
    // Nothing was brought over and nothing received, so 0 + 0 - 700 leaves -700: the person has
    // spent more than was handed out.
    EXPECT_DOUBLE_EQ(H(c, "SUMMARESTTO").AsFloat(), -700);
    closeForms();
}

// No card is open in this test. Each change is a plain insert or update, so the rest can follow
// only if the database itself recalculates it.
TEST_F(AdvanceTest, TheDatabaseKeepsTheRestWhoeverChangesLinesOrOrders)
{
    const int demo = demoReport();
    ASSERT_GT(demo, 0);
    // Received 15000, spent 1800 and the invoice's 12500.
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdDocum = %1").arg(demo)).toDouble(),
        14300);
    // The rest is what was brought over plus what was received less what was spent: 0 + 15000 -
    // 14300 = 700.
    EXPECT_DOUBLE_EQ(restTo(demo), 700);
    const QDate today = QDate::currentDate();
    // An order of kind 21 is money given back, so it lowers the rest: 700 - 200 = 500.
    const int returned = order(21, demo, 200, today);
    EXPECT_DOUBLE_EQ(restTo(demo), 500);
    // Changing the rest before moves the rest after by the same amount, 500 + 100 = 600, with the
    // orders and lines untouched.
    exec(QStringLiteral("update DocumRef set SummaRestFrom = 100 where cdDocum = %1").arg(demo));
    EXPECT_DOUBLE_EQ(restTo(demo), 600);
    // Detaching the returned order must give its 200 back to the report it left, 600 + 200 = 800,
    // so the old parent has to be recalculated and not just the new one.
    exec(QStringLiteral("update DocumRef set cdDocumParent = 0 where cdDocum = %1").arg(returned));
    EXPECT_DOUBLE_EQ(restTo(demo), 800);
}

// Runs both signs of the rest through the same steps: create the order, read it from the database,
// see the buttons change, then create again and get the same key.
TEST_F(AdvanceTest, TheClosingOrderSettlesThePositiveOrNegativeRest)
{
    // The sign of the rest picks the kind and the order carries its absolute value: 500 left over
    // gives kind 21 for 500, while -300 gives kind 22 for 300.
    const struct
    {
        double rest;
        int type;
        double sum;
    } cases[] = {{500, 21, 500}, {-300, 22, 300}};
    for (const auto &t : cases) {
        const int key = report(1104, t.rest, QDate::currentDate());
        TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, key);
        ASSERT_TRUE(c);
        // There is no closing order yet, so there is nothing to remove and the other button's hint
        // still offers to create one.
        EXPECT_FALSE(c->DeleteOrderBtn->isEnabled());
        EXPECT_EQ(c->CreateOrderBtn->toolTip(), QStringLiteral("Создать отч. касс. ордер"));
        c->CreateOrderClick();
        viewstest::processEvents();
        // ClosingOrder gives the key of the order that settles the report, or 0 when there is
        // none, as the removal test checks.
        const int closing = c->ClosingOrder();
        ASSERT_GT(closing, 0) << t.rest;
        EXPECT_EQ(selectOne(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(closing)).toInt(),
                  t.type);
        EXPECT_DOUBLE_EQ(
            selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(closing)).toDouble(),
            t.sum);
        // The order is a child of the report, so the stored rest takes it in: 500 - 500 = 0 in the
        // first case and -300 + 300 = 0 in the second.
        EXPECT_DOUBLE_EQ(restTo(key), 0) << "the closing order counts";
        EXPECT_TRUE(c->DeleteOrderBtn->isEnabled());
        // The closing order takes the report's own number, so the hint ends in the "Т-" number
        // that report() built from the key.
        EXPECT_EQ(c->CreateOrderBtn->toolTip(), QStringLiteral("Отч. касс. ордер № Т-%1").arg(key));
        // The glyph's name is reached only through TobSpeedButton, hence the cast; the assertion
        // keeps a failed cast from being dereferenced.
        auto *glyph = qobject_cast<controls::TobSpeedButton *>(c->CreateOrderBtn);
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->GlyphParams().BmpName(), QStringLiteral("Edit"));
        EXPECT_TRUE(openForm<accounting::TWarCardForm>()) << "the order opens";
        // Made again, the same order is brought up to date.
        c->CreateOrderClick();
        EXPECT_EQ(c->ClosingOrder(), closing);
        // Both cases use the same kinds of window, so those of the first are closed before the
        // second opens its own and cannot be mistaken for them.
        closeForms();
    }
}

// With a rest of 0 there is neither a surplus to return nor an overspend to pay, so creating the
// order has to fail with a message and write nothing.
TEST_F(AdvanceTest, ARestOfNothingMakesNoOrder)
{
    const int key = report(1104, 0, QDate::currentDate());
    TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, key);
    ASSERT_TRUE(c);
    // A try block is used because the text of the error matters as well as its being thrown.
    // ADD_FAILURE marks the run as failed if the call simply returns.
    try {
        c->CreateOrderClick();
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Остаток по авансовому отчёту равен нулю")))
            << e.what();
    }
    // Counts children of any kind, so an order inserted before the refusal would show up here.
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdDocumParent = %1").arg(key)), 0);
    closeForms();
}

// The demo report already has an expense order attached. Removing the closing order must tell the
// two apart and delete only the one made to settle the rest.
TEST_F(AdvanceTest, RemovingTheClosingOrderKeepsTheAttachedOnesAndLeavesNoChildBehind)
{
    const int demo = demoReport();
    TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, demo);
    ASSERT_TRUE(c);
    c->CreateOrderClick();
    const int closing = c->ClosingOrder();
    ASSERT_GT(closing, 0);
    // The rest was 700, so the closing order returns 700 and brings it to 0.
    EXPECT_DOUBLE_EQ(restTo(demo), 0);
    closeForms();
    // The card is opened afresh, so the closing order to delete must be found from the stored data
    // and not from what the first card remembers of making it.
    c = showDocument<TAdvanceCardForm>(60, demo);
    c->DeleteOrderClick();
    EXPECT_EQ(c->ClosingOrder(), 0);
    EXPECT_FALSE(c->DeleteOrderBtn->isEnabled());
    // The row itself has to be gone. An order that was merely detached would still be counted
    // here.
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdDocum = %1").arg(closing)), 0);
    EXPECT_EQ(
        count(QStringLiteral("select cdDocum from DocumRef where cdDocumParent = %1 and cdSignDocum = 22").arg(demo)),
        1)
        << "the attached expense order stays";
    // With the closing order deleted its 700 no longer counts, so the rest returns to what it was
    // before the order was made.
    EXPECT_DOUBLE_EQ(restTo(demo), 700);
    // The orders panel is reloaded after the deletion and holds just the attached expense order.
    EXPECT_EQ(c->OrderQ->RecordCount(), 1);
    closeForms();
}

// The rest before is looked up among the same person's earlier reports, by date; with none found
// it is set to 0.
TEST_F(AdvanceTest, ThePreviousRestIsTheLatestEarlierReportsOrNothing)
{
    const QDate today = QDate::currentDate();
    // Кладовщиков П. С. has no report of the demo's.
    const int earlier = report(1103, 250, today.addDays(-40));
    report(1103, 999, today.addDays(-50));
    ASSERT_DOUBLE_EQ(restTo(earlier), 250);
    const int later = report(1103, 0, today);
    TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, later);
    ASSERT_TRUE(c);
    // The value is read from the database without pressing Save, so the click itself has to store
    // it.
    c->RestClick();
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaRestFrom from DocumRef where cdDocum = %1").arg(later)).toDouble(), 250);
    EXPECT_DOUBLE_EQ(restTo(later), 250);
    closeForms();
    // Starts with a rest of 40 so that the result shows: finding no earlier report must overwrite
    // the old figure with 0, not leave it standing.
    const int alone = report(1102, 40, today);
    c = showDocument<TAdvanceCardForm>(60, alone);
    c->RestClick();
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaRestFrom from DocumRef where cdDocum = %1").arg(alone)).toDouble(), 0);
    closeForms();
}

// Takes one line through its invoice's life: chosen, cleared, then filled again from an invoice
// that hangs on the report. The link is the invoice's cdDocumParent, which holds the key of the
// line.
TEST_F(AdvanceTest, TheLinesInvoiceIsChosenClearedAndRefreshed)
{
    const int demo = demoReport();
    TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, demo);
    ASSERT_TRUE(c);
    const int invoice = selectOne(QStringLiteral("select cdDocum from DocumRef where DocNumber = 'П-104'")).toInt();
    // DIN__CDDOCUM is the key of the invoice joined to the line, so the line is found through its
    // invoice; its own key is kept to find it again later.
    ASSERT_TRUE(c->ListQ->Locate(QStringLiteral("DIN__CDDOCUM"), invoice));
    const int line = L(c, "CDDOCUM").AsInteger();
    EXPECT_DOUBLE_EQ(L(c, "SUMMADOCUMVISIBLE").AsFloat(), 12500);
    EXPECT_TRUE(L(c, "COMMENT").AsString().contains(QStringLiteral("накладная № П-104")));
    // The click opens the menu and decides which items it shows for the current line. The menu is
    // hidden again after the check so that it does not stay open over the following steps.
    c->ComInClick();
    EXPECT_TRUE(c->EditComInMI->isVisible());
    EXPECT_FALSE(c->RefreshComInMI->isVisible()) << "the report has no invoice of its own";
    c->ComInPM->hide();
    // Clearing detaches the invoice by setting its parent to 0; the invoice itself stays in the
    // database, as reading it back by key shows.
    c->ClearComInClick();
    EXPECT_EQ(selectOne(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = %1").arg(invoice)).toInt(),
              0);
    ASSERT_EQ(L(c, "CDDOCUM").AsInteger(), line) << "the lines reopen at the same line";
    EXPECT_TRUE(L(c, "DIN__CDDOCUM").IsNull());
    c->ComInClick();
    // A line without an invoice has nothing to edit, so that item disappears from the menu.
    EXPECT_FALSE(c->EditComInMI->isVisible());
    c->ComInPM->hide();

    // An invoice of the report itself is copied into the line on request.
    exec(QStringLiteral("update DocumRef set cdDocumParent = %1 where cdDocum = 118").arg(demo));
    // The update went past the card, so its queries must be read again before the menu can know
    // that the report has an invoice.
    c->RefreshData();
    // The line is found again by key, since a refresh need not leave ListQ on it.
    c->ListQ->Locate(QStringLiteral("CDDOCUM"), line);
    c->ComInClick();
    EXPECT_TRUE(c->RefreshComInMI->isVisible());
    c->ComInPM->hide();
    c->RefreshComInClick();
    // The invoice moves from the report to the line: its parent changes from the report's key to
    // the line's, and the line takes over its sum of 1990.
    EXPECT_EQ(selectOne(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = 118")).toInt(), line);
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdDocum = %1").arg(line)).toDouble(),
        1990);
    closeForms();
}

// An attached order of kind 65 is a line of a payment statement, so editing it opens the
// statement, while a cash order opens by itself.
TEST_F(AdvanceTest, TheOrdersPanelOpensTheOrderOrItsStatementAndLocksThePerson)
{
    const int demo = demoReport();
    const int statement = selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = 63")).toInt();
    ASSERT_GT(statement, 0);
    const int line = order(65, demo, 300, QDate::currentDate());
    // The order's parent is the report, so the parent column cannot name the statement; the
    // DocumLink row does, from the line to the statement.
    exec(QStringLiteral(
             "insert into DocumLink (cdDocumLink, cdDocumFrom, cdDocumTo, cdSignLink) values (:K, :F, :T, 6)"),
         {{QStringLiteral("K"), QVariant(shell::NextKey(QStringLiteral("DocumLink")))},
          {QStringLiteral("F"), QVariant(line)},
          {QStringLiteral("T"), QVariant(statement)}});
    // Opened after the inserts, so that the panel's first reading already contains the new order.
    TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, demo);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->ClientE->isEnabled()) << "the person's orders are attached";
    ASSERT_TRUE(c->OrderQ->Locate(QStringLiteral("CDDOCUM"), line));
    c->EditOrderClick();
    viewstest::processEvents();
    auto *ved = openForm<accounting::TWarrantVedForm>();
    ASSERT_TRUE(ved);
    EXPECT_EQ(ved->DocumentKey(), statement);
    ASSERT_TRUE(c->OrderQ->Locate(QStringLiteral("CDSIGNDOCUM"), 22));
    c->EditOrderClick();
    viewstest::processEvents();
    EXPECT_TRUE(openForm<accounting::TWarCardForm>());
    closeForms();
    // A new report has no orders attached, so the person can still be chosen: the lock comes from
    // the orders and not from the card.
    c = newReport();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->ClientE->isEnabled());
    closeForms();
}

TEST_F(AdvanceTest, TheLayoutKeepsBothGridsAndTheLinesHeight)
{
    TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, demoReport());
    ASSERT_TRUE(c);
    controls::XmlNode node(QStringLiteral("Form"));
    // The settings go into a node in memory. Only the presence of the entries is checked, since
    // the height depends on the screen and style.
    c->SaveSettings(node);
    EXPECT_TRUE(node.find(QStringLiteral("OrderG")));
    EXPECT_TRUE(node.find(QStringLiteral("ListPHeight")));
    closeForms();
}

TEST_F(AdvanceTest, TheSpendingLinesGetTheHeightTheOrdersDoNotNeed)
{
    TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, demoReport());
    ASSERT_TRUE(c);
    // The heights are worth reading only after the window has been shown and its layout events
    // processed.
    c->show();
    viewstest::processEvents();
    // The demo report's two lines and a new one show whole at the card's own size.
    const int row = c->ListG->verticalHeader()->defaultSectionSize();
    // The viewport leaves out the header, so its height is all for rows: two lines of the demo
    // report and one new make three.
    EXPECT_GE(c->ListG->viewport()->height(), 3 * row);
    EXPECT_GE(c->ListG->height(), c->OrderG->height());
    closeForms();
}

// --- the cash orders list ----------------------------------------------------------

class OrdersListTest : public AdvanceTest
{
protected:
    // The key in first names the order the list should stand on when it opens; 0 asks for none.
    // Report and dates vary by test, firm and person do not.
    TOrdsLstForm *showList(int report, const QDate &from, const QDate &to, int first = 0)
    {
        accounting::ShowOrdersList(report, 1010, 1104, first, from, to);
        viewstest::processEvents();
        return openForm<TOrdsLstForm>();
    }

    // Shows the parent as the list has it on its current row, which is how a mark can be seen
    // before SaveClick writes it.
    static int parentOf(TOrdsLstForm *l) { return l->ListQ->FieldByName(QStringLiteral("CDDOCUMPARENT"))->AsInteger(); }
};

TEST_F(OrdersListTest, TheCaptionNamesThePeriod)
{
    TOrdsLstForm *l = showList(demoReport(), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Кассовые ордера (с 01.03.2024 по 31.03.2024)"));
    closeForms();
}

// The report's card stays open beside the list, so the save is checked twice: in the database and
// in the card's own orders panel.
TEST_F(OrdersListTest, MarkingAttachesAndSavingWritesOnlyTheParent)
{
    const int demo = demoReport();
    const QDate today = QDate::currentDate();
    const int free = order(22, 0, 400, today);
    TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, demo);
    ASSERT_TRUE(c);
    TOrdsLstForm *l = showList(demo, today.addDays(-40), today, free);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger(), free) << "the given order first";
    // KeyDown takes the key by reference and may change it, so it needs a variable and not the
    // constant.
    int key = Qt::Key_Insert;
    l->KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(parentOf(l), demo);
    // Marking is a toggle. Insert attached the order, this click frees it and the next one
    // attaches it again, which is the state that gets saved.
    l->MarkClick();
    EXPECT_EQ(parentOf(l), 0) << "marked again, it is let go";
    l->MarkClick();
    // The list may change the parent of existing orders but not add or remove any. Both attempts
    // end in Abort, and the check after them shows that no message box came up.
    EXPECT_THROW(l->ListQ->Append(), data::Abort);
    EXPECT_THROW(l->ListQ->Delete(), data::Abort);
    EXPECT_TRUE(answerer.messages().empty());
    l->SaveClick();
    viewstest::processEvents();
    EXPECT_EQ(selectOne(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = %1").arg(free)).toInt(),
              demo);
    EXPECT_TRUE(c->OrderQ->Locate(QStringLiteral("CDDOCUM"), free)) << "the card shows the order";
    // A kind 22 order is money handed to the person, so the rest grows by it: 700 + 400 = 1100.
    EXPECT_DOUBLE_EQ(restTo(demo), 1100);
    closeForms();
}

// Four orders differ only in what they hang on: another report, nothing, a cash order, or this
// report. The first must be missing, since marking it here would take it away from the other
// report.
TEST_F(OrdersListTest, AnotherReportsOrdersShowOnlyUnderACashOrderOrNone)
{
    const int demo = demoReport();
    const QDate today = QDate::currentDate();
    const int other = report(1104, 0, today);
    const int underReport = order(22, other, 10, today);
    const int cash = order(22, 0, 20, today);
    const int underCash = order(21, cash, 30, today);
    const int mine = order(21, demo, 40, today);
    TOrdsLstForm *l = showList(demo, today.addDays(-40), today);
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->ListQ->Locate(QStringLiteral("CDDOCUM"), underReport));
    for (const int shown : {cash, underCash, mine})
        EXPECT_TRUE(l->ListQ->Locate(QStringLiteral("CDDOCUM"), shown)) << shown;
    closeForms();
}

// The unattached order is made between the two attached ones, so a plain step down would land on
// it. Ctrl+Down must pass over it to reach b.
TEST_F(OrdersListTest, CtrlArrowsGoToTheNextAndPreviousAttachedOrder)
{
    const int demo = demoReport();
    const QDate today = QDate::currentDate();
    const int a = order(21, demo, 1, today);
    order(22, 0, 2, today);
    const int b = order(21, demo, 3, today);
    TOrdsLstForm *l = showList(demo, today.addDays(-40), today, a);
    ASSERT_TRUE(l);
    int key = Qt::Key_Down;
    l->KeyDown(key, Qt::ControlModifier);
    // A key that was handled comes back as 0, which is why the variable is filled again before the
    // next press.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(l->ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger(), b);
    key = Qt::Key_Up;
    l->KeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(l->ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger(), a);
    closeForms();
}

// A payment statement's line belongs to its statement by its link: attached
// to a report and let go again it stays in the statement, its sum and the
// report's "Редактировать"; only a line put under another statement moves,
// and a statement deleted takes its lines wherever they are attached.
TEST_F(OrdersListTest, AStatementsLineAttachedToAReportStaysInItsStatement)
{
    const int demo = demoReport();
    const QDate today = QDate::currentDate();
    // Stores an empty payment statement and gives its key. No sum is written, because the
    // statement's sum is expected to follow its lines.
    const auto statement = [this, &today] {
        const int key = shell::NextKey(QStringLiteral("DocumRef"));
        exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient) "
                            "values (:K, 63, :N, :D, 1010, 1010)"),
             {{QStringLiteral("K"), key},
              {QStringLiteral("N"), QStringLiteral("В-%1").arg(key)},
              {QStringLiteral("D"), today}});
        return key;
    };
    // Counts the links of a line to one document, so 1 means it belongs there once and 0 that it
    // does not.
    const auto links = [this](int line, int to) {
        return count(QStringLiteral("select cdDocumLink from DocumLink where cdDocumFrom = %1 and cdDocumTo = %2")
                         .arg(line)
                         .arg(to));
    };
    const auto sumOf = [this](int key) {
        return selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdDocum = %1").arg(key))
            .toDouble();
    };
    const auto setParent = [this](int line, int parent) {
        exec(QStringLiteral("update DocumRef set cdDocumParent = :P where cdDocum = :K"),
             {{QStringLiteral("P"), parent}, {QStringLiteral("K"), line}});
    };
    const int first = statement();
    // No link is inserted by hand in this test: placing a kind 65 order under a statement is
    // enough for the database to make one, as the next check shows.
    const int line = order(65, first, 300, today);
    order(65, first, 200, today);
    ASSERT_EQ(links(line, first), 1);
    ASSERT_DOUBLE_EQ(sumOf(first), 500);
    // The rest is remembered as a starting point, so the later checks compare against it and not
    // against the demo's figure.
    const double rest = restTo(demo);

    // From here parent and link part ways: the parent names the report while the link still names
    // the statement, whose sum stays at 300 + 200 = 500.
    setParent(line, demo);
    EXPECT_EQ(links(line, first), 1) << "attached, it stays in its statement";
    EXPECT_EQ(links(line, demo), 0);
    EXPECT_DOUBLE_EQ(sumOf(first), 500);
    EXPECT_DOUBLE_EQ(restTo(demo), rest + 300) << "the report counts it as received";
    TAdvanceCardForm *c = showDocument<TAdvanceCardForm>(60, demo);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->OrderQ->Locate(QStringLiteral("CDDOCUM"), line));
    c->EditOrderClick();
    viewstest::processEvents();
    auto *ved = openForm<accounting::TWarrantVedForm>();
    ASSERT_TRUE(ved);
    EXPECT_EQ(ved->DocumentKey(), first);
    closeForms();

    TOrdsLstForm *l = showList(demo, today.addDays(-40), today, line);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger(), line);
    // The list opens on the attached line, so one click frees it. Saving then writes a parent of
    // 0, and the rest loses the 300 again.
    l->MarkClick();
    l->SaveClick();
    viewstest::processEvents();
    closeForms();
    EXPECT_EQ(selectOne(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = %1").arg(line)).toInt(), 0);
    EXPECT_EQ(links(line, first), 1) << "let go, it is still the statement's";
    EXPECT_DOUBLE_EQ(restTo(demo), rest);

    const int second = statement();
    // A parent of kind 63 does move the link, unlike a report. The first statement drops to 500 -
    // 300 = 200 and the second gets the 300.
    setParent(line, second);
    EXPECT_EQ(links(line, first), 0) << "under another statement it moves there";
    EXPECT_EQ(links(line, second), 1);
    EXPECT_DOUBLE_EQ(sumOf(first), 200);
    EXPECT_DOUBLE_EQ(sumOf(second), 300);

    // The line is attached to the report once more, so deleting the statement can reach it only
    // through the link and not as a child.
    setParent(line, demo);
    exec(QStringLiteral("execute procedure DocumDelete(%1)").arg(second));
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdDocum = %1").arg(line)), 0)
        << "the statement takes its attached line with it";
    EXPECT_DOUBLE_EQ(restTo(demo), rest);
}

} // namespace
