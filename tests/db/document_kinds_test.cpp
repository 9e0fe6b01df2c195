// What the central document routines do by the kind of a document, read
// from the kinds' rows (SIGNDOCUMREF's columns, SIGNDOCUMCHILD): the kinds
// whose header is their lines' sum get it on commit, deleting a parent
// kind's document takes its children, and a kind added as rows alone gets
// both without any routine's edit.
#include "tests/db/raw_client.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

double number(const std::optional<std::string> &text)
{
    return text ? std::stod(*text) : 0;
}

// The trade kinds whose header is the sum of their lines: invoices, bills,
// the inventory count, acts, receipt and write-off acts, manufacturing output,
// customer and supply orders.
const std::set<int> kSumsFromLines = {1, 2, 3, 9, 40, 41, 80, 81, 86, 116, 119};
// The asset documents count their own header sums from their lines by the
// asset rules (the asset tests check them).
const std::set<int> kAssetSums = {105, 106, 108, 109, 110, 111, 112, 113};
// Kinds with lines whose header is their own: the power of attorney, the union receipt, price orders, the plans and
// needs calculations, the work orders and their products, the work tickets.
const std::set<int> kOwnHeader = {61, 85, 115, 140, 141, 142, 143, 144, 146, 147, 148, 150, 151, 160, 170, 171};

std::string str(int v)
{
    return std::to_string(v);
}

class DocumentKindsTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
    }

    std::vector<dbtest::RawConnection::Row> rows(const std::string &sql) { return m_db->select(sql); }
    double value(const std::string &sql) { return number(rows(sql).at(0).at(0)); }
    void exec(const std::string &sql) { m_db->execute(sql); }

    int newKey(const char *generator)
    {
        return static_cast<int>(value(std::string("select gen_id(") + generator + ", 1) from rdb$database"));
    }

    // A document of the kind of the demo's first firm and client.
    int newDocument(int kind, int parent = 0)
    {
        const int key = newKey("GEN_DOCUMREF");
        exec("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, cdClientSelf, cdClient, "
             "cdDocumParent) values ("
             + str(key) + ", " + str(kind) + ", 0, 'K-" + str(key) + "', 'TODAY', 1010, 1030, " + str(parent) + ")");
        return key;
    }

    int addLine(int docum, double howMany, double price, double moneyRate)
    {
        const int key = newKey("GEN_MOVELIST");
        exec("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, HowManyVisible, DocHowManyVisible, PriceVisible, "
             "SummaVisible, MoneyRate, LinePos) values ("
             + str(key) + ", " + str(docum) + ", 1, 0, " + std::to_string(howMany) + ", " + std::to_string(howMany)
             + ", " + std::to_string(price) + ", " + std::to_string(howMany * price) + ", " + std::to_string(moneyRate)
             + ", " + str(key) + ")");
        return key;
    }

    bool exists(int docum) { return value("select count(*) from DocumRef where cdDocum = " + str(docum)) > 0; }

    // Checks the header against its lines: the sum and VAT and margin in
    // the national money (each line at its rate), and in the document's.
    void expectHeaderIsItsLines(int docum, double sumNational, double sumVisible)
    {
        const std::string where = " where cdDocum = " + str(docum);
        const auto h = rows("select SummaDocum, SummaDocumVisible, NDS, Prod from DocumRef" + where).at(0);
        const auto l = rows("select sum(Summa * MoneyRate), sum(SummaVisible), sum(SummNDS * MoneyRate), "
                            "sum(SummProd * MoneyRate) from MoveList"
                            + where)
                           .at(0);
        EXPECT_NEAR(number(h[0]), sumNational, 0.005) << "sum";
        EXPECT_NEAR(number(h[1]), sumVisible, 0.005) << "sum in the document's money";
        EXPECT_NEAR(number(h[0]), number(l[0]), 0.005) << "sum as the lines";
        EXPECT_NEAR(number(h[2]), number(l[2]), 0.005) << "VAT as the lines";
        EXPECT_NEAR(number(h[3]), number(l[3]), 0.005) << "margin as the lines";
    }

    std::unique_ptr<dbtest::RawConnection> m_db;
};

TEST_F(DocumentKindsTest, EveryDemoKindWithLinesHasARuleForItsHeader)
{
    const auto kinds = rows("select t.cdSignDocum from SignDocumRef t where exists (select 1 from DocumRef d join "
                            "MoveList l on l.cdDocum = d.cdDocum where d.cdSignDocum = t.cdSignDocum) order by 1");
    ASSERT_GE(kinds.size(), 10u);
    std::set<int> seen;
    for (const auto &k : kinds) {
        const int kind = std::stoi(k[0].value());
        seen.insert(kind);
        EXPECT_TRUE(kSumsFromLines.count(kind) || kAssetSums.count(kind) || kOwnHeader.count(kind))
            << "the demo's documents of kind " << kind << " have lines, and no rule says where their header's sums "
            << "come from";
    }
    // The demo carries documents with lines of the kinds that keep their
    // header so, or the walk below checks less than it claims.
    for (const int kind : {1, 2, 3, 40, 41, 116, 119})
        EXPECT_TRUE(seen.count(kind)) << "no demo document of kind " << kind << " has lines";
}

TEST_F(DocumentKindsTest, TheDemoDocumentsOfTheLineSummedKindsCarryTheirLinesSums)
{
    for (const int kind : kSumsFromLines) {
        for (const auto &d : rows("select d.cdDocum from DocumRef d where d.cdSignDocum = " + str(kind)
                                  + " and exists (select 1 from MoveList l where l.cdDocum = d.cdDocum) order by 1")) {
            SCOPED_TRACE("kind " + str(kind) + ", document " + d[0].value());
            const std::string where = " where cdDocum = " + d[0].value();
            EXPECT_NEAR(value("select SummaDocum from DocumRef" + where),
                        value("select coalesce(sum(Summa * MoneyRate), 0) from MoveList" + where), 0.005);
            EXPECT_NEAR(value("select SummaDocumVisible from DocumRef" + where),
                        value("select coalesce(sum(SummaVisible), 0) from MoveList" + where), 0.005);
        }
    }
}

TEST_F(DocumentKindsTest, EachLineSummedKindGetsItsHeaderFromItsLinesOnCommit)
{
    for (const int kind : kSumsFromLines) {
        SCOPED_TRACE("kind " + str(kind));
        const int docum = newDocument(kind);
        // 3 × 100 at rate 1 and 2 × 25 at rate 2: 350 in the document's
        // money, 400 in the national.
        const int first = addLine(docum, 3, 100, 1);
        addLine(docum, 2, 25, 2);
        expectHeaderIsItsLines(docum, 400, 350);
        // An edit and a delete of a line move the header with them.
        exec("update MoveList set HowManyVisible = 4, DocHowManyVisible = 4, SummaVisible = 400 where cdMove = "
             + str(first));
        expectHeaderIsItsLines(docum, 500, 450);
        exec("delete from MoveList where cdMove = " + str(first));
        expectHeaderIsItsLines(docum, 100, 50);
    }
}

TEST_F(DocumentKindsTest, TheOwnHeaderKindsKeepTheSumTheirHeaderWasGiven)
{
    // Kinds the demo has documents with lines of; each keeps the sum
    // written into its header when a line is added.
    for (const auto &d : rows("select min(d.cdDocum), d.cdSignDocum from DocumRef d where exists (select 1 from "
                              "MoveList l where l.cdDocum = d.cdDocum) group by d.cdSignDocum order by 2")) {
        const int kind = std::stoi(d[1].value());
        if (!kOwnHeader.count(kind))
            continue;
        SCOPED_TRACE("kind " + str(kind) + ", document " + d[0].value());
        const std::string where = " where cdDocum = " + d[0].value();
        const double before = value("select SummaDocum from DocumRef" + where);
        const int line = newKey("GEN_MOVELIST");
        exec("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, MshRate, HowManyVisible, DocHowManyVisible, "
             "PriceVisible, SummaVisible, MoneyRate, LinePos, CDCREATEVERSION) select "
             + str(line)
             + ", cdDocum, cdMain, cdMsh, MshRate, 1, 1, 777, 777, 1, 9999, CDCREATEVERSION from MoveList where "
               "cdMove = (select min(cdMove) from MoveList"
             + where + ")");
        EXPECT_NEAR(value("select SummaDocum from DocumRef" + where), before, 0.005);
    }
}

TEST_F(DocumentKindsTest, DeletingEachParentKindTakesItsChildrenAndLetsTheRestGo)
{
    const struct
    {
        int parent;
        std::vector<int> children;
        int linkSign; // 0: by their parent only; else also linked to it so
    } cases[] = {
        {23, {24, 25}, 0}, // a bank statement and its lines
        {63, {64, 65}, 6}, // a cash statement and its lines
        {150, {151}, 0},   // a work order and its products
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("parent kind " + str(c.parent));
        const int parent = newDocument(c.parent);
        const int otherParent = newDocument(c.parent);
        std::vector<int> gone;
        std::vector<int> kept;
        for (const int child : c.children) {
            gone.push_back(newDocument(child, parent));
            // Another parent's child and a lone one stay.
            kept.push_back(newDocument(child, otherParent));
            const int lone = newDocument(child);
            kept.push_back(lone);
            if (c.linkSign != 0) {
                const int linked = newDocument(child);
                exec("insert into DocumLink (cdDocumLink, cdDocumFrom, cdDocumTo, cdSignLink) values (gen_id("
                     "GEN_DOCUMLINK, 1), "
                     + str(linked) + ", " + str(parent) + ", " + str(c.linkSign) + ")");
                gone.push_back(linked);
                // A link of another sign takes nothing.
                exec("insert into DocumLink (cdDocumLink, cdDocumFrom, cdDocumTo, cdSignLink) values (gen_id("
                     "GEN_DOCUMLINK, 1), "
                     + str(lone) + ", " + str(parent) + ", " + str(c.linkSign + 1) + ")");
            }
        }
        // A document of a kind that is not its child is let go, not deleted.
        const int invoice = newDocument(2, parent);

        exec("execute procedure DocumDelete(" + str(parent) + ")");

        EXPECT_FALSE(exists(parent));
        for (const int d : gone)
            EXPECT_FALSE(exists(d)) << "child " << d << " outlived its parent";
        for (const int d : kept)
            EXPECT_TRUE(exists(d)) << "document " << d << " went with another's parent";
        EXPECT_TRUE(exists(otherParent));
        ASSERT_TRUE(exists(invoice));
        EXPECT_EQ(value("select cdDocumParent from DocumRef where cdDocum = " + str(invoice)), 0);
    }
}

TEST_F(DocumentKindsTest, AKindAddedAsRowsAloneGetsItsSumsAndItsChildren)
{
    exec("insert into SignDocumRef (cdSignDocum, Name, Name_Multy, flSumsFromLines) values (9501, 'Новый документ', "
         "'Новые документы', 1)");
    exec("insert into SignDocumRef (cdSignDocum, Name, Name_Multy) values (9502, 'Строка нового документа', "
         "'Строки нового документа')");
    exec("insert into SignDocumChild (cdSignDocum, cdSignDocumChild) values (9501, 9502)");

    const int docum = newDocument(9501);
    addLine(docum, 3, 100, 1);
    addLine(docum, 2, 25, 2);
    expectHeaderIsItsLines(docum, 400, 350);

    const int child = newDocument(9502, docum);
    const int invoice = newDocument(2, docum);
    exec("execute procedure DocumDelete(" + str(docum) + ")");
    EXPECT_FALSE(exists(docum));
    EXPECT_FALSE(exists(child));
    EXPECT_TRUE(exists(invoice));

    // Its child kind keeps the header it is given.
    const int line = newDocument(9502);
    addLine(line, 1, 10, 1);
    EXPECT_EQ(value("select SummaDocum from DocumRef where cdDocum = " + str(line)), 0);
}

TEST_F(DocumentKindsTest, TheKindsThatPayTheirParentCountInItsPaidSum)
{
    exec("insert into SignDocumRef (cdSignDocum, Name, Name_Multy, flPaysParent) values (9503, 'Новая оплата', "
         "'Новые оплаты', 1)");
    const struct
    {
        int kind;
        bool pays;
    } cases[] = {
        {5, true},    // a payment order
        {21, true},   // a cash receipt order
        {24, true},   // a bank statement's incoming line
        {9503, true}, // a kind added as a row alone
        {22, false},  // a cash expense order
        {25, false},  // a bank statement's outgoing line
        {2, false},   // an invoice made from the bill
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("kind " + str(c.kind));
        const int bill = newDocument(3);
        addLine(bill, 3, 100, 1);
        const int child = newDocument(c.kind, bill);
        exec("update DocumRef set SummaDocumVisible = 120, SummaDocum = 120 where cdDocum = " + str(child));
        const auto r = rows("select SummaPay, SummaRestTo from Get_Docum(" + str(bill) + ")").at(0);
        const double paid = c.pays ? 120 : 0;
        EXPECT_NEAR(number(r[0]), paid, 0.005);
        EXPECT_NEAR(number(r[1]), 300 - paid, 0.005);
    }
}

} // namespace
