/*
 * Lays prepared pages out in one tall column and draws, scrolls and hit-tests them through a
 * viewport. relayout turns page sizes in millimetres into the pixel tables m_tops, m_height and
 * m_widest for one scale; painting, scrolling, finding and hit tests read those tables, so they
 * must match m_prepared and m_scale. Document rows are kept in 64 bits and become canvas
 * coordinates by subtracting scrollY. The current page changes either by request through
 * setCurrentPage or by scrolling, and m_scrolling keeps the two from interfering. Mouse events end
 * in a signal and then in the report's own handler.
 */
#include "platform/report/preview_widget.h"

#include "platform/report/error.h"
#include "platform/report/page_renderer.h"
#include "platform/report/report.h"
#include "platform/ui/dialog_service.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace report {

namespace {

constexpr int kGap = 12; // pixels between pages and around them

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// No exception may leave an event handler: a failing drill-down is told to
// the user here.
template <class F>
void guardedEvent(F &&body) noexcept
{
    // The inner block shows the error and the outer one covers a failure to show it. As the
    // function is noexcept, an exception getting past both would end the program.
    try {
        try {
            body();
        } catch (const Error &e) {
            ui::DialogService::instance().ErrorBox(e.message());
        } catch (const std::exception &e) {
            ui::DialogService::instance().ErrorBox(QString::fromUtf8(e.what()));
        } catch (...) {
            ui::DialogService::instance().ErrorBox(QStringLiteral("Неизвестная ошибка"));
        }
    } catch (...) {
        qWarning("report preview: the error could not be shown");
    }
}

} // namespace

PreviewWidget::PreviewWidget(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("frPreview"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before painting, so paintEvent has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::setReport(Report *report)
{
    // The report is no QObject: whoever shows it keeps it alive meanwhile.
    m_report = report;
}

void PreviewWidget::setPreparedReport(const PreparedReport &prepared)
{
    m_prepared = prepared;
    m_page = 0;
    m_foundPage = m_foundObject = -1;
    relayout();
    setCurrentPage(0);
}

void PreviewWidget::updatePreparedReport(const PreparedReport &prepared)
{
    // Both values are taken before m_prepared is replaced, because pageCount() reads it. With 3
    // pages before and 5 now, pages 0 to 2 keep their rows and only 3 and 4 are laid out; a first
    // arrival or a shrunken report starts again from page 0.
    const int before = pageCount();
    const int page = m_page;
    m_prepared = prepared;
    if (before == 0 || pageCount() < before) {
        setPreparedReport(prepared);
        return;
    }
    // Pages laid out before keep their places: only the new ones are added,
    // and every page may have changed its text (the totals filled in).
    relayout(before);
    // relayout can move the scroll bar and with it m_page, so the page noted earlier is put back.
    m_page = qBound(0, page, pageCount() - 1);
    viewport()->update();
}

QWidget *PreviewWidget::canvas() const
{
    return viewport();
}

double PreviewWidget::computePixelsPerMm() const
{
    // An inch is 25.4 mm, so 96 dpi gives about 3.78 pixels per millimetre at 100 percent. With no
    // pages there is nothing to fit to, and the percentage is used whatever the mode.
    const double screenPxPerMm = logicalDpiX() / 25.4;
    if (m_prepared.pageCount() == 0 || m_mode == ZoomMode::Percent)
        return screenPxPerMm * m_percent / 100.0;
    // The first page fixes the scale of a fitted display, so that the layout
    // does not change while pages are turned or arrive.
    const QSizeF page = m_prepared.page(0).size;
    const QSize view = viewport()->size();
    // A page 210 mm wide in a view 864 pixels wide gives (864 - 24) / 210 = 4 pixels per
    // millimetre.
    const double byWidth = (view.width() - 2.0 * kGap) / page.width();
    if (m_mode == ZoomMode::PageWidth)
        return qMax(0.1, byWidth);
    // With a page 297 mm high and a view 618 pixels high the height allows (618 - 24) / 297 = 2,
    // and the smaller scale wins. The floor of 0.1 keeps the scale positive in a view smaller than
    // its gaps; objectAt divides by it.
    return qMax(0.1, qMin(byWidth, (view.height() - 2.0 * kGap) / page.height()));
}

double PreviewWidget::pixelsPerMm() const
{
    return m_scale;
}

double PreviewWidget::zoomPercent() const
{
    return m_scale / (logicalDpiX() / 25.4) * 100.0;
}

void PreviewWidget::relayout(int from)
{
    const double s = computePixelsPerMm();
    // Rows already computed can be kept only if the scale is unchanged and the table reaches
    // `from`; otherwise everything is laid out again. A partial run continues from m_height, so
    // `from` has to equal the number of pages already laid out, as in updatePreparedReport.
    if (from <= 0 || s != m_scale || from > int(m_tops.size())) {
        from = 0;
        m_tops.clear();
        m_widest = 0;
        m_height = kGap;
    }
    m_scale = s;
    m_tops.resize(size_t(from));
    m_tops.reserve(size_t(pageCount()));
    for (int i = from; i < pageCount(); ++i) {
        const QSizeF size = m_prepared.page(i).size * s;
        m_tops.push_back(m_height);
        // Rounding up keeps a fractional page height from running into the gap. Three pages of 100
        // pixels get the tops 12, 124 and 236, and m_height ends at 348.
        m_height += qint64(std::ceil(size.height())) + kGap;
        m_widest = qMax(m_widest, int(std::ceil(size.width())));
    }
    updateScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged(zoomPercent());
}

void PreviewWidget::updateScrollBars()
{
    const QSize view = viewport()->size();
    const qint64 range = qMax<qint64>(0, m_height - view.height());
    // Scroll bars hold an int, so a longer range is divided. A range of 5,000,000,000 rows gives 2
    // + 1 = 3 rows per step and a maximum of 1,666,666,666; below INT_MAX the unit stays 1.
    m_scrollUnit = range / INT_MAX + 1;
    QScrollBar *v = verticalScrollBar();
    // Narrowing the range can change the bar's value, which reaches updateCurrentFromScroll at
    // once. Callers that must keep the page therefore save m_page beforehand.
    v->setRange(0, int(range / m_scrollUnit));
    v->setPageStep(qMax(1, int(view.height() / m_scrollUnit)));
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, qMax(0, m_widest + 2 * kGap - view.width()));
    h->setPageStep(view.width());
}

qint64 PreviewWidget::scrollY() const
{
    return qint64(verticalScrollBar()->value()) * m_scrollUnit;
}

int PreviewWidget::scrollX() const
{
    return horizontalScrollBar()->value();
}

void PreviewWidget::scrollToY(qint64 y)
{
    verticalScrollBar()->setValue(int(qMax<qint64>(0, y) / m_scrollUnit));
}

QSize PreviewWidget::documentSize() const
{
    return QSize(m_widest + 2 * kGap, int(qMin<qint64>(m_height, INT_MAX)));
}

int PreviewWidget::pageAtY(qint64 y) const
{
    if (m_tops.empty())
        return -1;
    // Finds the first top below y and steps back one. With tops 12, 124 and 236, row 130 gives
    // page 1, while row 5, above the first page, gives 0. A row in the gap under a page still
    // counts as that page.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return it == m_tops.begin() ? 0 : int(it - m_tops.begin()) - 1;
}

int PreviewWidget::pageLeft(int page) const
{
    const int width = int(std::ceil(m_prepared.page(page).size.width() * m_scale));
    const int content = m_widest + 2 * kGap;
    // Narrow pages sit in the middle of the view; wide ones scroll.
    const int offset = content < viewport()->width() ? (viewport()->width() - content) / 2 : -scrollX();
    // A page narrower than the widest is centred within its column. In a view of 1000 with a
    // widest page of 800, the offset is 88, so that page starts at 100 and one of 600 at 200.
    return offset + kGap + (m_widest - width) / 2;
}

QPoint PreviewWidget::pageOrigin(int page) const
{
    // An index outside the layout yields the point just below the last page instead of reading
    // past the table.
    if (page < 0 || page >= int(m_tops.size()))
        return QPoint(kGap, clampToInt(m_height - scrollY()));
    return QPoint(pageLeft(page), clampToInt(m_tops[size_t(page)] - scrollY()));
}

void PreviewWidget::ensureDocumentPointVisible(const QPoint &point)
{
    const QSize view = viewport()->size();
    // A point closer than 20 pixels to an edge counts as hidden, and the view is then centred on
    // it; otherwise that direction does not scroll.
    const qint64 top = scrollY();
    if (point.y() < top + 20 || point.y() > top + view.height() - 20)
        scrollToY(point.y() - view.height() / 2);
    QScrollBar *h = horizontalScrollBar();
    if (point.x() < h->value() + 20 || point.x() > h->value() + view.width() - 20)
        h->setValue(point.x() - view.width() / 2);
}

void PreviewWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    if (m_tops.empty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qint64 top = scrollY() + event->rect().top();
    const qint64 bottom = scrollY() + event->rect().bottom();
    // Starts at the page holding the first exposed row and stops at the first page that begins
    // below the exposed area.
    for (int i = pageAtY(top); i >= 0 && i < pageCount() && m_tops[size_t(i)] <= bottom; ++i) {
        const QPoint origin = pageOrigin(i);
        const QSizeF size = m_prepared.page(i).size * m_scale;
        const QRect pageRect(origin, QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
        if (!pageRect.intersects(event->rect()))
            continue;
        painter.fillRect(pageRect, Qt::white);
        painter.save();
        painter.translate(origin);
        // Object indexes count within one page, so the found object is passed only for its own
        // page and -1 for the others.
        PageRenderer::render(painter, m_prepared, i, m_scale, i == m_foundPage ? m_foundObject : -1);
        painter.restore();
    }
}

void PreviewWidget::scrollContentsBy(int, int)
{
    viewport()->update();
    updateCurrentFromScroll();
}

void PreviewWidget::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = qBound(0, page, pageCount() - 1);
    const bool changed = page != m_page;
    m_page = page;
    // Setting the scroll bar calls scrollContentsBy at once, which would pick the page in the
    // middle of the view instead. With 100-pixel pages in a view of 400, a jump to page 0 would
    // end on page 1, the page at row 200.
    m_scrolling = true;
    if (page < int(m_tops.size()))
        scrollToY(m_tops[size_t(page)] - kGap);
    m_scrolling = false;
    if (changed)
        Q_EMIT pageChanged(m_page);
}

void PreviewWidget::updateCurrentFromScroll()
{
    if (m_scrolling || m_tops.empty())
        return;
    // The page under the middle row of the view counts as current while scrolling.
    const int page = qMax(0, pageAtY(scrollY() + viewport()->height() / 2));
    if (page != m_page) {
        m_page = page;
        Q_EMIT pageChanged(m_page);
    }
}

void PreviewWidget::setZoomPercent(int percent)
{
    m_percent = qBound(10, percent, 800);
    m_mode = ZoomMode::Percent;
    // Saved because relayout may scroll and so change m_page.
    const int page = m_page;
    relayout();
    setCurrentPage(page);
}

void PreviewWidget::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    const int page = m_page;
    relayout();
    setCurrentPage(page);
}

bool PreviewWidget::find(const QString &text)
{
    // The search goes on after the last hit, or starts at the current page if there is none.
    // findText moves page and object to the new hit.
    int page = m_foundPage >= 0 ? m_foundPage : m_page;
    int object = m_foundPage >= 0 ? m_foundObject : -1;
    if (!m_prepared.findText(text, page, object)) {
        page = 0;
        object = -1;
        if (!m_prepared.findText(text, page, object))
            return false;
    }
    // Stored only after a hit, so a failed search leaves the previous highlight in place.
    m_foundPage = page;
    m_foundObject = object;
    setCurrentPage(page);
    const PreparedObject &o = m_prepared.page(page).objects[object];
    const QPoint origin = pageOrigin(page);
    // pageOrigin gives canvas coordinates, and adding scrollX turns x back into a document column.
    // The row comes straight from the table: a top of 124 and a centre at 50 mm with scale 4 give
    // 324.
    ensureDocumentPointVisible(QPoint(origin.x() + scrollX() + int(o.rect.center().x() * m_scale),
                                      int(m_tops[size_t(page)]) + int(o.rect.center().y() * m_scale)));
    viewport()->update();
    return true;
}

const PreparedObject *PreviewWidget::objectAt(const QPoint &point, int *pageOut) const
{
    const int i = pageAtY(scrollY() + point.y());
    if (i < 0 || i >= pageCount())
        return nullptr;
    const QPoint origin = pageOrigin(i);
    // pageAtY also answers for gaps and ignores x, so the point is checked against the page
    // itself.
    if (!QRectF(origin, m_prepared.page(i).size * m_scale).contains(point))
        return nullptr;
    // Object rectangles are in millimetres from the page corner: origin (12, 12), scale 4 and
    // point (52, 92) give (10, 20).
    const QPointF mm((point.x() - origin.x()) / m_scale, (point.y() - origin.y()) / m_scale);
    const auto &objects = m_prepared.page(i).objects;
    // The last drawn lies on top.
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        if (it->kind != PreparedKind::Line && it->rect.contains(mm)) {
            if (pageOut)
                *pageOut = i;
            return &*it;
        }
    }
    return nullptr;
}

void PreviewWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const PreparedObject *o = objectAt(event->position().toPoint())) {
        const PreparedObject copy = *o; // the handler may replace the pages
        Q_EMIT objectClicked(copy);
        guardedEvent([&] {
            if (m_report)
                m_report->objectClicked(copy);
        });
    }
}

void PreviewWidget::mouseMoveEvent(QMouseEvent *event)
{
    const PreparedObject *o = objectAt(event->position().toPoint());
    bool hand = false;
    if (o) {
        // Copied as for a click, since o points into m_prepared.
        const PreparedObject copy = *o;
        Q_EMIT objectHovered(copy);
        // If the handler throws, hand stays false and the arrow is shown.
        guardedEvent([&] { hand = m_report && m_report->mouseOverObject(copy); });
    }
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PreviewWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int page = m_page;
    // A percentage does not depend on the view size, so only the scroll ranges need renewing;
    // fitted modes need a new scale.
    if (m_mode != ZoomMode::Percent)
        relayout();
    else
        updateScrollBars();
    setCurrentPage(page);
}

void PreviewWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        break;
    case Qt::Key_PageUp:
        priorPage();
        break;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            firstPage();
        else
            QAbstractScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            lastPage();
        else
            QAbstractScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_Plus:
        // Counts from the scale in effect, so a display fitted at 105.8 percent goes to 116 and
        // leaves the fitted mode.
        setZoomPercent(int(std::lround(zoomPercent())) + 10);
        break;
    case Qt::Key_Minus:
        setZoomPercent(int(std::lround(zoomPercent())) - 10);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

} // namespace report
