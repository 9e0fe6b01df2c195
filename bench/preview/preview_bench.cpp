// The report preview window on a large report, offscreen, side by side in
// one run:
// - the time until the window has painted page 1 of a 1 000-page report
//   (40 000 rows, "Страница [PAGE#] из [TOTALPAGES]" at every page's foot)
//   against the same for a one-page report of the same bands (the floor);
// - turning to the next page and painting it at page 500 of that report
//   against page 5 of a 10-page one;
// - the whole preparation with TOTALPAGES against the same without it.
#include "platform/report/memory_source.h"
#include "platform/report/module.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "reports/preview_adv_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRowsPerPage = 40;

// 40 rows of 6.5 mm fit a page under its header and above its footer.
QByteArray body(bool withTotal)
{
    const QString footer =
        withTotal ? QStringLiteral("Страница [PAGE#] из [TOTALPAGES]") : QStringLiteral("Страница [PAGE#]");
    return QStringLiteral(R"(<module version="1"><report name="List" tag="2" title="Ведомость">
 <page name="P" width="210" height="297" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
  <band kind="pageHeader" name="PH" height="8" printOnFirstPage="true"><text name="Head" width="190" height="8" size="11" bold="true">Ведомость остатков</text></band>
  <band kind="masterData" name="Row" height="6.5" source="Rows">
   <text name="N" width="15" height="6.5" frame="all" align="right" size="9">[LINE#]</text>
   <text name="Name" left="15" width="105" height="6.5" frame="all" size="9">[Rows.NAME]</text>
   <text name="Qty" left="120" width="30" height="6.5" frame="all" align="right" size="9" format="#,##0.000">[Rows.QTY]</text>
   <text name="Sum" left="150" width="40" height="6.5" frame="all" align="right" size="9" format="#,##0.00">[Rows.SUMMA]</text>
  </band>
  <band kind="pageFooter" name="PF" height="6" printOnFirstPage="true"><text name="Page" width="190" height="6" align="right" size="8">%1</text></band>
 </page></report></module>)")
        .arg(footer)
        .toUtf8();
}

std::unique_ptr<report::MemorySource> makeRows(int pages)
{
    auto rows = std::make_unique<report::MemorySource>(
        QStringList{QStringLiteral("NAME"), QStringLiteral("QTY"), QStringLiteral("SUMMA")});
    for (int i = 1; i <= pages * kRowsPerPage; ++i)
        rows->appendRow({QStringLiteral("Товар номер %1, упаковка").arg(i), i * 0.125, i * 17.35});
    return rows;
}

struct Loaded
{
    std::unique_ptr<report::Module> module;
    report::Report *report = nullptr;
};

Loaded load(report::MemorySource &rows, bool withTotal)
{
    Loaded l;
    l.module = std::make_unique<report::Module>();
    l.module->load(body(withTotal));
    l.report = l.module->reports().front();
    l.report->addSource(QStringLiteral("Rows"), &rows);
    return l;
}

// Stops the clock once the preview has painted (the paint itself included).
class PaintClock final : public QObject
{
public:
    PaintClock(QWidget *viewport, const QElapsedTimer &since)
        : m_viewport(viewport)
        , m_since(since)
    {
        viewport->installEventFilter(this);
    }
    [[nodiscard]] double ms() const { return m_ms; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_viewport || event->type() != QEvent::Paint || m_ms >= 0)
            return false;
        m_viewport->removeEventFilter(this);
        QCoreApplication::sendEvent(m_viewport, event);
        m_ms = double(m_since.nsecsElapsed()) / 1e6;
        return true;
    }

private:
    QWidget *m_viewport;
    const QElapsedTimer &m_since;
    double m_ms = -1;
};

// Milliseconds until the window painted page 1; pages: what it showed.
double firstPaint(report::MemorySource &rows, int &pages, double &turnMs, int turnAt)
{
    Loaded l = load(rows, true);
    QElapsedTimer since;
    std::unique_ptr<PaintClock> clock;
    turnMs = -1;
    reports::TPreviewAdvForm::setModalRunner([&](reports::TPreviewAdvForm &form) {
        // A report of one page shows only now; a long one was shown with its first page.
        if (!form.isVisible())
            form.show();
        while (clock->ms() < 0)
            QCoreApplication::processEvents();
        pages = form.frPreview()->pageCount();
        report::PreviewWidget *preview = form.frPreview();
        constexpr int kTurns = 40;
        double best = 1e9;
        for (int i = 0; i < kTurns; ++i) {
            preview->setCurrentPage(turnAt - 1);
            preview->viewport()->repaint();
            QElapsedTimer t;
            t.start();
            preview->nextPage();
            preview->viewport()->repaint();
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        }
        turnMs = best;
        return int(QDialog::Accepted);
    });
    reports::TPreviewAdvForm form;
    form.resize(800, 900);
    clock = std::make_unique<PaintClock>(form.frPreview()->viewport(), since);
    since.start();
    // The plain entry's loop, through the window itself.
    if (!form.prepareInView(*l.report))
        return -1;
    form.showModal();
    reports::TPreviewAdvForm::setModalRunner({});
    return clock->ms();
}

double prepareMs(report::MemorySource &rows, bool withTotal, int &pages)
{
    Loaded l = load(rows, withTotal);
    QElapsedTimer t;
    t.start();
    l.report->prepare();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    pages = l.report->preparedReport().pageCount();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto big = makeRows(1000);
    auto one = makeRows(1);
    auto ten = makeRows(10);

    double bestBig = 1e9, bestOne = 1e9, bestTurnBig = 1e9, bestTurnTen = 1e9, bestTotal = 1e9, bestPlain = 1e9;
    int bigPages = 0, onePages = 0, tenPages = 0, totalPages = 0, plainPages = 0;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        double turnBig = 0, turnTen = 0, unused = 0;
        const double b = firstPaint(*big, bigPages, turnBig, 500);
        const double o = firstPaint(*one, onePages, unused, 1);
        firstPaint(*ten, tenPages, turnTen, 5);
        const double withTotal = prepareMs(*big, true, totalPages);
        const double plain = prepareMs(*big, false, plainPages);
        std::printf("round %d: first page %.1f ms of %d pages, %.1f ms of %d; turn %.2f ms at 500 of %d, %.2f ms at "
                    "5 of %d; prepare %.1f ms with TOTALPAGES (%d pages), %.1f ms without (%d)\n",
                    round + 1, b, bigPages, o, onePages, turnBig, bigPages, turnTen, tenPages, withTotal, totalPages,
                    plain, plainPages);
        bestBig = std::min(bestBig, b);
        bestOne = std::min(bestOne, o);
        bestTurnBig = std::min(bestTurnBig, turnBig);
        bestTurnTen = std::min(bestTurnTen, turnTen);
        bestTotal = std::min(bestTotal, withTotal);
        bestPlain = std::min(bestPlain, plain);
    }
    std::printf("RESULT first_page_vs_one_page=%.2f turn_1000_vs_10=%.2f total_vs_no_total=%.2f first_page_ms=%.1f "
                "one_page_ms=%.1f turn_1000_ms=%.2f turn_10_ms=%.2f total_ms=%.1f no_total_ms=%.1f pages=%d\n",
                bestBig / bestOne, bestTurnBig / bestTurnTen, bestTotal / bestPlain, bestBig, bestOne, bestTurnBig,
                bestTurnTen, bestTotal, bestPlain, bigPages);
    return 0;
}
