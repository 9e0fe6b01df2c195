#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QDialog;
class QPrinter;
class QToolButton;

namespace report {

class PreviewWidget;
class Report;

// What both preview windows do with the pages they show (the engine's own
// preview buttons): print through the print dialog, page setup, save as a
// prepared report or through an export filter, load a prepared report, find
// text. Errors are told to the user; the *To/From forms return them.
class PreviewActions final : public QObject
{
    Q_OBJECT

public:
    PreviewActions(PreviewWidget *preview, QWidget *window);
    ~PreviewActions() override;

    // The report whose print handler runs after printing (not owned; may be null).
    void setReport(Report *report) { m_report = report; }

    // Save through the filter named (or "prepared" for the engine's own
    // format); false with error set when writing failed.
    bool saveTo(const QString &fileName, const QString &filterName, QString &error);
    bool loadFrom(const QString &fileName, QString &error);
    bool printTo(QPrinter &printer);

    // The save dialog's filters: the prepared report's first, then one for
    // every export filter, and the filter name each of them saves with.
    [[nodiscard]] static QStringList saveFilters(QStringList *names = nullptr);
    // The index in saveFilters of the filter the dialog reports as chosen
    // (it simplifies their blanks); 0 when none matches.
    [[nodiscard]] static int chosenFilter(const QStringList &filters, const QString &chosen);

    void save();
    void load();
    void print();
    void pageSetup();
    // Asks the text and finds it; findNext repeats the last search.
    void find();
    void findNext(const QString &text);
    void findNext();
    [[nodiscard]] const QString &lastFound() const { return m_findText; }

private:
    void showError(const QString &text) const;

    PreviewWidget *m_preview;
    QWidget *m_window;
    Report *m_report = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QString m_findText;
    bool m_paperChosen = false; // the page setup chose the paper: pages are fitted onto it
};

// Keeps user input away from the windows that were open when a preview was
// shown. Qt's application-modal dialogs block every other window, including
// the ones opened later from the dialog, which the original program left
// usable; this filter blocks only the earlier ones.
class EarlierWindowsBlocker final : public QObject
{
public:
    explicit EarlierWindowsBlocker(QWidget *preview);
    ~EarlierWindowsBlocker() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool isBlocked(const QWidget *window) const;

    QPointer<QWidget> m_preview;
    QList<QPointer<QWidget>> m_blocked;
};

// Shows a preview modally the way the original program did: the windows open
// at this moment wait until it closes, while windows opened from it (a card
// from a drill-down) take input meanwhile and stay after it closes. Returns
// the dialog's result. blocking: a blocker the window already holds (it was
// shown while its report was laid out), else one of its own.
int execPreview(QDialog &window, const EarlierWindowsBlocker *blocking = nullptr);
// Where execPreview puts a window before it shows it: the program places
// previews below its main window's panels, as its other windows (empty:
// where the window system puts it).
void setPreviewPlacement(std::function<void(QWidget &)> place);

// A flat tool-bar button of a preview window, found by its name.
QToolButton *previewButton(QWidget *parent, const char *name, const QString &text, const QString &hint);

} // namespace report
