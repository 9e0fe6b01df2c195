#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QPlainTextEdit;

namespace report {
class Report;
}

namespace payroll {

// The cost-price unload's result window (unit PrimeCostTxt): the remarks the
// run left and what it wrote, printed with "Печать". The unload itself is
// PrimeCostToFile.
class TPrimeCostTxtForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPrimeCostTxtForm(QWidget *parent = nullptr);
    ~TPrimeCostTxtForm() override;

    QAbstractButton *PrintSBtn = nullptr;
    QPlainTextEdit *LogMemo = nullptr;

    // The remarks printed one a line, and the two summary lines.
    QStringList Comments;
    QString SummaryCaption1;
    QString SummaryCaption2;

    // Prints the remarks in the report preview: the window's caption and the
    // date and time on top, the page numbers below, the summary at the end.
    void PrintSBtnClick();

    using Previewer = std::function<void(report::Report &)>;
    // A test replaces the preview (null restores it).
    static void SetPreviewer(Previewer previewer);
};

// The whole unload for the firm, modal: the period, the questions, the file,
// then under the one-user lock Make_PrimeCost, its remarks and the file.
void PrimeCostToFile(int cdClientSelf, const QString &FirmName);

} // namespace payroll
