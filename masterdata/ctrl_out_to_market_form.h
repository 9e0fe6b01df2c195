#pragma once

#include <QDialog>

class QPushButton;

namespace controls {
class TKivDateEdit;
}

namespace masterdata {

// "Исправление расходов на фирменные магазины": the period with "Изменить"
// (asks, then reprices through LUMAK_CONTROL_OUT_TO_MARKET, the whole stop
// day included) and "Закрыть".
class TCtrlOutToMarketForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCtrlOutToMarketForm(QWidget *parent = nullptr);

    controls::TKivDateEdit *FromDateE = nullptr;
    controls::TKivDateEdit *ToDateE = nullptr;
    QPushButton *ChangeBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    // False when the user said No.
    bool ChangeBtnClick();
};

// The menu's "RunCtrlOutToMarketReport": the dialog, modal.
void RunCtrlOutToMarketReport();

} // namespace masterdata
