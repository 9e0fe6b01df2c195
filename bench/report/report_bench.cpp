// A list report over 10 000 rows (about 200 pages) prepared and exported to
// PDF, against the same rows written straight to a QPdfWriter with QPainter
// (the floor), side by side in one run.
#include "platform/report/export_filter.h"
#include "platform/report/memory_source.h"
#include "platform/report/module.h"
#include "platform/report/page_renderer.h"
#include "platform/report/report.h"
#include "platform/report/value.h"
#include "platform/rtl/number_format.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times two ways of turning one in-memory list into a PDF and prints how many times slower the
// report engine is than plain painting. The rows are built once and both passes read that same
// source, so each pass has to start from its first row. In every round the engine pass runs first,
// then the floor pass, each into its own file in a temporary directory. The lowest time of each
// kind over the rounds goes into the closing RESULT line.
constexpr int kRows = 10000;
constexpr double kRowHeight = 5.0;
// Millimetres, repeating the margins and band heights written in kBody. The floor pass lays out
// its pages from these, so a change in one place must be made in the other or the passes no longer
// do the same work.
constexpr double kTop = 10, kBottom = 10, kLeft = 10, kHeader = 8, kFooter = 6;

const char *kBody = R"(<module><report name="List" tag="2" title="Список">
 <page width="210" height="297" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
  <band kind="pageHeader" name="PH" height="8"><text name="Head" width="190" height="8" size="11" bold="true">Ведомость остатков</text></band>
  <band kind="masterData" name="Row" height="5" source="Rows">
   <text name="N" width="15" height="5" align="right" size="9">[Rows.N]</text>
   <text name="Name" left="17" width="100" height="5" size="9">[Rows.NAME]</text>
   <text name="Qty" left="120" width="30" height="5" align="right" size="9" format="#,##0.000">[Rows.QTY]</text>
   <text name="Sum" left="150" width="40" height="5" align="right" size="9" format="#,##0.00">[Rows.SUMMA]</text>
  </band>
  <band kind="pageFooter" name="PF" height="6"><text name="Page" width="190" height="6" align="right" size="8">Страница [PAGE#]</text></band>
 </page></report></module>)";

// Numbers are stored as numbers, not text, so both passes pay for formatting them: row 1 holds
// 0.125 and 17.35, row 10 000 holds 1250 and 173500.
report::MemorySource makeRows()
{
    report::MemorySource rows(
        {QStringLiteral("N"), QStringLiteral("NAME"), QStringLiteral("QTY"), QStringLiteral("SUMMA")});
    for (int i = 1; i <= kRows; ++i)
        rows.appendRow({i, QStringLiteral("Товар номер %1, упаковка").arg(i), i * 0.125, i * 17.35});
    return rows;
}

// Returns the milliseconds from loading the module to the finished export, or -1 when preparing or
// exporting fails; pages is set only on success.
double enginePass(report::MemorySource &rows, const QString &file, int &pages, double &prepareMs)
{
    QElapsedTimer timer;
    timer.start();
    report::Module module;
    module.load(QByteArray(kBody));
    report::Report &r = *module.reports().front();
    r.addSource(QStringLiteral("Rows"), &rows);
    if (!r.prepare())
        return -1;
    // Read from the running clock, so it covers loading as well as preparing, and the total
    // returned below includes it.
    prepareMs = double(timer.nsecsElapsed()) / 1e6;
    QString error;
    if (!report::ExportFilters::exportReport(*report::ExportFilters::find(QStringLiteral("pdf")), r.preparedReport(),
                                             file, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return -1;
    }
    pages = r.preparedReport().pageCount();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The same texts at the same places, drawn directly.
double floorPass(report::MemorySource &rows, const QString &file, int &pages)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(file);
    writer.setResolution(1200);
    // With zero margins the painter's origin is the corner of the sheet; kLeft and kTop supply the
    // margins instead.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    // Dots per millimetre: 1200 / 25.4 is about 47.24, so box() turns a left edge of 10 mm into
    // about 472 dots.
    const double s = writer.resolution() / 25.4;
    const double dpi = writer.logicalDpiY();
    report::FontSpec head{QStringLiteral("DejaVu Sans"), 11, true};
    report::FontSpec body{QStringLiteral("DejaVu Sans"), 9};
    report::FontSpec foot{QStringLiteral("DejaVu Sans"), 8};
    const QFont headFont = report::PageRenderer::deviceFont(head, s, dpi);
    const QFont bodyFont = report::PageRenderer::deviceFont(body, s, dpi);
    const QFont footFont = report::PageRenderer::deviceFont(foot, s, dpi);
    auto box = [s](double x, double y, double w, double h) { return QRectF(x * s, y * s, w * s, h * s); };
    // 263 mm remain for rows, and 263 / 5 = 52.6 is cut to 52 a page. 10 000 rows thus take 193
    // pages, the last holding 16.
    const int perPage = int((297 - kTop - kBottom - kHeader - kFooter) / kRowHeight);
    pages = 0;
    int row = 0;
    rows.first();
    while (!rows.eof()) {
        // The writer already starts on a first page; a call before it would leave a blank sheet.
        if (pages > 0)
            writer.newPage();
        ++pages;
        p.setFont(headFont);
        p.drawText(box(kLeft, kTop, 190, kHeader), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Ведомость остатков"));
        p.setFont(bodyFont);
        double y = kTop + kHeader;
        for (int i = 0; i < perPage && !rows.eof(); ++i, ++row, rows.next()) {
            QVariant n, name, qty, sum;
            rows.fieldValue(QStringLiteral("N"), n);
            rows.fieldValue(QStringLiteral("NAME"), name);
            rows.fieldValue(QStringLiteral("QTY"), qty);
            rows.fieldValue(QStringLiteral("SUMMA"), sum);
            p.drawText(box(kLeft, y, 15, kRowHeight), Qt::AlignRight | Qt::AlignTop, n.toString());
            p.drawText(box(kLeft + 17, y, 100, kRowHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       name.toString());
            p.drawText(box(kLeft + 120, y, 30, kRowHeight), Qt::AlignRight | Qt::AlignTop,
                       rtl::formatFloat(u"#,##0.000", qty.toDouble()));
            p.drawText(box(kLeft + 150, y, 40, kRowHeight), Qt::AlignRight | Qt::AlignTop,
                       rtl::formatFloat(u"#,##0.00", sum.toDouble()));
            y += kRowHeight;
        }
        p.setFont(footFont);
        p.drawText(box(kLeft, 297 - kBottom - kFooter, 190, kFooter), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("Страница %1").arg(pages));
    }
    // Ending the painter completes the PDF, so that work must come before the clock is read.
    p.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    report::MemorySource rows = makeRows();
    double bestEngine = 1e300, bestPrepare = 1e300, bestFloor = 1e300;
    int enginePages = 0, floorPages = 0;
    for (int round = 0; round < 3; ++round) {
        double prepareMs = 0;
        const double engine = enginePass(rows, dir.filePath(QStringLiteral("engine.pdf")), enginePages, prepareMs);
        const double floor = floorPass(rows, dir.filePath(QStringLiteral("floor.pdf")), floorPages);
        // Leaves before the minimums are taken, otherwise the -1 would become the best time.
        if (engine < 0)
            return 1;
        bestEngine = qMin(bestEngine, engine);
        bestPrepare = qMin(bestPrepare, prepareMs);
        bestFloor = qMin(bestFloor, floor);
        std::printf("round %d: engine %.1f ms (prepare %.1f ms, %d pages), floor %.1f ms (%d pages)\n", round + 1,
                    engine, prepareMs, enginePages, floor, floorPages);
    }
    // The ratio divides two minimums that may come from different rounds: 300 ms against 200 ms
    // prints 1.50.
    std::printf("RESULT prepare_pdf_vs_floor=%.2f engine_ms=%.1f prepare_ms=%.1f floor_ms=%.1f pages=%d\n",
                bestEngine / bestFloor, bestEngine, bestPrepare, bestFloor, enginePages);
    return 0;
}
