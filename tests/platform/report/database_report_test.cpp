// A master-detail report over a real database through the data layer: the
// module's queries run on a data::Connection, the window's list reaches the
// report as a data set of its own.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/report/data_query_executor.h"
#include "platform/report/data_set_source.h"
#include "platform/report/value.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Fixture that gives the tests one open connection to a database holding two documents with 33
// lines each. The row counts and the sizes in the tests depend on one another: the expected page
// breaks, totals and positions below are worked out from these 33 lines, so changing the data
// means recomputing them.
class DatabaseReportTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<data::Connection>(QStringLiteral("REPORTTEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        m_db->setParams(p);
        // The connection takes its parameters before it is opened, and it has to be open before
        // the first exec(), because the CREATE and INSERT statements run straight on it.
        m_db->Open();
        exec("CREATE TABLE RPT_DOC (ID INTEGER NOT NULL PRIMARY KEY, NUM VARCHAR(20), CLIENT VARCHAR(60), DOCDATE "
             "DATE)");
        exec("CREATE TABLE RPT_LINE (ID INTEGER NOT NULL PRIMARY KEY, DOC INTEGER, GOOD VARCHAR(60), "
             "QTY NUMERIC(15,3), PRICE NUMERIC(15,2))");
        // One document carries a date and the other a NULL, so both branches of the heading's
        // IF(ISNULL(...)) get printed.
        exec("INSERT INTO RPT_DOC VALUES (1, 'Н-1', 'ООО Ромашка', '05.03.2024')");
        exec("INSERT INTO RPT_DOC VALUES (2, 'Н-2', 'ИП Лютиков', NULL)");
        // The id runs on across both documents, since it is the primary key of RPT_LINE: document
        // 1 gets 1 to 33 and document 2 gets 34 to 66. Ordering by ID therefore also gives the
        // order of the line numbers within a document.
        int id = 0;
        for (int doc = 1; doc <= 2; ++doc)
            for (int line = 1; line <= 33; ++line)
                exec(QStringLiteral("INSERT INTO RPT_LINE VALUES (%1, %2, 'Товар %3', 2, 10.25)")
                         .arg(++id)
                         .arg(doc)
                         .arg(line));
    }
    // The connection is released here, which GoogleTest runs before the fixture's destructors.
    void TearDown() override { m_db.reset(); }

    void exec(const QString &sql) { m_db->ExecSQL(sql); }
    data::Connection &db() { return *m_db; }

private:
    std::unique_ptr<data::Connection> m_db;
};

} // namespace

TEST_F(DatabaseReportTest, MasterDetailReportPreparesTheExpectedPages)
{
    // The queries are tied together by the DOC parameter: its text [Docs.ID] is an expression over
    // the master row, so Lines yields the 33 rows of the document being printed. The sum is
    // computed in the report from QTY and PRICE, not in the SQL.
    auto module = loadModule(QStringLiteral(R"(<module>
     <query name="Docs">select ID, NUM, CLIENT, DOCDATE from RPT_DOC order by ID</query>
     <query name="Lines">select GOOD, QTY, PRICE from RPT_LINE where DOC = :DOC order by ID
       <param name="DOC" type="integer">[Docs.ID]</param></query>
     <report name="Invoice" tag="2" title="Накладные">
      <page width="210" height="297" marginTop="10" marginBottom="10">
       <band kind="pageFooter" name="PF" height="6"><text name="Page" left="150" width="40" align="right">Лист [PAGE#]</text></band>
       <band kind="masterData" name="Doc" height="10" source="Docs" newPageAfter="true">
        <text name="Head" width="190" height="10" size="12" bold="true">Накладная [Docs.NUM]: [Docs.CLIENT][IF(ISNULL(Docs.DOCDATE), '', ' от ' + DATETOSTR(Docs.DOCDATE))]</text>
       </band>
       <band kind="detailHeader" name="LH" height="6" repeatOnNewPage="true">
        <text name="C1" width="100" height="6" frame="all">Товар</text>
        <text name="C2" left="100" width="40" height="6" frame="all" align="right">Сумма</text>
       </band>
       <band kind="detailData" name="Line" height="8" source="Lines">
        <text name="Good" width="100" height="8" frame="all">[Lines.GOOD]</text>
        <text name="Sum" left="100" width="40" height="8" frame="all" align="right" format="#,##0.00">[Lines.QTY * Lines.PRICE]</text>
       </band>
       <band kind="detailFooter" name="LF" height="8">
        <text name="Total" left="100" width="40" height="8" align="right" format="#,##0.00">[SUM(Lines.QTY * Lines.PRICE)]</text>
       </band>
      </page>
     </report>
    </module>)"));
    // The executor works on the fixture's connection and must be set before prepare(), which needs
    // it to run both queries.
    module->setQueryExecutor(std::make_shared<DataQueryExecutor>(db()));
    Report &r = *module->reports().front();
    ASSERT_TRUE(r.prepare());
    const PreparedReport &p = r.preparedReport();

    // 297 mm less margins and the page footer: 271 mm. A document's heading
    // (10), the column header (6) and 31 lines of 8 fill the first page; lines
    // 32 and 33 and the total go to the next under the repeated column header;
    // each document starts a new page.
    ASSERT_EQ(p.pageCount(), 4);
    // Texts come in print order: the heading is 0, the two column captions are 1 and 2, and the
    // first line takes 3 and 4. Its sum is 2 * 10.25 = 20.50, shown with a decimal comma.
    const QStringList first = p.pageTexts(0);
    EXPECT_EQ(first.value(0), QStringLiteral("Накладная Н-1: ООО Ромашка от 05.03.2024"));
    EXPECT_EQ(first.value(1), QStringLiteral("Товар"));
    EXPECT_EQ(first.value(3), QStringLiteral("Товар 1"));
    EXPECT_EQ(first.value(4), QStringLiteral("20,50"));
    EXPECT_EQ(first.last(), QStringLiteral("Лист 1"));
    // A 32nd line on the first page would need 10 + 6 + 32 * 8 = 272 mm, one more than there is.
    // The total covers all 33 lines, including those on the previous page: 33 * 20.50 = 676.50.
    EXPECT_EQ(p.pageTexts(1), (QStringList{QStringLiteral("Товар"), QStringLiteral("Сумма"), QStringLiteral("Товар 32"),
                                           QStringLiteral("20,50"), QStringLiteral("Товар 33"), QStringLiteral("20,50"),
                                           QStringLiteral("676,50"), QStringLiteral("Лист 2")}));
    // With a NULL date the heading ends after the client's name, without the word that introduces
    // the date.
    EXPECT_EQ(p.pageTexts(2).value(0), QStringLiteral("Накладная Н-2: ИП Лютиков"));
    // Index 6 follows two captions and two lines of two texts, the same place as on the second
    // page.
    EXPECT_EQ(p.pageTexts(3).value(6), QStringLiteral("676,50"));

    const PreparedObject *head = findPrinted(p, QStringLiteral("Накладная Н-1: ООО Ромашка от 05.03.2024"));
    const PreparedObject *line30 = findPrinted(p, QStringLiteral("Товар 30"));
    // Both pointers are dereferenced below, so a text that was not found has to end the test here.
    ASSERT_TRUE(head && line30);
    EXPECT_DOUBLE_EQ(head->rect.top(), 10.0);
    // Top margin, heading and column header, then the 29 lines above this one: 10 + 10 + 6 + 232 =
    // 258 mm.
    EXPECT_DOUBLE_EQ(line30->rect.top(), 10.0 + 10 + 6 + 29 * 8);
    // The footer is placed from the bottom edge of the page, at 281 mm, and not right after the
    // last line.
    EXPECT_DOUBLE_EQ(findPrinted(p, QStringLiteral("Лист 1"))->rect.top(), 297.0 - 10 - 6);
}

TEST_F(DatabaseReportTest, AWindowsDataSetPrintsThroughADataSetSource)
{
    data::Query list(db());
    list.setSQL(QStringLiteral("select NUM, CLIENT from RPT_DOC where ID >= :FROM_ID order by ID"));
    list.ParamByName(QStringLiteral("FROM_ID")).setAsInteger(1);
    DataSetSource source(list); // closed: the band opens it
    // The first text reads one field with the source's name and the other without it, so the bare
    // CLIENT must resolve to the row of the band's own source. The summary's COUNT() gives 2, the
    // number of rows printed.
    auto module = loadModule(QStringLiteral(R"(<module><report name="R"><page>
      <band kind="masterData" name="MD" height="6" source="ListQ"><text name="A" width="100">[ListQ.NUM] [CLIENT]</text></band>
      <band kind="reportSummary" name="S" height="6"><text name="B" width="100">[COUNT()]</text></band>
    </page></report></module>)"));
    Report &r = firstReport(*module);
    // The name given here is what the band's source attribute refers to, so it has to be
    // registered before prepare(). The report gets the address of a local, which is declared
    // before the module and so outlives it.
    r.addSource(QStringLiteral("ListQ"), &source);
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(allTexts(r.preparedReport()),
              (QStringList{QStringLiteral("Н-1 ООО Ромашка"), QStringLiteral("Н-2 ИП Лютиков"), QStringLiteral("2")}));
    // The query opened for the band is left open after the report is prepared.
    EXPECT_TRUE(list.Active());
}
