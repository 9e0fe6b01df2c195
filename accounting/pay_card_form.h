#pragma once

#include "accounting/money_card_form.h"

class QLabel;

namespace controls {
class TDBEdit;
class TDBLookupCombo;
class TDBMemo;
class TKivDBRefEdit;
class TKivDBDateEdit;
class TKivQuery;
class TobContext;
} // namespace controls

namespace accounting {

// The payment order's card: sender and receiver with their bank details,
// the sum with VAT, purpose, priority and the budget payment's fields, over
// DocumRef and its Plat row (written by PlatUPD), the bank details read
// from Docum_Rekviz_Info.
class TPayCardForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TPayCardForm(QWidget *parent = nullptr);
    ~TPayCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;

    // Every "," and "/" typed into the VAT edit becomes ".", the caret
    // keeping its place.
    void NDSEChange();
    // A subdivision or account chosen as sender makes its firm the sender.
    void SenderEChange();

    controls::TDBEdit *NumberE = nullptr;
    controls::TKivDBDateEdit *DateE = nullptr;
    controls::TKivDBRefEdit *SenderE = nullptr;
    controls::TKivDBRefEdit *ReceiverE = nullptr;
    controls::TKivDBRefEdit *WillE = nullptr;
    controls::TKivDBRefEdit *EconomyE = nullptr;
    controls::TKivDBRefEdit *ThingGroupE = nullptr;
    controls::TDBEdit *SummaE = nullptr;
    controls::TDBEdit *NDSPE = nullptr;
    controls::TDBEdit *NDSE = nullptr;
    controls::TDBLookupCombo *MoneyCB = nullptr;
    controls::TDBMemo *ReasonM = nullptr;
    controls::TobContext *SenderC = nullptr;
    controls::TobContext *ReceiverC = nullptr;
    controls::TobContext *EconomyC = nullptr;
    controls::TKivQuery *ClientWhereQ = nullptr;
    QLabel *ClientWhereL = nullptr;

protected:
    [[nodiscard]] QString ReportGroup() const override;
    [[nodiscard]] QWidget *FocusOnShow() const override;
    [[nodiscard]] bool AsksBeforeZeroSum() const override { return true; }
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void openClientWhere();
    // The party's account (its own, else its main one) and that account's
    // bank details on the card. throws data::Error
    void fillBankDetails(bool Receiver);
    bool m_fillingBank = false;
};

} // namespace accounting
