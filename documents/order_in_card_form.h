#pragma once

#include "views/trade_card_form.h"

class QCheckBox;

namespace controls {
class TKivDBRefEdit;
}

namespace documents {

// The card "Заказ на поставку" of a supply order (document type 119): the
// supplier, the recipient warehouse and the delivery options
// (MoveOrderRef.ORDEROPTIONS: 1 with delivery, 2 with packaging, 4 the
// recipient still to choose, 8 money may be paid out), the lines from the
// goods list, and the incoming invoice and incoming act issued for what is
// still to be received.
class TOrderInCardForm : public views::TTradeCardForm
{
    Q_OBJECT

public:
    explicit TOrderInCardForm(QWidget *parent = nullptr);
    ~TOrderInCardForm() override;

    static constexpr int kOptDelivery = 1;
    static constexpr int kOptPackage = 2;
    static constexpr int kOptChooseRecipient = 4;
    static constexpr int kOptMoneyOut = 8;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshStateMenus() override;
    void ViewChanged(views::TViewForm *Sender) override;

    // Flips one bit of ORDEROPTIONS; the header posted and every line given
    // the header's OPTIONS.
    void ToggleOrderOption(int Bit);
    // "Создать приход" (type 1) and "Создать акт услуг" (type 40); the new
    // key, 0 when nothing was made.
    int CreateInMIClick();
    int CreateActMIClick();

    QAction *CreateInMI = nullptr;
    QAction *CreateActMI = nullptr;
    QAction *AllowMoneyOutMI = nullptr;
    QCheckBox *DeliverCB = nullptr;
    QCheckBox *PackageCB = nullptr;
    controls::TKivDBRefEdit *GoodsInRE = nullptr;
    QLineEdit *CodeE = nullptr;

protected:
    void NewLine() override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void ListQAfterInsert() override;
    void ListQAfterOpen() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    void BuildHeader();
    void ShowOptions();

    bool OptionsDisplayBusy = false;
    bool m_calcVisible = true;
};

} // namespace documents
