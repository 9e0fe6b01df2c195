#pragma once

#include "views/enter_date_w_type_form.h"

namespace views {

class TComboEdit;

// The date dialog with a department ("EnterDateWClientForm"): every showing
// starts on the current firm and the period start (the fixed-asset main
// window's when that client runs, the working period's otherwise); the
// ellipsis of ceStore chooses another department through the firm choice.
class TEnterDateWClientForm : public TEnterDateWTypeForm
{
    Q_OBJECT

public:
    explicit TEnterDateWClientForm(QWidget *parent = nullptr);

    // The firm choice; OK takes the chosen department, Cancel and a failure
    // (which propagates) leave the dialog's department as it was.
    void ceStoreButtonClick();

    QLabel *Label4 = nullptr;
    TComboEdit *ceStore = nullptr;
    QCheckBox *ZeroAmCB = nullptr;

    // The chosen department, read by the caller after OK.
    int cdClient = 0;
    int cdSignClient = 0;
    QString ClientName;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};

// The single instance the form registry keeps under "EnterDateWClientForm".
extern QPointer<QWidget> EnterDateWClientForm;

} // namespace views
