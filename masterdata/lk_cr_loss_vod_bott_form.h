#pragma once

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace controls {
class TKivDateEdit;
class TKivDBGrid;
class TKivQuery;
class TKivRefEdit;
} // namespace controls

namespace data {
class DataSource;
}

namespace masterdata {

// The loss of a bottle line: the computed rest less the fact, none (0)
// when either is missing or the fact is not below the rest.
[[nodiscard]] double BottleLoss(const QVariant &HowMany, const QVariant &HowManyFact);

// "Загрузка потерь бутылок (для цеха розлива)": the department's positive
// bottle rests at the period's end with a fact column to type, the lines
// with a loss in red, and "Проставить потери", which writes every loss as
// an outgoing invoice to the receiver, all in one transaction.
class TLkCrLossVodBottForm : public QDialog
{
    Q_OBJECT

public:
    explicit TLkCrLossVodBottForm(QWidget *parent = nullptr);
    ~TLkCrLossVodBottForm() override;

    controls::TKivDateEdit *FromDateE = nullptr;
    controls::TKivDateEdit *ToDateE = nullptr;
    controls::TKivRefEdit *ClientSelfRE = nullptr;
    controls::TKivRefEdit *ClientRE = nullptr;
    QPushButton *OpenBtn = nullptr;
    QPushButton *SetLossBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListGR = nullptr;

    void OpenBtnClick();
    // The number of loss documents made; throws data::Error, and then none
    // is made.
    int SetLossBtnClick();

private:
    void UpdateActions();

    double m_listToDate = 0;
    int m_listClientSelf = 0;
};

// The menu's "ShowBottleLossLoad": the dialog, modal.
void ShowBottleLossLoad();

} // namespace masterdata
