#pragma once

#include "masterdata/spirit_calculation.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace masterdata {

// "Ввод спирта по мерникам" over three measurers whose volumes are
// settings ("Merniky", then "Merniky_" + the caller's name), ten fillings
// each and a remainder. With "Merniky"/"EDIT_" + name on the volumes may be
// typed and are written back on OK. A tank typed (or filled in) becomes the
// last tank number, which the next empty tank field takes, in this and
// every later opening of the session.
class TMernikyForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMeasurers = 3;
    static constexpr int kRows = 10;

    TMernikyForm(const QString &Name, int cdMain, const QString &Obozn, QWidget *parent = nullptr);
    ~TMernikyForm() override;

    [[nodiscard]] bool VolumesEditable() const { return m_editable; }
    [[nodiscard]] TSpiritInput Input() const;
    bool Calculate();
    void CalcBtnClick();
    [[nodiscard]] const TSpiritResult &Result() const { return m_result; }
    // The volumes the last calculation used.
    [[nodiscard]] const std::array<double, kMeasurers> &Volumes() const { return m_volumes; }

    // The tank number the next empty tank field takes.
    [[nodiscard]] static QString &LastTank();

    void done(int r) override;

    QLineEdit *StrengthEdit = nullptr;
    std::array<QLineEdit *, kMeasurers> VolumeEdits{};
    // [measurer][row]
    std::array<std::array<QLineEdit *, kRows>, kMeasurers> TemperEdits{};
    std::array<std::array<QLineEdit *, kRows>, kMeasurers> TankEdits{};
    QLineEdit *OstVolEdit = nullptr;
    QLineEdit *OstTankEdit = nullptr;
    QPlainTextEdit *ReportMemo = nullptr;
    QPushButton *CalcBtn = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRefusal(const TSpiritRefusal &refusal);
    void writeVolumes();

    QString m_name;
    bool m_editable = false;
    std::array<double, kMeasurers> m_volumes{};
    TSpiritResult m_result;
};

} // namespace masterdata
