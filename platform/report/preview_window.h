#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPrinter;
class QToolButton;

namespace report {

class PreparedReport;
class PreviewActions;
class PreviewWidget;
class Report;

// The engine's own modal preview window (for lone reports and drill-down
// reports): a tool bar over a PreviewWidget with zoom, page navigation, and
// the shared PreviewActions (find, print, page setup, save, load).
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // Shows the report's prepared pages; the report's click and hover handlers
    // answer the preview's events (the report must outlive the window).
    void setReport(Report *report);
    void setPreparedReport(const PreparedReport &prepared);
    [[nodiscard]] PreviewWidget *preview() const { return m_preview; }

    // Save through the filter named (or "prepared" for the engine's own
    // format); false with error set when writing failed.
    bool saveTo(const QString &fileName, const QString &filterName, QString &error);
    bool loadFrom(const QString &fileName, QString &error);
    bool printTo(QPrinter &printer);

    // Prepares the report and shows it modally; false when the preparation
    // was cancelled. Throws report::Error from the preparation.
    static bool showReport(Report &report, QWidget *parent = nullptr);

private:
    void updatePageLabel();
    void findNext();

    PreviewWidget *m_preview;
    PreviewActions *m_actions;
    QLabel *m_pageLabel;
    QLineEdit *m_findEdit;
    QToolButton *m_zoomButton;
};

} // namespace report
