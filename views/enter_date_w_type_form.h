#pragma once

#include "views/enter_date_form.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;

namespace views {

class TCurrencyEdit;

// The date dialog with the accounting type, price limits and two switches
// ("EnterDateWTypeForm"): "Бухгалтерский" chosen when made; like its base,
// a reused instance keeps the values of its last use.
class TEnterDateWTypeForm : public TEnterDateForm
{
    Q_OBJECT

public:
    explicit TEnterDateWTypeForm(QWidget *parent = nullptr);

    // TypeRG's chosen item, 0 "Налоговый" or 1 "Бухгалтерский"; setting any other index changes nothing.
    [[nodiscard]] int TypeIndex() const;
    void SetTypeIndex(int index);

    QGroupBox *TypeRG = nullptr;
    QButtonGroup *TypeItems = nullptr;
    QLabel *Label2 = nullptr;
    TCurrencyEdit *MinValueEdt = nullptr;
    QLabel *Label3 = nullptr;
    TCurrencyEdit *MaxValueEdt = nullptr;
    QCheckBox *chkGroupMAF = nullptr;
    QCheckBox *LiqCB = nullptr;

protected:
    // The limits' rows, where the client dialog adds its department.
    [[nodiscard]] QGridLayout *limitsLayout() const { return m_limits; }

private:
    QGridLayout *m_limits = nullptr;
};

// The single instance the form registry keeps under "EnterDateWTypeForm".
extern QPointer<QWidget> EnterDateWTypeForm;

} // namespace views
