// The payroll run's text files, byte for byte before their code page.
#include "payroll/payroll_files.h"
#include "platform/rtl/format_settings.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Checks the functions that turn payroll rows into lines of text; nothing is written to disk, so
// the lines are compared directly. The bank, comparison and advance builders each get small tables
// of rows, including empty ones and sums that vanish in rounding. The tests share the global
// format settings: the comparison lines take their decimal separator from there, while the bank
// lines use a point and must leave the setting as it was. A test that needs a certain separator
// therefore sets it first.
TEST(PayrollFilesTest, BankLinesKeepWholeKopecksAndNameTheEmployeeByInitials)
{
    const QString gap(8, QLatin1Char(' '));
    // The name is read from its end: the last word gives the last initial, the word before it the
    // first one. A single word thus leaves surname and first initial blank, and two words leave
    // only the first initial blank. Sums of half a kopeck, a rounding remainder or a negative
    // amount give no line, while 0.01 still does.
    const struct
    {
        QString name;
        double summa;
        QString line; // empty: no line
    } cases[] = {
        {QStringLiteral("Петров Иван Сергеевич"), 1234.5,
         QStringLiteral("ACC") + gap + QStringLiteral("1234.50") + gap + QStringLiteral("ПЕТРОВ И. С.")},
        {QStringLiteral("ИВАНОВ"), 10,
         QStringLiteral("ACC") + gap + QStringLiteral("10.00") + gap + QStringLiteral(" . И.")},
        {QStringLiteral("ИВАНОВ ИВАН"), 10,
         QStringLiteral("ACC") + gap + QStringLiteral("10.00") + gap + QStringLiteral("ИВАНОВ . И.")},
        {QStringLiteral("Сидоров Петр Ильич"), 0.01,
         QStringLiteral("ACC") + gap + QStringLiteral("0.01") + gap + QStringLiteral("СИДОРОВ П. И.")},
        {QStringLiteral("Ковалёв Пётр Ильич"), 100,
         QStringLiteral("ACC") + gap + QStringLiteral("100.00") + gap + QStringLiteral("КОВАЛЁВ П. И.")},
        {QStringLiteral("ёлкин ёрш ёжевич"), 1,
         QStringLiteral("ACC") + gap + QStringLiteral("1.00") + gap + QStringLiteral("ЁЛКИН Ё. Ё.")},
        {QStringLiteral("Сидоров Петр Ильич"), 0.005, QString()},
        {QStringLiteral("Сидоров Петр Ильич"), 0.1 + 0.2 - 0.3, QString()},
        {QStringLiteral("Сидоров Петр Ильич"), -5, QString()},
    };
    for (const auto &c : cases) {
        const QStringList lines =
            payroll::BankFileLines({{QStringLiteral("1"), QStringLiteral("ACC"), c.name, c.summa}});
        if (c.line.isEmpty())
            EXPECT_TRUE(lines.isEmpty()) << c.summa;
        else
            EXPECT_EQ(lines, QStringList{c.line}) << c.name.toStdString();
    }
    EXPECT_TRUE(payroll::BankFileLines({}).isEmpty());
}

TEST(PayrollFilesTest, BankLinesLeaveTheSessionsSeparatorAlone)
{
    rtl::formatSettings().decimalSeparator = QLatin1Char(',');
    (void)payroll::BankFileLines({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("А Б В"), 1.5}});
    EXPECT_EQ(rtl::formatSettings().decimalSeparator, QLatin1Char(','));
    // The comparison file writes with the session's separator.
    const QStringList lines = payroll::ComparisonFileLines(
        payroll::ComparisonTitleOfFirm(), {{QStringLiteral("12"), QStringLiteral("Иванов"), QStringLiteral("1"), 1.5}});
    // Index 2 is the first data row, after the title and the column headings. With the comma set
    // above, 1.5 is written as 1,50.
    EXPECT_EQ(lines.value(2), QStringLiteral("12;Иванов;1;1,50;"));
}

TEST(PayrollFilesTest, ComparisonDropsGroupsThatCancelOut)
{
    rtl::formatSettings().decimalSeparator = QLatin1Char('.');
    // In doubles 0.1 + 0.2 - 0.3 leaves a tiny remainder instead of zero; it must count as
    // nothing, so the row of kind 1 drops out and kind 208 stays.
    const QStringList lines = payroll::ComparisonFileLines(
        payroll::ComparisonTitleOfSubdivision(QStringLiteral("Бухгалтерия")),
        {{QStringLiteral("12"), QStringLiteral("Иванов А"), QStringLiteral("1"), 0.1 + 0.2 - 0.3},
         {QStringLiteral("12"), QStringLiteral("Иванов А"), QStringLiteral("208"), 5000}});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ТЕКСТОВЫЙ ФАЙЛ ИТОГОВЫХ РАСЧЕТОВ по Бухгалтерия цеху"),
                                  QStringLiteral("Структура файла: Таб.№ ; ФИО ; В/О ; Сумма ; Код исходной базы"),
                                  QStringLiteral("12;Иванов А;208;5000.00;")}));
    EXPECT_EQ(payroll::ComparisonFileLines(payroll::ComparisonTitleOfFirm(), {}).size(), 2);
    EXPECT_EQ(payroll::ComparisonTitleOfFirm().size(), 33);
    // The setting is global, so the comma is put back for whatever test runs next.
    rtl::formatSettings().decimalSeparator = QLatin1Char(',');
}

TEST(PayrollFilesTest, AdvanceAnalysisAlignsAndCutsItsFields)
{
    const QString longName(50, QChar(0x0416));
    const QStringList lines =
        payroll::AdvanceFileLines({{QVariant(QStringLiteral("12")), QVariant(longName),
                                    QVariant(QStringLiteral("1021")), QVariant(123456789012345678.0), QVariant()}});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Ошибки при создании аванса!"));
    // The widths add up to 92: 7 for the number, 45 for the name, 6 for the code and 17 for each
    // of the two last columns. The name of 50 letters is cut to 45, and the null value becomes 17
    // blanks.
    EXPECT_EQ(lines[1].size(), 92);
    EXPECT_EQ(lines[1].left(7), QStringLiteral(" Таб.N "));
    EXPECT_EQ(lines[2].size(), 92);
    EXPECT_EQ(lines[2].mid(7, 45), longName.left(45));
    EXPECT_EQ(lines[2].mid(52, 6), QStringLiteral(" 1021 "));
    EXPECT_EQ(lines[2].right(17), QString(17, QLatin1Char(' ')));
    EXPECT_EQ(payroll::AdvanceFileLines({}).size(), 2);
    EXPECT_TRUE(payroll::AdvanceFileName(QStringLiteral("/t"), 15, QDate(2026, 12, 13))
                    .endsWith(QStringLiteral("avans15_от_13.12.2026.txt")));
}

} // namespace
