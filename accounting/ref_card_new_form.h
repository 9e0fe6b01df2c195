#pragma once

#include "accounting/money_card_form.h"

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

// The accounting statement's card: header only over a plain select of
// DocumRef with its client, firm, operation, base document and goods item;
// the currency amount and its rate (entered as the inverse rate), the
// rouble sum as the currency amount times the rate while "Пересчет полей"
// is on, the accounts of the operation's first posting line, the kind of
// cost for tax accounting.
class TRefCardNewForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TRefCardNewForm(QWidget *parent = nullptr);
    ~TRefCardNewForm() override;

    // The documents' own opening ("DocCardMain") first. throws rtl::Error
    // "Не задан код документа!" for a view without a key
    void Init(bool SelectMode, bool &Cancel) override;

    void RecalcMIClick();
    void TempDiffClick(int Value);
    // "Проставить курс": the rate of the currency at the date again.
    void SetRateMIClick();

    controls::TDBEdit *NumberE = nullptr;
    controls::TKivDBDateEdit *DateE = nullptr;
    controls::TDBEdit *SummaE = nullptr;
    controls::TDBEdit *SummaCurE = nullptr;
    controls::TDBLookupCombo *MoneyCB = nullptr;
    controls::TDBEdit *RateE = nullptr;
    controls::TDBEdit *NDSPE = nullptr;
    controls::TDBEdit *NDSE = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TKivDBRefEdit *RekvizE = nullptr;
    controls::TKivDBRefEdit *EconomyE = nullptr;
    controls::TKivDBRefEdit *MainE = nullptr;
    QLabel *DebetL = nullptr;
    QLabel *CreditL = nullptr;
    controls::TKivQuery *DCQ = nullptr;
    QAbstractButton *EconomyBtn = nullptr;
    QAction *RecalcMI = nullptr;
    QAction *SetRateMI = nullptr;
    QAction *RatesMI = nullptr;
    QMenu *TempDiffMI = nullptr;
    QAction *TempDiffMIs[3] = {nullptr, nullptr, nullptr};

protected:
    [[nodiscard]] QString ReportGroup() const override;
    [[nodiscard]] QStringList ZeroSumFields() const override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    void buildHeader();
    void openAccounts();
    void followTempDiff();
    void currencyChanged();
    void inverseRateChanged();
    void sumChanged();
    bool m_settingRate = false;
};

} // namespace accounting
