// The demo database's trade invoices as a user finds them: every incoming
// and outgoing invoice has lines and its header's sums are its lines' sums,
// the outgoing ones keep the sums the journal showed, every firm's stock
// figure is what its posted lines make it, and a line edit moves the header
// by that line's change alone; a header written with its "none" columns
// left empty keeps them as 0 instead of failing.
#include "tests/db/raw_client.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads a column's text as a number, with NULL as 0. An SQL sum over no rows is NULL, so it
// compares as a zero sum instead of stopping the test.
double number(const std::optional<std::string> &text)
{
    return text ? std::stod(*text) : 0;
}

// The tests speak plain SQL over one connection. They write to MoveList and then read DocumRef, so
// a header that moves was moved by the database itself.
class DemoInvoicesTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
    }

    std::vector<dbtest::RawConnection::Row> rows(const std::string &sql) { return m_db->select(sql); }
    // For queries that give one figure: the first column of the first row. An empty result throws
    // from at(), which fails the test.
    double value(const std::string &sql) { return number(rows(sql).at(0).at(0)); }

    std::unique_ptr<dbtest::RawConnection> m_db;
};

TEST_F(DemoInvoicesTest, EveryTradeInvoiceHasLinesAndItsHeaderSumsAreTheirs)
{
    // Checked on its own because an invoice without lines and with a zero header would pass the
    // comparison of sums below.
    for (const auto &row : rows("select d.cdDocum from DocumRef d where d.cdSignDocum in (1, 2) and not exists "
                                "(select 1 from MoveList l where l.cdDocum = d.cdDocum) order by 1"))
        ADD_FAILURE() << "invoice " << row[0].value_or("?") << " has no lines";

    // Columns 1 to 3 are the header's figures and 4 to 6 their counterparts from the lines. Summa
    // and SummNDS are multiplied by each line's own MoneyRate before adding, since lines may
    // differ in rate; SummaVisible is added as it stands.
    const auto headers = rows("select d.cdDocum, d.SummaDocum, d.SummaDocumVisible, d.NDS, "
                              "(select sum(l.Summa * l.MoneyRate) from MoveList l where l.cdDocum = d.cdDocum), "
                              "(select sum(l.SummaVisible) from MoveList l where l.cdDocum = d.cdDocum), "
                              "(select sum(l.SummNDS * l.MoneyRate) from MoveList l where l.cdDocum = d.cdDocum) "
                              "from DocumRef d where d.cdSignDocum in (1, 2) order by 1");
    // Without a least count, an empty result would skip the loop and pass.
    ASSERT_GE(headers.size(), 13u);
    for (const auto &h : headers) {
        SCOPED_TRACE("invoice " + h[0].value_or("?"));
        // The tolerance is half a kopeck, so sums that differ by a whole one fail.
        EXPECT_NEAR(number(h[1]), number(h[4]), 0.005) << "sum";
        EXPECT_NEAR(number(h[2]), number(h[5]), 0.005) << "sum in the document's money";
        EXPECT_NEAR(number(h[3]), number(h[6]), 0.005) << "VAT";
    }
}

TEST_F(DemoInvoicesTest, TheOutgoingInvoicesKeepTheJournalsSumsAtVatInsideThePrice)
{
    // The VAT is the part contained in the sum at 20 percent, sum * 20 / 120: 8900.00 gives
    // 1483.33 and leaves 7416.67 without VAT.
    const struct
    {
        int docum;
        double sum;
        double vat;
        int lines;
    } cases[] = {{103, 8900.00, 1483.33, 2}, {105, 1520.00, 253.33, 1}, {106, 2750.00, 458.33, 2},
                 {114, 4300.00, 716.67, 2},  {115, 700.00, 116.67, 2},  {119, 640.00, 106.67, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE("invoice " + std::to_string(c.docum));
        const auto h = rows("select SummaDocum, SummaDocumVisible, NDS, NDS_P, SummaDocumPrev, cdSignDocum, "
                            "(select count(*) from MoveList l where l.cdDocum = d.cdDocum) from DocumRef d "
                            "where cdDocum = "
                            + std::to_string(c.docum));
        ASSERT_EQ(h.size(), 1u);
        EXPECT_EQ(h[0][5].value_or(""), "2");
        EXPECT_NEAR(number(h[0][0]), c.sum, 0.005);
        EXPECT_NEAR(number(h[0][1]), c.sum, 0.005);
        EXPECT_NEAR(number(h[0][2]), c.vat, 0.005);
        EXPECT_NEAR(number(h[0][3]), 20, 1e-9);
        EXPECT_NEAR(number(h[0][4]), c.sum - c.vat, 0.005) << "sum without VAT";
        EXPECT_EQ(number(h[0][6]), c.lines);
        // Each line's VAT is a whole number of kopecks of its own amount.
        for (const auto &l : rows("select SummaVisible, SummNDSVisible, SummaSCFVisible from MoveList where cdDocum = "
                                  + std::to_string(c.docum))) {
            // Adding 0.5 and cutting off the fraction rounds a positive amount to the nearest
            // kopeck: 700 * 20 / 120 * 100 is 11666.67, which becomes 11667 and then 116.67. The
            // rounding is done line by line, so the VAT of several lines added up can differ by a
            // kopeck from the VAT of their total.
            EXPECT_NEAR(number(l[1]), static_cast<long long>(number(l[0]) * 20 / 120 * 100 + 0.5) / 100.0, 1e-6);
            EXPECT_NEAR(number(l[0]) - number(l[1]), number(l[2]), 1e-6);
        }
    }
}

TEST_F(DemoInvoicesTest, TheAlcoholInvoicesCarryTheirSumsWithoutVat)
{
    // The alcohol trade is without VAT: "Сумма без НДС" is the sum. ОТ-2 sells
    // 100 + 50 at 9, 50 at 7 and 200 at 300: 900 + 450 + 350 + 60 000.
    const std::pair<const char *, double> cases[] = {
        {"ТБ-1", 77000}, {"ТБ-2", 3000}, {"ТБ-3", 3120}, {"ОТ-1", 2800}, {"ОТ-2", 61700}};
    for (const auto &[number_, sum] : cases) {
        SCOPED_TRACE(number_);
        // The tail starts at "from", so each check below only puts its own aggregate in front. The
        // added price condition can follow directly because the text ends inside the where clause.
        const std::string where = std::string(" from MoveList l join DocumRef d on d.cdDocum = l.cdDocum where "
                                              "d.cdDocum between 84100 and 84104 and d.DocNumber = '")
                                  + number_ + "'";
        EXPECT_NEAR(value("select sum(l.SummaSCFVisible)" + where), sum, 0.005);
        EXPECT_NEAR(value("select sum(l.SummaVisible)" + where), sum, 0.005);
        EXPECT_NEAR(value("select sum(l.SummNDSVisible)" + where), 0, 0.005);
        // "is distinct from" also counts a row where just one of the prices is NULL; with <> such
        // a row would drop out of the count unnoticed.
        EXPECT_EQ(value("select count(*)" + where
                        + " and (l.PriceSCFVisible is distinct from l.PriceVisible or "
                          "l.PriceBaseVisible is distinct from l.PriceVisible)"),
                  0)
            << "a price without VAT that is the price";
    }
}

TEST_F(DemoInvoicesTest, TheInventoryCountsValueIsItsHeadersSum)
{
    // The journal's "Сумма р" of a count is what its counted lines are worth.
    const auto counts = rows("select d.cdDocum, d.SummaDocum, (select sum(l.SummaVisible) from MoveList l where "
                             "l.cdDocum = d.cdDocum) from DocumRef d where d.cdSignDocum = 9");
    ASSERT_FALSE(counts.empty());
    for (const auto &c : counts) {
        // Rules out a count where header and lines agree only because both are zero.
        EXPECT_GT(number(c[2]), 0) << "count " << c[0].value_or("?");
        EXPECT_NEAR(number(c[1]), number(c[2]), 0.005) << "count " << c[0].value_or("?");
    }
    // A counted quantity changed moves the count's value with it.
    const std::string count = counts.at(0).at(0).value();
    const double before = number(counts.at(0).at(1));
    // The statement raises the quantity by one and the line's sum by one price, and leaves the
    // header alone. The header must then follow by that same price.
    m_db->execute("update MoveList set HowManyVisible = HowManyVisible + 1, SummaVisible = SummaVisible + "
                  "PriceVisible where cdDocum = "
                  + count + " and LinePos = 1");
    const double price = value("select PriceVisible from MoveList where LinePos = 1 and cdDocum = " + count);
    EXPECT_NEAR(value("select SummaDocum from DocumRef where cdDocum = " + count), before + price, 0.005);
}

TEST_F(DemoInvoicesTest, EveryFirmsRestIsWhatItsPostedLinesMakeIt)
{
    // Recomputes each stored rest from the lines: incoming invoices (1) in state 60 add, outgoing
    // ones (2) in state 60 or 80 subtract, so 10 received and 4 sent leave 6. A row with
    // manufacturer 0 takes the lines of every manufacturer, another row only its own. Goods with
    // no such lines come out as 0 through coalesce. Goods of sign 1 and rows with firm 0 are left
    // out.
    const auto figures = rows(
        "select r.cdMain, r.cdClientSelf, r.cdManufacturer, r.HowManyRest, coalesce((select sum(iif(d.cdSignDocum = "
        "1, l.HowMany, -l.HowMany)) from MoveList l join DocumRef d on d.cdDocum = l.cdDocum where l.cdMain = "
        "r.cdMain and (d.cdSignDocum = 1 and d.cdSignState = 60 or d.cdSignDocum = 2 and d.cdSignState in (60, 80)) "
        "and d.cdClientSelf = r.cdClientSelf and "
        "(r.cdManufacturer = 0 or l.cdManufacturer = r.cdManufacturer)), 0) from MoveListHowMany r join MainRef m on "
        "m.cdMain = r.cdMain where coalesce(m.cdSign, 0) <> 1 and r.cdClientSelf <> 0");
    EXPECT_GT(figures.size(), 200u);
    for (const auto &r : figures) {
        EXPECT_NEAR(number(r[3]), number(r[4]), 1e-6) << "goods " << r[0].value_or("?") << " firm "
                                                      << r[1].value_or("?") << " manufacturer " << r[2].value_or("?");
    }
    // Ромашка's outgoing invoices are in no posted state: its bread
    // and kvass rest at what its incoming invoices brought.
    EXPECT_NEAR(value("select HowManyRest from MoveListHowMany where cdMain = 1 and cdClientSelf = 1010 "
                      "and cdManufacturer = 0"),
                150, 1e-6);
    // Fixed figures complement the comparison above, which would still hold if the stored rest and
    // the lines were wrong together.
    EXPECT_NEAR(value("select HowManyRest from MoveListHowMany where cdMain = 2 and cdClientSelf = 1010 "
                      "and cdManufacturer = 0"),
                180, 1e-6);
}

TEST_F(DemoInvoicesTest, ALineEditMovesTheHeaderByThatLineAlone)
{
    // These are the invoices whose sums are listed above, where SummaDocum and SummaDocumVisible
    // are equal; that is why one "before" serves for both checks after the edit.
    for (const int docum : {103, 105, 106, 114, 115, 119}) {
        SCOPED_TRACE("invoice " + std::to_string(docum));
        const std::string where = " where cdDocum = " + std::to_string(docum);
        const double before = value("select SummaDocum from DocumRef" + where);
        // Read before the update, together with the old sum, so the expected header does not
        // depend on anything the edit changes. Invoice 103 starts at 8900.00 and must end at
        // 8900.00 plus this price.
        const double price = value("select PriceVisible from MoveList" + where + " and LinePos = 1");
        m_db->execute("update MoveList set DocHowManyVisible = DocHowManyVisible + 1, HowManyVisible = "
                      "HowManyVisible + 1, SummaVisible = SummaVisible + PriceVisible"
                      + where + " and LinePos = 1");
        EXPECT_NEAR(value("select SummaDocum from DocumRef" + where), before + price, 0.005);
        EXPECT_NEAR(value("select SummaDocumVisible from DocumRef" + where), before + price, 0.005);
    }
}

TEST_F(DemoInvoicesTest, AHeaderWrittenWithItsNoneColumnsEmptyKeepsThemAsZero)
{
    const std::string columns[] = {
        "cdAccountClient", "cdAccountClientSelf", "cdClientWill",          "cdClientEmployee", "cdMain",
        "cdProd",          "flTempDiffNU",        "SummaDocumPrevVisible", "NDSVisible",       "ProdVisible"};
    // Joins the names into one list, "a = null, b = null", with no comma before the first. A
    // single update then empties all the columns at once.
    std::string set;
    for (const auto &c : columns)
        set += (set.empty() ? "" : ", ") + c + " = null";
    m_db->execute("update DocumRef set " + set + " where cdDocum = 103");
    for (const auto &c : columns)
        EXPECT_EQ(value("select " + c + " from DocumRef where cdDocum = 103"), 0) << c;

    // gen_id advances the generator and returns the new value; rdb$database has exactly one row,
    // so the generator moves once.
    const auto key = rows("select gen_id(GEN_DOCUMREF, 1) from rdb$database").at(0).at(0).value();
    // Covers the insert path after the update above. Firm, client and date are copied from invoice
    // 103, so only cdProd and cdMain are given as NULL.
    m_db->execute("insert into DocumRef (cdDocum, cdSignDocum, cdClientSelf, cdClient, DocDate, cdProd, cdMain) "
                  "select "
                  + key + ", 21, cdClientSelf, cdClient, DocDate, null, null from DocumRef where cdDocum = 103");
    EXPECT_EQ(value("select cdProd + cdMain from DocumRef where cdDocum = " + key), 0);
}

} // namespace
