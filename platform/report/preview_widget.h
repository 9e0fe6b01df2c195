#pragma once

#include "platform/report/prepared_report.h"

#include <QAbstractScrollArea>

#include <vector>

namespace report {

class Report;

// Shows prepared pages one under the other (the original engine's preview
// control): zoom by percent, to the page width or to the whole page, page
// navigation, finding text, and the object click and hover events. A window
// embeds it, or PreviewWindow hosts it.
//
// The pages are laid out once per scale (each page's top kept in a table)
// and scrolled by position, so only the pages in view are drawn and hit
// tests look at the page under the pointer, however many pages there are.
// Points given to and returned by objectAt and pageOrigin are in the
// coordinates of canvas() (the visible area).
class PreviewWidget : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ZoomMode { Percent, PageWidth, WholePage };

    explicit PreviewWidget(QWidget *parent = nullptr);
    ~PreviewWidget() override;

    // The report whose click and hover handlers the widget calls (not owned; may be null).
    void setReport(Report *report);
    [[nodiscard]] Report *report() const { return m_report; }
    // Shows these pages (a shallow copy), from the first one.
    void setPreparedReport(const PreparedReport &prepared);
    // Shows these pages while keeping the page in view: for a report whose
    // later pages arrive while the first ones are shown.
    void updatePreparedReport(const PreparedReport &prepared);
    [[nodiscard]] const PreparedReport &preparedReport() const { return m_prepared; }

    [[nodiscard]] int pageCount() const { return m_prepared.pageCount(); }
    [[nodiscard]] int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);
    void firstPage() { setCurrentPage(0); }
    void priorPage() { setCurrentPage(m_page - 1); }
    void nextPage() { setCurrentPage(m_page + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }

    void setZoomPercent(int percent); // 10..800
    void setZoomMode(ZoomMode mode);
    [[nodiscard]] ZoomMode zoomMode() const { return m_mode; }
    // The scale in effect, in per cent of the paper size.
    [[nodiscard]] double zoomPercent() const;

    // Finds the next text object containing text (without regard to case)
    // after the last one found, wrapping round once; false when there is none.
    bool find(const QString &text);
    [[nodiscard]] int foundObject() const { return m_foundObject; }

    // The object drawn at a point of the canvas, or null.
    [[nodiscard]] const PreparedObject *objectAt(const QPoint &canvasPoint, int *pageOut = nullptr) const;
    [[nodiscard]] QWidget *canvas() const;
    // Top left corner of a page on the canvas, in pixels (negative above the view).
    [[nodiscard]] QPoint pageOrigin(int page) const;
    // Width and height of all pages laid out at the current scale, in pixels.
    [[nodiscard]] QSize documentSize() const;
    // Brings a point of the laid-out pages (documentSize coordinates) into view.
    void ensureDocumentPointVisible(const QPoint &point);

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged(double percent);
    void objectClicked(const report::PreparedObject &object);
    void objectHovered(const report::PreparedObject &object);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Lays the pages from index `from` on out again at the current scale.
    void relayout(int from = 0);
    void updateScrollBars();
    [[nodiscard]] double pixelsPerMm() const;
    [[nodiscard]] double computePixelsPerMm() const;
    [[nodiscard]] qint64 scrollY() const;
    [[nodiscard]] int scrollX() const;
    // The page whose area holds the document row y (the last one starting above it).
    [[nodiscard]] int pageAtY(qint64 y) const;
    [[nodiscard]] int pageLeft(int page) const;
    void scrollToY(qint64 y);
    void updateCurrentFromScroll();

    Report *m_report = nullptr;
    PreparedReport m_prepared;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    int m_page = 0;
    int m_foundPage = -1;
    int m_foundObject = -1;
    bool m_scrolling = false;
    double m_scale = 1.0;       // pixels per millimetre of the layout
    std::vector<qint64> m_tops; // document row of each page's top edge
    qint64 m_height = 0;        // all pages with their gaps
    int m_widest = 0;           // widest page, pixels
    qint64 m_scrollUnit = 1;    // document rows per scroll-bar step (1 unless the pages pass int range)
};

} // namespace report
