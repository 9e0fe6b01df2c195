/*
 * Runs the procedures behind the incoming invoice on the server and checks the rows they leave,
 * for the most part without a card. The fixture reads single numbers and stock rests and calls the
 * outgoing-invoice procedure; the tests add documents 9100 to 9102 through asOwner and read the
 * outcome back with plain selects. The last two tests open the real card on document 100 and mix
 * its edits with direct changes to the tables, to see that stocks follow and that another user's
 * change survives. Steps within a test build on the data left by earlier ones, so their order
 * matters.
 */
#include "tests/documents/in_card_fixture.h"

#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"

#include <QAbstractButton>

namespace documentstest {
namespace {

// The database side of the incoming invoice on the demo database: demo
// invoice 100 (firm 1010, state 60) has two lines of items 1 and 2.
class InvoiceDatabaseTest : public InCardTest
{
protected:
    int selectInt(const QString &sql) { return selectOne(sql).toInt(); }

    // Reads the stock row of one item in one firm, for manufacturer 0. The default firm 1010 is
    // the one document 100 belongs to, so changes to that document's lines show up in this number.
    double rest(int cdMain, int firm = 1010)
    {
        return selectOne(QStringLiteral("select HowManyRest from MoveListHowMany where cdMain = %1 and "
                                        "cdClientSelf = %2 and cdManufacturer = 0")
                             .arg(cdMain)
                             .arg(firm))
            .toDouble();
    }

    // CREATE_CREATE_OUT's (Res, cdDocumTo).
    std::pair<int, int> createOut(int from, int client)
    {
        // The inputs are set before ExecProc and the results are read from the parameters of the
        // same object afterwards.
        data::StoredProc sp(db());
        sp.setStoredProcName(QStringLiteral("CREATE_CREATE_OUT"));
        sp.ParamByName(QStringLiteral("CDDOCUMFROM")).setAsInteger(from);
        sp.ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(client);
        sp.ExecProc();
        return {sp.ParamByName(QStringLiteral("RES")).AsInteger(),
                sp.ParamByName(QStringLiteral("CDDOCUMTO")).AsInteger()};
    }
};

TEST_F(InvoiceDatabaseTest, GetDocumGivesTheHeaderInTheCardsColumnOrder)
{
    data::Query q(db());
    q.setSQL(QStringLiteral("select * from Get_Docum (100, '')"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    // The total and the positions checked below pin the column order: a column added in the middle
    // shifts the later ones and fails here, though every name would still be found. The orders'
    // columns take the last five places, 189 to 193.
    ASSERT_EQ(q.FieldCount(), 194);
    EXPECT_EQ(q.Fields(0)->FieldName(), QStringLiteral("CDDOCUM"));
    EXPECT_EQ(q.Fields(185)->FieldName(), QStringLiteral("DOCDATE2"));
    EXPECT_EQ(q.Fields(188)->FieldName(), QStringLiteral("CDACCOUNTCLIENTWILL"));
    // The orders' own columns come last.
    EXPECT_EQ(q.Fields(189)->FieldName(), QStringLiteral("ORDEROPTIONS"));
    EXPECT_EQ(q.Fields(193)->FieldName(), QStringLiteral("CLIENTSELFGROUP"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ITEM1"))->AsString(), QStringLiteral("рубль"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("PS0"))->AsString(), QString());
    EXPECT_EQ(q.FieldByName(QStringLiteral("SIGNSTATE"))->AsString(), QStringLiteral("Обычный"));

    // A header without its delivery row, client or money still gives its row.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdClientSelf, cdClient, DocDate, cdMoney) "
                           "values (9100, 1, 1010, 0, 'TODAY', 77)"));
    // The query object is used again for new text, so it is closed first. A procedure that joined
    // the client or the money strictly would lose document 9100 and count 0 instead of 1.
    q.Close();
    q.setSQL(QStringLiteral("select count(*) from Get_Docum (9100, '')"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
}

TEST_F(InvoiceDatabaseTest, AnOutgoingInvoiceTakesWhatIsLeftOfAPostedIncomingOne)
{
    // Invoice 9101 differs from the demo one in its state, 100 instead of 60, and the procedure
    // has to turn it down with result 1.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate) values (9101, 1, 100, 1010, 1030, 'TODAY')"));
    // The order of the rows matters. Document 100 stands twice: the first call succeeds with 0 and
    // takes everything, so the second finds nothing left and answers 2. Key 98765 is answered with
    // 3.
    const struct
    {
        int from;
        int result;
    } cases[] = {{9101, 1}, {100, 0}, {100, 2}, {98765, 3}};
    for (const auto &c : cases) {
        const auto [res, to] = createOut(c.from, 1031);
        EXPECT_EQ(res, c.result) << c.from;
        // A refusal must come without a document key, so nothing further can be looked up for it.
        if (res != 0) {
            EXPECT_EQ(to, 0);
            continue;
        }
        EXPECT_EQ(selectInt(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(to)), 2);
        EXPECT_EQ(selectInt(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = %1").arg(to)), 100);
        // Joins each new line to the incoming line it came from through cdMoveParent. Both lines
        // of invoice 100 must be found with their full quantity, hence 2.
        EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList o join MoveList i on i.cdMove = "
                                           "o.cdMoveParent where o.cdDocum = %1 and i.cdDocum = 100 and "
                                           "o.HowMany = i.HowMany")
                                .arg(to)),
                  2);
        // After the first take no incoming line may have a rest. The margin of 1e-9 keeps a
        // rounding remainder from counting as stock.
        EXPECT_EQ(selectInt(QStringLiteral("select count(*) from Get_OutCard_MoveList (100, '', 0) where Rest > 1e-9")),
                  0);
    }
}

TEST_F(InvoiceDatabaseTest, ACopyForTheReceivingFirmSwapsTheCounterpartsAndCarriesTheLines)
{
    // Selecting from the procedure is what makes the copy; the key it returns leads to the new
    // header.
    const int copy = selectInt(QStringLiteral("select cdDocumTo from CopyDocum (100, 0, 1, 60, 1, 1, 12, 0)"));
    ASSERT_GT(copy, 0);
    data::Query q(db());
    q.setSQL(QStringLiteral("select cdClientSelf, cdClient, DocNumber, cdSignState, cdDocumParent from DocumRef "
                            "where cdDocum = :K"));
    q.ParamByName(QStringLiteral("K")).setAsInteger(copy);
    q.Open();
    // The source belongs to firm 1010, so in the receiver's copy 1030 becomes the own firm and
    // 1010 the counterpart.
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1030);
    EXPECT_EQ(q.Fields(1)->AsInteger(), 1010);
    EXPECT_TRUE(q.Fields(2)->IsNull()) << "number rule 2: the receiver numbers it";
    EXPECT_EQ(q.Fields(3)->AsInteger(), 60);
    EXPECT_EQ(q.Fields(4)->AsInteger(), 0) << "a copy of the same type keeps the source's parent";
    EXPECT_EQ(
        selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = %1 and SummaVisible > 0").arg(copy)),
        2);
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveOrderRef where cdDocum = %1").arg(copy)), 1);
}

TEST_F(InvoiceDatabaseTest, AShiftTasksLinesAreAppendedAndCounted)
{
    // The target starts without lines, so the 2 counted further down can only be what the
    // procedure appended.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdClientSelf, cdClient, DocDate) "
                           "values (9102, 1, 1010, 1030, 'TODAY')"));
    // This select does the appending as well as the counting, so running it twice would load the
    // lines twice or at least try to.
    EXPECT_EQ(selectInt(QStringLiteral("select LoadCount from LOAD_COMIN_BY_WORK (100, 9102)")), 2);
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = 9102 and "
                                       "cdMoveParentNeed <> 0")),
              2);
    // A source with nothing to load is reported as 0, not as an error.
    EXPECT_EQ(selectInt(QStringLiteral("select LoadCount from LOAD_COMIN_BY_WORK (98765, 9102)")), 0);
}

TEST_F(InvoiceDatabaseTest, TheSwitchesDecideWhichPriceLeads)
{
    // Two pieces at 20 % VAT: a price with VAT of 120 or without of 100.
    const struct
    {
        // The switches are bits added together: 1 + 256 passes two of them at once.
        int options;
        // Tells the procedure which entry set off the calculation. In the rows below 3 goes with a
        // quantity change, 4 with a typed price with VAT and 6 with a typed price without it.
        int calcType;
        double price;
        double priceScf;
        double wantPrice;
        double wantScf;
        // VAT of the whole line, not of one piece: 2 * (120 - 100) = 40. The first row gets 40
        // too, although its second price is 7, so the tax there follows the price with VAT.
        double wantVat;
    } cases[] = {
        {0, 4, 120, 7, 120, 7, 40},         // no switch: the two prices are kept as typed
        {256, 4, 120, 7, 120, 100, 40},     // VAT inside: the price without VAT follows
        {256, 6, 0, 100, 120, 100, 40},     // a typed price without VAT gives the one with it
        {128, 3, 0, 100, 120, 100, 40},     // without-VAT side leads on a quantity change
        {128, 4, 120, 0, 120, 100, 40},     // a typed price with VAT still gives the other
        {1 + 256, 4, 120, 0, 120, 100, 40}, // the book-sum switch changes nothing here
    };
    for (const auto &c : cases) {
        data::Query q(db());
        q.setSQL(QStringLiteral(
            "select PriceVisible, PriceSCFVisible, SummNDSVisible, SummaVisible from Calc_Visible (:O, :T, 0, 2, 2, "
            ":P, 0, :S, 0, 20, 0, 0, 0, 0, 0, 0, 1010, 'TODAY')"));
        q.ParamByName(QStringLiteral("O")).setAsInteger(c.options);
        q.ParamByName(QStringLiteral("T")).setAsInteger(c.calcType);
        q.ParamByName(QStringLiteral("P")).setAsFloat(c.price);
        q.ParamByName(QStringLiteral("S")).setAsFloat(c.priceScf);
        q.Open();
        EXPECT_NEAR(q.Fields(0)->AsFloat(), c.wantPrice, 1e-9) << c.options << "/" << c.calcType;
        EXPECT_NEAR(q.Fields(1)->AsFloat(), c.wantScf, 1e-9) << c.options << "/" << c.calcType;
        EXPECT_NEAR(q.Fields(2)->AsFloat(), c.wantVat, 1e-9) << c.options << "/" << c.calcType;
        // The line's sum comes from the price with VAT: 2 * 120 = 240 in each row.
        EXPECT_NEAR(q.Fields(3)->AsFloat(), 2 * c.wantPrice, 1e-9) << c.options << "/" << c.calcType;
    }
}

TEST_F(InvoiceDatabaseTest, RestsFollowSavesStateChangesAndDeletesButNotRollbacks)
{
    // The checks compare with the rest found at the start, so they do not depend on how much stock
    // the demo data holds.
    const double before = rest(1);
    documents::TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // The first line has to be the one of item 1, since that is the item whose rest is watched.
    card->ListQ->First();
    card->ListQ->Edit();
    card->ListQ->FieldByName(QStringLiteral("HowManyVisible"))
        ->setAsFloat(card->ListQ->FieldByName(QStringLiteral("HowManyVisible"))->AsFloat() + 5);
    card->SaveBtn->click();
    EXPECT_DOUBLE_EQ(rest(1), before + 5) << "saved";

    {
        // The update goes past the card and straight to the table, to show that the rest is kept
        // by the database itself. 5 from the save and 100 from here give before + 105 until the
        // rollback.
        data::Transaction tr(db());
        db().ExecSQL(QStringLiteral("update MoveList set HowManyVisible = HowManyVisible + 100 where cdDocum = 100 "
                                    "and cdMain = 1"));
        EXPECT_DOUBLE_EQ(rest(1), before + 105) << "inside the transaction";
        tr.rollback();
    }
    EXPECT_DOUBLE_EQ(rest(1), before + 5) << "rolled back";

    asOwner(QStringLiteral("update DocumRef set cdSignState = 100 where cdDocum = 100"));
    // With the document out of state 60 its whole quantity leaves the stock, the 5 added above
    // included. The number is kept because deleting the document must lead to the same rest.
    const double draft = rest(1);
    EXPECT_LT(draft, before) << "a document off state 60 does not count";
    asOwner(QStringLiteral("update DocumRef set cdSignState = 60 where cdDocum = 100"));
    EXPECT_DOUBLE_EQ(rest(1), before + 5);
    // The card is closed for good before its document is deleted under it.
    delete card;
    viewstest::processEvents();
    asOwner(QStringLiteral("execute procedure DocumDelete (100)"));
    EXPECT_DOUBLE_EQ(rest(1), draft) << "deleted";
}

TEST_F(InvoiceDatabaseTest, ALineChangedByAnotherUserIsNotOverwritten)
{
    documents::TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    card->ListQ->First();
    // The key is taken while the cursor stands on the line, to let the other user's update hit
    // that very row.
    const int line = card->ListQ->FieldByName(QStringLiteral("cdMove"))->AsInteger();
    card->ListQ->Edit();
    card->ListQ->FieldByName(QStringLiteral("Comment"))->setAsString(QStringLiteral("моё"));
    // Post only keeps the edit in the card's data set; it goes to the database with Save. The
    // foreign update therefore falls between the reading and the writing of the line.
    card->ListQ->Post();
    asOwner(QStringLiteral("update MoveList set HowManyVisible = 999 where cdMove = %1").arg(line));
    try {
        card->Save();
        ADD_FAILURE() << "saved over the other user's change";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("изменена или удалена другим пользователем")))
            << e.what();
    }
    // The refused save keeps the user's own edit pending, while the table keeps the other user's
    // 999.
    EXPECT_TRUE(card->ListQ->HasChanges());
    EXPECT_EQ(selectInt(QStringLiteral("select HowManyVisible from MoveList where cdMove = %1").arg(line)), 999);
}

} // namespace
} // namespace documentstest
