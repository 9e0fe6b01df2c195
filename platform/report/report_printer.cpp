/*
 * Draws a range of prepared pages on a printer through one QPainter, starting a new sheet between
 * pages. The paper either follows each page's size or stays as the printer has it, with the page
 * scaled down to fit.
 */
#include "platform/report/report_printer.h"

#include "platform/report/page_renderer.h"
#include "platform/report/prepared_report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace report {

bool ReportPrinter::print(const PreparedReport &report, QPrinter &printer, bool keepPrinterPaper)
{
    if (report.pageCount() == 0)
        return true;
    // Printer pages count from 1 and an end of 0 means up to the last: from 3 to 0 in a report of
    // 5 prints 3 to 5.
    int from = 1, to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(report.pageCount(), printer.toPage() > 0 ? printer.toPage() : to);
    }
    auto layoutFor = [](const PreparedPage &page) {
        return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    };
    if (!keepPrinterPaper) {
        printer.setFullPage(true);
        printer.setPageLayout(layoutFor(report.page(from - 1)));
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double pxPerMm = printer.resolution() / 25.4;
    for (int i = from - 1; i < to; ++i) {
        // The new layout has to be set before newPage(), since it applies from the next sheet on.
        if (i > from - 1) {
            if (!keepPrinterPaper)
                printer.setPageLayout(layoutFor(report.page(i)));
            printer.newPage();
        }
        double scale = pxPerMm;
        painter.save();
        if (keepPrinterPaper) {
            // Fitted into the printable area the user chose, never enlarged.
            const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
            // A page 420 mm wide on a 210 mm area gets the factor 0.5.
            const QSizeF size = report.page(i).size * pxPerMm;
            scale = pxPerMm * qMin(1.0, qMin(area.width() / size.width(), area.height() / size.height()));
            // In full page mode the origin is the paper's corner, so the drawing is moved to the
            // printable area.
            if (printer.fullPage())
                painter.translate(area.topLeft());
        }
        PageRenderer::render(painter, report, i, scale);
        painter.restore();
    }
    return painter.end();
}

} // namespace report
