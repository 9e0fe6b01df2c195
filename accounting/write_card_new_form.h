#pragma once

#include "accounting/money_card_form.h"

#include <QString>

#include <memory>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace data {
class UpdateSql;
}
namespace controls {
class TDBEdit;
class TKivDBDateEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TobContext;
} // namespace controls
namespace views {
class TDocumVisibleCalculator;
}

namespace accounting {

// The bank statement's card: the header (firm, account, number, date), all
// lines in one editable grid over Select_BankWrite_List with their income
// and expense columns, type and rate rules and the check of their postings,
// the current line's operations, the account's balances before and after
// the day and the turnover, lines filled from payment orders, and the
// panels the user may hide.
class TWriteCardNewForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TWriteCardNewForm(QWidget *parent = nullptr);
    ~TWriteCardNewForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    void ViewChanged(views::TViewForm *Sender) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // The commands.
    void LoadPlatByNumMIClick();
    void LoadPlatByDateMIClick();
    void LineCardMIClick();
    void EconomyCardMIClick();
    void SetMoneyRateMIClick();
    void ShowEPSumsMIClick();
    // Switches the line between income and expense (the type column only).
    void ListGDblClick();
    void ShowPostingTotals(bool Shown);

    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivQuery *EconomyQ = nullptr;
    data::UpdateSql *EconomyUpd = nullptr;
    data::DataSource *EconomyDS = nullptr;
    controls::TKivQuery *DebCredQ = nullptr;
    controls::TKivQuery *InRestQ = nullptr;
    controls::TKivQuery *OutRestQ = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TKivDBGrid *EconomyG = nullptr;
    controls::TDBEdit *NumberE = nullptr;
    controls::TKivDBDateEdit *DateE = nullptr;
    controls::TKivDBRefEdit *FirmE = nullptr;
    controls::TKivDBRefEdit *AccountE = nullptr;
    controls::TobContext *EconomyContext = nullptr;
    controls::TobContext *AccountContext = nullptr;
    controls::TobContext *DogovCtx = nullptr;
    controls::TobContext *ClientContext = nullptr;
    QLabel *ReadOnlyL = nullptr;
    QLineEdit *SummaDebetE = nullptr;
    QLineEdit *SummaCreditE = nullptr;
    QLineEdit *SumDebetEPE = nullptr;
    QLineEdit *SumCreditEPE = nullptr;
    QLineEdit *InRestE = nullptr;
    QLineEdit *InRestBlnE = nullptr;
    QLineEdit *OutRestE = nullptr;
    QLineEdit *OutRestBlnE = nullptr;
    QList<QWidget *> PostingControls;
    QWidget *HeaderP = nullptr;
    QWidget *LineBtnP = nullptr;
    QWidget *InRestP = nullptr;
    QWidget *TurnoverP = nullptr;
    QWidget *OutRestP = nullptr;
    QWidget *EconomyP = nullptr;
    QMenu *ServiceMI = nullptr;
    QMenu *PanelsMI = nullptr;
    QMenu *LoadPlatMI = nullptr;
    QAction *LoadPlatByNumMI = nullptr;
    QAction *LoadPlatByDateMI = nullptr;
    QAction *LineCardMI = nullptr;
    QAction *EconomyCardMI = nullptr;
    QAction *SetMoneyRateMI = nullptr;
    QAction *ShowEPSumsMI = nullptr;
    QAbstractButton *AddLineBtn = nullptr;
    QAbstractButton *DeleteLineBtn = nullptr;
    QAbstractButton *ChangeTypeBtn = nullptr;
    QAbstractButton *CopyPrevBtn = nullptr;

protected:
    [[nodiscard]] QString ReportGroup() const override;
    [[nodiscard]] bool ClearsSavedOnShow() const override { return false; }
    [[nodiscard]] QStringList ZeroSumFields() const override { return {}; }
    void RefuseReadOnlyEdit() const override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    void AfterSaveCard() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    // What a new line copies from the line the user stood on.
    struct LastLineValues
    {
        QVariant NDS_P, cdAccountClientSelf, cdEconomy, Economy, Comment, cdClientWill, ClientWill, cdSignDocum;
        QVariant SummaDocumVisible, cdClient, Client, DocNumber;
    };

    void buildHeader(QWidget *parent);
    void buildLines(QWidget *parent);
    void buildPanels(QWidget *parent);
    void buildCommands();
    void openStatement();
    void openBalances();
    void showTotals();
    void updateCommands();
    void saveAndRefresh();
    void firmChanged();
    void listBeforeInsert();
    void listAfterInsert();
    void listBeforePost();
    void sumColumnChanged(bool Income);
    void templateChanged();
    void clientChanged();
    void moneyChanged();
    void inverseRateChanged();
    // The type the line gets; refused for a line with a template unless the
    // template itself decides it. throws rtl::Error
    void setLineType(int Type);
    [[nodiscard]] int currentLine() const;

    std::unique_ptr<views::TDocumVisibleCalculator> m_visibleCalc;
    std::unique_ptr<views::TDocumVisibleCalculator> m_roubleCalc;
    LastLineValues m_lastLine;
    bool m_settingType = false;
    bool m_settingSums = false;
    bool m_settingRate = false;
    bool m_firmWatched = false;
};

} // namespace accounting
