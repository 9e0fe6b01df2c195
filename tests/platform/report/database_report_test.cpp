// A master-detail report over a real database. The rows reach the engine
// through a small query executor over the test runtime's bare client, so the
// test stands on the engine's own data-source interface.
#include "platform/report/band_source.h"
#include "platform/report/memory_source.h"
#include "platform/report/query_component.h"
#include "platform/report/value.h"
#include "tests/db/raw_client.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/support/database_test.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Column names come from the plain select list of the test's own SQL; the
// bare client hands values over as text.
class RawExecutor final : public QueryExecutor
{
public:
    explicit RawExecutor(dbtest::RawConnection &db)
        : m_db(db)
    {}

    std::unique_ptr<BandSource> open(const QString &sql, const QList<QueryParam> &params) override
    {
        ++opened;
        static const QRegularExpression list(QStringLiteral("^\\s*select\\s+(.*?)\\s+from\\s"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
        QStringList fields;
        for (const QString &f : list.match(sql).captured(1).split(QLatin1Char(',')))
            fields << f.trimmed().toUpper();
        auto source = std::make_unique<MemorySource>(fields);
        for (const auto &row : m_db.select(positional(sql).toStdString(), texts(params))) {
            QVariantList values;
            for (const auto &cell : row)
                values << (cell ? QVariant(QString::fromStdString(*cell)) : nullValue());
            source->appendRow(values);
        }
        return source;
    }

    void execute(const QString &sql, const QList<QueryParam> &params) override
    {
        m_db.execute(positional(sql).toStdString(), texts(params));
    }

    int opened = 0;

private:
    static QString positional(QString sql)
    {
        static const QRegularExpression named(QStringLiteral(":[A-Za-z_][A-Za-z0-9_]*"));
        return sql.replace(named, QStringLiteral("?"));
    }

    static std::vector<std::string> texts(const QList<QueryParam> &params)
    {
        std::vector<std::string> out;
        for (const QueryParam &p : params)
            out.push_back(toText(p.value).toStdString());
        return out;
    }

    dbtest::RawConnection &m_db;
};

class DatabaseReportTest : public support::FreshDatabaseTest
{};

} // namespace

TEST_F(DatabaseReportTest, MasterDetailReportPreparesTheExpectedPages)
{
    dbtest::RawConnection db(databasePath().toStdString(), "SYSDBA", "");
    db.execute("CREATE TABLE RPT_DOC (ID INTEGER NOT NULL PRIMARY KEY, NUM VARCHAR(20), CLIENT VARCHAR(60))");
    db.execute("CREATE TABLE RPT_LINE (ID INTEGER NOT NULL PRIMARY KEY, DOC INTEGER, GOOD VARCHAR(60), "
               "QTY NUMERIC(15,3), PRICE NUMERIC(15,2))");
    db.execute("INSERT INTO RPT_DOC VALUES (1, 'Н-1', 'ООО Ромашка')");
    db.execute("INSERT INTO RPT_DOC VALUES (2, 'Н-2', 'ИП Лютиков')");
    int id = 0;
    for (int doc = 1; doc <= 2; ++doc)
        for (int line = 1; line <= 33; ++line)
            db.execute("INSERT INTO RPT_LINE VALUES (?, ?, ?, ?, ?)",
                       {std::to_string(++id), std::to_string(doc), "Товар " + std::to_string(line), "2", "10.25"});

    auto module = loadModule(QStringLiteral(R"(<module>
     <query name="Docs">select ID, NUM, CLIENT from RPT_DOC order by ID</query>
     <query name="Lines">select GOOD, QTY, PRICE from RPT_LINE where DOC = :DOC order by ID
       <param name="DOC" type="integer">[Docs.ID]</param></query>
     <report name="Invoice" tag="2" title="Накладные">
      <page width="210" height="297" marginTop="10" marginBottom="10">
       <band kind="pageFooter" name="PF" height="6"><text name="Page" left="150" width="40" align="right">Лист [PAGE#]</text></band>
       <band kind="masterData" name="Doc" height="10" source="Docs" newPageAfter="true">
        <text name="Head" width="190" height="10" size="12" bold="true">Накладная [Docs.NUM]: [Docs.CLIENT]</text>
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
    auto executor = std::make_shared<RawExecutor>(db);
    module->setQueryExecutor(executor);
    Report &r = *module->reports().front();
    ASSERT_TRUE(r.prepare());
    const PreparedReport &p = r.preparedReport();

    // 297 mm less margins and the page footer: 271 mm. A document's heading
    // (10), the column header (6) and 31 lines of 8 fill the first page; lines
    // 32 and 33 and the total go to the next under the repeated column header;
    // each document starts a new page.
    EXPECT_EQ(executor->opened, 3); // the documents once, the lines for each document
    ASSERT_EQ(p.pageCount(), 4);
    const QStringList first = p.pageTexts(0);
    EXPECT_EQ(first.value(0), QStringLiteral("Накладная Н-1: ООО Ромашка"));
    EXPECT_EQ(first.value(1), QStringLiteral("Товар"));
    EXPECT_EQ(first.value(3), QStringLiteral("Товар 1"));
    EXPECT_EQ(first.value(4), QStringLiteral("20,50"));
    EXPECT_EQ(first.last(), QStringLiteral("Лист 1"));
    EXPECT_EQ(p.pageTexts(1), (QStringList{QStringLiteral("Товар"), QStringLiteral("Сумма"), QStringLiteral("Товар 32"),
                                           QStringLiteral("20,50"), QStringLiteral("Товар 33"), QStringLiteral("20,50"),
                                           QStringLiteral("676,50"), QStringLiteral("Лист 2")}));
    EXPECT_EQ(p.pageTexts(2).value(0), QStringLiteral("Накладная Н-2: ИП Лютиков"));
    EXPECT_EQ(p.pageTexts(3).value(6), QStringLiteral("676,50"));

    const PreparedObject *head = findPrinted(p, QStringLiteral("Накладная Н-1: ООО Ромашка"));
    const PreparedObject *line30 = findPrinted(p, QStringLiteral("Товар 30"));
    ASSERT_TRUE(head && line30);
    EXPECT_DOUBLE_EQ(head->rect.top(), 10.0);
    EXPECT_DOUBLE_EQ(line30->rect.top(), 10.0 + 10 + 6 + 29 * 8);
    EXPECT_DOUBLE_EQ(findPrinted(p, QStringLiteral("Лист 1"))->rect.top(), 297.0 - 10 - 6);
}
