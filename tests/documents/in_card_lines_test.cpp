/*
 * Exercises the line list of an incoming document's card against a database. The tests open a
 * card, work on rows through its `ListQ` dataset or the card's own commands, then compare fields,
 * total boxes and stored rows. A posted line stays in the card until a save writes it, so
 * `value()` shows what the card holds and `selectOne()` what the database has. Anything a card
 * must find on loading, such as line options, client, state or rate, is written by `asOwner()`
 * before `open()`. Document 100 supplies two existing lines, and `open(-1)` starts with none.
 */
#include "tests/documents/in_card_fixture.h"
#include "tests/support/demo_session.h"

#include "controls/aggregates.h"
#include "controls/db_edit.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/save_data_sets.h"
#include "platform/data/stored_proc.h"
#include "platform/rtl/variant.h"
#include "shell/containers/variant_map.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/views/test_views.h"
#include "views/glb_rec.h"
#include "views/visible_calculator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

namespace documentstest {
namespace {

using documents::TInCardNewForm;

// Holds no state of its own; it only adds helpers for putting in a line and for reading a stored
// sum to what `InCardTest` gives.
class InCardLinesTest : public InCardTest
{
protected:
    // Adds goods item cdMain in unit cdMsh as a line, as a picker's choice does.
    static void addLine(TInCardNewForm &card, int cdMain, int cdMsh, const QString &msh)
    {
        // The scope has to be a named local so that it lasts through `AddChosenItem`. It ends with
        // this helper, so a caller's later field changes and `Post()` run outside it.
        const TInCardNewForm::LineInsertScope scope(card);
        shell::TVariantMap values;
        values.SetValue(QStringLiteral("cdMain"), rtl::Variant(cdMain));
        values.SetValue(QStringLiteral("cdMSH"), rtl::Variant(cdMsh));
        values.SetValue(QStringLiteral("MSH"), rtl::Variant(msh));
        // The new line is left in the insert state. The caller fills in what it needs and then
        // posts it.
        card.AddChosenItem(values, 0);
    }

    // Reads the stored sum, so a change still waiting in the card does not show here until it is
    // saved.
    double journalSum(int cdDocum)
    {
        return selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(cdDocum)).toDouble();
    }
};

TEST_F(InCardLinesTest, ANewLineIsNumberedAfterTheLastAndTakenByItsDocumentAsItArrives)
{
    // Position 5 leaves a gap in a document of two lines. Counting lines would number the next one
    // 3, while going on from the last position gives 5 + 1 = 6.
    asOwner(QStringLiteral("update MoveList set LinePos = 5 where cdDocum = 100 and cdMain = 1"));
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    card->ListQ->First(); // the user stands on the first line, not the last
    addLine(*card, 3, 0, QString());
    ASSERT_EQ(card->ListQ->State(), data::DataSetState::Insert);
    EXPECT_EQ(value(card->ListQ, "LINEPOS").toInt(), 6);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), 1) << "the default quantity";
    // Until someone types the document's quantity, it copies the arrived one: 1 becomes 4 here.
    // Once 10 is typed, the later change of the arrived quantity to 8 must leave it alone.
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(4);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), 4) << "still following";
    card->ListQ->FieldByName(QStringLiteral("DOCHOWMANYVISIBLE"))->setAsFloat(10);
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(8);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), 10) << "typed: it stays";
    card->ListQ->Post();
    // The line numbered 6 is posted but not saved, so getting 7 shows that numbering counts the
    // card's own lines and not just the stored ones.
    addLine(*card, 10001, 0, QString());
    EXPECT_EQ(value(card->ListQ, "LINEPOS").toInt(), 7);
    card->ListQ->Post();

    // An existing line keeps its document's quantity when less arrived.
    card->ListQ->First();
    // Nobody types a document quantity in this edit. The value is read beforehand because it must
    // survive an arrival that is one less.
    const double byDocument = value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble();
    card->ListQ->Edit();
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(byDocument - 1);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), byDocument);
    card->ListQ->Post();
}

TEST_F(InCardLinesTest, BreakageIsWhatTheDocumentNamesAndDidNotArrive)
{
    // Breakage is the document's quantity less the received one, never below zero: 10 and 8 give
    // 2, while 10 and 12 give 0 and not -2. A document quantity of 0 also gives 0.
    const struct
    {
        double byDocument;
        double received;
        double breakage;
    } cases[] = {{10, 12, 0}, {10, 8, 2}, {10, 10, 0}, {0, 3, 0}};
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    card->ListQ->First();
    for (const auto &c : cases) {
        card->ListQ->Edit();
        card->ListQ->FieldByName(QStringLiteral("DOCHOWMANYVISIBLE"))->setAsFloat(c.byDocument);
        card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(c.received);
        card->ListQ->Post();
        EXPECT_DOUBLE_EQ(value(card->ListQ, "DELTAHM").toDouble(), c.breakage) << c.byDocument << "/" << c.received;
        // Compared as a relation between two columns of the same line, so the check holds at
        // whatever price the line carries.
        EXPECT_DOUBLE_EQ(value(card->ListQ, "DELTASUMMA").toDouble(),
                         value(card->ListQ, "SUMMASCF").toDouble() - value(card->ListQ, "SUMMABOOK").toDouble());
    }
}

TEST_F(InCardLinesTest, TheLinesBoxSetsAndClearsSwitchOneOnly)
{
    // 128 has its lowest bit clear and another bit set. Ticking the box gives 128 | 1 = 129 and
    // clearing it returns 128; code that wrote the box's value over the whole field would leave 1
    // or 0.
    asOwner(QStringLiteral("update MoveList set Options = 128 where cdDocum = 100"));
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    card->ListQ->First();
    EXPECT_EQ(value(card->ListQ, "FLSUMMBOOKNDS").toInt(), 0);
    const struct
    {
        int box;
        int options;
    } steps[] = {{1, 129}, {0, 128}, {1, 129}};
    for (const auto &s : steps) {
        // Each round needs its own `Edit()`, because setting the box posts the line and ends the
        // edit.
        card->ListQ->Edit();
        card->ListQ->FieldByName(QStringLiteral("FLSUMMBOOKNDS"))->setAsInteger(s.box);
        EXPECT_EQ(card->ListQ->State(), data::DataSetState::Browse) << "the box posts its line";
        EXPECT_EQ(value(card->ListQ, "OPTIONS").toInt(), s.options) << s.box;
        // With the box set the book amount equals `SUMMAVISIBLE`, otherwise `SUMMASCFVISIBLE`.
        // This is checked before any save, so the card has to work it out itself.
        EXPECT_DOUBLE_EQ(value(card->ListQ, "SUMMABOOK").toDouble(),
                         value(card->ListQ, s.box ? "SUMMAVISIBLE" : "SUMMASCFVISIBLE").toDouble())
            << "the book amount as the database will give it";
    }
    card->ListQ->Next();
    EXPECT_EQ(value(card->ListQ, "OPTIONS").toInt(), 128) << "the other line is untouched";

    // The header's toggle reaches the boxes of every line.
    card->flSummaBookNDSMI->trigger();
    // The box must mirror the lowest bit of `OPTIONS` on every line, whichever way the header's
    // toggle turned it.
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next())
        EXPECT_EQ(value(card->ListQ, "FLSUMMBOOKNDS").toInt(), (value(card->ListQ, "OPTIONS").toInt() & 1));
    card->ListQ->First();
    // Taken before the save so that the amount the card worked out can be compared with the one
    // shown afterwards. `First()` before each reading puts both on the same line.
    const double shownBook = value(card->ListQ, "SUMMABOOK").toDouble();
    card->SaveBtn->click();
    card->ListQ->First();
    EXPECT_NEAR(value(card->ListQ, "SUMMABOOK").toDouble(), shownBook, 1e-9) << "the saved line agrees";
    // A count of 2 means both lines were stored with exactly the header's options, not merely with
    // the same lowest bit.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = 100 and Options = %1")
                            .arg(value(card->CardQ, "OPTIONS").toInt()))
                  .toInt(),
              2);
}

TEST_F(InCardLinesTest, TotalsAddEveryLineAndShowTheUnitOnlyWhenItIsCommon)
{
    TInCardNewForm *card = open(-1);
    ASSERT_TRUE(card);
    // The old text proves that `RecountTotals()` writes the box for an empty list too; if it
    // returned early, this text would remain.
    card->HowManyE->setText(QStringLiteral("как было"));
    card->RecountTotals();
    EXPECT_EQ(card->HowManyE->text(), QStringLiteral("0,000")) << "no lines: nothing";

    // The choice has to be prepared before the click, since the button's command uses it to fill
    // the new line.
    chooseGoods(1, QStringLiteral("Хлеб"));
    card->NewMainBtn->click(); // saves the header first
    ASSERT_EQ(card->ListQ->State(), data::DataSetState::Insert);
    EXPECT_TRUE(card->ListQ->FieldByName(QStringLiteral("MANUFACTURER"))->IsNull())
        << "the price list names no manufacturer";
    card->ListQ->FieldByName(QStringLiteral("MSH"))->setAsString(QStringLiteral("шт"));
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(1500);
    card->ListQ->Post();
    // Quantities show three decimals after a comma and a no-break space between thousands, so 1500
    // reads as 1 500,000. An ordinary space in the expected text would not match.
    EXPECT_EQ(card->HowManyVisibleE->text(), QStringLiteral("1\u00a0500,000"));
    EXPECT_EQ(card->HMVL->text(), QStringLiteral("шт"));
    EXPECT_FALSE(card->HMVL->isHidden());

    // The second line has another unit. The quantities are still added, 1500 + 2.5 = 1502.5, but
    // the unit label is hidden because no single unit fits the sum.
    addLine(*card, 2, 3, QStringLiteral("кг"));
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(2.5);
    card->ListQ->Post();
    EXPECT_EQ(card->HowManyVisibleE->text(), QStringLiteral("1\u00a0502,500"));
    EXPECT_EQ(card->HowManyE->text(), QStringLiteral("1\u00a0502,500"));
    EXPECT_TRUE(card->HMVL->isHidden()) << "two units";

    // A unit picked in the grid changes the line's key at once, its name
    // only when the lines are read again: the keys tell the units apart.
    card->ListQ->Edit();
    card->ListQ->FieldByName(QStringLiteral("MSH"))->setAsString(QStringLiteral("шт"));
    card->ListQ->Post();
    EXPECT_TRUE(card->HMVL->isHidden()) << "two unit keys under one name";
}

TEST_F(InCardLinesTest, TheTotalsFollowEveryLineEditAndTheSavedHeaderKeepsTheLinesVat)
{
    TInCardNewForm *card = open(-1);
    ASSERT_TRUE(card);
    auto *total = card->findChild<QLineEdit *>(QStringLiteral("SummaDocumE"));
    auto *totalVisible = card->findChild<QLineEdit *>(QStringLiteral("SummaDocumVisibleE"));
    ASSERT_TRUE(total && totalVisible);
    // Fills the line being inserted or edited and does not post it, which lets the callers check
    // the totals both before and after `Post()`.
    const auto setLine = [&](double howMany, double price) {
        card->ListQ->FieldByName(QStringLiteral("NDS_P"))->setAsFloat(20);
        card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(howMany);
        card->ListQ->FieldByName(QStringLiteral("PRICEVISIBLE"))->setAsFloat(price);
    };
    chooseGoods(1, QStringLiteral("Хлеб"));
    card->NewMainBtn->click();
    ASSERT_EQ(card->ListQ->State(), data::DataSetState::Insert);
    // 10 × 59.40 = 594.00, and the total box must show it while the line is still being inserted.
    setLine(10, 59.40);
    EXPECT_EQ(totalVisible->text(), QStringLiteral("594,00")) << "a line being typed counts at once";
    card->ListQ->Post();
    addLine(*card, 2, 0, QString());
    // 5 × 338.20 = 1691.00, which with the first line's 594.00 makes 2285.00.
    setLine(5, 338.20);
    EXPECT_EQ(totalVisible->text(), QStringLiteral("2\u00a0285,00"));
    card->ListQ->Post();
    EXPECT_EQ(total->text(), QStringLiteral("2\u00a0285,00"));
    EXPECT_EQ(card->HowManyVisibleE->text(), QStringLiteral("15,000"));

    // An edit counts with its new values, a cancel goes back.
    card->ListQ->First();
    card->ListQ->Edit();
    // The edited line becomes 20 × 59.40 = 1188.00, so the total is 1188.00 + 1691.00 = 2879.00
    // and the quantity 20 + 5 = 25. The line's old amount must drop out of the sum, not be added
    // to.
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(20);
    EXPECT_EQ(total->text(), QStringLiteral("2\u00a0879,00"));
    EXPECT_EQ(card->HowManyVisibleE->text(), QStringLiteral("25,000"));
    card->ListQ->Cancel();
    EXPECT_EQ(total->text(), QStringLiteral("2\u00a0285,00"));

    // A deleted line leaves the totals at once.
    card->ListQ->Last();
    card->ListQ->Delete();
    EXPECT_EQ(total->text(), QStringLiteral("594,00"));
    EXPECT_EQ(card->HowManyVisibleE->text(), QStringLiteral("10,000"));
    // Puts the deleted line back, so the save below covers two lines and the total is 2285.00
    // again.
    addLine(*card, 2, 0, QString());
    setLine(5, 338.20);
    card->ListQ->Post();

    // Summed from the card's lines before saving, as the figure the stored header has to match.
    double vat = 0;
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next())
        vat += value(card->ListQ, "SUMMNDSVISIBLE").toDouble();
    // Without this check the comparison below would also pass if both the lines and the header
    // held no VAT.
    EXPECT_GT(vat, 0);
    card->SaveBtn->click();
    const int key = value(card->CardQ, "CDDOCUM").toInt();
    ASSERT_GT(key, 0);
    EXPECT_NEAR(selectOne(QStringLiteral("select NDS from DocumRef where cdDocum = %1").arg(key)).toDouble(), vat,
                0.005)
        << "the header keeps its lines' VAT";
    // Both lines were given 20, so the header can hold a single rate for them.
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select NDS_P from DocumRef where cdDocum = %1").arg(key)).toDouble(), 20)
        << "and their one rate, which a new business operation reads";
    EXPECT_EQ(total->text(), QStringLiteral("2\u00a0285,00")) << "the saved document shows the same";
}

TEST_F(InCardLinesTest, TheJournalsSumFollowsTheSavedLinesAndNotARolledBackSave)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    EXPECT_DOUBLE_EQ(journalSum(100), 12500) << "the demo's lines make up its sum";
    auto *total = card->findChild<controls::TDBEdit *>(QStringLiteral("SummaDocumE"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->text(), QStringLiteral("12\u00a0500,00")) << "the header's total reads as money";
    // The footer finds its aggregate by name, not by a fixed position. The journal, the header's
    // box and the footer are three separate paths to the same 12500.
    EXPECT_DOUBLE_EQ(card->ListQ->GetAggregateValue(card->ListQ->Aggregates().IndexOf(QStringLiteral("SUMMAVISIBLE"))),
                     12500)
        << "the grid's footer";
    card->ListQ->First();
    // Read before the deletion, since afterwards the cursor no longer stands on this line.
    const double line = value(card->ListQ, "SUMMAVISIBLE").toDouble();
    card->ListQ->Delete();
    card->SaveBtn->click();
    EXPECT_NEAR(journalSum(100), 12500 - line, 1e-6);
    EXPECT_NEAR(selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdDocum = 100")).toDouble(),
                12500 - line, 1e-6);

    // Lines written by the database's own procedures count as well.
    data::StoredProc create(db());
    create.setStoredProcName(QStringLiteral("CREATE_CREATE_OUT"));
    create.ParamByName(QStringLiteral("CDDOCUMFROM")).setAsInteger(101);
    create.ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(1031);
    // This document is made by a stored procedure and passes through no card, so its journal sum
    // cannot come from the card's own totals.
    controls::ExecProcInTransaction(create);
    const int outgoing = create.ParamByName(QStringLiteral("CDDOCUMTO")).AsInteger();
    ASSERT_GT(outgoing, 0);
    // Rules out an empty result first: with no lines, a sum of zero on both sides would satisfy
    // the comparison that follows.
    EXPECT_GT(journalSum(outgoing), 0);
    // Each line's amount is multiplied by that line's own rate before adding, and the journal must
    // hold the same figure.
    EXPECT_NEAR(
        journalSum(outgoing),
        selectOne(QStringLiteral("select sum(Summa * MoneyRate) from MoveList where cdDocum = %1").arg(outgoing))
            .toDouble(),
        1e-6);

    // A save that fails changes no sum.
    asOwner(QStringLiteral("create exception E_TEST_LINE 'Строка не принята'"));
    asOwner(QStringLiteral("grant usage on exception E_TEST_LINE to public"));
    // The trigger refuses every new row in the table. `Post()` below still succeeds because it
    // only changes the card's list; the error comes when `Save()` writes the row.
    asOwner(QStringLiteral("create trigger TEST_LINE_FAILS for MOVELIST before insert as begin "
                           "exception E_TEST_LINE; end"));
    addLine(*card, 3, 0, QString());
    card->ListQ->Post();
    EXPECT_THROW(card->Save(), std::exception);
    // The expected sum is the one left by the earlier successful save, without the refused line.
    EXPECT_NEAR(journalSum(100), 12500 - line, 1e-6);
}

TEST_F(InCardLinesTest, ARequestLineComesFromTheStockTheClientHolds)
{
    QVariantMap row;
    row[QStringLiteral("cdMain")] = 3;
    row[QStringLiteral("Obozn")] = QStringLiteral("НО-01");
    row[QStringLiteral("cdMsh")] = 0;
    row[QStringLiteral("PriceIn")] = 37.5;
    // The cases run in the order of the refusals: no client, then a client with nothing left, then
    // a client holding 5, where one line is added and no message is expected.
    const struct
    {
        int client;
        double rest;
        const char *message;
        int linesAdded;
    } cases[] = {
        {0, 5, "Клиент не задан", 0},
        {1030, 0, "Нет остатка на клиенте", 0},
        {1030, 5, nullptr, 1},
    };
    for (const auto &c : cases) {
        // The client is read from the document, so it has to be stored before the card opens.
        asOwner(QStringLiteral("update DocumRef set cdClient = %1 where cdDocum = 100").arg(c.client));
        row[QStringLiteral("HowmanyRest")] = c.rest;
        offerFromPriceList(row);
        TInCardNewForm *card = open(100);
        ASSERT_TRUE(card);
        const int before = card->ListQ->RecordCount();
        // Messages pile up over the rounds, so a refusal is recognised by exactly one more than
        // before the click.
        const int messages = answerer.messageTexts().size();
        card->DemandBtn->click();
        // A refusal leaves no line open, so there is something to post only when one was added.
        if (card->ListQ->isEditing())
            card->ListQ->Post();
        if (c.message) {
            ASSERT_EQ(answerer.messageTexts().size(), messages + 1) << c.message;
            EXPECT_EQ(answerer.messageTexts().last(), QString::fromUtf8(c.message));
        }
        // With client 1030 and nothing left, the price list is still asked for firm 1030. The
        // refusal for lack of stock therefore comes after that request, while a missing client
        // stops the command before it.
        EXPECT_EQ(m_askedFirm, c.client == 0 ? 0 : c.client) << "the client's own price list";
        EXPECT_EQ(card->ListQ->RecordCount(), before + c.linesAdded) << (c.message ? c.message : "added");
        if (c.linesAdded) {
            EXPECT_EQ(value(card->ListQ, "CDMAIN").toInt(), 3);
            EXPECT_DOUBLE_EQ(value(card->ListQ, "PRICEVISIBLE").toDouble(), 37.5) << "its incoming price";
            EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), 1);
        }
        // The card is destroyed and pending events are run before the next round changes document
        // 100 and opens it again.
        delete card;
        viewstest::processEvents();
    }
}

TEST_F(InCardLinesTest, TheRetailPerCentOfTheHeaderGoesIntoEveryLineAndIsSaved)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    card->CardQ->Edit();
    // The header is deliberately left in edit. The button must take the 15 that was just typed,
    // put it into both lines and save, after which the card no longer counts as modified.
    card->CardQ->FieldByName(QStringLiteral("CUSTOM_PERCENT"))->setAsFloat(15);
    card->RetailPriceRecalcBtn->click();
    EXPECT_FALSE(card->IsModified());
    EXPECT_EQ(
        selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = 100 and Retail_Percent = 15")).toInt(),
        2);
}

TEST_F(InCardLinesTest, ThePriceListIsFilledFromTheLinesOnlyWithRight97)
{
    // Starts goods 1 and 2 with no rows for firm 1010, so any row found later was written by the
    // command under test.
    asOwner(QStringLiteral("delete from MoveListHowMany where cdMain in (1, 2) and cdClientSelf = 1010"));
    // The cashier works for ООО «Ромашка» without the right: the database
    // answers for the session's own user.
    support::openAsUser(db(), databasePath(), QStringLiteral("ZIR_SKLAD"), QStringLiteral("кассир"));
    // These globals are shared by the whole program. The old values are kept here and put back at
    // the end of the test.
    const int group = shell::cdClientUserGroupGlb;
    const int user = shell::cdClientUserGlb;
    shell::cdClientUserGlb = 1104;
    shell::cdClientUserGroupGlb = 102;
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // Standing on the last line makes the cursor check at the end meaningful: a command that walks
    // the lines and stops at the first would be noticed.
    card->ListQ->Last();
    const int current = value(card->ListQ, "CDMAIN").toInt();
    try {
        // The handler is called directly so that its exception reaches this `try` block without
        // crossing Qt's signal delivery. The permitted run below goes through the action instead.
        card->RecalcPricesMIClick();
        ADD_FAILURE() << "filled without the right";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка! Нет права на простановку цен в прайс-лист"));
    }
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveListHowMany where cdMain in (1, 2) "
                                       "and cdClientSelf = 1010"))
                  .toInt(),
              0)
        << "nothing ran";
    // The right is granted while the card is already open, so the command has to look it up each
    // time it runs and not once on opening.
    asOwner(QStringLiteral("insert into ClientDoList (cdClient, cdDo, cdOn) values (1104, 97, 1010)"));

    card->RecalcPricesMI->trigger();
    // Counting distinct goods gives 2 when both items got a price, however many rows were written
    // for each.
    EXPECT_EQ(selectOne(QStringLiteral("select count(distinct cdMain) from MoveListHowMany where cdMain in (1, 2) "
                                       "and cdClientSelf = 1010"))
                  .toInt(),
              2);
    EXPECT_EQ(value(card->ListQ, "CDMAIN").toInt(), current) << "back on the line the user stood on";
    shell::cdClientUserGlb = user;
    shell::cdClientUserGroupGlb = group;
}

} // namespace
} // namespace documentstest

namespace documentstest {
namespace {

TEST_F(InCardLinesTest, ThePriceKindChosenOnTheToolBarPricesNewLines)
{
    // This version of the procedure answers 111 for `Price1` and 100 for any other field, so the
    // price on the line reveals which field name the card passed.
    asOwner(QStringLiteral(
        "create or alter procedure GET_PRICE (DOCDATEIN varchar(40), CDMAININ integer, CDCLIENTSELFIN integer,"
        " CDCLIENTIN integer, CDMANUFACTURERIN integer, PRICEFIELD varchar(31), CDDOCUMIN integer,"
        " CDMOVEPRICEFROM integer) returns (PRICE double precision, ISSCF integer, CDCATEGORY integer,"
        " FLORDERPRICE integer)"
        " as begin PRICE = iif(PRICEFIELD = 'Price1', 111, 100); ISSCF = 0; CDCATEGORY = null; FLORDERPRICE = 0; end"));
    data::Query kinds(db());
    kinds.setSQL(QStringLiteral("select 0 as PriceNum, cast('Цена 1' as varchar(30)) as Rus, "
                                "cast('Price1' as varchar(30)) as F from jobs_empty union "
                                "select 7, cast('Входная' as varchar(30)), cast('PriceIn' as varchar(30)) "
                                "from jobs_empty"));
    kinds.Open();
    // The global points at a local query. The guard is declared after `kinds`, so it is destroyed
    // first and clears the pointer while the query still exists.
    shell::PriceKindsQuery = &kinds;
    const auto restore = qScopeGuard([] { shell::PriceKindsQuery = nullptr; });

    chooseGoods(3, QStringLiteral("НО-01"));
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    ASSERT_EQ(card->TypePriceDBList->count(), 2);
    EXPECT_EQ(card->TypePriceDBList->currentText(), QStringLiteral("Входная")) << "the header's kind 7";
    EXPECT_EQ(card->PriceField(), QStringLiteral("PriceIn"));
    card->TypePriceDBList->setCurrentIndex(0);
    // Qt emits `activated` only for a user's choice, not for `setCurrentIndex()`, so the test
    // emits it to make the card react.
    emit card->TypePriceDBList->activated(0);
    EXPECT_EQ(value(card->CardQ, "PRICENUM").toInt(), 0);
    EXPECT_EQ(card->PriceField(), QStringLiteral("Price1"));
    card->NewMainBtn->click();
    EXPECT_DOUBLE_EQ(value(card->ListQ, "PRICEVISIBLE").toDouble(), 111);
    EXPECT_EQ(selectOne(QStringLiteral("select PriceNum from DocumRef where cdDocum = 100")).toInt(), 0)
        << "saved with the line command";
}

TEST_F(InCardLinesTest, AChosenItemIsPricedAndTaxedInTheDocumentsCurrency)
{
    // A fixed price of 100 and category 5, whatever the arguments, leave the document's rate as
    // the only thing that can change the price on the line.
    asOwner(QStringLiteral(
        "create or alter procedure GET_PRICE (DOCDATEIN varchar(40), CDMAININ integer, CDCLIENTSELFIN integer,"
        " CDCLIENTIN integer, CDMANUFACTURERIN integer, PRICEFIELD varchar(31), CDDOCUMIN integer,"
        " CDMOVEPRICEFROM integer) returns (PRICE double precision, ISSCF integer, CDCATEGORY integer,"
        " FLORDERPRICE integer)"
        " as begin PRICE = 100; ISSCF = 0; CDCATEGORY = 5; FLORDERPRICE = 0; end"));
    // At rate 2 the price 100 becomes 200 and the `AKC` of 2.5 becomes 5; both are amounts, so
    // both are multiplied.
    asOwner(QStringLiteral("update DocumRef set MoneyRate = 2 where cdDocum = 100"));
    QVariantMap row;
    row[QStringLiteral("cdMain")] = 3;
    row[QStringLiteral("Obozn")] = QStringLiteral("НО-01");
    row[QStringLiteral("cdMsh")] = 0;
    row[QStringLiteral("AKC")] = 2.5;
    offerFromPriceList(row);
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    card->NewMainBtn->click();
    ASSERT_TRUE(card->ListQ->isEditing());
    EXPECT_DOUBLE_EQ(value(card->ListQ, "PRICEVISIBLE").toDouble(), 200);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "AKCVISIBLE").toDouble(), 5);
    EXPECT_EQ(value(card->ListQ, "CD2").toInt(), 5) << "the price's category";
}

TEST_F(InCardLinesTest, TheReportContextFollowsTheCurrentLine)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // Only the cursor moves here and nothing asks for a refresh, so the context has to be refilled
    // by the scrolling itself. A value left over from the previous line would fail the comparison.
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next()) {
        shell::TVariantMap &vars = card->GlbRec().Vars;
        EXPECT_EQ(vars.GetValue(QStringLiteral("cdMove")).toQVariant(), value(card->ListQ, "CDMOVE"));
        EXPECT_EQ(vars.GetValue(QStringLiteral("HowmanyVis")).toQVariant().toDouble(),
                  value(card->ListQ, "HOWMANYVISIBLE").toDouble());
        EXPECT_EQ(vars.GetValue(QStringLiteral("OldRest")).toQVariant().toDouble(),
                  value(card->ListQ, "REST").toDouble());
        EXPECT_EQ(card->GlbRec().cdMove, value(card->ListQ, "CDMOVE").toInt());
    }
}

TEST_F(InCardLinesTest, TheNavigatorDeletesALineWithoutAskingAndItsPostSavesTheCard)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->ListDBN);
    // Noted before the click, because the fixture's answerer would otherwise reply to a question
    // unseen; an unchanged count shows none was asked.
    const int questions = static_cast<int>(answerer.messages().size());
    card->ListDBN->button(controls::TobNavigateBtn::btDelete)->click();
    EXPECT_EQ(static_cast<int>(answerer.messages().size()), questions);
    EXPECT_EQ(card->ListQ->RecordCount(), 1);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = 100")).toInt(), 2)
        << "not before the save";
    card->ListQ->Edit();
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(77);
    // One click on the navigator's post button must write both pending changes: the new quantity
    // 77 and the earlier deletion, which brings the stored lines from 2 to 1.
    card->ListDBN->button(controls::TobNavigateBtn::btPost)->click();
    EXPECT_EQ(selectOne(QStringLiteral("select max(HowManyVisible) from MoveList where cdDocum = 100")).toInt(), 77);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = 100")).toInt(), 1);
    EXPECT_FALSE(card->IsModified());
}

} // namespace
} // namespace documentstest

namespace documentstest {
namespace {

// The goods list as the replace command runs it: chooses item 3.
class GoodsChoice : public viewstest::TestView
{
public:
    using TestView::TestView;
    // Puts the choice into `Values()` without any user input, under the same `cdMain` key that
    // `addLine()` passes.
    void StoreSelection() override
    {
        Values().SetValue(QStringLiteral("cdMain"), 3);
        Values().SetValue(QStringLiteral("Obozn"), QStringLiteral("НО-01"));
    }
};

TEST_F(InCardLinesTest, OnlyAPreliminaryLineHasItsGoodsReplaced)
{
    // The registry is one shared instance, so the guard below has to remove this entry however the
    // test ends, or later tests would get this list.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TMainList"), [](const QVariantList &args) {
        return views::TView::make<GoodsChoice>(QStringLiteral("ID=0;") + args.value(0).toString());
    });
    const auto unregister =
        qScopeGuard([] { views::TEntryPoints::instance().Unregister(QStringLiteral("TMainList")); });
    // A value other than zero, so that the reset to 0 after a replacement can be told from a field
    // that was empty all along.
    asOwner(QStringLiteral("update MoveList set cdMoveParentNeed = 7 where cdDocum = 100"));
    // In state 60 the first line must keep item 1; in state 100 it takes item 3 from the list.
    const struct
    {
        int state;
        int cdMainAfter;
    } cases[] = {{60, 1}, {100, 3}};
    for (const auto &c : cases) {
        asOwner(QStringLiteral("update DocumRef set cdSignState = %1 where cdDocum = 100").arg(c.state));
        TInCardNewForm *card = open(100);
        ASSERT_TRUE(card);
        card->ListQ->First();
        EXPECT_EQ(card->EditBtn->isEnabled(), c.state == 100) << c.state;
        // Has to be queued before the key is sent: a modal list runs its own event loop and holds
        // up this function until it closes. The timer fires inside that loop and accepts the list.
        // If no list is open, the cast gives null and nothing happens.
        QTimer::singleShot(0, [] {
            if (auto *list = qobject_cast<views::TViewForm *>(QApplication::activeModalWidget()))
                list->setModalResult(1);
        });
        const double price = value(card->ListQ, "PRICEVISIBLE").toDouble();
        const double howMany = value(card->ListQ, "HOWMANYVISIBLE").toDouble();
        int key = Qt::Key_F7;
        card->KeyDown(key, Qt::NoModifier);
        EXPECT_EQ(value(card->ListQ, "CDMAIN").toInt(), c.cdMainAfter) << c.state;
        EXPECT_FALSE(card->ListQ->isEditing());
        EXPECT_DOUBLE_EQ(value(card->ListQ, "PRICEVISIBLE").toDouble(), price) << "the line's figures stay";
        EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), howMany);
        if (c.state == 100) {
            EXPECT_EQ(value(card->ListQ, "CDMOVEPARENTNEED").toInt(), 0);
            EXPECT_EQ(selectOne(QStringLiteral("select cdMoveParentNeed from MoveList where cdMove = %1")
                                    .arg(value(card->ListQ, "CDMOVE").toInt()))
                          .toInt(),
                      0)
                << "written at once";
        }
        delete card;
        viewstest::processEvents();
    }
}

} // namespace
} // namespace documentstest

namespace documentstest {
namespace {

TEST_F(InCardLinesTest, LinesFromBothGoodsPickersAreNumberedAndTakenByTheirDocument)
{
    // The plain list: a choice the card prices and adds itself.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TMainList"), [](const QVariantList &args) {
        return views::TView::make<GoodsChoice>(QStringLiteral("ID=0;") + args.value(0).toString());
    });
    // The advanced list writes its lines into the card's lines itself.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("TMainList.LineEntry"), [](const QVariantList &args) {
        // The call receives the card's query as a `QObject` pointer and its calculator as a plain
        // address, so both positions and types must match what the card passes.
        auto *lines = qobject_cast<controls::TKivQuery *>(args.value(3).value<QObject *>());
        auto *calculator = reinterpret_cast<views::TVisibleCalculator *>(args.value(4).value<quintptr>());
        lines->Append();
        // As the list fills a line: the calculator off, one recalculation at the end.
        calculator->setActive(false);
        lines->FieldByName(QStringLiteral("CDMAIN"))->setAsInteger(10001);
        lines->FieldByName(QStringLiteral("CDSIGNMOVE"))->setAsInteger(0);
        lines->FieldByName(QStringLiteral("CDMSH"))->setAsInteger(1);
        lines->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(5);
        lines->FieldByName(QStringLiteral("PRICEVISIBLE"))->setAsFloat(10);
        // The calculator must be active again before `Recalc()`, and the recalculation must come
        // before `Post()`, so that the line is stored with its amounts worked out from the price
        // and quantity.
        calculator->setActive(true);
        calculator->Recalc(views::TVisibleCalculator::PriceVisible);
        lines->Post();
        return QVariant(true);
    });
    const auto unregister = qScopeGuard([] {
        views::TEntryPoints::instance().Unregister(QStringLiteral("TMainList"));
        views::TEntryPoints::instance().Unregister(QStringLiteral("TMainList.LineEntry"));
    });
    // The option selects the picker. With "0" the card adds item 3 at the default quantity 1; with
    // "1" the registered call adds item 10001 with quantity 5.
    const struct
    {
        const char *advanced;
        int cdMain;
        double howMany;
    } cases[] = {{"0", 3, 1}, {"1", 10001, 5}};
    for (const auto &c : cases) {
        setOption(1010, QStringLiteral("GENERAL"), QStringLiteral("AdvancedSelectMainList"), QLatin1String(c.advanced));
        TInCardNewForm *card = open(100);
        ASSERT_TRUE(card);
        QTimer::singleShot(0, [] {
            if (auto *list = qobject_cast<views::TViewForm *>(QApplication::activeModalWidget()))
                list->setModalResult(1);
        });
        card->NewBtn->click();
        // The plain list leaves its line open for the user, while the advanced one has already
        // posted its own.
        if (card->ListQ->isEditing())
            card->ListQ->Post();
        card->ListQ->Last();
        EXPECT_EQ(value(card->ListQ, "CDMAIN").toInt(), c.cdMain) << c.advanced;
        // The document has two lines, so a line from either picker must get number 3, including
        // the one that the card did not add itself.
        EXPECT_EQ(value(card->ListQ, "LINEPOS").toInt(), 3) << c.advanced;
        // No quantity by document was entered in either case, so it must equal the arrived one,
        // even where the calculator was off while the line was filled.
        EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), c.howMany) << c.advanced;
        card->SaveBtn->click();
        EXPECT_EQ(
            selectOne(QStringLiteral("select LinePos from MoveList where cdDocum = 100 and cdMain = %1").arg(c.cdMain))
                .toInt(),
            3);
        // Removes the saved line, so the next round starts from two lines again and 3 is still the
        // right number.
        asOwner(QStringLiteral("delete from MoveList where cdDocum = 100 and cdMain = %1").arg(c.cdMain));
        delete card;
        viewstest::processEvents();
    }
}

} // namespace
} // namespace documentstest
