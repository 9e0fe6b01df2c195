#pragma once

#include "views/document.h"
#include "views/trade_card_form.h"

#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;

namespace controls {
class TKivDBRefEdit;
class TobDBNavigator;
} // namespace controls

namespace assets {

// The sale of assets (112): a trade document whose lines are assets of the
// register priced at their residual value; asset kind Mode - 3 as the other
// asset documents have it.
class TOSOutCardNewDoc : public views::TDocument
{
public:
    TOSOutCardNewDoc(Token token, const QString &params, int Mode);

    [[nodiscard]] int cdSignInv() const { return m_cdSignInv; }
    [[nodiscard]] QString KindSuffix() const;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1512; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdSignInv = 0;
};

// "Продажа ОС": the header of Get_Docum with its delivery row and extra
// texts, the lines added one asset at a time or as a register's list, each
// priced at cost less wear and recomputed by the line calculator; the sale
// expenses of the linked acts; the receipt; CALC_WEAR told to the database
// at every save as the other asset cards tell it.
class TOSOutCardNewForm : public views::TTradeCardForm
{
    Q_OBJECT

public:
    explicit TOSOutCardNewForm(QWidget *parent = nullptr);
    ~TOSOutCardNewForm() override;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool CanClose() override;
    bool Save() override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    [[nodiscard]] int cdSignInv() const;
    void ListNVAppendClick();
    void NewListSBtnClick();
    void InvCardSBClick();
    void KvitMIClick();
    void SelectAutoBtnClick();
    void TDiffMIClick(int Value);
    // The line calculator's recalculation after a price was set.
    void RecalcLine();

    int CALC_WEAR = 0;
    int CALC_WEAR_DOC = 0;

    controls::TKivDBRefEdit *ClientSelfRE = nullptr;
    controls::TKivDBRefEdit *ClientRE = nullptr;
    controls::TKivDBRefEdit *GoodsOutRE = nullptr;
    controls::TKivDBRefEdit *GoodsInRE = nullptr;
    controls::TKivDBRefEdit *AutoFirmRE = nullptr;
    controls::TKivDBRefEdit *MainAddRE = nullptr;
    controls::TKivDBRefEdit *MoneyE = nullptr;
    QWidget *DeliveryP = nullptr;
    QWidget *AdditionalP = nullptr;
    QComboBox *SignSupplyCB = nullptr;
    QAbstractButton *SelectAutoBtn = nullptr;
    QAbstractButton *NewListSBtn = nullptr;
    QAbstractButton *InvCardSB = nullptr;
    controls::TobDBNavigator *ListNV = nullptr;
    controls::TKivQuery *ActQ = nullptr;
    QLineEdit *ActSumE = nullptr;
    QAction *KvitMI = nullptr;
    QAction *CurrencyMI = nullptr;
    QMenu *TemporaryDiffMI = nullptr;
    QAction *TDiffConstMI = nullptr;
    QAction *TDiffTempMI = nullptr;
    QAction *TDiffIgnoreMI = nullptr;

protected:
    bool event(QEvent *event) override;
    void CardQAfterInsert() override;
    void CheckHeader() override;
    void CardQAfterOpen() override;
    void ListQAfterOpen() override;
    void ListQAfterPost() override;
    void DSDataChange(data::DataSource *Source) override;
    void RefreshStateMenus() override;

private:
    // The buyer is chosen; else asks for one and says false.
    [[nodiscard]] bool BuyerChosen() const;
    bool AskForBuyer();
    void buildHeader();
    void buildLines();
    void buildMenus();
    void hookHeader();
    void restRule();
    void showTempDiff();
    // Adds the chosen register card as a line; false when it is refused.
    // Whether the chosen asset may become a line: not one already, not
    // pledged on the document's date (said so).
    bool mayAddAsset(shell::TVariantMap &Values);
    bool addAsset(shell::TVariantMap &Values);
    void priceLine(int cdMain, double CostBalans);
    [[nodiscard]] QDate documentDate() const;
    [[nodiscard]] int headerFirm() const;

    // Lends header and lines to the print forms, as the asset cards do.
    void publishReportSets();
    void withdrawReportSets();

    std::vector<std::pair<data::Field *, int>> m_headerHandlers;
    qint64 m_reportLine = 0;
    bool m_settingSupply = false;
    bool m_revertingClient = false;
};

// Registers the sale with the document factory (both programs).
void RegisterOsOutCard();

} // namespace assets
