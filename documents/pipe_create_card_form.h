#pragma once

#include "views/trade_card_form.h"

namespace controls {
class TobContext;
}

namespace documents {

// The conveyor manufacturing card (type 86): a header of department,
// receiver and state, and lines of goods items each with its manufacturing
// version, quantity and business operation, whose sums the line calculator
// keeps while "Пересчет полей" is on. A line comes only from a goods item
// chosen through "Новый <F3>". The card base gives the keys on post, the
// save in one transaction and the keys; a conveyor document has no lock
// and no calculation switches.
class TPipeCreateCardForm : public views::TTradeCardForm
{
    Q_OBJECT

public:
    explicit TPipeCreateCardForm(QWidget *parent = nullptr);
    ~TPipeCreateCardForm() override;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;
    // The header, then the lines at the last line posted.
    void RefreshData() override;
    void UpdateCaption() override;
    [[nodiscard]] bool CanClose() override;
    // Nothing is locked on a conveyor document.
    void CheckLock() const override;
    void RefreshStateMenus() override;
    // "Пересчет полей" switches the line calculator; nothing is stored.
    void CalcVisibleMnuClick();

    controls::TKivDBRefEdit *FirmE = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TobContext *EconomyContext = nullptr;
    QMenu *PrintMI = nullptr;

protected:
    // Saves, asks for a goods item ("MainRef") and adds it as a line of
    // quantity 1 with the focus on the quantity; a cancelled choice adds
    // nothing.
    void NewLine() override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void ListQAfterOpen() override;
    void ListQAfterPost() override;

private:
    void BuildControls();
    int m_lastPosted = 0;
    bool m_reportsBuilt = false;
};

} // namespace documents
