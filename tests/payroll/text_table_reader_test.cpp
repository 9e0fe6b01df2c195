/*
 * Feeds small hand-built text tables to the reader and checks which lines become rows, how their
 * columns are converted and what message a refused file leaves. barRow and layoutOf build the two
 * inputs, raw bytes and a layout giving the separator, first line, row test and columns; read
 * brings them together, and the tests then look at rows or errorString. The last tests check the
 * code lookups that go with the layouts and need neither a file nor a reader.
 */
#include "payroll/load_layouts.h"
#include "payroll/text_table_reader.h"
#include "shell/helpers/code_page_text.h"

#include <gtest/gtest.h>

using payroll::TextColumnKind;
using payroll::TextRowQualification;
using payroll::TextTableLayout;
using payroll::TextTableReader;

namespace {

// Byte 0xB3 is the vertical box-drawing line in code page 866. It is written as an escape because
// the same character typed into a UTF-8 source would be several bytes, not one separator.
const QByteArray kBar("\xB3");

// A row of the DOS list tables: the columns in code page 866 between bars.
QByteArray barRow(const QStringList &columns)
{
    // The leading bar makes column 0 an empty string, so the first item passed in is column 1, the
    // number layouts and error messages use for it.
    QByteArray row = kBar;
    for (const QString &c : columns)
        row += shell::toDos866(c) + kBar;
    return row;
}

TextTableLayout layoutOf(char separator, TextRowQualification q, std::vector<payroll::TextTableColumn> columns,
                         int firstLine = 1)
{
    TextTableLayout t;
    t.name = QStringLiteral("Тест");
    t.separator = separator;
    t.firstLine = firstLine;
    t.qualification = q;
    t.columns = std::move(columns);
    return t;
}

} // namespace

TEST(TextTableReaderTest, SplitsOnTheSeparatorByteAndTrimsEachColumn)
{
    const QByteArray line = kBar + "123" + kBar + shell::toDos866(QStringLiteral("Иванов")) + kBar + " " + kBar;
    EXPECT_EQ(TextTableReader::splitLine(line, '\xB3'),
              (QStringList{QString(), QStringLiteral("123"), QStringLiteral("Иванов"), QString()}));
    // Text after the last separator is a column only when there is some.
    EXPECT_EQ(TextTableReader::splitLine("a|b|", '|'), (QStringList{"a", "b"}));
    EXPECT_EQ(TextTableReader::splitLine("a|b| c ", '|'), (QStringList{"a", "b", "c"}));
    // The box-drawing bar stays a separator while ё decodes.
    EXPECT_EQ(TextTableReader::splitLine(barRow({QStringLiteral("Алёна")}), '\xB3'),
              (QStringList{QString(), QStringLiteral("Алёна")}));
}

TEST(TextTableReaderTest, LinesEndAtCrLfLfOrCrAndTheDosEndOfFileMark)
{
    const TextTableLayout t = layoutOf('|', TextRowQualification::SeparatorStart,
                                       {{1, TextColumnKind::Integer, QStringLiteral("Номер"), {}}});
    TextTableReader r;
    ASSERT_TRUE(r.read("|1|\r\n|2|\n|3|\r|4|\x1A|5|\r\n", QStringLiteral("a.txt"), t));
    ASSERT_EQ(r.rows().size(), 4u);
    EXPECT_EQ(r.rows()[3].text(1), QStringLiteral("4"));
    EXPECT_EQ(r.rows()[2].line, 3);
}

TEST(TextTableReaderTest, EachLayoutQualifiesItsOwnRows)
{
    struct Case
    {
        const char *what;
        TextTableLayout layout;
        QByteArray file;
        std::vector<int> lines;
    };
    const payroll::NUListParts none;
    const Case cases[] = {
        {"list: blank before the bar, a heading word, a short row",
         payroll::NUListLayout(none),
         " " + barRow({"1", "x"}) + "\r\n" + barRow({QStringLiteral("Таб"), "x"}) + "\r\n" + kBar + "1" + kBar + "\r\n"
             + barRow({"12", QStringLiteral("Петров Петр"), "", "", "", "", "", "", "", "", "", "4", "1", "", "", "",
                       "", "", ""}),
         {4}},
        {"ЕСН reads from the fifth line",
         payroll::accumulationLayout(payroll::AccumulationLoad::ESN).table,
         "a;b;08;3;;;;;;;;1;2\nb;b;08;3;;;;;;;;1;2\nc;b;08;3;;;;;;;;1;2\nd;b;08;3;;;;;;;;1;2\ne;b;08;3;;;;;;;;1;2\n",
         {5}},
        {"taxes read from the fourth line; two characters are no row",
         payroll::accumulationLayout(payroll::AccumulationLoad::Nalog).table,
         "h1\nh2\nh3\na;b;08;3;1;1;1;1;1;1;1;1;1;1\nab\n",
         {4}},
        {"accumulations need the bar first",
         payroll::accumulationLayout(payroll::AccumulationLoad::PayRoll).table,
         " |1|a|08|3|1|2|3|4|5|\n|1|a|08|3|1|2|3|4|5|\n|\n",
         {2}},
    };
    for (const Case &c : cases) {
        TextTableReader r;
        ASSERT_TRUE(r.read(c.file, QStringLiteral("t.txt"), c.layout))
            << c.what << ": " << r.errorString().toStdString();
        std::vector<int> lines;
        for (const auto &row : r.rows())
            lines.push_back(row.line);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(TextTableReaderTest, RefusesTheWholeFileNamingLineAndColumn)
{
    // An empty column and a missing one differ: "|1|5||" would have an empty date, while "|1|5|"
    // has no column 3 at all and is refused. Each bad row below holds a single fault, so the
    // message can point to one column only.
    const TextTableLayout t = layoutOf('|', TextRowQualification::SeparatorStart,
                                       {{1, TextColumnKind::Integer, QStringLiteral("Номер"), {}},
                                        {2, TextColumnKind::Number, QStringLiteral("Сумма"), {}},
                                        {3, TextColumnKind::Date, QStringLiteral("Дата"), {}}});
    struct Case
    {
        QByteArray bad;
        const char *reason;
    };
    const Case cases[] = {
        {"|1|5|1.2.25|", "столбец 3 (Дата): «1.2.25» не дата"},
        {"|1|5|", "столбец 3 (Дата): нет столбца"},
        {"|x|5||", "столбец 1 (Номер): «x» не целое число"},
        {"|1|5а||", "столбец 2 (Сумма): «5а» не число"},
        {"|1|1e5||", "столбец 2 (Сумма): «1e5» не число"},
        {"|1|5|31.02.2025|", "столбец 3 (Дата): «31.02.2025» не дата"},
    };
    for (const Case &c : cases) {
        TextTableReader r;
        // A good row comes first, so the reported line must be 2 and the empty rows() proves that
        // rows already read are dropped too. The bad row goes through code page 866 because the
        // message quotes its Cyrillic text back.
        EXPECT_FALSE(r.read("|1|2,5|01/02/2025|\n" + shell::toDos866(QString::fromUtf8(c.bad)) + "\n",
                            QStringLiteral("z.txt"), t));
        EXPECT_EQ(r.errorString(), QStringLiteral("Файл \"z.txt\", строка 2, ") + QString::fromUtf8(c.reason));
        EXPECT_TRUE(r.rows().empty());
    }
    TextTableReader good;
    // Dates are day first, with either separator and with one or two digits: 01/02/2025 is 1
    // February. The empty amount in the second row reads as 0.
    ASSERT_TRUE(good.read("|1|2,5|01/02/2025|\n|2||1.3.2025|\n", QStringLiteral("z.txt"), t));
    EXPECT_DOUBLE_EQ(good.rows()[0].number(2), 2.5);
    EXPECT_EQ(good.rows()[0].date(3), QDate(2025, 2, 1));
    EXPECT_EQ(good.rows()[1].number(2), 0);
    EXPECT_EQ(good.rows()[1].date(3), QDate(2025, 3, 1));

    TextTableReader empty;
    // A file in which no line qualifies is a failure of its own, with no line or column to name.
    EXPECT_FALSE(empty.read("заголовок\n", QStringLiteral("z.txt"), t));
    EXPECT_EQ(empty.errorString(), QStringLiteral("В файле \"z.txt\" нет строк для загрузки"));
}

TEST(TextTableReaderTest, ALineIsReadAsItsFirst255BytesAndAClippedColumnIsRefused)
{
    // The bytes add up to 3 for "|1|", 249 of x and 1 bar, 253 in all, so the 255-byte limit
    // leaves "ab" of column 3. Reading still succeeds here because the layout asks only for column
    // 1.
    const QByteArray row = "|1|" + QByteArray(249, 'x') + "|abcdefghij|tail|";
    ASSERT_GT(row.size(), 255);
    TextTableReader r;
    const TextTableLayout unread =
        layoutOf('|', TextRowQualification::SeparatorStart, {{1, TextColumnKind::Text, QStringLiteral("Номер"), {}}});
    ASSERT_TRUE(r.read(row, QStringLiteral("w.txt"), unread));
    EXPECT_EQ(r.rows()[0].columns.size(), 4);
    EXPECT_EQ(r.rows()[0].text(3), QStringLiteral("ab"));

    // Column 3 is cut in the middle and column 4 lies wholly past the limit. Both are reported as
    // clipped, not as missing, since the line in the file does have them.
    for (int column : {3, 4}) {
        const TextTableLayout needed = layoutOf('|', TextRowQualification::SeparatorStart,
                                                {{column, TextColumnKind::Text, QStringLiteral("Счет"), {}}});
        EXPECT_FALSE(r.read(row, QStringLiteral("w.txt"), needed));
        EXPECT_EQ(r.errorString(),
                  QStringLiteral("Файл \"w.txt\", строка 1, столбец %1 (Счет): обрезан на 255-м символе").arg(column));
    }
}

TEST(TextTableReaderTest, NumbersTakeEitherSeparator)
{
    const std::pair<const char *, std::optional<double>> cases[] = {{"12,345", 12.345},
                                                                    {"1.5", 1.5},
                                                                    {"-3", -3.0},
                                                                    {",5", 0.5},
                                                                    {"7.", 7.0},
                                                                    {"1e5", std::nullopt},
                                                                    {"nan", std::nullopt},
                                                                    {"1.2.3", std::nullopt},
                                                                    {"1 000", std::nullopt}};
    for (const auto &[text, value] : cases)
        EXPECT_EQ(TextTableReader::parseNumber(QString::fromLatin1(text)), value) << text;
}

TEST(TextTableReaderTest, CostCodesSplitIntoAccountAndAnalytic)
{
    struct Case
    {
        const char *code;
        const char *account;
        const char *analytic;
    };
    // The last four characters are the analytic and what precedes them is the account. "20011234"
    // leaves "2001", which becomes "20/01"; a "00" after the account is dropped, a slash already
    // there is kept, and four characters alone give an empty account.
    const Case cases[] = {{"20011234", "20/01", "1234"},
                          {"20001234", "20", "1234"},
                          {"20/51234", "20/5", "1234"},
                          {"201234", "20", "1234"},
                          {"1234", "", "1234"}};
    for (const Case &c : cases) {
        const std::optional<payroll::CostCode> cost = payroll::SplitCostCode(QString::fromLatin1(c.code));
        ASSERT_TRUE(cost) << c.code;
        EXPECT_EQ(cost->account, QString::fromLatin1(c.account)) << c.code;
        EXPECT_EQ(cost->analytic, QString::fromLatin1(c.analytic)) << c.code;
    }
    QString bad;
    EXPECT_FALSE(payroll::SplitCostCode(QStringLiteral("20AB1234"), &bad));
    EXPECT_EQ(bad, QStringLiteral("AB"));
}

TEST(TextTableReaderTest, BasePayAndAlimonyKindsFollowTheirTables)
{
    struct Case
    {
        int category;
        const char *system;
        int kinds[3];
    };
    // The kinds stand in the order of columns 14, 15 and 16. Neither key decides alone: category 4
    // gives different kinds for systems "6" and "1", and system "1" differs between categories 4
    // and 3.
    const Case cases[] = {{1, "6", {116, 249, 251}}, {4, "6", {116, 249, 251}}, {4, "1", {111, 286, 287}},
                          {5, "2", {273, 0, 251}},   {5, "6", {0, 0, 251}},     {3, "1", {0, 0, 251}}};
    for (const Case &c : cases)
        for (int column = 14; column <= 16; ++column)
            EXPECT_EQ(payroll::NUListBasePayKind(column, c.category, QString::fromLatin1(c.system)),
                      c.kinds[column - 14])
                << c.category << "/" << c.system << " column " << column;
    // Codes are matched as text, so "1" is not "01" and gives 0. The kinds have gaps, 325 for "04"
    // but 327 for "05", so they cannot be computed from the code.
    const std::pair<const char *, int> directions[] = {{"01", 317}, {"02", 0},   {"03", 324}, {"04", 325},
                                                       {"05", 327}, {"06", 328}, {"07", 329}, {"1", 0}};
    for (const auto &[code, kind] : directions)
        EXPECT_EQ(payroll::AlimDirectionKind(QString::fromLatin1(code)), kind) << code;
}
