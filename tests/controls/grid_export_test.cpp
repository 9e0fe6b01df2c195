/*
 * Checks spreadsheet export by reading the written file back, and money in words and the price
 * list fill by their results. For exports the fixture sends files to a temporary folder and
 * replaces the opener with one that records the path, which is how a test finds the file to
 * unpack. Several tests change the decimal separator, which is shared by the whole process, and
 * put the old one back at the end.
 */
#include "grid_commands_fixture.h"

#include "controls/grid_export.h"
#include "controls/money_label.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/format_settings.h"
#include "platform/system/excel.h"

#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <zip.h>

using controls::TMoneyLabel;
using gridtest::GridCommandsTest;

namespace {

// Reads one entry of the archive in pieces until zip_fread returns zero or an error. A missing
// archive or entry gives empty bytes, which the caller sees as a sheet without cells.
QByteArray zipEntry(const QString &path, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray content;
    if (zip_file_t *file = zip_fopen(archive, name, 0)) {
        char buffer[4096];
        zip_int64_t n;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            content.append(buffer, qsizetype(n));
        zip_fclose(file);
    }
    zip_close(archive);
    return content;
}

// A cell read back: its type ("s" shared text, "n" number, "f" formula) and text.
struct Cell
{
    QString type;
    QString text;
    bool operator==(const Cell &) const = default;
};

// Reads the shared strings first, because a text cell holds only an index into them: type "s" with
// value 2 means the third string. Cells without a value get no entry in the map.
std::map<QString, Cell> readSheet(const QString &path)
{
    QStringList shared;
    QXmlStreamReader strings(zipEntry(path, "xl/sharedStrings.xml"));
    // Each text element becomes one list entry, so the indexes fit as long as every shared string
    // consists of a single element.
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    std::map<QString, Cell> cells;
    QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            // The reference and type are attributes of the cell element, while its formula or
            // value comes in a nested element read later, so both are kept between turns of the
            // loop.
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
        } else if (sheet.name() == QLatin1String("f")) {
            cells[ref] = {QStringLiteral("f"), sheet.readElementText()};
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            // An index outside the list gives an empty text and not an assertion, so a bad file
            // shows up as a failed comparison.
            cells[ref] = type == QLatin1String("s") ? Cell{QStringLiteral("s"), shared.value(v.toInt())}
                                                    : Cell{QStringLiteral("n"), v};
        }
    }
    return cells;
}

class GridExportTest : public GridCommandsTest
{
protected:
    void SetUp() override
    {
        GridCommandsTest::SetUp();
        sys::setSpreadsheetFolder(folder.path());
        // Records the path and reports success, so no program is started.
        sys::setSpreadsheetOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it is removed before the fixture is destroyed.
        sys::setSpreadsheetOpener(nullptr);
        sys::setSpreadsheetFolder({});
        GridCommandsTest::TearDown();
    }

    // Deletes the exported files when the fixture is destroyed.
    QTemporaryDir folder;
    QStringList opened;
};

TEST_F(GridExportTest, VisibleColumnsGoAsTypedCells)
{
    auto columns = grid->Columns();
    columns[0].Visible = false; // ID: NAME becomes column A
    grid->SetColumns(columns);
    openGrid();
    controls::ExportKivDBGridToExcel(grid.get());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(folder.path()));
    const auto cells = readSheet(opened[0]);
    // The date 2024-03-05 is written as its day number, 45356, counted from 1899-12-30. Null
    // values leave no cell, hence no D3 and only A4 in the last row. The text "=1+1" has to arrive
    // as text and not as a formula.
    const std::map<QString, Cell> expected = {
        {"A1", {"s", "Наименование"}},
        {"B1", {"s", "Количество"}},
        {"C1", {"s", "Цена"}},
        {"D1", {"s", "Дата"}},
        {"E1", {"s", "Примечание"}},
        {"A2", {"s", "Болт"}},
        {"B2", {"n", "5"}},
        {"C2", {"n", "1234.5"}},
        {"D2", {"n", "45356"}},
        {"E2", {"s", "обычный"}},
        {"A3", {"s", "Труба 12\""}},
        {"B3", {"n", "15"}},
        {"C3", {"n", "2.25"}},
        {"E3", {"s", "=1+1"}},
        {"A4", {"s", "Гайка"}},
    };
    EXPECT_EQ(cells, expected);
    EXPECT_TRUE(query->Eof()); // the data set stays on its last record

    // a second export never overwrites the first
    controls::ExportKivDBGridToExcel(grid.get());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[0], opened[1]);
}

TEST_F(GridExportTest, AnEmptySetGivesTheTitlesAndOtherWidgetsAreRefused)
{
    // The rows are deleted before the query is opened, so the export sees an empty set and writes
    // just the six titles.
    exec(QStringLiteral("delete from items"));
    openGrid();
    controls::ExportKivDBGridToExcel(grid.get());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(readSheet(opened[0]).size(), 6u);
    QWidget plain;
    // The refusal has to come before any file is opened, so the recorded list keeps its single
    // path.
    EXPECT_THROW(controls::ExportKivDBGridToExcel(&plain), std::runtime_error);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(GridExportTest, StringGridNumbersInTheProgramsFormatGoAsNumbersTheRestAsText)
{
    rtl::FormatSettings &settings = rtl::formatSettings();
    const QChar separator = settings.decimalSeparator;
    // With a comma as separator "1234,5" is a number and is stored as 1234.5, while "1234.5" stays
    // text. A leading sign is accepted, as in "+0,25"; spaces, exponents, a second comma or a lone
    // minus make the value text.
    settings.decimalSeparator = QLatin1Char(',');
    const QStringList texts = {QStringLiteral("1234,5"), QStringLiteral("-7"),   QStringLiteral("1234.5"),
                               QStringLiteral("1 234"),  QStringLiteral("=1+1"), QStringLiteral("12\" pipe"),
                               QStringLiteral("+0,25"),  QStringLiteral(" 5"),   QStringLiteral("1,2,3"),
                               QStringLiteral("-"),      QStringLiteral("1E5"),  QStringLiteral("=SUM(A1)")};
    QTableWidget table(int(texts.size()), 1);
    for (int r = 0; r < texts.size(); ++r)
        table.setItem(r, 0, new QTableWidgetItem(texts[r]));
    controls::ExportStringGridToExcel(&table);
    // Restored before the first ASSERT, which would leave the test early and keep the comma for
    // later tests.
    settings.decimalSeparator = separator;
    ASSERT_EQ(opened.size(), 1);
    const std::map<QString, Cell> expected = {
        {"A1", {"n", "1234.5"}}, {"A2", {"n", "-7"}},        {"A3", {"s", "1234.5"}}, {"A4", {"s", "1 234"}},
        {"A5", {"s", "=1+1"}},   {"A6", {"s", "12\" pipe"}}, {"A7", {"n", "0.25"}},   {"A8", {"s", " 5"}},
        {"A9", {"s", "1,2,3"}},  {"A10", {"s", "-"}},        {"A11", {"s", "1E5"}},   {"A12", {"s", "=SUM(A1)"}},
    };
    EXPECT_EQ(readSheet(opened[0]), expected);
    EXPECT_TRUE(answers.messages().empty()) << "nothing was cut";
    EXPECT_EQ(controls::ReplaceDoubleQuotes(QStringLiteral("12\" труба")), QStringLiteral("12'' труба"));
}

TEST_F(GridExportTest, AnOverlongTextIsCutAndNamedInOneBoxAfterTheFileOpens)
{
    QTableWidget table(6, 3);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("до")));
    // Row and column count from zero here, so this cell is C5 in the sheet and R5C3 in the
    // message.
    table.setItem(4, 2, new QTableWidgetItem(QString(40000, QLatin1Char('x'))));
    // a pair of surrogates is never split at the cut
    table.setItem(5, 0, new QTableWidgetItem(QString(32766, QLatin1Char('y')) + QString::fromUtf8("\U0001F600z")));
    table.setItem(5, 1, new QTableWidgetItem(QStringLiteral("после")));
    controls::ExportStringGridToExcel(&table);
    ASSERT_EQ(opened.size(), 1) << "the export goes on past the long text";
    const auto cells = readSheet(opened[0]);
    EXPECT_EQ(cells.at("C5").text, QString(32767, QLatin1Char('x')));
    // The text has 32766 letters, a surrogate pair and a "z", 32769 units in all. Cutting at 32767
    // would keep half of the pair, so the cut moves back to 32766.
    EXPECT_EQ(cells.at("A6").text, QString(32766, QLatin1Char('y')));
    EXPECT_EQ(cells.at("B6").text, QStringLiteral("после"));
    EXPECT_EQ(cells.at("A1").text, QStringLiteral("до"));
    // Both cuts are named in one message, a line for each cell, so a table with many long texts
    // does not raise a box for each.
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messageTexts().front(), QStringLiteral("Текст ячейки R5C3 обрезан до 32 767 знаков\n"
                                                             "Текст ячейки R6C1 обрезан до 32 767 знаков"));

    // a text of exactly the limit goes whole, with no box
    QTableWidget exact(1, 1);
    exact.setItem(0, 0, new QTableWidgetItem(QString(32767, QLatin1Char('z'))));
    controls::ExportStringGridToExcel(&exact);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(readSheet(opened[1]).at("A1").text.size(), 32767);
    EXPECT_EQ(answers.messages().size(), 1u);
}

// The file is written: the message says where, and why it did not open.
TEST_F(GridExportTest, AFailedOpenSaysInRussianWhereTheFileIsAndThatNoProgramOpensIt)
{
    QTableWidget table(1, 1);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("12")));
    QString path;
    // Reports failure after noting the path, which the test needs to build the expected message.
    sys::setSpreadsheetOpener([&path](const QString &p) {
        path = p;
        return false;
    });
    try {
        controls::ExportStringGridToExcel(&table);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        ASSERT_FALSE(path.isEmpty());
        // The error concerns only the opening, so the file itself must already be complete on
        // disk.
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Таблица записана в файл ") + path
                      + QStringLiteral(", но открыть её нечем: не установлена программа для файлов .xlsx"));
    }
}

// ---------------------------------------------------------------------------

struct WordsCase
{
    const char *amount;
    const char *words;
    // The gender affects only the last group of three digits: 2 gives "две рубля", but 2000000
    // still gives "два миллиона". Thousands are feminine in any case, as in "одна тысяча".
    controls::TGender gender = controls::TGender::gdMale;
};

TEST(MoneyLabelTest, SpellsAmounts)
{
    rtl::FormatSettings &settings = rtl::formatSettings();
    const QChar separator = settings.decimalSeparator;
    settings.decimalSeparator = QLatin1Char('.');
    // The last digits choose the form of the unit: 21 takes "рубль" and 3 takes "рубля", but 11
    // and 112 take "рублей". The fraction is rounded to two digits and may carry into the whole
    // part, so 2.999 becomes 3 and 00. A negative amount that rounds to zero, such as -0.001,
    // loses its minus.
    const WordsCase cases[] = {
        {"1234.56", "одна тысяча двести тридцать четыре рубля 56 коп."},
        {"1000", "одна тысяча рублей 00 коп."},
        {"1000000", "один миллион рублей 00 коп."},
        {"2000000", "два миллиона рублей 00 коп.", controls::TGender::gdFemale},
        {"2", "две рубля 00 коп.", controls::TGender::gdFemale},
        {"1", "одно рубль 00 коп.", controls::TGender::gdAvg},
        {"11", "одиннадцать рублей 00 коп."},
        {"21", "двадцать один рубль 00 коп."},
        {"112", "сто двенадцать рублей 00 коп."},
        {"3.01", "три рубля 01 коп."},
        {"5.5", "пять рублей 50 коп."},
        // mended: the minus, a zero whole part and the rounding of the fraction
        {"-5", "минус пять рублей 00 коп."},
        {"0.5", "ноль рублей 50 коп."},
        {"0", "ноль рублей 00 коп."},
        {"2.999", "три рубля 00 коп."},
        {"1.235", "один рубль 24 коп."},
        {"-0.001", "ноль рублей 00 коп."},
    };
    TMoneyLabel label;
    for (const WordsCase &c : cases) {
        SCOPED_TRACE(c.amount);
        // One label serves all cases, so the gender is set every time; otherwise that of the
        // previous case would remain.
        label.SetGender(c.gender);
        label.SetMoneyNum(QString::fromUtf8(c.amount));
        EXPECT_EQ(label.text(), QString::fromUtf8(c.words));
    }
    label.SetGender(controls::TGender::gdMale);
    label.LargeFirstLetter = true;
    label.SetMoneyNum(QStringLiteral("1234.56"));
    EXPECT_TRUE(label.text().startsWith(QStringLiteral("Одна тысяча")));
    label.PointItem1 = QStringLiteral("копейка");
    label.SetLowCount(3);
    EXPECT_TRUE(label.text().endsWith(QStringLiteral("56 коп."))); // until MoneyNum is set again
    settings.decimalSeparator = QLatin1Char(',');
    label.SetLowCount(2);
    // The space between digit groups is accepted and the comma is read as the separator. The
    // fraction 50 takes the plural form, so the changed PointItem1 does not appear and the text
    // still ends in "коп."
    label.SetMoneyNum(QStringLiteral("1 234,50"));
    EXPECT_EQ(label.text(), QStringLiteral("Одна тысяча двести тридцать четыре рубля 50 коп."));
    settings.decimalSeparator = separator;
}

class MoneyUnitsTest : public GridCommandsTest
{};

TEST_F(MoneyUnitsTest, UnitsForEachKindOfMoney)
{
    rtl::FormatSettings &settings = rtl::formatSettings();
    const QChar separator = settings.decimalSeparator;
    settings.decimalSeparator = QLatin1Char('.');
    // A name is recognised whatever its case and with or without quotes. A number is taken as a
    // currency key, and an expression is evaluated first, so "1 + 2" gives key 3 and the euro
    // words. Tonnes use three fraction digits: 2.5 becomes two tonnes and 500 kilograms.
    const struct
    {
        QVariant money;
        const char *amount;
        const char *words;
    } cases[] = {
        {QStringLiteral("рубли"), "21.01", "Двадцать один рубль 01 копейка"},
        {QStringLiteral("'РУБЛИ'"), "3.05", "Три рубля 05 копеек"},
        {QStringLiteral("тонны"), "2.5", "две тонны 500 кг."},
        {QStringLiteral("ЧИСЛО"), "5.03", "Пять и 03 сотых"},
        {QString(), "1.01", "Один и 01 сотая"},
        {QVariant(2), "2.21", "Два доллара 21 цент"},
        {QStringLiteral("1 + 2"), "5", "Пять евро 00 евроцентов"},
        {QVariant(99), "5", "Пять  00 "}, // a currency without a row has no words
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.money.toString().toStdString());
        // A new label for each case, so no units are left over from the one before.
        TMoneyLabel label;
        controls::SetMoneyLabelUnits(label, c.money);
        label.SetMoneyNum(QString::fromUtf8(c.amount));
        EXPECT_EQ(label.text(), QString::fromUtf8(c.words));
    }
    TMoneyLabel label;
    // An expression that breaks off cannot be evaluated and has to throw, not fall back to some
    // default unit.
    EXPECT_THROW(controls::SetMoneyLabelUnits(label, QStringLiteral("1 +")), std::exception);
    settings.decimalSeparator = separator;
}

TEST_F(MoneyUnitsTest, FillPriceListRunsPerRowAndReopensAfterAFailure)
{
    exec(QStringLiteral("create table fill_log (cdmain integer, cdself integer, cdmaker integer, f integer)"));
    exec(QStringLiteral("create exception e_fill 'fill refused'"));
    // This procedure logs its arguments and raises the exception for key 3, which gives a fill
    // that fails after two good rows.
    exec(QStringLiteral("create or alter procedure movelisthowmany_fill (cdmainfrom integer, cdclientselffrom integer, "
                        "cdmanufacturerin integer, f integer) as begin "
                        "if (cdmainfrom = 3) then exception e_fill; "
                        "insert into fill_log values (:cdmainfrom, :cdclientselffrom, :cdmanufacturerin, :f); end"));
    openGrid();
    // Moves off the first row, so that the check at the end can tell a restored position from a
    // query that was merely reopened at its start.
    query->Next(); // on ID 2
    EXPECT_THROW(controls::FillPriceList(*query, QStringLiteral("ID"), QStringLiteral("QTY"), QStringLiteral("ID")),
                 data::Error);
    // the fill (the real one stood in for) stops at row 3; rows 1 and 2 keep what they wrote
    data::Query log(*db);
    log.setSQL(QStringLiteral("select cdmain, cdself, cdmaker, f from fill_log order by cdmain"));
    log.Open();
    ASSERT_EQ(log.RecordCount(), 2);
    log.First();
    // Row 1 passes ID 1, QTY 5 and ID 1 again, matching the three field names given in the call;
    // the last argument arrives as 0.
    EXPECT_EQ(log.Fields(0)->AsInteger(), 1);
    EXPECT_EQ(log.Fields(1)->AsInteger(), 5);
    EXPECT_EQ(log.Fields(2)->AsInteger(), 1);
    EXPECT_EQ(log.Fields(3)->AsInteger(), 0);
    log.Close();
    // The failure must not leave the query closed: it is active again and on ID 2, where it stood
    // before the call.
    EXPECT_TRUE(query->Active()); // reopened all the same, back on its row
    EXPECT_EQ(query->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

} // namespace
