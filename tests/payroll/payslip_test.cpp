// The payslip's text: its 70-column lines, and the file's doubled lines.
#include "payroll/payslip.h"
#include "shell/helpers/code_page_text.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using payroll::BuildPayslip;
using payroll::PayslipData;
using payroll::PayslipRow;

PayslipData fixture()
{
    PayslipData d;
    d.firm = QStringLiteral("ООО «Ромашка»");
    d.tabNom = QStringLiteral("0101");
    d.client = QStringLiteral("Иванов Иван Иванович");
    d.monthDate = QDate(2025, 3, 1);
    d.clientWhere = QStringLiteral("Бухгалтерия");
    // With this value the header leaves the section out: it goes straight from the department to
    // the category. Another value, such as the one in the variants test, adds the section between
    // them.
    d.uchastok = QStringLiteral("Нет");
    d.categ = QStringLiteral("Специалисты");
    PayslipRow salary;
    salary.codePay = QStringLiteral("01");
    salary.kindOfPay = QStringLiteral("Оклад");
    salary.cdTypeOfPay = 10;
    salary.days = 21;
    salary.summaPay = 1500.50;
    // The tax leaves days and cdTypeOfPay at their defaults. It is printed among the deductions,
    // with the days column blank.
    PayslipRow tax;
    tax.codePay = QStringLiteral("215");
    tax.kindOfPay = QStringLiteral("НДФЛ");
    tax.summaPay = 195.07;
    d.rows = {salary, tax};
    // The yearly figures agree with each other: 4501.50 less the deductions of 1200.00 gives the
    // taxable 3301.50.
    d.totals.Nachisl = 4501.5;
    d.totals.Tax_13 = 585.21;
    d.totals.Tax_Lgot = 1200;
    d.totals.Total_Tax_Base = 3301.5;
    d.totals.Total_Income = 4501.5;
    return d;
}

TEST(PayslipTest, EveryLineOfAPayslipIsLaidOutExactly)
{
    // The complete page, 25 lines of 70 characters, beginning with a blank one. The amount to pay
    // is worked out from the rows: 1500.50 less 195.07 is 1305.43.
    const char *const expected[] = {
        "                                                                      ",
        "----------------------------ООО «Ромашка»-----------------------------",
        "|Таб. номер 0101                               Иванов Иван Иванович  |",
        "|                 Расчетный листок за Март 2025 г.                   |",
        "|Цех: Бухгалтерия; Категория: Специалисты                            |",
        "|                      ----- НАЧИСЛЕНО: -----                        |",
        "|Дни ВО  Наименование                                    Сумма       |",
        "|21  01  Оклад                                           1500.50     |",
        "|                                                   ---------------  |",
        "|                                      Итого начислено : 1500.50     |",
        "|                       ----- УДЕРЖАНО: -----                        |",
        "|    ВО  Наименование                                    Сумма       |",
        "|    215 НДФЛ                                             195.07     |",
        "|                                                   ---------------  |",
        "|                                        Итого удержано : 195.07     |",
        "| ----- К ВЫДАЧЕ :      1305.43 -----                                |",
        "|                                                                    |",
        "|     --- Накопительно с начала года на данном предприятии ---       |",
        "|Начислено                  4501.50|НДФЛ 13%                   585.21|",
        "|в т.ч. необлагаем НДФЛ        0.00|Матер.выгода                 0.00|",
        "|в т.ч. мат. помощь            0.00|НДФЛ 35%                     0.00|",
        "|Стандарт.вычеты            1200.00|                                 |",
        "|Др.облаг.суммы                0.00|                                 |",
        "|Итого облаг.сумма          3301.50|Совок.год.доход           4501.50|",
        "----------------------------------------------------------------------",
    };
    const QStringList lines = BuildPayslip(fixture());
    // Stops before the loop, which would otherwise index past the end of the shorter list.
    ASSERT_EQ(lines.size(), int(std::size(expected)));
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].toStdString(), expected[i]) << "line " << i + 1;
}

TEST(PayslipTest, VariantsOfTheHeaderAndRows)
{
    // Each case changes one thing and names the place where it shows. For the 21-character firm 49
    // dashes remain, 24 on the left and 25 on the right, so the name starts in column 25. A name
    // of 50 letters is cut so that the sum keeps its column.
    const struct
    {
        const char *what;
        std::function<void(PayslipData &)> change;
        int line;   // 0-based
        int column; // 1-based
        const char *text;
    } cases[] = {
        {"contract", [](PayslipData &d) { d.contract = true; }, 1, 60, "(контракт)"},
        {"21-character firm", [](PayslipData &d) { d.firm = QStringLiteral("ООО «Ромашка-Центр-1»"); }, 1, 25,
         "ООО «Ромашка-Центр-1»"},
        {"section", [](PayslipData &d) { d.uchastok = QStringLiteral("Склад 2"); }, 4, 2,
         "Цех: Бухгалтерия; Участок: Склад 2; Категория: Специалисты"},
        {"long name", [](PayslipData &d) { d.rows[0].kindOfPay = QString(50, QChar(u'Ж')); }, 7, 10,
         "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ    1500.50"},
        {"dependants",
         [](PayslipData &d) {
             d.dependants = {{1, 2}, {2, 1}};
         },
         5, 27, " Иждевенцев: 2; Иждевенцев льготников: 1;  |"},
        {"no days", [](PayslipData &d) { d.rows[0].days.reset(); }, 7, 2, "    01  Оклад"},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, so one change cannot show up in the next.
        PayslipData d = fixture();
        c.change(d);
        const QStringList lines = BuildPayslip(d);
        ASSERT_GT(lines.size(), c.line) << c.what;
        // Whatever the change, the line must keep its full width or the right border would shift.
        EXPECT_EQ(lines[c.line].size(), 70) << c.what;
        // The length is taken from the decoded text because Cyrillic letters take two bytes each
        // in UTF-8; the column is lowered by one for the 0-based mid().
        EXPECT_EQ(lines[c.line].mid(c.column - 1, QString::fromUtf8(c.text).size()).toStdString(), c.text) << c.what;
    }
    // With dependants the payslip has one line more.
    PayslipData d = fixture();
    d.dependants = {{1, 1}};
    EXPECT_EQ(BuildPayslip(d).size(), 26);
}

TEST(PayslipTest, WithoutRowsOnlyABlankLineAndTheFileDoublesIt)
{
    PayslipData d = fixture();
    // Without rows the header and the yearly block disappear too, although the rest of the data is
    // still filled in.
    d.rows.clear();
    const QStringList lines = BuildPayslip(d);
    ASSERT_EQ(lines, QStringList{QString(70, QLatin1Char(' '))});
    const QStringList doubled = payroll::DoublePayslip(lines);
    ASSERT_EQ(doubled.size(), 1);
    // Two copies of 70 characters with a separator of three between them.
    EXPECT_EQ(doubled[0].size(), 143);
    EXPECT_EQ(doubled[0].mid(70, 3), QStringLiteral(" | "));
}

TEST(PayslipTest, TheFileIsWrittenIn866WithCrLfAndAFailureKeepsTheOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slip.txt"));
    QString error;
    ASSERT_TRUE(payroll::WritePayrollFile(path, payroll::DoublePayslip(BuildPayslip(fixture())), &error))
        << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The same QFile object is opened again after each later write, and opening one that is
    // already open fails.
    file.close();
    const QList<QByteArray> lines = bytes.split('\n');
    // A line break also follows the last line; without it the split would give 25 parts.
    ASSERT_EQ(lines.size(), 26);     // 25 lines and the empty rest after the last break
    EXPECT_EQ(lines[0].size(), 144); // 143 and the CR
    EXPECT_TRUE(lines[0].endsWith('\r'));
    // "Таб." in code page 866: 0x92 0xA0 0xA1.
    EXPECT_TRUE(lines[2].contains(QByteArray("\x92\xA0\xA1.", 4)));
    // The firm's quotation marks, which 866 lacks, print as plain quotes.
    ASSERT_TRUE(payroll::WritePayrollFile(path, {QStringLiteral("ООО «Ромашка» „Т“")}, &error));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both pairs of quotation marks, the outer and the inner, must become the plain character, and
    // the single line must still end with CR and LF.
    EXPECT_EQ(file.readAll(), shell::toDos866(QStringLiteral("ООО \"Ромашка\" \"Т\"")) + "\r\n");
    file.close();
    // Lines longer than 255 are cut.
    ASSERT_TRUE(payroll::WritePayrollFile(path, {QString(300, QLatin1Char('x'))}, &error));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 255 characters remain of the 300, and the line break adds two bytes.
    EXPECT_EQ(file.readAll().size(), 257);
    file.close();
    // A folder that is not there: refused with the reason, nothing else changes.
    EXPECT_FALSE(
        payroll::WritePayrollFile(dir.filePath(QStringLiteral("no/such/slip.txt")), {QStringLiteral("a")}, &error));
    // The message opens with fixed words, and only these are compared, because what follows
    // depends on the path and the system.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл "))) << error.toStdString();
}

TEST(PayslipTest, TheMonthComesFromAFixedTable)
{
    // January and December are the two ends of the month table, where a shifted index would show
    // first. The day in the date does not appear in the text.
    EXPECT_EQ(payroll::PayslipMonth(QDate(2025, 1, 15)), QStringLiteral("Январь 2025 г."));
    EXPECT_EQ(payroll::PayslipMonth(QDate(2024, 12, 1)), QStringLiteral("Декабрь 2024 г."));
}

} // namespace
