#pragma once

#include "masterdata/spirit_calculation.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace masterdata {

// "Ввод спирта по мерникам" over the measurers the database lists for the
// caller: a grid of two columns a measurer (the temperature of each of its
// 15 fillings and the tank it went into), a remainder, the strength, and
// the report of "Рассчитать". OK closes only on a calculation that
// succeeds; its result is the dialog's.
class TMernikyForm2 : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kFirstFillingRow = 2;
    static constexpr int kRowCount = 17;

    // Reads the measurers of Ident (throws data::Error).
    TMernikyForm2(const QString &Ident, int cdMain, const QString &Obozn, QWidget *parent = nullptr);
    ~TMernikyForm2() override;

    [[nodiscard]] const std::vector<double> &Volumes() const { return m_volumes; }
    // What the controls hold now, as the calculation reads it.
    [[nodiscard]] TSpiritInput Input() const;
    // Runs the calculation on the controls; a refusal is shown (or sent to
    // the exception window) and focused. The last result stays readable.
    bool Calculate();
    void CalcBtnClick();
    [[nodiscard]] const TSpiritResult &Result() const { return m_result; }

    void done(int r) override;

    QLineEdit *MainCodeEdit = nullptr;
    QLineEdit *OboznEdit = nullptr;
    QLineEdit *StrengthEdit = nullptr;
    QTableWidget *MernikGrid = nullptr;
    QLineEdit *OstVolEdit = nullptr;
    QLineEdit *OstTankEdit = nullptr;
    QPlainTextEdit *ReportMemo = nullptr;
    QPushButton *CalcBtn = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void cellEntered(int row, int column);
    void showRefusal(const TSpiritRefusal &refusal);

    std::vector<double> m_volumes;
    TSpiritResult m_result;
};

// Shows the refusal of a spirit calculation the way both dialogs do: the
// missing correction through the exception window, anything else in a
// plain message box.
void ReportSpiritRefusal(const TSpiritRefusal &Refusal, QObject *Sender);

// The measurers' volumes of a caller, from Get_Alc_Measurers.
[[nodiscard]] std::vector<double> AlcMeasurers(const QString &Ident);

} // namespace masterdata
