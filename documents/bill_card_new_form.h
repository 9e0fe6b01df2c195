#pragma once

#include "views/trade_card_form.h"

#include <utility>
#include <vector>

class QActionGroup;

namespace controls {
class TDBEdit;
class TKivDBRefEdit;
} // namespace controls
namespace data {
class Field;
class Query;
} // namespace data

namespace documents {

// The card "Счет на оплату" of a bill (document type 3): its header with
// the delivery row and the shipment switch (MoveOrderRef.ORDEROPTIONS bit 8),
// its goods and service lines, the lock, the calculation switches, the
// kind of expenses for tax accounting, the simple bill's print form and the
// two documents issued from it: the outgoing invoice of what is not shipped
// yet and the outgoing act of the services not rendered yet.
class TBillCardNewForm : public views::TTradeCardForm
{
    Q_OBJECT

public:
    explicit TBillCardNewForm(QWidget *parent = nullptr);
    ~TBillCardNewForm() override;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;
    // Unsaved changes are asked about; a bill of a client without region
    // and country stays open where the firm asks for them.
    [[nodiscard]] bool CanClose() override;
    void RefreshStateMenus() override;

    // The shipment switch, bit 8 of ORDEROPTIONS.
    void AllowOutMIClick();
    // "Выписать новый расход" (type 2) and "Выписать новый акт на услуги"
    // (type 41); the new key, 0 when nothing was made.
    int CreateOutMIClick();
    int CreateActMIClick();
    // "Простой счет": the print form with the discount when the bill has one.
    void SimpleBillMIClick();
    // The print form's name for the header's discount.
    [[nodiscard]] QString SimpleBillTemplate() const;
    // "Вид расходов по НУ": 0 direct, 1 indirect, 2 not counted.
    void TempDiffMIClick(int Value);
    // Enter in the code edit: the first goods item whose configured column
    // is like the text, as a line.
    void CodeEditEnter();

    QAction *CreateOutMI = nullptr;
    QAction *CreateActMI = nullptr;
    QAction *AllowOutMI = nullptr;
    QAction *CurrencyMI = nullptr;
    QMenu *PrintMI = nullptr;
    QAction *SimpleBillMI = nullptr;
    QMenu *TemporaryDiffMI = nullptr;
    QAction *TDiffConstMI = nullptr;
    QAction *TDiffTempMI = nullptr;
    QAction *TDiffIgnoreMI = nullptr;
    QComboBox *SignStateMoneyCB = nullptr;
    data::Query *SignStateMoneyQ = nullptr;
    QLineEdit *CodeE = nullptr;
    QLineEdit *CodeFindE = nullptr;
    QLabel *CodeFindL = nullptr;
    controls::TDBEdit *InfoE = nullptr;
    QLabel *InfoL = nullptr;
    controls::TDBEdit *CustomPercentDBE = nullptr;
    controls::TKivDBRefEdit *ClientRE = nullptr;
    controls::TKivDBRefEdit *ClientSelfRE = nullptr;
    QWidget *AdditionalP = nullptr;
    QWidget *Additional2P = nullptr;

    // The line column the code edit searches (a MAINREF column), empty when
    // the edit is hidden.
    QString CodeFindField;
    int TypePriceOut = 0;

protected:
    void NewLine() override;
    void NewLineFromPriceList() override;
    void ReplaceLineGoods() override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CheckHeader() override;
    void ListQAfterInsert() override;
    void ListQAfterPost() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    void BuildMenus();
    void BuildHeader();
    void BuildLines();
    void BuildCodeEdits();
    void ShowTempDiff();
    void ShowMoneyState();
    void LineDefaults();
    [[nodiscard]] int HeaderFirm() const;

    bool m_calcVisible = true;
    bool m_regionAsked = false;
};

} // namespace documents
