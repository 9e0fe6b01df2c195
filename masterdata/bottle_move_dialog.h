#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace controls {
class TKivRefEdit;
}

namespace masterdata {

// The question of the bottle movement report: "Период: c", "по" (a date,
// or a date with a time), "Подразделение" and "С рег. маркой".
class TBottleMoveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TBottleMoveDialog(QWidget *parent = nullptr);

    QLineEdit *FromDateE = nullptr;
    QLineEdit *ToDateE = nullptr;
    controls::TKivRefEdit *ClientSelfRE = nullptr;
    QCheckBox *AkcCB = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // OK: both dates must be dates and a department chosen.
    void OkBtnClick();
};

} // namespace masterdata
