#pragma once

#include "accounting/money_card_form.h"

class QLabel;
class QPushButton;

namespace controls {
class TDBCheckBox;
class TDBEdit;
class TDBLookupCombo;
class TDBMemo;
class TKivDBDateEdit;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
} // namespace controls

namespace accounting {

// The cash order's card (receipt 21, expense 22) over the document header
// GET_DOCUM: client, firm, sums with VAT and sales tax, currency, template
// with its accounts, the document it is based on and the attachment; laid
// out by its kind and the firm's settings.
class TWarCardForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TWarCardForm(QWidget *parent = nullptr);
    ~TWarCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    bool Save() override;
    void SaveBtnClick();

    // 21 receipt, any other an expense order: the journal's type for a new
    // order, the header's for a saved one.
    [[nodiscard]] int Kind() const { return m_kind; }
    // The report groups of "Печать" and of the panel, in the order built.
    [[nodiscard]] QStringList ReportGroups() const;

    // "Пересчет полей": the sums follow each other only while checked.
    void RecalcMIClick();
    // Sets or clears bit 512 of Options as the item's check now asks, then
    // posts; the check follows the stored bit also when the post fails.
    void AddExpensesMIClick();
    // The document the order is based on.
    void ParentBtnClick();

    controls::TDBEdit *NumberE = nullptr;
    controls::TKivDBDateEdit *DateE = nullptr;
    controls::TDBEdit *RealDateE = nullptr;
    QLabel *RealDateL = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TKivDBRefEdit *RekvizE = nullptr;
    controls::TKivDBRefEdit *EconomyE = nullptr;
    controls::TKivDBRefEdit *DogovorE = nullptr;
    controls::TKivDBRefEdit *MainAddE = nullptr;
    controls::TKivDBRefEdit *GoodsOutE = nullptr;
    controls::TDBEdit *SummaE = nullptr;
    controls::TDBEdit *SummaRE = nullptr;
    controls::TDBEdit *SummaPrevE = nullptr;
    controls::TDBEdit *NDSPE = nullptr;
    controls::TDBEdit *NDSE = nullptr;
    controls::TDBLookupCombo *MoneyCB = nullptr;
    controls::TDBEdit *MoneyRateObrE = nullptr;
    controls::TDBEdit *DocumentE = nullptr;
    controls::TDBMemo *CommentM = nullptr;
    controls::TDBCheckBox *BeznalCB = nullptr;
    QLabel *DebetL = nullptr;
    QLabel *CreditL = nullptr;
    QLabel *ParentL = nullptr;
    QPushButton *ParentBtn = nullptr;
    QAbstractButton *EconomyBtn = nullptr;
    controls::TKivQuery *DCQ = nullptr;
    QAction *CurrencyRatesMI = nullptr;
    QAction *RecalcMI = nullptr;
    QAction *AnormalCalcMI = nullptr;
    QAction *AddExpensesMI = nullptr;
    controls::TobContext *ClientC = nullptr;
    controls::TobContext *RekvizC = nullptr;
    controls::TobContext *EconomyC = nullptr;
    controls::TobContext *DogovorC = nullptr;

protected:
    [[nodiscard]] QString ReportGroup() const override;
    [[nodiscard]] QWidget *FocusOnShow() const override;
    [[nodiscard]] bool AsksBeforeZeroSum() const override { return true; }
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    void buildHeader();
    void buildMenu();
    void applyKind();
    void openAccounts();
    void nationalSumChanged();
    void visibleSumChanged();
    void calcFields();
    int m_kind = 0;
    bool m_settingSum = false;
    QStringList m_reportGroups;
};

} // namespace accounting
