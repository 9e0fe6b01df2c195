/*
 * Tests the template class by round trip: a workbook is put together in memory as a zip package,
 * loaded, filled, saved and loaded again. The saved package is also opened directly, because the
 * cell getters cannot show styles, element order or the untouched second sheet. Templates that
 * cannot be used must make Load return false with a message and leave Save with nothing to give.
 */
#include "platform/system/xlsx_template.h"
#include "platform/system/zip_package.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A small template: one sheet whose cell B2 holds a styled label and C3 an
// empty styled cell, a second sheet that must stay as it is.
QByteArray makeTemplate()
{
    sys::ZipPackage p;
    p.setEntry(QStringLiteral("[Content_Types].xml"), "<Types/>");
    p.setEntry(QStringLiteral("xl/workbook.xml"),
               "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
               "<sheet name=\"Форма\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"Второй\" sheetId=\"2\" "
               "r:id=\"rId8\"/></sheets></workbook>");
    // The first sheet has the id rId7, listed second here. A reader that took the first
    // relationship instead of following the id would fill sheet2.xml.
    p.setEntry(QStringLiteral("xl/_rels/workbook.xml.rels"),
               "<Relationships><Relationship Id=\"rId8\" Target=\"worksheets/sheet2.xml\"/>"
               "<Relationship Id=\"rId7\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId9\" Type=\"http://x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
               "</Relationships>");
    // B2 has the type s and the value 0, so its text is entry 0 of this table.
    p.setEntry(QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>Метка</t></si></sst>");
    p.setEntry(QStringLiteral("xl/worksheets/sheet1.xml"),
               "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
               "<row r=\"2\"><c r=\"B2\" s=\"1\" t=\"s\"><v>0</v></c></row>"
               "<row r=\"3\"><c r=\"C3\" s=\"4\"/></row></sheetData></worksheet>");
    p.setEntry(QStringLiteral("xl/worksheets/sheet2.xml"), "<worksheet><sheetData/></worksheet>");
    return p.write();
}

TEST(XlsxTemplateTest, CellsAreWrittenTypedIntoTheFirstSheetKeepingTheirStyles)
{
    sys::TXlsxTemplate t;
    QString error;
    ASSERT_TRUE(t.Load(makeTemplate(), &error)) << error.toStdString();
    EXPECT_EQ(t.CellText(2, 2), QStringLiteral("Метка"));
    // Arguments are row, then column. Text that starts with an equals sign must stay text and not
    // become a formula, and the markup characters must survive the XML.
    t.SetText(3, 3, QStringLiteral("=1+1 <&> «текст»"));
    // Row 3 holds only C3, so A3 has to be inserted before it.
    t.SetNumber(3, 1, 1234.5);
    // The template has no rows 1 and 5: one must be added before row 2, the other after row 3.
    // Column 27 is the first with two letters, AA.
    t.SetText(1, 27, QStringLiteral("AA1"));
    t.SetNumber(5, 2, -0.25);
    // Rows count from 1, so row 0 is ignored without an error and the Save below still succeeds.
    t.SetText(0, 1, QStringLiteral("outside")); // nothing written
    const QByteArray saved = t.Save(&error);
    ASSERT_FALSE(saved.isEmpty()) << error.toStdString();

    sys::TXlsxTemplate back;
    ASSERT_TRUE(back.Load(saved, &error)) << error.toStdString();
    const struct
    {
        int row, column;
        const char *text;
        bool number;
    } cells[] = {{2, 2, "Метка", false}, {3, 3, "=1+1 <&> «текст»", false},
                 {3, 1, "1234.5", true}, {1, 27, "AA1", false},
                 {5, 2, "-0.25", true},  {4, 4, "", false}};
    // Cell 4, 4 was never written: a missing cell reads as empty text and is not a number.
    for (const auto &c : cells) {
        EXPECT_EQ(back.CellText(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
        EXPECT_EQ(back.CellIsNumber(c.row, c.column), c.number) << c.row << "," << c.column;
    }
    const std::optional<sys::ZipPackage> package = sys::ZipPackage::read(saved);
    ASSERT_TRUE(package);
    // The pattern below uses lookaheads, so r and s may stand in either order within the cell's
    // tag.
    const QByteArray sheet = package->entry(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The template's style of C3 stays on the filled cell.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c(?=[^>]* r=\"C3\")(?=[^>]* s=\"4\")[^>]*>"))
                    .match(QString::fromUtf8(sheet))
                    .hasMatch())
        << sheet.toStdString();
    // Cells stay in column order within their row, rows in row order.
    EXPECT_LT(sheet.indexOf("r=\"A3\""), sheet.indexOf("r=\"C3\""));
    EXPECT_LT(sheet.indexOf("<row r=\"1\""), sheet.indexOf("<row r=\"2\""));
    EXPECT_EQ(package->entry(QStringLiteral("xl/worksheets/sheet2.xml")), "<worksheet><sheetData/></worksheet>");
    // Column 53 is 2 times 26 plus 1, hence B and then A; the row number follows the letters.
    EXPECT_EQ(sys::TXlsxTemplate::CellName(23, 53), QStringLiteral("BA23"));
}

TEST(XlsxTemplateTest, OldBinaryAndBrokenTemplatesAreRefused)
{
    // The signature of an OLE compound file, the container of old .xls workbooks, gets a message
    // of its own instead of the one for damage.
    const QByteArray ole = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0');
    QByteArray truncated = makeTemplate();
    // A zip archive keeps its directory at the end, so the cut breaks the package although its
    // beginning is intact.
    truncated.chop(40);
    sys::ZipPackage noSheet;
    // This package is a readable zip, so the refusal has to come from the workbook's empty sheet
    // list.
    noSheet.setEntry(QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook>");
    const struct
    {
        QByteArray bytes;
        const char *start;
    } cases[] = {{ole, "Шаблон формы хранится в формате, который эта версия не читает (нужен .xlsx)"},
                 {"not a zip at all", "Шаблон повреждён и не читается: "},
                 {truncated, "Шаблон повреждён и не читается: "},
                 {noSheet.write(), "Шаблон повреждён и не читается: в книге нет листов"},
                 {QByteArray(), "Шаблон повреждён и не читается: "}};
    // Only the start of each message is compared, which leaves the detail after the colon free;
    // the case without sheets pins that detail too.
    for (const auto &c : cases) {
        sys::TXlsxTemplate t;
        QString error;
        EXPECT_FALSE(t.Load(c.bytes, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.start))) << error.toStdString();
        EXPECT_TRUE(t.Save(&error).isEmpty());
    }
}

} // namespace
