/*
 * Builds reports from a column list and a row source with TableReport::build(), prepares them and
 * checks the printed frames. Upright pages are 210 mm wide with 10 mm margins, so columns share
 * 190 mm and frames must end by 200 mm. Wider tables give way in steps: wrapping columns narrow
 * first, then the columns shrink together, and a word that still does not fit gets a smaller font.
 */
#include "platform/report/memory_source.h"
#include "platform/report/report.h"
#include "platform/report/table_report.h"
#include "platform/report/text_object.h"
#include "tests/platform/report/report_fixture.h"

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Alignment, format, fixed and minWidth keep their defaults here, so a test sets just the ones it
// is about.
TableReport::Column column(const QString &field, const QString &title, double width)
{
    TableReport::Column c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}

} // namespace

TEST(TableReportTest, BuildsAPagedTableThatFitsThePaper)
{
    MemorySource rows({QStringLiteral("NAME"), QStringLiteral("SUMMA")});
    // The last row's amount is 120 * 10.5 = 1260, the value looked up below with a no-break space
    // between thousands.
    for (int i = 1; i <= 120; ++i)
        rows.appendRow({QStringLiteral("Клиент %1").arg(i), i * 10.5});
    TableReport table;
    // Brackets mark an expression in a report text, so this title has to come out as written
    // instead of being evaluated.
    table.title = QStringLiteral("Клиенты [все]");
    // The widths 150 + 100 exceed the 190 mm available, so the columns must be narrowed. The last
    // value of each column is its finished footer text; the caller works out the total, here 10.5
    // * 7260 = 76230.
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
    // build() makes a new report from the current settings, so a changed option takes effect with
    // the next build.
    auto wide = table.build(rows);
    ASSERT_TRUE(wide->prepare());
    EXPECT_TRUE(wide->preparedReport().page(0).landscape);
    EXPECT_DOUBLE_EQ(wide->preparedReport().page(0).size.width(), 297.0);
}

// The fixed figures keep 100 of the 190 mm, and the wrapping name column goes from 240 down to the
// 90 that are left.
TEST(TableReportTest, AWideTableNarrowsItsWrappingColumnsBeforeItsFigures)
{
    MemorySource rows({QStringLiteral("NAME"), QStringLiteral("SUMMA")});
    const QString longName = QStringLiteral("Общество с ограниченной ответственностью «Поставщик строительных "
                                            "материалов и оборудования Северо-Западного региона»");
    rows.appendRow({longName, 7537273.84});
    TableReport table;
    const TableReport::Column name = column(QStringLiteral("NAME"), QStringLiteral("Наименование"), 240);
    TableReport::Column amount = column(QStringLiteral("SUMMA"), QStringLiteral("Сумма"), 100);
    amount.align = HAlign::Right;
    amount.format = QStringLiteral("#,##0.00");
    amount.fixed = true;
    table.columns = {name, amount};
    auto report = table.build(rows);
    ASSERT_TRUE(report->prepare());
    const PreparedReport &p = report->preparedReport();
    const PreparedObject *sum = findPrinted(p, QStringLiteral("7\u00A0537\u00A0273,84"));
    ASSERT_NE(sum, nullptr);
    EXPECT_NEAR(sum->rect.width(), 100, 1e-6) << "the figures keep their width";
    EXPECT_LE(sum->rect.right(), 200.0 + 1e-6);
    const PreparedObject *text = findPrinted(p, longName);
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->rect.width(), 90, 1e-6) << "the text takes what is left and wraps";
    EXPECT_GT(text->rect.height(), 5.0) << "its row grew for the wrapped lines";
    EXPECT_NEAR(sum->rect.height(), text->rect.height(), 1e-6) << "the row's frames grow together";

    // Figures alone wider than the paper shrink with the rest.
    amount.width = 250;
    // The list holds copies, so the change to amount counts only once the list is assigned again.
    // At 250 the fixed column alone exceeds 190 mm, and its protection has to give way.
    table.columns = {name, amount};
    auto squeezed = table.build(rows);
    ASSERT_TRUE(squeezed->prepare());
    for (const PreparedObject &o : squeezed->preparedReport().page(0).objects)
        EXPECT_LE(o.rect.right(), 200.0 + 1e-6) << o.text.toStdString();
}

// The table fits the paper, 30 + 40 = 70 mm, so it needs no narrowing. The twenty digits have no
// blank to wrap at, which leaves the font size to give way.
TEST(TableReportTest, AWordWiderThanItsCellShrinksItsFontToFit)
{
    MemorySource rows({QStringLiteral("ACCOUNT"), QStringLiteral("NAME")});
    rows.appendRow({QStringLiteral("40702810900000001234"), QStringLiteral("Банк")});
    TableReport table;
    table.columns = {column(QStringLiteral("ACCOUNT"), QStringLiteral("Сч. №"), 30),
                     column(QStringLiteral("NAME"), QStringLiteral("Банк"), 40)};
    auto report = table.build(rows);
    ASSERT_TRUE(report->prepare());
    const PreparedReport &p = report->preparedReport();
    const PreparedObject *account = findPrinted(p, QStringLiteral("40702810900000001234"));
    ASSERT_NE(account, nullptr);
    // An object holds a key into the fonts of its prepared report, so the size really used is read
    // there and not from the table.
    const FontSpec used = p.fonts().value(account->font);
    EXPECT_LT(used.size, table.bodyFont.size);
    EXPECT_LE(TextObject::textWidth(account->text, used), account->rect.width() + 1e-6)
        << "all twenty digits inside the frame";
    const PreparedObject *bank = findPrinted(p, QStringLiteral("Банк"));
    ASSERT_NE(bank, nullptr);
    EXPECT_DOUBLE_EQ(p.fonts().value(bank->font).size, table.bodyFont.size) << "a text that fits keeps its size";
}

// The register of assets: many columns, an inventory number without a blank
// among texts that wrap. The texts give way down to their longest word; when
// even that leaves no room, everything shrinks alike and every word still
// prints whole.
TEST(TableReportTest, ACrowdedTableKeepsEveryWordWhole)
{
    MemorySource rows({QStringLiteral("NUMBER"), QStringLiteral("NAME"), QStringLiteral("COST")});
    rows.appendRow({QStringLiteral("ОС-0101"),
                    QStringLiteral("Здание торгового зала с пристройкой и складом готовой продукции"), 2600000.0});
    TableReport table;
    TableReport::Column number = column(QStringLiteral("NUMBER"), QStringLiteral("Инв.№"), 20);
    // Measured with the body font, so the expected width does not depend on which fonts are
    // installed.
    number.minWidth = TextObject::textWidth(QStringLiteral("ОС-0101"), table.bodyFont);
    TableReport::Column name = column(QStringLiteral("NAME"), QStringLiteral("Наименование"), 300);
    name.minWidth = 30;
    TableReport::Column cost = column(QStringLiteral("COST"), QStringLiteral("Стоимость"), 40);
    cost.align = HAlign::Right;
    cost.format = QStringLiteral("#,##0.00");
    // Fixed at 40, the cost leaves 150 mm for two columns asking for 20 + 300. Shared in
    // proportion the number would get 20 * 150 / 320, about 9.4 mm, so its minimum takes effect.
    cost.fixed = true;
    // The report lives inside the lambda, so width and font are returned by value and not as a
    // pointer into its pages. ASSERT cannot be used in a function that returns a value, so a
    // missing text falls back to width 0 and a default font.
    const auto printed = [&](const TableReport &t, const QString &text) {
        auto report = t.build(rows);
        EXPECT_TRUE(report->prepare());
        const PreparedReport &p = report->preparedReport();
        const PreparedObject *o = findPrinted(p, text);
        EXPECT_NE(o, nullptr) << text.toStdString();
        const FontSpec font = o ? p.fonts().value(o->font) : FontSpec{};
        const double width = o ? o->rect.width() : 0;
        for (const PreparedObject &each : p.page(0).objects)
            EXPECT_LE(each.rect.right(), 200.0 + 1e-6) << each.text.toStdString();
        return std::make_pair(width, font);
    };

    table.columns = {number, name, cost};
    auto [numberWidth, numberFont] = printed(table, QStringLiteral("ОС-0101"));
    EXPECT_NEAR(numberWidth, number.minWidth, 1e-6) << "narrowed with the name, down to its number";
    EXPECT_DOUBLE_EQ(numberFont.size, table.bodyFont.size) << "no smaller font";

    // Figures taking nearly all the paper: every column shrinks alike.
    cost.width = 170;
    table.columns = {number, name, cost};
    std::tie(numberWidth, numberFont) = printed(table, QStringLiteral("ОС-0101"));
    EXPECT_LT(numberFont.size, table.bodyFont.size);
    EXPECT_LE(TextObject::textWidth(QStringLiteral("ОС-0101"), numberFont), numberWidth + 1e-6) << "smaller, but whole";
}
