#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace controls {
class TKivDateEdit;
class TKivRefEdit;
} // namespace controls

namespace masterdata {

// "Установка сумм на спирты за период": the period, department, supplier
// and spirit; "Перечитать" shows the quantity, sum and transport sum of the
// supplier's invoices (LUMAK_REPORT_SPIRT_AVIS); "Проставить" asks, then
// spreads the typed sums and puts the four operations on the lines
// (LUMAK_SET_ALCOHOL_IN_SUMMA), the whole stop day included.
class TLumkSetAlcPricesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TLumkSetAlcPricesForm(QWidget *parent = nullptr);

    controls::TKivDateEdit *FromDateE = nullptr;
    controls::TKivDateEdit *ToDateE = nullptr;
    controls::TKivRefEdit *ClientSelfRE = nullptr;
    controls::TKivRefEdit *ClientRE = nullptr;
    controls::TKivRefEdit *MainRE = nullptr;
    QLineEdit *HowManyE = nullptr;
    QLineEdit *SummaE = nullptr;
    QLineEdit *SummaAutoE = nullptr;
    controls::TKivRefEdit *EconomyRE = nullptr;
    controls::TKivRefEdit *EconomyLossRE = nullptr;
    QPushButton *ReadBtn = nullptr;
    QPushButton *SetBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    void ReadBtnClick();
    // False when the user said No or a sum is no number.
    bool SetBtnClick();
};

// The menu's "RunSetAlcPricesReport": the dialog, modal.
void RunSetAlcPricesReport();

} // namespace masterdata
