/*
 * Checks the bytes written for a payment export in its several formats: fixed-width rows, key and
 * value blocks, %START blocks and numbered blocks. A test parses a few field lines into a
 * description, builds a table of cells by hand and passes both to the writer with the format name.
 * The description sets the order, widths and code page, and the table supplies the values. The
 * layout check is separate: it takes the format and the column names and returns an error text,
 * empty when the layout will do.
 */
#include "accounting/bank_exchange/plat_export_description.h"
#include "accounting/bank_exchange/plat_export_writer.h"

#include "shell/helpers/code_page_text.h"

#include <gtest/gtest.h>

namespace {

using accounting::PlatExportCell;
using accounting::PlatExportDescription;
using accounting::PlatExportTable;
using accounting::PlatExportWriter;

// A description of the given field lines in 866 (or WIN).
PlatExportDescription platDescription(const QString &fieldLines, bool win = false)
{
    QString error;
    // The text is encoded in 1251 whether or not WIN is asked for, since the word governs the
    // output and not the description file itself.
    const QString text =
        QStringLiteral("out.txt%1\nselect 1 from T\n\n").arg(win ? QStringLiteral(" WIN") : QString()) + fieldLines;
    const auto d = PlatExportDescription::parse(shell::toWin1251(text), QStringLiteral("d.txt"), error);
    EXPECT_TRUE(d) << error.toStdString();
    // A failed parse has already been reported above, so the test goes on with an empty
    // description instead of reading an empty optional.
    return d.value_or(PlatExportDescription());
}

// One row: name=text pairs; the display text is the text, NDS and NDS_P numbers too.
PlatExportTable platTable(const QList<QList<std::pair<QString, QString>>> &rows)
{
    // Column names come from the first row, and value(0) makes an empty table give none. Cells are
    // stored by position, so later rows must list their columns in the same order.
    PlatExportTable t;
    for (const auto &[name, text] : rows.value(0))
        t.names << name;
    for (const auto &row : rows) {
        QList<PlatExportCell> cells;
        // Text that is not a number gives 0 as the numeric value.
        for (const auto &[name, text] : row)
            cells << PlatExportCell{text, text, text.toDouble()};
        t.rows << cells;
    }
    return t;
}

QByteArray win(const QString &text)
{
    return shell::toWin1251(text);
}

TEST(PlatExportWriterTest, FixedWidthWritesBlanksResultValuesAndLiteralNames)
{
    // The $ field writes five blanks, num finds the column NUM whatever the case, and ИТОГО
    // matches no column, so its own name is written. CLIENT is cut at 12 characters, which drops
    // the closing quote of the first name. In the second row 123456 becomes 1234 at width 4 and 12
    // at width 2.
    const auto d = platDescription(QStringLiteral("NUM 4\n$ 5\nnum 2\nИТОГО 7\nCLIENT 12\n"));
    const auto t = platTable({{{"NUM", "12"}, {"CLIENT", "ООО «Ромашка»"}}, {{"NUM", "123456"}, {"CLIENT", "А"}}});
    // «» become '"' in 866, the literal name stays in 1251, values are cut
    // or filled to the width.
    const QByteArray expected = QByteArray("12  ") + "     " + "12" + win(QStringLiteral("ИТОГО  "))
                                + shell::toDos866(QStringLiteral("ООО \"Ромашка")) + "\r\n" + "1234" + "     " + "12"
                                + win(QStringLiteral("ИТОГО  ")) + shell::toDos866(QStringLiteral("А"))
                                + QByteArray(11, ' ') + "\r\n";
    EXPECT_EQ(PlatExportWriter::write(QStringLiteral("Сбербанк"), d, t), expected);
}

TEST(PlatExportWriterTest, KeyValueBlocksSetIsChargeByTheBudgetCode)
{
    // MISSING has no column and here yields no line at all, unlike the fixed-width format, which
    // writes the name. The x in is_charge is replaced: 1 when CHARGE_KBK holds a code, 0 when it
    // is blank.
    const auto d = platDescription(QStringLiteral("NUM 3\nIS_CHARGE 1\nMISSING 4\nNAME 6\n"), true);
    const auto t = platTable({{{"NUM", "7"}, {"is_charge", "x"}, {"CHARGE_KBK", "18210"}, {"NAME", "Ёлка"}},
                              {{"NUM", "8"}, {"is_charge", "x"}, {"CHARGE_KBK", " "}, {"NAME", "Ёлка"}}});
    // The header is written once, an empty line stands before each block, and the keys take the
    // spelling of the description, not of the query.
    const QByteArray expected = "Content-Type=doc/payment\r\n\r\nNUM=7  \r\nIS_CHARGE=1\r\nNAME=" + win("Ёлка  ")
                                + "\r\n\r\nNUM=8  \r\nIS_CHARGE=0\r\nNAME=" + win("Ёлка  ") + "\r\n";
    EXPECT_EQ(PlatExportWriter::write(QStringLiteral("1"), d, t), expected);
}

TEST(PlatExportWriterTest, StartBlocksSplitInnAndKppAndAddTheVatText)
{
    const auto d = platDescription(QStringLiteral("SENDINN 12\nSENDKPP 9\nRECVINN 12\nRECVKPP 9\n"
                                                  "SENDCITY 10\nRECVCITY 10\nMEMO 60\nLONGNAME 2\n"),
                                   true);
    // The sender's KPP is empty, so it is taken from behind the slash in SENDINN, which keeps the
    // part before it. RECVINN has nothing behind its slash and stays whole, with RECVKPP coming
    // from its own column. A leading "г. " is dropped from a city, but the final dot of the other
    // one stays.
    const auto t = platTable({{{"SENDINN", "7701234567/770101001"},
                               {"SENDKPP", ""},
                               {"RECVINN", "7702222222/"},
                               {"RECVKPP", "770201001"},
                               {"SENDCITY", "г. Москва"},
                               {"RECVCITY", "Тверь."},
                               {"MEMO", "Оплата"},
                               {"LONGNAME", "ab"},
                               {"NDS_P", "20"},
                               {"NDS", "1500"},
                               {"cdDocum", "4711"}}});
    // Names are filled to 8 characters before the colon. Line breaks count towards the memo's 60:
    // the text with its breaks takes 46, so 14 blanks follow. The lines from NALTYPE to F_NUMBER
    // are added by the format without being in the description, with NALPROC showing NDS_P and
    // F_NUMBER showing cdDocum.
    const QByteArray expected =
        "%START01\r\n"
        "SENDINN : 7701234567  \r\n"
        "SENDKPP : 770101001\r\n"
        "RECVINN : 7702222222/ \r\n"
        "RECVKPP : 770201001\r\n"
        "SENDCITY: "
        + win("Москва    ") + "\r\nRECVCITY: " + win("Тверь.    ") + "\r\nMEMO    : "
        + win(QStringLiteral("Оплата\r\r\n\r\r\nВ т.ч. НДС 20% 1500 руб. 00 коп.\r\n").leftJustified(60))
        + "\r\n"
          "LONGNAME: ab\r\n"
          "NALTYPE : 4 \r\n"
          "NALPROC : 20  \r\n"
          "SENDTYPE: 2 \r\n"
          "STATUS  : 4 \r\n"
          "NUMOPER : 0         \r\n"
          "DOCTYPE : 0 \r\n"
          "F_NUMBER: 4711\r\n"
          "%END01  \r\n";
    EXPECT_EQ(PlatExportWriter::write(QStringLiteral("2"), d, t), expected);
}

TEST(PlatExportWriterTest, MemoSeparatorsAndNoVatInBothCodePages)
{
    const auto row = platTable(
        {{{"SENDINN", ""}, {"RECVINN", ""}, {"MEMO", "Оплата"}, {"NDS_P", "0"}, {"NDS", "0"}, {"cdDocum", "1"}}});
    // The H and C of this text are Latin letters and only the Д is Cyrillic, which the byte checks
    // below confirm.
    const QString memo = QStringLiteral("Оплата") + QStringLiteral("HДC не облагается");
    // Cuts the memo out of the output: 10 is the length of the label with its colon and blank, and
    // 2 drops the CR LF before NALTYPE. It relies on MEMO being the last field of the description.
    // Searching for NALTYPE and not for a line end keeps breaks inside the memo.
    const auto memoLine = [](const QByteArray &out) {
        const qsizetype from = out.indexOf("MEMO    : ") + 10;
        return out.mid(from, out.indexOf("NALTYPE") - from - 2);
    };
    // Both switches leave the separators out, in any case.
    const QByteArray winOut = PlatExportWriter::write(
        QStringLiteral("2"), platDescription(QStringLiteral("MEMO 30 nocrbnds NoCrAnds\n"), true), row);
    EXPECT_EQ(memoLine(winOut), win(memo.leftJustified(30)));
    // The literal is split because a hex escape takes in every hex digit that follows, so the C
    // would become part of the number. Offset 6 skips the six letters of Оплата.
    EXPECT_EQ(memoLine(winOut).mid(6, 3), QByteArray("H\xC4"
                                                     "C"));
    const QByteArray dosOut =
        PlatExportWriter::write(QStringLiteral("2"), platDescription(QStringLiteral("MEMO 30 NOCRBNDS\n")), row);
    // With NOCRBNDS alone the breaks before the VAT text go, but the CR LF after it stays and
    // counts towards the 30.
    EXPECT_EQ(memoLine(dosOut), shell::toDos866((memo + QStringLiteral("\r\n")).leftJustified(30)));
    EXPECT_EQ(memoLine(dosOut).mid(6, 3), QByteArray("H\x84"
                                                     "C"));
}

TEST(PlatExportWriterTest, NumberedBlocksInBothKinds)
{
    // NONE has no column and leaves no line in the block. B shows both the cut, xyz to xy, and the
    // dash that becomes a plain hyphen in 866.
    const auto d = platDescription(QStringLiteral("A 3\nNONE 2\nB 2\n"));
    const auto t = platTable({{{"A", "1"}, {"B", "xyz"}}, {{"A", "2"}, {"B", "—"}}});
    EXPECT_EQ(PlatExportWriter::write(QStringLiteral("3"), d, t),
              QByteArray("#1|PayDocRuAE\r\n1  \r\nxy\r\n;end\r\n#2|PayDocRuAE\r\n2  \r\n- \r\n;end\r\n"));
    // The other kind differs in the heading; 15 bytes cover just that line with its CR LF.
    EXPECT_EQ(PlatExportWriter::write(QStringLiteral("PayDocRuXE"), d, t).left(15), QByteArray("#1|PayDocRuXE\r\n"));
}

TEST(PlatExportWriterTest, LayoutsAreCheckedBeforeAnythingIsWritten)
{
    const QStringList plain{QStringLiteral("A")};
    // The format name must match exactly: a trailing blank or a small first letter is enough to be
    // refused, and the message quotes the name as given.
    EXPECT_EQ(PlatExportWriter::checkLayout(QStringLiteral("1 "), plain),
              QStringLiteral("Неизвестный формат выгрузки «1 »"));
    EXPECT_EQ(PlatExportWriter::checkLayout(QStringLiteral("сбербанк"), plain),
              QStringLiteral("Неизвестный формат выгрузки «сбербанк»"));
    EXPECT_TRUE(PlatExportWriter::checkLayout(QStringLiteral("Сбербанк"), plain).isEmpty());
    EXPECT_TRUE(PlatExportWriter::checkLayout(QStringLiteral("3"), plain).isEmpty());
    // Format 1 needs CHARGE_KBK because the IS_CHARGE value is worked out from it. Column names,
    // unlike format names, are matched in any case.
    EXPECT_EQ(PlatExportWriter::checkLayout(QStringLiteral("1"), plain),
              QStringLiteral("Формат выгрузки «1»: в запросе нет поля CHARGE_KBK"));
    EXPECT_TRUE(PlatExportWriter::checkLayout(QStringLiteral("1"), {QStringLiteral("charge_kbk")}).isEmpty());
    // Four of the columns that format 2 requires; without the fifth, cdDocum, the layout is
    // refused, and adding it in capitals is enough.
    const QStringList start{QStringLiteral("SENDINN"), QStringLiteral("RECVINN"), QStringLiteral("NDS_P"),
                            QStringLiteral("NDS")};
    EXPECT_EQ(PlatExportWriter::checkLayout(QStringLiteral("2"), start),
              QStringLiteral("Формат выгрузки «2»: в запросе нет поля cdDocum"));
    EXPECT_TRUE(
        PlatExportWriter::checkLayout(QStringLiteral("2"), start + QStringList{QStringLiteral("CDDOCUM")}).isEmpty());
    // An unknown format gives empty output from write itself, so a caller gets the reason only
    // from checkLayout.
    EXPECT_TRUE(PlatExportWriter::write(QStringLiteral("9"), platDescription(QStringLiteral("A 1\n")),
                                        platTable({{{"A", "1"}}}))
                    .isEmpty());
}

} // namespace
