#pragma once

#include <QString>

#include <functional>

class QDialog;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace masterdata::internal {

// The lower half both measuring-tank dialogs share: the remainder group,
// the report memo and "Рассчитать", "OK", "Отмена", laid out below the
// dialog's own header and measurer grid.
struct SpiritDialogFoot
{
    QLineEdit *OstVolEdit = nullptr;
    QLineEdit *OstTankEdit = nullptr;
    QPlainTextEdit *ReportMemo = nullptr;
    QPushButton *CalcBtn = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

// The widest strength the header's box has to show.
inline QString WidestStrength()
{
    return QStringLiteral("100,00");
}

// A header box wide enough for the whole of text (up to a limit), showing
// its own text from the start.
void FitToText(QLineEdit &edit, const QString &text);

// Calc runs (guarded) on "Рассчитать"; OK accepts and Cancel rejects.
SpiritDialogFoot buildSpiritDialog(QDialog &dialog, QLayout *header, QLayout *measurers, std::function<void()> calc);

} // namespace masterdata::internal
