#pragma once

#include "accounting/money_card_form.h"
#include "views/document.h"

#include <memory>

class QLabel;

namespace controls {
class TDBEdit;
class TDBLookupCombo;
class TKivDBDateEdit;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
} // namespace controls

namespace accounting {

// The promissory note, issued (49) or received (50); its card, help topic
// and view name.
class TVecselCardDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The note's card: series and number, issue and redemption, issuer, client,
// firm, sum with VAT in its currency, the template with its accounts and
// the basis. An issued note is only ever the copy of a received one chosen
// by its number.
class TVecselCardNewForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TVecselCardNewForm(QWidget *parent = nullptr);
    ~TVecselCardNewForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    [[nodiscard]] bool CanClose() override;

    controls::TDBEdit *SeriesE = nullptr;
    controls::TDBEdit *NumberE = nullptr;
    controls::TKivDBDateEdit *DateE = nullptr;
    controls::TKivDBDateEdit *RealDateE = nullptr;
    controls::TDBEdit *DocumentE = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TKivDBRefEdit *RekvizE = nullptr;
    controls::TKivDBRefEdit *GoodsOutE = nullptr;
    controls::TKivDBRefEdit *EconomyE = nullptr;
    controls::TDBEdit *SummaE = nullptr;
    controls::TDBEdit *SummaRE = nullptr;
    controls::TDBLookupCombo *MoneyCB = nullptr;
    controls::TDBEdit *MoneyRateE = nullptr;
    controls::TDBEdit *ReasonE = nullptr;
    controls::TDBEdit *NumberPE = nullptr;
    controls::TDBEdit *DatePE = nullptr;
    QLabel *DebetL = nullptr;
    QLabel *CreditL = nullptr;
    QAbstractButton *EconomyBtn = nullptr;
    controls::TKivQuery *DCQ = nullptr;
    controls::TobContext *EconomyC = nullptr;
    QMenu *TempDiffMI = nullptr;
    QAction *TempDiffItems[3] = {};

protected:
    [[nodiscard]] QString ReportGroup() const override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;

private:
    void buildForm();
    void openAccounts();
    void followTempDiff();
    [[nodiscard]] bool tempDiffShown() const;
    bool m_settingSum = false;
};

// Registers the promissory notes with the document factory under "49" and
// "50".
void RegisterVecselCard();

} // namespace accounting
