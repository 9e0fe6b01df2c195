#include "platform/report/memory_source.h"
#include "platform/report/report.h"
#include "platform/report/table_report.h"
#include "tests/platform/report/report_fixture.h"

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

TEST(TableReportTest, BuildsAPagedTableThatFitsThePaper)
{
    MemorySource rows({QStringLiteral("NAME"), QStringLiteral("SUMMA")});
    for (int i = 1; i <= 120; ++i)
        rows.appendRow({QStringLiteral("Клиент %1").arg(i), i * 10.5});
    TableReport table;
    table.title = QStringLiteral("Клиенты [все]");
    table.columns = {
        {QStringLiteral("NAME"), QStringLiteral("Наименование"), 150, HAlign::Left, {}, QStringLiteral("Итого:")},
        {QStringLiteral("SUMMA"), QStringLiteral("Сумма"), 100, HAlign::Right, QStringLiteral("#,##0.00"),
         QStringLiteral("76 230,00")}};
    auto report = table.build(rows);
    ASSERT_TRUE(report->prepare());
    const PreparedReport &p = report->preparedReport();
    ASSERT_GT(p.pageCount(), 1);
    EXPECT_EQ(p.pageTexts(0).first(), QStringLiteral("Клиенты [все]"));
    for (int i = 0; i < p.pageCount(); ++i) {
        // Column titles on every page, page numbers at the foot.
        EXPECT_TRUE(p.pageTexts(i).contains(QStringLiteral("Наименование"))) << i;
        EXPECT_EQ(p.pageTexts(i).last(), QString::number(i + 1));
        for (const PreparedObject &o : p.page(i).objects)
            EXPECT_LE(o.rect.right(), 200.0 + 1e-6) << o.text.toStdString();
    }
    const QStringList last = p.pageTexts(p.pageCount() - 1);
    EXPECT_TRUE(last.contains(QStringLiteral("Итого:")));
    EXPECT_TRUE(last.contains(QStringLiteral("1\u00A0260,00")));
    const PreparedObject *amount = findPrinted(p, QStringLiteral("1\u00A0260,00"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->hAlign, HAlign::Right);

    table.landscape = true;
    auto wide = table.build(rows);
    ASSERT_TRUE(wide->prepare());
    EXPECT_TRUE(wide->preparedReport().page(0).landscape);
    EXPECT_DOUBLE_EQ(wide->preparedReport().page(0).size.width(), 297.0);
}
