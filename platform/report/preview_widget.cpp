#include "platform/report/preview_widget.h"

#include "platform/report/error.h"
#include "platform/report/page_renderer.h"
#include "platform/report/report.h"
#include "platform/ui/dialog_service.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <exception>

namespace report {

namespace {

constexpr int kGap = 12; // pixels between pages and around them

} // namespace

class PreviewCanvas final : public QWidget
{
public:
    explicit PreviewCanvas(PreviewWidget *owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(128, 128, 128));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double s = m_owner->pixelsPerMm();
        for (int i = 0; i < m_owner->pageCount(); ++i) {
            const QPoint origin = m_owner->pageOrigin(i);
            const QSizeF size = m_owner->m_prepared.page(i).size * s;
            const QRect pageRect(origin, QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
            if (!pageRect.intersects(event->rect()))
                continue;
            painter.fillRect(pageRect, Qt::white);
            painter.save();
            painter.translate(origin);
            PageRenderer::render(painter, m_owner->m_prepared, i, s,
                                 i == m_owner->m_foundPage ? m_owner->m_foundObject : -1);
            painter.restore();
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        if (const PreparedObject *o = m_owner->objectAt(event->position().toPoint())) {
            const PreparedObject copy = *o; // the handler may replace the pages
            Q_EMIT m_owner->objectClicked(copy);
            guarded([&] {
                if (m_owner->m_report)
                    m_owner->m_report->objectClicked(copy);
            });
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const PreparedObject *o = m_owner->objectAt(event->position().toPoint());
        bool hand = false;
        if (o) {
            const PreparedObject copy = *o;
            Q_EMIT m_owner->objectHovered(copy);
            guarded([&] { hand = m_owner->m_report && m_owner->m_report->mouseOverObject(copy); });
        }
        setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    // No exception may leave an event handler: a failing drill-down is told
    // to the user here.
    template <class F>
    static void guarded(F &&body) noexcept
    {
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

    PreviewWidget *m_owner;
};

PreviewWidget::PreviewWidget(QWidget *parent)
    : QScrollArea(parent)
    , m_canvas(new PreviewCanvas(this))
{
    setObjectName(QStringLiteral("frPreview"));
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateCurrentFromScroll(); });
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

QWidget *PreviewWidget::canvas() const
{
    return m_canvas;
}

double PreviewWidget::pixelsPerMm() const
{
    const double screenPxPerMm = logicalDpiX() / 25.4;
    if (m_prepared.pageCount() == 0)
        return screenPxPerMm * m_percent / 100.0;
    const QSizeF page = m_prepared.page(qBound(0, m_page, pageCount() - 1)).size;
    const QSize view = viewport()->size();
    switch (m_mode) {
    case ZoomMode::PageWidth:
        return qMax(0.1, (view.width() - 2.0 * kGap) / page.width());
    case ZoomMode::WholePage:
        return qMax(0.1,
                    qMin((view.width() - 2.0 * kGap) / page.width(), (view.height() - 2.0 * kGap) / page.height()));
    default:
        return screenPxPerMm * m_percent / 100.0;
    }
}

double PreviewWidget::zoomPercent() const
{
    return pixelsPerMm() / (logicalDpiX() / 25.4) * 100.0;
}

QPoint PreviewWidget::pageOrigin(int page) const
{
    const double s = pixelsPerMm();
    double y = kGap;
    double widest = 0;
    for (const PreparedPage &p : m_prepared.pages())
        widest = qMax(widest, p.size.width() * s);
    for (int i = 0; i < page && i < pageCount(); ++i)
        y += std::ceil(m_prepared.page(i).size.height() * s) + kGap;
    const double width = page < pageCount() ? m_prepared.page(page).size.width() * s : 0;
    return QPoint(int(kGap + (widest - width) / 2), int(y));
}

void PreviewWidget::relayout()
{
    const double s = pixelsPerMm();
    double widest = 0, height = kGap;
    for (const PreparedPage &p : m_prepared.pages()) {
        widest = qMax(widest, p.size.width() * s);
        height += std::ceil(p.size.height() * s) + kGap;
    }
    m_canvas->resize(int(std::ceil(widest + 2 * kGap)), int(height));
    m_canvas->update();
    Q_EMIT zoomChanged(zoomPercent());
}

void PreviewWidget::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = qBound(0, page, pageCount() - 1);
    const bool changed = page != m_page;
    m_page = page;
    m_scrolling = true;
    verticalScrollBar()->setValue(pageOrigin(page).y() - kGap);
    m_scrolling = false;
    if (changed)
        Q_EMIT pageChanged(m_page);
}

void PreviewWidget::updateCurrentFromScroll()
{
    if (m_scrolling || pageCount() == 0)
        return;
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    int page = 0;
    for (int i = 0; i < pageCount(); ++i)
        if (pageOrigin(i).y() <= middle)
            page = i;
    if (page != m_page) {
        m_page = page;
        Q_EMIT pageChanged(m_page);
    }
}

void PreviewWidget::setZoomPercent(int percent)
{
    m_percent = qBound(10, percent, 800);
    m_mode = ZoomMode::Percent;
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
    int page = m_foundPage >= 0 ? m_foundPage : m_page;
    int object = m_foundPage >= 0 ? m_foundObject : -1;
    if (!m_prepared.findText(text, page, object)) {
        page = 0;
        object = -1;
        if (!m_prepared.findText(text, page, object))
            return false;
    }
    m_foundPage = page;
    m_foundObject = object;
    setCurrentPage(page);
    const PreparedObject &o = m_prepared.page(page).objects[object];
    const double s = pixelsPerMm();
    ensureVisible(pageOrigin(page).x() + int(o.rect.center().x() * s),
                  pageOrigin(page).y() + int(o.rect.center().y() * s));
    m_canvas->update();
    return true;
}

const PreparedObject *PreviewWidget::objectAt(const QPoint &point, int *pageOut) const
{
    const double s = pixelsPerMm();
    for (int i = 0; i < pageCount(); ++i) {
        const QPoint origin = pageOrigin(i);
        const QSizeF size = m_prepared.page(i).size * s;
        if (!QRectF(origin, size).contains(point))
            continue;
        const QPointF mm((point.x() - origin.x()) / s, (point.y() - origin.y()) / s);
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
    return nullptr;
}

void PreviewWidget::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_mode != ZoomMode::Percent) {
        const int page = m_page;
        relayout();
        setCurrentPage(page);
    }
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
            QScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            lastPage();
        else
            QScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_Plus:
        setZoomPercent(int(std::lround(zoomPercent())) + 10);
        break;
    case Qt::Key_Minus:
        setZoomPercent(int(std::lround(zoomPercent())) - 10);
        break;
    default:
        QScrollArea::keyPressEvent(event);
    }
}

} // namespace report
