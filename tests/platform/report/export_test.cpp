/*
 * Exports and prints one small prepared report and checks the files that result. The fixture
 * prepares the report from two rows in memory and gives a temporary folder; the tests then pick a
 * filter by name, write into that folder and read the file back. CSV, text and HTML are compared
 * as text, PNG by its size in pixels, and PDF through the command-line tools pdftotext and
 * pdfinfo, which must be installed where the tests run. Printing is checked the same way, with a
 * QPrinter that writes PDF.
 */
#include "platform/report/export_filter.h"
#include "platform/report/memory_source.h"
#include "platform/report/preview_window.h"
#include "platform/report/report_printer.h"
#include "tests/platform/report/report_fixture.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Holds a report that is already prepared when a test body starts, together with its rows and the
// folder for output. The tests export the same pages in different ways, so a change to the layout
// or rows here affects the expectations of them all.
class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout has one of each kind of object an exporter must deal with: texts, a picture
        // and a check box. The check box takes its state from a comparison, true for 1234.5 and
        // false for 10.
        module = loadModule(QStringLiteral(R"(<module><report name="R"><page>
          <band kind="reportTitle" name="T" height="10"><text name="Title" width="190" height="8" size="14" bold="true">Список клиентов</text>
            <picture name="Logo" left="180" width="8" height="8">iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==</picture></band>
          <band kind="masterData" name="MD" height="6" source="Src" newPageAfter="false">
            <text name="Name" width="100" height="6" frame="all">[Src.NAME]</text>
            <text name="Sum" left="100" width="40" height="6" align="right" frame="all" format="#,##0.00">[Src.SUMMA]</text>
            <checkbox name="Big" left="142" width="6" height="6" value="[Src.SUMMA] > 100"/>
          </band></page></report></module>)"));
        // The quotes in the first name and the angle brackets in the second are there for the
        // escaping rules of CSV and HTML.
        src.appendRow({QStringLiteral("ООО \"Ромашка\""), 1234.5});
        src.appendRow({QStringLiteral("ИП Иванов <И.И.>"), 10.0});
        Report &r = firstReport(*module);
        r.addSource(QStringLiteral("Src"), &src);
        ASSERT_TRUE(r.prepare());
    }

    // The file is opened without QIODevice::Text, so line ends come back as written and the CSV
    // test can check for \r\n.
    QString read(const QString &name) const
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    // Looks the filter up by name and exports into the temporary folder. The name must be one that
    // is registered, since the result of find() is dereferenced directly; on failure the message
    // is left in error.
    bool exportAs(const QString &filter, const QString &name, QString &error)
    {
        return ExportFilters::exportReport(*ExportFilters::find(filter), firstReport(*module).preparedReport(),
                                           dir.filePath(name), error);
    }

    std::unique_ptr<Module> module;
    // The names stand in the same order as the values passed to appendRow(), and the bands refer
    // to them as Src.NAME and Src.SUMMA.
    MemorySource src{{QStringLiteral("NAME"), QStringLiteral("SUMMA")}};
    QTemporaryDir dir;
};

} // namespace

namespace {

// Returns the text of a PDF as pdftotext sees it. The last argument "-" sends the output to
// standard output instead of a file, and -layout keeps texts of one row side by side. The tool
// gets 30 seconds.
QString pdfText(const QString &file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

TEST_F(ExportTest, PdfHoldsTheReportsText)
{
    QString error;
    ASSERT_TRUE(exportAs(QStringLiteral("pdf"), QStringLiteral("clients.pdf"), error)) << error.toStdString();
    const QString text = pdfText(dir.filePath(QStringLiteral("clients.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Список клиентов"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ООО \"Ромашка\""))) << text.toStdString();
    // The thousands separator is a no-break space in the report, but text extracted from a PDF may
    // hold an ordinary space, so both are accepted.
    EXPECT_TRUE(text.contains(QStringLiteral("1\u00A0234,50")) || text.contains(QStringLiteral("1 234,50")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10,00"))) << text.toStdString();
}

TEST_F(ExportTest, TextCsvAndHtmlKeepRowsAndEscapeTheirTexts)
{
    QString error;
    ASSERT_TRUE(exportAs(QStringLiteral("csv"), QStringLiteral("out.csv"), error));
    // The title makes a record of its own, fields are quoted with inner quotes doubled, and the
    // separator is a semicolon, which keeps the decimal comma clear of it. The picture and check
    // boxes add no fields.
    EXPECT_EQ(read(QStringLiteral("out.csv")),
              QStringLiteral("\"Список клиентов\"\r\n\"ООО \"\"Ромашка\"\"\";\"1\u00A0234,50\"\r\n"
                             "\"ИП Иванов <И.И.>\";\"10,00\"\r\n"));
    // The same filter built with a tab as its separator, without going through the lookup by name.
    ASSERT_TRUE(ExportFilters::exportReport(*ExportFilters::csv(QLatin1Char('\t')),
                                            firstReport(*module).preparedReport(),
                                            dir.filePath(QStringLiteral("tab.csv")), error));
    EXPECT_TRUE(read(QStringLiteral("tab.csv")).contains(QStringLiteral("\"ИП Иванов <И.И.>\"\t\"10,00\"")));

    ASSERT_TRUE(exportAs(QStringLiteral("text"), QStringLiteral("out.txt"), error));
    const QStringList lines = read(QStringLiteral("out.txt")).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("     ООО \"Ромашка\"")));
    EXPECT_TRUE(lines[1].trimmed().endsWith(QStringLiteral("1\u00A0234,50")));
    // The sum must stand in a column of its own, well to the right, and not directly behind the
    // name: its text starts at 100 mm or further on the page.
    EXPECT_EQ(lines[1].indexOf(QStringLiteral("1\u00A0234")) > 40, true);

    ASSERT_TRUE(exportAs(QStringLiteral("html"), QStringLiteral("out.html"), error));
    const QString html = read(QStringLiteral("out.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("ИП Иванов &lt;И.И.&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<И.И.>")));
    // The logo is embedded in the page as a data URI, once, as the title band is printed once.
    EXPECT_EQ(html.count(QStringLiteral("data:image/png;base64,")), 1);
    EXPECT_EQ(html.count(QStringLiteral("&#9745;")), 1); // 1 234,50 is over 100, 10,00 is not
    EXPECT_EQ(html.count(QStringLiteral("&#9744;")), 1);
}

TEST_F(ExportTest, PngWritesOneFileAPageAndTheHookHearsOfEachExport)
{
    QStringList exported;
    // The hook is shared by all exports and captures a local list by reference, so it is removed
    // below before the list goes out of scope.
    ExportFilters::setAfterExport([&](const QString &file) { exported << file; });
    QString error;
    ASSERT_TRUE(exportAs(QStringLiteral("png"), QStringLiteral("page.png"), error));
    QImage image(dir.filePath(QStringLiteral("page.png")));
    // 210 / 25.4 * 150 is 1240.16, so the expected width is rounded up to a whole pixel.
    EXPECT_EQ(image.width(), 1241); // 210 mm at 150 dpi
    // A folder that does not exist: the export fails with a message and the hook stays silent.
    EXPECT_FALSE(exportAs(QStringLiteral("csv"), QStringLiteral("no/such/folder/x.csv"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(exportAs(QStringLiteral("pdf"), QStringLiteral("no/such/folder/x.pdf"), error));
    ExportFilters::setAfterExport({});
    // One successful export and two failed ones leave a single entry, the full path of the PNG.
    EXPECT_EQ(exported, QStringList{dir.filePath(QStringLiteral("page.png"))});
}

TEST_F(ExportTest, PrintingFromThePreviewPrintsEveryPageAndTellsTheReport)
{
    Report &r = firstReport(*module);
    int printed = 0;
    // The handler counts its calls; one printTo() must tell the report exactly once.
    r.setPrintHandler([&] { ++printed; });
    PreviewWindow window;
    window.setReport(&r);
    QPrinter printer(QPrinter::HighResolution);
    // Output goes to a PDF file, so no real printer is needed and the result can be read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(window.printTo(printer));
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("printed.pdf"))).contains(QStringLiteral("ИП Иванов <И.И.>")));
}

TEST_F(ExportTest, PaperChosenInPageSetupIsKeptAndPagesAreFittedOntoIt)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("a5.pdf")));
    // A5 is 148 by 210 mm, while the report's page is 210 mm wide, so the pages can only fit if
    // they are scaled down.
    printer.setPageSize(QPageSize(QPageSize::A5));
    ASSERT_TRUE(ReportPrinter::print(firstReport(*module).preparedReport(), printer, true));
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("a5.pdf"))});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // pdfinfo gives the page size along with the name of the paper. Finding A5 shows that printing
    // did not put the report's own size back on the printer.
    EXPECT_TRUE(info.contains(QStringLiteral("(A5)"))) << info.toStdString();
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("a5.pdf"))).contains(QStringLiteral("Список клиентов")));
}
