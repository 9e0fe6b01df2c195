// The nomenclature's database procedures on a fresh demo database: the stock
// figures from document lines, the prices from their base, the price of a new
// line, the goods list's criteria, and copy, merge and delete of an item.
#include "tests/db/raw_client.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each case writes its rows over a raw connection, runs the procedures under test and compares
// what they leave behind as text. For the stock figures the path is document(), which adds an
// invoice, then fill(), which computes the item's row in movelisthowmany, then figure(), which
// reads one column of it. As the stock triggers are off, a figure does not move until fill() or
// another procedure is called.
class GoodsProceduresTest : public support::FreshDatabaseTest
{
protected:
    // Items 90001-90005 of their own groups, so that the demo goods do not
    // disturb the counts; firm 1010 with its warehouse 1020.
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
        // These cases drive the figures' fill themselves: the documents'
        // stock triggers, which refill on every line, stay out of them.
        exec("alter trigger movelist_stock inactive");
        exec("alter trigger documref_stock inactive");
        // The group's ratios are 10 and 20, the first subgroup's 50 and 0, and the second names
        // none. The different numbers show which level a price was computed from.
        exec("insert into signref (cdsign, sign, ratio1, ratio2, nds) values (9001, 'Тест: крепёж', 10, 20, 20)");
        exec("insert into signsubref (cdsignsub, cdsign, signsub, ratio1, ratio2) values (9101, 9001, 'Болты', 50, "
             "0)");
        exec("insert into signsubref (cdsignsub, cdsign, signsub) values (9102, 9001, 'Гайки')");
        // In the order key, designation, group, subgroup, article, plant code, barcode. 90003 has
        // both an apostrophe, doubled for SQL, and a double quote in its texts, and 90004 is a
        // service. The missing values of 90003 to 90005 test that a null matches no criterion.
        const char *items[] = {
            "90001, 'Болт М8 тестовый', 9001, 9101, 'АРТ-1', 'ЗН-77', '4600000000011'",
            "90002, 'Гайка М8 тестовая', 9001, 9102, 'АРТ-2', NULL, '4600000000028'",
            "90003, 'Шайба O''Bri\"en', 9001, 9102, 'O''Bri\"en', NULL, NULL",
            "90004, 'Монтаж тестовый', 1, 0, NULL, NULL, NULL",
            "90005, 'Винт тестовый', 9001, 9102, NULL, NULL, NULL",
        };
        for (const char *values : items)
            exec(std::string("insert into mainref (cdmain, obozn, cdsign, cdsignsub, articul, plantcode, barcode) "
                             "values (")
                 + values + ")");
    }

    void exec(const std::string &sql, const std::vector<std::string> &params = {}) { m_db->execute(sql, params); }

    // Returns the single value of a query. A result of another shape comes back as text such as
    // "<0 rows>", and a null as "<null>", so a failed comparison shows what was found instead of
    // stopping the test.
    std::string one(const std::string &sql, const std::vector<std::string> &params = {})
    {
        const auto rows = m_db->select(sql, params);
        if (rows.size() != 1 || rows[0].size() != 1)
            return "<" + std::to_string(rows.size()) + " rows>";
        return rows[0][0].value_or("<null>");
    }

    // The first column of each row, in the order the query gave them.
    std::vector<std::string> column(const std::string &sql, const std::vector<std::string> &params = {})
    {
        std::vector<std::string> out;
        for (const auto &row : m_db->select(sql, params))
            out.push_back(row[0].value_or("<null>"));
        return out;
    }

    // A document of a type and state for a firm on a date, with lines of
    // (item, quantity, price, manufacturer).
    struct Line
    {
        int item;
        double quantity;
        double price;
        // 0 means that the line names no manufacturer.
        int maker = 0;
    };
    // Writes the header and then its lines, always for client 1030, with the sum worked out from
    // quantity and price. In these cases type 1 brings goods in and type 2 takes them out, and
    // state 60 is the posted one. The key returned lets a test find the lines again.
    int document(int type, int state, int firm, const std::string &date, const std::vector<Line> &lines)
    {
        const int key = ++m_lastDocument;
        exec("insert into documref (cddocum, cdsigndocum, cdsignstate, cdclientself, cdclient, docdate) values (?, "
             "?, ?, ?, 1030, ?)",
             {std::to_string(key), std::to_string(type), std::to_string(state), std::to_string(firm), date});
        for (const Line &l : lines)
            exec("insert into movelist (cddocum, cdmain, howmany, price, summa, cdmanufacturer) values (?, ?, ?, ?, "
                 "?, ?)",
                 {std::to_string(key), std::to_string(l.item), std::to_string(l.quantity), std::to_string(l.price),
                  std::to_string(l.quantity * l.price), std::to_string(l.maker)});
        return key;
    }

    // Computes the figures of one item at one firm. Called again, it brings an existing row up to
    // date with the lines added since.
    void fill(int item, int firm)
    {
        exec("execute procedure movelisthowmany_fill(?, ?, 0, 0)", {std::to_string(item), std::to_string(firm)});
    }

    // The column's name is joined into the text, as a parameter can only stand for a value. The
    // cast gives two decimals whatever the column's own type, so 8 reads as "8.00". Manufacturer 0
    // is the row that totals the firm's lines, with or without a manufacturer.
    std::string figure(const std::string &column, int item, int firm, int maker = 0)
    {
        return one("select cast(" + column
                       + " as numeric(15, 2)) from movelisthowmany where cdmain = ? and "
                         "cdclientself = ? and cdmanufacturer = ?",
                   {std::to_string(item), std::to_string(firm), std::to_string(maker)});
    }

    // Asks the procedure with firm 0, which sums the firms while reading, and not the stored row
    // of firm 0, whose rest stays zero.
    std::string allFirms(const std::string &column, int item, int maker = 0)
    {
        return one("select cast(" + column + " as numeric(15, 2)) from movelisthowmany_figures(?, 0, ?)",
                   {std::to_string(item), std::to_string(maker)});
    }

    std::unique_ptr<dbtest::RawConnection> m_db;
    // Raised before use, so the first document of a test is 990001. gtest makes a new fixture for
    // each test, and the count starts over with it.
    int m_lastDocument = 990000;
};

TEST_F(GoodsProceduresTest, FiguresFollowTheLinesOfPostedInvoices)
{
    // Two incomings of 10 less 12 sold leave 8. The latest price is 130 and the average (1000 +
    // 1300) / 20 = 115. The documents below in other states, of the warehouse or of a service must
    // change none of this, although the one in transit has a later date and a price of 140.
    document(1, 60, 1010, "2026-01-10", {{90001, 10, 100}});
    document(1, 60, 1010, "2026-02-10", {{90001, 10, 130}});
    document(2, 60, 1010, "2026-02-15", {{90001, 12, 200}});
    document(1, 70, 1010, "2026-02-20", {{90001, 5, 140}}); // in transit
    document(2, 90, 1010, "2026-02-21", {{90001, 2, 200}}); // put aside
    document(2, 10, 1010, "2026-02-22", {{90001, 3, 200}}); // made out
    document(1, 60, 1020, "2026-02-10", {{90001, 7, 120}}); // the warehouse's own
    document(1, 60, 1010, "2026-02-10", {{90004, 3, 500}}); // a service
    fill(90001, 1010);
    fill(90004, 1010);

    EXPECT_EQ(figure("howmanyrest", 90001, 1010), "8.00");
    EXPECT_EQ(figure("pricein", 90001, 1010), "130.00");
    EXPECT_EQ(figure("priceinaverage", 90001, 1010), "115.00");
    EXPECT_EQ(figure("priceinaveragerest", 90001, 1010), "130.00"); // the rest came with the latest incoming
    EXPECT_EQ(figure("howmanytransit", 90001, 1010), "5.00");
    EXPECT_EQ(figure("howmanyreserv", 90001, 1010), "2.00");
    EXPECT_EQ(figure("howmanybill", 90001, 1010), "3.00");
    // A service keeps no stock: its posted incoming of 3 adds nothing.
    EXPECT_EQ(figure("howmanyrest", 90004, 1010), "0.00");
    // The row was made with the subgroup's ratios and prices from them.
    EXPECT_EQ(figure("ratio1", 90001, 1010), "50.00");
    // The latest incoming price raised by the subgroup's ratios: 130 plus 50 percent is 195, and
    // 130 plus 0 is 130. The subgroup's zero counts as a ratio; the group's 20 would have given
    // 156.
    EXPECT_EQ(figure("price1", 90001, 1010), "195.00");
    EXPECT_EQ(figure("price2", 90001, 1010), "130.00");

    // A refill keeps the prices and follows a further line; the rest now
    // spans two incomings.
    exec("update movelisthowmany set price1 = 999 where cdmain = 90001 and cdclientself = 1010");
    // The rest of 10 is now taken from the newest incomings backwards: 2 at 160 and 8 at 130 make
    // 1360, or 136 each.
    document(1, 60, 1010, "2026-03-01", {{90001, 2, 160}});
    fill(90001, 1010);
    EXPECT_EQ(figure("howmanyrest", 90001, 1010), "10.00");
    EXPECT_EQ(figure("pricein", 90001, 1010), "160.00");
    EXPECT_EQ(figure("priceinaveragerest", 90001, 1010), "136.00");
    EXPECT_EQ(figure("price1", 90001, 1010), "999.00");

    // Every firm's figures are the firms' rows summed as they are read; a
    // refill for firm 0 refills each firm's rows; a row per manufacturer.
    document(1, 60, 1011, "2026-03-02", {{90001, 4, 100, 1}});
    exec("execute procedure movelisthowmany_fill(90001, 0, 0, 1)");
    // 10 at the firm, 7 at its warehouse and 4 at firm 1011. The warehouse was never filled by
    // itself, so its 7 also shows that the call for firm 0 reached it.
    EXPECT_EQ(allFirms("howmanyrest", 90001), "21.00");
    EXPECT_EQ(allFirms("howmanyrest", 90001, 1), "4.00");
    EXPECT_EQ(allFirms("pricein", 90001), "100.00") << "the latest incoming of any firm";
    EXPECT_EQ(figure("howmanyrest", 90001, 1011), "4.00");
    // The same 4 pieces stand in two rows, the total and the one of manufacturer 1. Adding up a
    // firm's rows without regard to the manufacturer would count them twice.
    EXPECT_EQ(figure("howmanyrest", 90001, 1011, 1), "4.00");
    EXPECT_EQ(figure("howmanyrest", 90001, 1020), "7.00");
    EXPECT_EQ(figure("howmanyrest", 90001, 0), "0.00") << "the stored generalised row keeps only prices";
}

TEST_F(GoodsProceduresTest, PricesFollowTheirBase)
{
    struct Case
    {
        int options;
        const char *price1;
    };
    // Base: 0 last incoming 100, 1 average 90, 2 rest's 80, 4 retail 150, any other (3) none.
    const Case cases[] = {{0, "110.00"}, {1, "99.00"}, {2, "88.00"}, {4, "165.00"}, {3, "7.00"}, {16, "110.00"}};
    for (const Case &c : cases) {
        // The block turns the procedure's output into a row that select can read, with x taking
        // the values not needed. The bases go in as last incoming, average, retail and rest's, so
        // 150 stands before 80 although the rest's base has the lower number.
        const auto rows = m_db->select(
            "execute block returns (p double precision) as declare x double precision; begin execute procedure "
            "prices_recalc(90002, 1010, 0, 2, "
            + std::to_string(c.options)
            + ", 0, 100, 90, 150, 80, 7, 7, 7, 7, 7, 7, 7, 10, 20, 0, 0, 0, 0, 0) returning_values :p, :x, :x, :x, :x, "
              ":x, :x, :x, :x, :x, :x, :x, :x, :x; "
              "suspend; end");
        ASSERT_EQ(rows.size(), 1u);
        // Read from the stored row and not from p, as flags 2 must also write the result.
        EXPECT_EQ(figure("price1", 90002, 1010), c.price1) << c.options;
    }
    // Flags 1: a typed price gives its ratio; flags 0: a typed ratio its
    // price; neither stores anything.
    exec("update movelisthowmany set price2 = 1 where cdmain = 90002");
    // The first call passes a price of 125 over a base of 100, and the ratio comes out as 25 in
    // place of the 10 passed in. The second passes a ratio of 30 and gets 130 for price 2. The
    // outputs are seven prices followed by seven ratios, which puts r1 in the eighth place.
    const auto typed = m_db->select(
        "execute block returns (p1 double precision, r1 double precision, p2 double precision) as "
        "declare x double precision; begin "
        "execute procedure prices_recalc(90002, 1010, 0, 1, 0, 1, 100, 0, 0, 0, 125, 0, 0, 0, 0, 0, 0, 10, 30, 0, 0, "
        "0, 0, 0) returning_values :p1, :x, :x, :x, :x, :x, :x, :r1, :x, :x, :x, :x, :x, :x; "
        "execute procedure prices_recalc(90002, 1010, 0, 0, 0, 2, 100, 0, 0, 0, 125, 0, 0, 0, 0, 0, 0, 10, 30, 0, 0, "
        "0, 0, 0) returning_values :x, :p2, :x, :x, :x, :x, :x, :x, :x, :x, :x, :x, :x, :x; suspend; end");
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(typed[0][0].value()), 125);
    EXPECT_DOUBLE_EQ(std::stod(typed[0][1].value()), 25);
    EXPECT_DOUBLE_EQ(std::stod(typed[0][2].value()), 130);
    EXPECT_EQ(figure("price2", 90002, 1010), "1.00");
}

TEST_F(GoodsProceduresTest, GetPriceReadsTheNamedColumnOfTheRightRow)
{
    // Three rows for one item: firm 1010 with prices of its own, firm 0 with the generalised ones,
    // and firm 1011, which has no prices but names 1010 as their source. Each price is a different
    // number, so the answer tells which row and column it was read from.
    exec("insert into movelisthowmany (cdmain, cdclientself, price1, price2, price7, pricein, priceretail, options) "
         "values (90002, 1010, 11, 12, 17, 9, 15, 16)");
    exec("insert into movelisthowmany (cdmain, cdclientself, price1, price2) values (90002, 0, 21, 22)");
    exec("insert into movelisthowmany (cdmain, cdclientself, cdclientfromprice) values (90002, 1011, 1010)");
    exec("update or insert into clientdetailref (cdclient, cdpricenum) values (1030, 2) matching (cdclient)");
    const int doc = document(1, 60, 1010, "2026-01-10", {{90002, 1, 42.5}});
    // Kept in a variable of its own, because the table of cases holds a pointer into this string.
    const std::string move = one("select cdmove from movelist where cddocum = ?", {std::to_string(doc)});
    struct Case
    {
        const char *field;
        int firm;
        const char *move;
        const char *price;
        const char *isScf;
    };
    // Column names are taken in any letter case, and an empty one falls back on the client's price
    // number. A text that is not a column's name gives 0. A document line, where given, goes
    // before the name: the last case asks for Price1, which is 11, and gets the line's 42.50.
    const Case cases[] = {
        {"Price1", 1010, "0", "11.00", "1"},
        {"price7", 1010, "0", "17.00", "1"},
        {"PRICEIN", 1010, "0", "9.00", "1"},
        {"PriceRetail", 1010, "0", "15.00", "1"},
        {"", 1010, "0", "12.00", "1"},       // the client's price number 2
        {"Price1", 1023, "0", "11.00", "1"}, // its firm's, which takes them from 1010
        {"Price1", 1004, "0", "21.00", "0"}, // no row of its own: the generalised one
        {"Price1", 1011, "0", "11.00", "1"}, // takes its prices from 1010
        {"Price1; drop table x", 1010, "0", "0.00", "0"},
        {"Price1", 1010, move.c_str(), "42.50", "0"},
    };
    for (const Case &c : cases) {
        // The date is text in the form day.month.year, so it is 10 January, the day of the
        // document above.
        const auto rows = m_db->select(
            "execute block (f varchar(31) = ?, s integer = ?, m integer = ?) returns (p numeric(15,2), scf integer) "
            "as declare cat integer; declare ord integer; begin execute procedure get_price('10.01.2026', 90002, :s, "
            "1030, 0, :f, 0, :m) "
            "returning_values :p, :scf, :cat, :ord; suspend; end",
            {c.field, std::to_string(c.firm), c.move});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].value_or("<null>"), c.price) << c.field << " " << c.firm;
        // For the name that is no column just the price of 0 is settled; its second output is left
        // open.
        if (std::string(c.field).find("drop") == std::string::npos) {
            EXPECT_EQ(rows[0][1].value_or("<null>"), c.isScf) << c.field << " " << c.firm;
        }
    }
}

TEST_F(GoodsProceduresTest, TheListMatchesEachCriterionAsText)
{
    struct Case
    {
        int tag;
        std::string text;
        std::vector<std::string> keys;
    };
    // The tag chooses the column: 1 the key, 2 the designation, 3 the article, 4 the plant code, 5
    // the group, 6 the subgroup, 7 the barcode. Designations match on a part and in any letter
    // case, so "БОЛТ" finds "Болт М8 тестовый". "%" stands for itself and finds nothing, and
    // letters given as a key give an empty list, not an error. A barcode has to be whole: the last
    // case is the one before it without its final digit.
    const Case cases[] = {
        {1, "90002", {"90002"}},
        {1, "abc", {}},
        {2, "тестов", {"90005", "90002", "90001", "90004"}},
        {2, "БОЛТ", {"90001"}},
        {2, "o'bri\"en", {"90003"}},
        {2, "%", {}},
        {3, "арт-", {"90001", "90002"}},
        {3, "O'Bri\"en", {"90003"}},
        {4, "зн-7", {"90001"}},
        {5, "9001", {"90002", "90001", "90005", "90003"}},
        {6, "9102", {"90002", "90005", "90003"}},
        {7, "4600000000028", {"90002"}},
        {7, "460000000002", {}},
    };
    for (const Case &c : cases) {
        // The lower bound leaves out the demo goods, which a criterion might match as well.
        const auto keys = column("select cdmain from select_main_list(1010, ?, ?, 0, 0, 0) where cdmain >= 90000",
                                 {std::to_string(c.tag), c.text});
        // Sorted on both sides, as these cases are about which items are found. The list's own
        // order is checked after the loop.
        std::vector<std::string> sorted = keys, expected = c.keys;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << c.tag << " " << c.text;
    }
    // Ordered by designation; kind 1 the services only, kind 2 the rest.
    EXPECT_EQ(column("select cdmain from select_main_list(1010, 5, '9001', 0, 0, 0)"),
              (std::vector<std::string>{"90001", "90005", "90002", "90003"}));
    // The fourth argument is the kind. 90004 alone is in the service group, so kinds 1 and 2
    // divide between them the four items found above.
    EXPECT_EQ(column("select cdmain from select_main_list(1010, 2, 'тестов', 1, 0, 0)"),
              (std::vector<std::string>{"90004"}));
    EXPECT_EQ(column("select cdmain from select_main_list(1010, 2, 'тестов', 2, 0, 0) order by cdmain"),
              (std::vector<std::string>{"90001", "90002", "90005"}));
}

TEST_F(GoodsProceduresTest, TheListSumsDepartmentsGroupsAndManufacturers)
{
    // Rests of 10 at the firm, 5 of manufacturer 1 at its warehouse and 2 at firm 1023. Any sum of
    // them shows which were added.
    document(1, 60, 1010, "2026-01-10", {{90001, 10, 100}});
    document(1, 60, 1020, "2026-01-10", {{90001, 5, 100, 1}});
    document(1, 60, 1023, "2026-01-10", {{90001, 2, 100}});
    fill(90001, 1010);
    fill(90001, 1020);
    fill(90001, 1023);
    exec("update manufacturerref set cdclient = 1030 where cdmanufacturer = 1");
    exec("insert into clientgroupref (cdclientgroup, clientgroup) values (900, 'Склады')");
    exec("insert into clientgrouplist (cdclientgroup, cdclient) values (900, 1020)");
    exec("insert into clientgrouplist (cdclientgroup, cdclient) values (900, 1023)");
    // Gives each row of the list as rest and manufacturer, such as "10.00/0", so that one
    // comparison covers the number of rows, the sums and their split.
    auto rest = [&](int firm, int group, int options) {
        return column("select cast(cast(howmanyrest as numeric(9,2)) as varchar(20)) || '/' || cdmanufacturer from "
                      "select_main_list(?, "
                      "1, '90001', 0, ?, ?)",
                      {std::to_string(firm), std::to_string(group), std::to_string(options)});
    };
    EXPECT_EQ(rest(1010, 0, 0), (std::vector<std::string>{"10.00/0"}));
    // Option 1 adds the firm's departments: 10 + 5. The 2 of firm 1023 stay out.
    EXPECT_EQ(rest(1010, 0, 1), (std::vector<std::string>{"15.00/0"}));
    // A group takes the place of the firm: its members 1020 and 1023 give 5 + 2, without the
    // firm's own 10.
    EXPECT_EQ(rest(1010, 900, 0), (std::vector<std::string>{"7.00/0"}));
    // Option 3 joins 1, the departments, with 2, a row for each manufacturer. The 10 that name no
    // manufacturer are not listed here. With option 2 alone the firm has no manufacturer's row to
    // show, and its total appears.
    EXPECT_EQ(rest(1010, 0, 3), (std::vector<std::string>{"5.00/1"}));
    EXPECT_EQ(rest(1010, 0, 2), (std::vector<std::string>{"10.00/0"}));
    EXPECT_EQ(one("select manufacturer from select_main_list(1010, 1, '90001', 0, 0, 3)"), "Поставка плюс");
}

TEST_F(GoodsProceduresTest, CopyGivesANewItemWithPricesWithoutRestsAndItsComposition)
{
    document(1, 60, 1010, "2026-01-10", {{90001, 10, 100}});
    fill(90001, 1010);
    exec("insert into specref (cdmain1, cdmain2, cdspecsign, howmany) values (90001, 90002, 0, 2)");
    exec("insert into specref (cdmain1, cdmain2, cdspecsign, howmany) values (90001, 90005, 1, 1)");
    // Selecting from the procedure makes the copy and returns its key.
    const std::string copy = one("select cdmain_out from copy_mainref(90001)");
    // std::stoi below needs a number, so a copy that gave no row ends the test here.
    ASSERT_NE(copy, "<0 rows>");
    EXPECT_EQ(one("select obozn || '/' || cdsignsub || '/' || articul from mainref where cdmain = ?", {copy}),
              "Болт М8 тестовый/9101/АРТ-1");
    // 100 plus the subgroup's 50 percent. The prices come along, while the 10 pieces in stock stay
    // with the original.
    EXPECT_EQ(figure("price1", std::stoi(copy), 1010), "150.00");
    EXPECT_EQ(figure("howmanyrest", std::stoi(copy), 1010), "0.00");
    // The composition is not part of the copy: it takes a second call, which then brings both
    // lines with their signs.
    EXPECT_EQ(one("select count(*) from specref where cdmain1 = ?", {copy}), "0");
    exec("execute procedure copy_specref(90001, ?)", {copy});
    EXPECT_EQ(column("select cdmain2 || '/' || cdspecsign from specref where cdmain1 = ? order by cdmain2", {copy}),
              (std::vector<std::string>{"90002/0", "90005/1"}));
    // An unknown item raises an error instead of returning no row.
    EXPECT_THROW(m_db->select("select cdmain_out from copy_mainref(123456)"), std::runtime_error);
}

TEST_F(GoodsProceduresTest, MergeMovesLinesCompositionsAndFiguresToTheKeptItem)
{
    document(1, 60, 1010, "2026-01-10", {{90005, 4, 50}});
    document(1, 60, 1010, "2026-01-11", {{90002, 6, 80}});
    fill(90005, 1010);
    fill(90002, 1010);
    // A price at a firm where the kept item has no row, so this row has to move over and not be
    // lost with the old item.
    exec("insert into movelisthowmany (cdmain, cdclientself, price3) values (90005, 1011, 33)");
    exec("insert into specref (cdmain1, cdmain2, howmany) values (90001, 90005, 3)");
    exec("insert into specref (cdmain1, cdmain2, howmany) values (90005, 90002, 1)");
    // The first item is merged into the second and disappears.
    exec("execute procedure union_mainref(90005, 90002)");
    EXPECT_EQ(one("select count(*) from mainref where cdmain = 90005"), "0");
    EXPECT_EQ(one("select count(*) from movelist where cdmain = 90002"), "2");
    // 4 and 6 pieces together. No fill() comes after the merge, so the procedure has to bring the
    // figures up to date itself.
    EXPECT_EQ(figure("howmanyrest", 90002, 1010), "10.00");
    EXPECT_EQ(figure("price3", 90002, 1011), "33.00");
    // The line that pointed to the old item now points to the kept one. The other line, from the
    // old item to the kept one, would make 90002 a part of itself, so it has to be gone.
    EXPECT_EQ(one("select count(*) from specref where cdmain1 = 90001 and cdmain2 = 90002"), "1");
    EXPECT_EQ(one("select count(*) from specref where cdmain1 = 90002 and cdmain2 = 90002"), "0");
    EXPECT_THROW(exec("execute procedure union_mainref(90002, 90002)"), std::runtime_error);
}

TEST_F(GoodsProceduresTest, DeleteAsksForARestAndKeepsAnItemOnLines)
{
    // Runs the deletion and returns its answer: 1 asks for confirmation and has deleted nothing, 0
    // means done. Type 1 is the call after the user agreed. A missing row would make at() throw
    // std::out_of_range, which is not a runtime_error and so cannot pass for a refusal below.
    auto aall = [&](int item, int type) {
        const auto rows = m_db->select("execute block (m integer = ?, t integer = ?) returns (a integer) as begin "
                                       "execute procedure delete_cdmain(:m, :t) returning_values :a; suspend; end",
                                       {std::to_string(item), std::to_string(type)});
        return rows.at(0).at(0).value_or("<null>");
    };
    // A rest without lines (typed figures): asked, then deleted.
    exec("insert into movelisthowmany (cdmain, cdclientself, howmanyrest) values (90003, 1010, 2)");
    EXPECT_EQ(aall(90003, 0), "1");
    EXPECT_EQ(one("select count(*) from mainref where cdmain = 90003"), "1");
    EXPECT_EQ(aall(90003, 1), "0");
    EXPECT_EQ(one("select count(*) from mainref where cdmain = 90003"), "0");
    EXPECT_EQ(one("select count(*) from movelisthowmany where cdmain = 90003"), "0");

    // An item on document lines stays, and so do its lines.
    document(1, 60, 1010, "2026-01-10", {{90001, 1, 10}});
    // One in and one out leave a rest of 0, so it is the lines that hold the item, not its stock,
    // and confirming does not help.
    document(2, 60, 1010, "2026-01-11", {{90001, 1, 10}});
    fill(90001, 1010);
    EXPECT_THROW(aall(90001, 0), std::runtime_error);
    EXPECT_THROW(aall(90001, 1), std::runtime_error);
    EXPECT_EQ(one("select count(*) from mainref where cdmain = 90001"), "1");
    EXPECT_EQ(one("select count(*) from movelist where cdmain = 90001"), "2");

    // A plain item goes with its composition.
    exec("insert into specref (cdmain1, cdmain2, howmany) values (90002, 90005, 1)");
    // Without a rest or lines there is nothing to ask: type 0 deletes at once.
    EXPECT_EQ(aall(90002, 0), "0");
    EXPECT_EQ(one("select count(*) from specref where cdmain1 = 90002"), "0");
    // Item 0 is the entry "Нет" that stands for no item, and it cannot be deleted even when
    // confirmed.
    EXPECT_THROW(aall(0, 1), std::runtime_error);
}

TEST_F(GoodsProceduresTest, ANewItemWithoutTheOlderNameGetsItFromTheDesignation)
{
    // Just the key and the designation are given. The name in "main", the 796 in cdmsh and the
    // group 0 have to be filled in by the database.
    exec("insert into mainref (cdmain, obozn) values (90010, 'Новое')");
    EXPECT_EQ(one("select main || '/' || cdmsh || '/' || cdsign from mainref where cdmain = 90010"), "Новое/796/0");
    EXPECT_EQ(one("select obozn from mainref where cdmain = 0"), "Нет");
}

} // namespace
