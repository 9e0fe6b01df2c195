#pragma once

#include <QDialog>

class QPushButton;

namespace controls {
class TKivDateEdit;
class TKivRefEdit;
} // namespace controls

namespace accounting {

// "Установка хоз. опер. по умолчанию": the period, up to two departments and
// two document types, and the button that applies the default operations
// to those documents through SET_ECONOMYDEFS, answering with a box. The
// departments and types start from the settings of "SetEconDef", the
// period from the working period.
class TSetEconDefForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSetEconDefForm(QWidget *parent = nullptr);
    ~TSetEconDefForm() override;

    // "Проставить хоз. опер."; false when nothing was run (no department).
    bool SetBtnClick();

    controls::TKivDateEdit *FromDateE = nullptr;
    controls::TKivDateEdit *ToDateE = nullptr;
    controls::TKivRefEdit *ClientSelfRE = nullptr;
    controls::TKivRefEdit *ClientSelf2RE = nullptr;
    controls::TKivRefEdit *SignDocumRE = nullptr;
    controls::TKivRefEdit *SignDocum2RE = nullptr;
    QPushButton *SetBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
};

// The menu's "RunSetEconDefReport": the dialog, modal.
void RunSetEconDefReport();
void RegisterSetEconDef();

} // namespace accounting
