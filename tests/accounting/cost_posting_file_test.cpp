/*
 * Checks the reader of fixed-width cost posting files: splitting the content into numbered lines,
 * slicing each by position, reading the sum, and keeping only the lines an account mask lets
 * through. Content goes in through setBytes or setText, and setMask then decides what lines() and
 * texts() give; ReadLine and ParseSum need no file and are tested alone. A malformed line is not
 * dropped but carries an error text and no sum.
 */
#include "accounting/cost_posting/cost_posting_file.h"

#include "shell/helpers/code_page_text.h"
#include "tests/accounting/cost_posting_rows.h"

#include <gtest/gtest.h>

namespace {

using accounting::CostPostingFile;
using accounting::CostPostingLine;

using accountingtest::costRow;

TEST(CostPostingFileTest, SlicesEachNonBlankLineAtItsPositionsKeepingFileNumbers)
{
    CostPostingFile file;
    const QString text = costRow("А1", "2001", "6001", "12", "1234,50", "001") + QStringLiteral("\r\n   \n")
                         + costRow("Б2", "2601", "6001", "", "10.5", "") + QStringLiteral("\r")
                         + costRow("", "44", "60", "7", "3", "");
    // Windows-1251 holds a Cyrillic letter in one byte. Slicing has to go by characters of that
    // text, or "А1" would shift every field after it.
    ASSERT_TRUE(file.setBytes(shell::toWin1251(text + QStringLiteral("\r\n"))));
    ASSERT_EQ(file.lines().size(), 3);
    const CostPostingLine &a = file.lines().at(0);
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(a.code, QStringLiteral("А1")) << "a Cyrillic letter is one position";
    EXPECT_EQ(a.debet, QStringLiteral("2001"));
    EXPECT_EQ(a.debetAnalytical, QStringLiteral("001"));
    EXPECT_EQ(a.credit, QStringLiteral("6001"));
    EXPECT_EQ(a.pack, QStringLiteral("12"));
    // Checked before the dereference below, because an empty optional has no value to read.
    ASSERT_TRUE(a.summa);
    EXPECT_DOUBLE_EQ(*a.summa, 1234.5);
    EXPECT_EQ(file.lines().at(1).number, 3) << "the blank line counts in the numbering";
    EXPECT_DOUBLE_EQ(file.lines().at(1).summa.value_or(0), 10.5);
    EXPECT_EQ(file.lines().at(2).number, 4) << "a lone CR ends a line";
    EXPECT_EQ(file.lines().at(2).debet, QStringLiteral("44"));
}

TEST(CostPostingFileTest, SumsReadWithCommaOrPointAndNothingElse)
{
    // Spaces around the number are allowed, but not inside it. A comma and a point together are
    // refused, so "1,234.50" is never taken for a grouped thousand, and neither an exponent nor a
    // doubled sign is read.
    const struct
    {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"1234,50", 1234.5}, {"1234.50", 1234.5},        {"  12  ", 12.0},       {"-5,25", -5.25},
        {",5", 0.5},         {"1,234.50", std::nullopt}, {"12a4", std::nullopt}, {"1 234", std::nullopt},
        {"", std::nullopt},  {",", std::nullopt},        {"1e5", std::nullopt},  {"--1", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<double> v = CostPostingFile::ParseSum(QString::fromUtf8(c.text));
        EXPECT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v && c.value) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

TEST(CostPostingFileTest, RefusalsNameTheLineAndPositions)
{
    // Positions are counted from 1, so the tab after "01200" is at position 6. "1234.56" is
    // right-aligned and fills positions 29 to 35: cut to 31 characters it leaves "123", which
    // looks like a valid sum. That is why the length has to be checked before the sum is read.
    const struct
    {
        QString line;
        const char *error;
    } cases[] = {
        {costRow("01", "2001", "6001", "", "12a4", ""), "Строка 3, позиции 20-35 (сумма): «12a4» — не число"},
        {costRow("01", "2001", "6001", "", "", ""), "Строка 3, позиции 20-35 (сумма): пусто"},
        {QStringLiteral("01200\t   6001    100"), "Строка 3, позиция 6: недопустимый символ"},
        {QStringLiteral("01"), "Строка 3: 2 символов вместо 35, строка обрезана (сумма в позициях 20-35)"},
        // Cut inside the right-aligned sum: read before as 1234.50, 123.00, 1.00.
        {costRow("01", "2001", "6001", "", "1234.56", "").left(34),
         "Строка 3: 34 символов вместо 35, строка обрезана (сумма в позициях 20-35)"},
        {costRow("01", "2001", "6001", "", "1234.56", "").left(31),
         "Строка 3: 31 символов вместо 35, строка обрезана (сумма в позициях 20-35)"},
        {costRow("01", "2001", "6001", "", "1234.56", "").left(29),
         "Строка 3: 29 символов вместо 35, строка обрезана (сумма в позициях 20-35)"},
    };
    for (const auto &c : cases) {
        // The 3 is only the line number to be quoted in the error.
        const CostPostingLine line = CostPostingFile::ReadLine(c.line, 3);
        EXPECT_EQ(line.error, QString::fromUtf8(c.error)) << c.line.toStdString();
        EXPECT_FALSE(line.summa) << c.line.toStdString();
    }
}

TEST(CostPostingFileTest, MaskKeepsLinesWhoseCharactersFromThreeOnMatchItsFilledPositions)
{
    CostPostingFile file;
    file.setText(QStringList{costRow("01", "6001", "5101", "", "1", ""), costRow("02", "2001", "6001", "", "2", ""),
                             costRow("03", "60", "51", "", "3", ""), QStringLiteral("0")}
                     .join(QLatin1Char('\n')));
    // The mask's first character stands over position 3 of the line, right after the code. "60"
    // therefore keeps rows 01 and 03, and the short line "0" makes the third.
    file.setMask(QStringLiteral("60       "));
    EXPECT_EQ(file.texts().size(), 3);
    EXPECT_EQ(file.lines().at(0).code, QStringLiteral("01"));
    EXPECT_EQ(file.lines().at(1).code, QStringLiteral("03"));
    // Filled only at its third and fourth places, the mask tests positions 5 and 6: 6001 and 2001
    // pass, while the two-digit account 60 does not.
    file.setMask(QStringLiteral("  01     "));
    ASSERT_EQ(file.lines().size(), 3) << "a blank position takes any character";
    EXPECT_EQ(file.lines().at(1).code, QStringLiteral("02"));
    file.setMask(QStringLiteral("         "));
    EXPECT_EQ(file.lines().size(), 4) << "a blank mask keeps every line, the short one as well";
}

// A last line cut shorter than the mask reaches is no line of another
// account: with a mask as without one it stays, and refuses the file with its
// number instead of leaving the load one posting short.
TEST(CostPostingFileTest, ALineCutShorterThanTheMaskRefusesTheFileWithItsNumber)
{
    const QString whole = costRow("01", "6001", "5101", "", "1500,00", "");
    // The cuts end before the mask begins, inside it, and twice beyond it but short of the full 35
    // positions.
    for (const QString &cut : {QStringLiteral("01"), QStringLiteral("0160"), whole.left(20), whole.left(34)}) {
        CostPostingFile file;
        file.setText(whole + QLatin1Char('\n') + costRow("02", "6001", "5101", "", "20", "") + QLatin1Char('\n') + cut);
        for (const QString &mask :
             {QStringLiteral("         "), QStringLiteral("6001     "), QStringLiteral("60       ")}) {
            // The mask is changed on a file already loaded, so the lines are filtered anew from
            // the full text each time. Both whole rows begin with 6001 and pass all three masks,
            // which leaves the cut line at index 2.
            file.setMask(mask);
            ASSERT_EQ(file.lines().size(), 3) << cut.toStdString() << " / " << mask.toStdString();
            EXPECT_TRUE(
                file.lines().at(2).error.startsWith(QStringLiteral("Строка 3: %1 символов вместо 35").arg(cut.size())))
                << file.lines().at(2).error.toStdString();
        }
    }
}

TEST(CostPostingFileTest, RefusesAFileOverSixteenMebibytes)
{
    CostPostingFile file;
    // One byte over the limit, the smallest size that must be refused.
    const QByteArray big(CostPostingFile::kMaxBytes + 1, 'x');
    EXPECT_FALSE(file.setBytes(big));
    // The same object accepts a file after a refusal; content of nothing but spaces is valid and
    // gives no lines.
    EXPECT_TRUE(file.setBytes(QByteArray(16, ' ')));
    EXPECT_TRUE(file.lines().isEmpty());
}

} // namespace
