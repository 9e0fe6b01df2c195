/*
 * Drives the database's write-off logic through real rows and procedures. The tests insert
 * document headers as owner, add lines through the fixture's invoice and line, then read back how
 * the database has split outgoing quantities over incoming lines. A header goes in before its
 * lines, because its state decides whether they are written off. The expected figures are
 * absolute, so each test relies on starting with no stock of the item and with its document
 * numbers unused.
 */
#include "tests/documents/out_card_fixture.h"

#include "platform/data/query.h"

namespace documentstest {
namespace {

// The write-off chain on the demo database: item 10003 has no stock of
// firm 1010, so each test's incoming lines are all there is.
class OutChainDatabaseTest : public OutCardTest
{
protected:
    static constexpr int kItem = 10003;

    int selectInt(const QString &sql) { return selectOne(sql).toInt(); }
    double selectDouble(const QString &sql) { return selectOne(sql).toDouble(); }

    double rest(int line)
    {
        return selectDouble(QStringLiteral("select Rest from MoveList where cdMove = %1").arg(line));
    }
    // Balance of the item for the firm as a whole, where rest() looks at one incoming line. It can
    // go below zero when more is sold than came in.
    double stock()
    {
        return selectDouble(QStringLiteral("select HowManyRest from MoveListHowMany where cdMain = %1 and "
                                           "cdClientSelf = 1010 and cdManufacturer = 0")
                                .arg(kItem));
    }
    // (parent, quantity) of the outgoing document's fact lines, by key.
    std::vector<std::pair<int, double>> factLines(int document)
    {
        std::vector<std::pair<int, double>> out;
        data::Query q(db());
        // The last argument picks the view: 0 gives the fact lines, 1 gives one row an operation.
        // The order by cdMove matters, since the tests address the parts by index.
        q.setSQL(QStringLiteral("select cdMoveParent, HowMany from Get_OutCard_MoveList (:D, '', 0) order by cdMove"));
        q.ParamByName(QStringLiteral("D")).setAsInteger(document);
        for (q.Open(); !q.Eof(); q.Next())
            out.emplace_back(q.Fields(0)->AsInteger(), q.Fields(1)->AsFloat());
        return out;
    }
};

TEST_F(OutChainDatabaseTest, AnOperationIsWrittenOffFromTheLinkedLineFirstThenTheOldestAndUnitedBack)
{
    // The linked line is the newer one, so the two rules give different results: by age alone, 7
    // would take 4 from older and 3 from linked.
    const int older = invoice(9301, 1, 60, 5, kItem, 4);
    const int linked = invoice(9302, 1, 60, 2, kItem, 5);
    EXPECT_DOUBLE_EQ(stock(), 9);
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate) values (9303, 2, 80, 1010, 1030, 'TODAY')"));
    // The header is already in state 80, so adding the line is enough to split it: 5 from the
    // linked line, then 2 of the 4 in the older one.
    const int sold = line(9303, kItem, 7, linked);

    const auto facts = factLines(9303);
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0], std::make_pair(linked, 5.0)) << "the line wanted first, though newer";
    EXPECT_EQ(facts[1], std::make_pair(older, 2.0));
    EXPECT_DOUBLE_EQ(rest(linked), 0);
    EXPECT_DOUBLE_EQ(rest(older), 2);
    EXPECT_DOUBLE_EQ(stock(), 2) << "state 80 writes off";
    // Both parts carry the same cdMovePost, equal to the key line() returned, so that key still
    // identifies the operation after the split.
    EXPECT_EQ(selectInt(QStringLiteral("select count(distinct cdMovePost) from MoveList where cdDocum = 9303")), 1);
    EXPECT_EQ(selectInt(QStringLiteral("select min(cdMovePost) from MoveList where cdDocum = 9303")), sold);

    // One row an operation: the quantity and the amounts as entered.
    data::Query one(db());
    one.setSQL(QStringLiteral("select count(*), sum(HowManyVisible), sum(SummaVisible) from "
                              "Get_OutCard_MoveList (9303, '', 1)"));
    one.Open();
    EXPECT_EQ(one.Fields(0)->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(one.Fields(1)->AsFloat(), 7);
    EXPECT_NEAR(one.Fields(2)->AsFloat(), 70, 1e-9);
    EXPECT_NEAR(selectDouble(QStringLiteral("select sum(SummaVisible) from MoveList where cdDocum = 9303")), 70, 1e-9)
        << "the fact lines share the amount exactly";

    // Back to a state that writes nothing off: one line again, all stock back.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 100 where cdDocum = 9303"));
    const auto united = factLines(9303);
    ASSERT_EQ(united.size(), 1u);
    // Parent 0 marks a line that is not written off, unlike the -1 of a shortage.
    EXPECT_EQ(united[0], std::make_pair(0, 7.0));
    EXPECT_DOUBLE_EQ(rest(linked), 5);
    EXPECT_DOUBLE_EQ(rest(older), 4);
    EXPECT_DOUBLE_EQ(stock(), 9);

    // Written off again on return to 80, a shortage stays a line without source.
    asOwner(QStringLiteral("update MoveList set HowManyVisible = 12 where cdMove = %1").arg(sold));
    // The quantity was raised while the operation was a single line, so this state change splits
    // the whole 12: 5 and 4 from the two invoices, 3 left over.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 80 where cdDocum = 9303"));
    const auto short_ = factLines(9303);
    ASSERT_EQ(short_.size(), 3u);
    // Only the total is checked here, so the order of the two sourced parts doesn't matter.
    EXPECT_DOUBLE_EQ(short_[0].second + short_[1].second + short_[2].second, 12);
    EXPECT_EQ(short_[2], std::make_pair(-1, 3.0));
    // The shortage counts against the stock too: 9 in, 12 out.
    EXPECT_DOUBLE_EQ(stock(), -3);
}

TEST_F(OutChainDatabaseTest, LinesCarryTheirHeadersFieldsAndRest)
{
    const int in = invoice(9311, 1, 60, 1, kItem, 6);
    // Packs two header fields into one number: sign 1 and state 60 give 1 * 1000 + 60.
    EXPECT_EQ(
        selectInt(QStringLiteral("select cdSignDocum * 1000 + cdSignState from MoveList where cdMove = %1").arg(in)),
        1060);
    EXPECT_EQ(selectInt(QStringLiteral("select cdClientSelf from MoveList where cdMove = %1").arg(in)), 1010);
    // Changes the header alone; the line's copies of state, client and date must follow. The date
    // is compared through a join because it depends on the day of the run.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 100, cdClient = 1011, DocDate = DocDate - 1 "
                           "where cdDocum = 9311"));
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList L join DocumRef D on D.cdDocum = L.cdDocum "
                                       "where L.cdMove = %1 and L.cdSignState = 100 and L.cdClient = 1011 and "
                                       "L.DocDate = D.DocDate")
                            .arg(in)),
              1);
    EXPECT_DOUBLE_EQ(rest(in), 6);
}

TEST_F(OutChainDatabaseTest, AnEditedOperationIsUnitedAndSplitAnewAndTheModifyKeepsTheLinesOwnValues)
{
    invoice(9321, 1, 60, 3, kItem, 4);
    invoice(9322, 1, 60, 1, kItem, 5);
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate) values (9323, 2, 80, 1010, 1030, 'TODAY')"));
    // No line is linked here, so age alone decides: 4 from the first invoice and 2 from the
    // second, hence two fact lines.
    const int sold = line(9323, kItem, 6);
    ASSERT_EQ(factLines(9323).size(), 2u);
    // The one row an operation as the card writes it back: its totals are
    // the old values, a quantity of 3 and the line's own switches.
    asOwner(
        QStringLiteral(
            "execute procedure OUTMOVELISTUPDATE (%1, %1, 6, 6, 0, %1, 9323, %2, 0, 0, 0, 0, null, 3, 3, 3, 10, 0,"
            " 10, '', '', '', '', null, '', 0, 0, 30, 10, 0, 0, 0, 1, 0, 1, 0, 0, 1, '', '', '', 0, 0, 0, 0, 0, 0, 0,"
            " 0, 0, 0, 0, '', '', '', '', '', '', '', '', '', '', 5, 0, 256, 0, 0, 1)")
            .arg(sold)
            .arg(kItem));
    const auto facts = factLines(9323);
    ASSERT_EQ(facts.size(), 1u) << "3 fit in the oldest line";
    EXPECT_DOUBLE_EQ(facts[0].second, 3);
    // The 256 and the 5 below come from the end of the procedure's argument list. Both are looked
    // up by sold, so the operation must keep its key through uniting and splitting.
    EXPECT_EQ(selectInt(QStringLiteral("select Options from MoveList where cdMove = %1").arg(sold)), 256);
    EXPECT_DOUBLE_EQ(selectDouble(QStringLiteral("select Retail_Percent from MoveList where cdMove = %1").arg(sold)),
                     5);
    EXPECT_DOUBLE_EQ(stock(), 6);
}

TEST_F(OutChainDatabaseTest, TheLoadsAppendTheFirmsOrderOrTheMirrorIncomingLines)
{
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate) values (9331, 2, 100, 1010, 1030, 'TODAY')"));
    line(9331, kItem, 1);
    // The select itself appends the lines and reports on them, so a call that finds an order
    // changes document 9331. The counts below hold for exactly one such call.
    const auto load = [&](const char *number) {
        data::Query q(db());
        q.setSQL(QStringLiteral("select LoadCount, cdClient, FIO from LOAD_ZADAN_COMOUT (9331, :N)"));
        q.ParamByName(QStringLiteral("N")).setAsString(QLatin1String(number));
        q.Open();
        return std::make_tuple(q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger(), q.Fields(2)->AsString());
    };
    EXPECT_EQ(load("77"), std::make_tuple(0, 0, QString())) << "no order of that number";
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate, DocNumber, FIO) values (9332, 116, 0, 1010, 1011, 'TODAY', '77', 'Иванов')"));
    line(9332, kItem, 2);
    line(9332, kItem, 3);
    EXPECT_EQ(load("77"), std::make_tuple(2, 1011, QStringLiteral("Иванов")));
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = 9331")), 3);
    // Positions count from 0: the document's own line has 0, the two loaded ones 1 and 2.
    EXPECT_EQ(selectInt(QStringLiteral("select max(LinePos) from MoveList where cdDocum = 9331")), 2)
        << "appended after the last number";

    // The mirror incoming invoice's lines, each wanting the line it came from.
    const int in = invoice(9333, 1, 60, 0, kItem, 4);
    EXPECT_EQ(selectInt(QStringLiteral("select ICount from COPY_OUT_FROM_IN (9331, 9333)")), 1);
    // Document 9331 is in state 100, which writes nothing off, so the source is looked for in
    // cdMoveParentNeed, the line wanted, and not in cdMoveParent.
    EXPECT_EQ(
        selectInt(
            QStringLiteral("select count(*) from MoveList where cdDocum = 9331 and cdMoveParentNeed = %1").arg(in)),
        1);
}

} // namespace
} // namespace documentstest
