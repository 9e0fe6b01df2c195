#include "platform/report/report_printer.h"

#include "platform/report/page_renderer.h"
#include "platform/report/prepared_report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace report {

bool ReportPrinter::print(const PreparedReport &report, QPrinter &printer)
{
    if (report.pageCount() == 0)
        return true;
    int from = 1, to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(report.pageCount(), printer.toPage() > 0 ? printer.toPage() : to);
    }
    printer.setFullPage(true);
    auto layoutFor = [](const PreparedPage &page) {
        return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    };
    printer.setPageLayout(layoutFor(report.page(from - 1)));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double pxPerMm = printer.resolution() / 25.4;
    for (int i = from - 1; i < to; ++i) {
        if (i > from - 1) {
            printer.setPageLayout(layoutFor(report.page(i)));
            printer.newPage();
        }
        PageRenderer::render(painter, report, i, pxPerMm);
    }
    return painter.end();
}

} // namespace report
