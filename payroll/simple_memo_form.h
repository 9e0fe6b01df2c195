#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QCloseEvent;
class QKeyEvent;
class QShowEvent;
class QPlainTextEdit;

namespace report {
class Report;
}

namespace payroll {

// A read-only text with a print button: the employees whose pay was not
// calculated, a payslip when no outside text program is set. "Печать"
// previews the text through the report engine, one report line a line.
class TSimpleMemoForm : public QWidget
{
    Q_OBJECT

public:
    explicit TSimpleMemoForm(QWidget *parent = nullptr);

    void SetText(const QString &text);
    [[nodiscard]] QString Text() const;
    void PrintSBtnClick();

    // Tests look at the report instead of a preview window; empty restores
    // the preview.
    using Previewer = std::function<void(report::Report &)>;
    static void SetPreviewer(Previewer previewer);

    QPlainTextEdit *Memo = nullptr;
    QAbstractButton *PrintSBtn = nullptr;

protected:
    // Escape closes the window: the error list is modal, and the keyboard
    // must be able to leave it.
    void keyPressEvent(QKeyEvent *event) override;
    // The main window lists it while it is open, so that "Закрыть все"
    // closes it with the other windows.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

} // namespace payroll
