#pragma once

#include "platform/report/prepared_report.h"

#include <QPointer>
#include <QScrollArea>

namespace report {

class Report;
class PreviewCanvas;

// Shows prepared pages one under the other (the original engine's preview
// control): zoom by percent, to the page width or to the whole page, page
// navigation, finding text, and the object click and hover events. A window
// embeds it, or PreviewWindow hosts it.
class PreviewWidget : public QScrollArea
{
    Q_OBJECT

public:
    enum class ZoomMode { Percent, PageWidth, WholePage };

    explicit PreviewWidget(QWidget *parent = nullptr);
    ~PreviewWidget() override;

    // The report whose click and hover handlers the widget calls (not owned; may be null).
    void setReport(Report *report);
    [[nodiscard]] Report *report() const { return m_report; }
    // Shows these pages (copied), from the first one.
    void setPreparedReport(const PreparedReport &prepared);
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
    // Top left corner of a page on the canvas, in pixels.
    [[nodiscard]] QPoint pageOrigin(int page) const;

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged(double percent);
    void objectClicked(const report::PreparedObject &object);
    void objectHovered(const report::PreparedObject &object);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class PreviewCanvas;
    void relayout();
    [[nodiscard]] double pixelsPerMm() const;
    void updateCurrentFromScroll();

    PreviewCanvas *m_canvas;
    Report *m_report = nullptr;
    PreparedReport m_prepared;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    int m_page = 0;
    int m_foundPage = -1;
    int m_foundObject = -1;
    bool m_scrolling = false;
};

} // namespace report
