#pragma once

#include "views/trade_card_form.h"

#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace controls {
class TDBEdit;
class TKivDBRefEdit;
} // namespace controls
namespace data {
class Field;
class Query;
} // namespace data

namespace documents {

class TActCardDoc;

// The card "Акт услуг/работ" of the acts of services (types 40, 41, 80 and
// 81): the header of Get_Docum with its parameter of kind 11 (PS0, "not in
// the report"), the service lines, the act's text saved in the same
// transaction as header and lines, the payment state, the payer, the
// delivery panel, both calculators under "Пересчет полей", the rate and
// its inverse, the client's price kind, and the discount of a card read by
// the reader on an outgoing act.
class TActCardForm : public views::TTradeCardForm
{
    Q_OBJECT

public:
    explicit TActCardForm(QWidget *parent = nullptr);
    ~TActCardForm() override;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;
    [[nodiscard]] bool IsModified() override;
    // Header, lines and the act's text in one transaction.
    bool Save() override;
    void RefreshData() override;
    // Unsaved changes are asked about: saved, dropped or kept in the card.
    [[nodiscard]] bool CanClose() override;
    void RefreshStateMenus() override;
    // A card read by the reader: the discount of an outgoing act (type 41).
    void ReceiveData(QObject *Sender, const QByteArray &Buffer) override;

    [[nodiscard]] TActCardDoc *ActDocument() const;
    // The document type: the journal's, else the header's.
    [[nodiscard]] int SignDocum() const;
    // "НЕ ВКЛ в отчет": PS0 "1" when ticked, else "0".
    void ShowInRepCBClick();
    // "Основание": the parent document.
    void ParentBtnClick();
    // Switching the pages saves the card.
    void PageChanged();

    QTabWidget *PageControl = nullptr;
    QPlainTextEdit *ActTextM = nullptr;
    controls::TKivQuery *DocumBlobT = nullptr;
    data::UpdateSql *DocumBlobUpd = nullptr;
    data::Query *SignStateMoneyQ = nullptr;
    data::Query *ParentInfoQ = nullptr;
    QComboBox *SignStateMoneyCB = nullptr;
    QCheckBox *ShowInRepCB = nullptr;
    QAbstractButton *ParentBtn = nullptr;
    QLabel *ParentInfoL = nullptr;
    QLineEdit *CodeE = nullptr;
    controls::TKivDBRefEdit *ClientRE = nullptr;
    controls::TKivDBRefEdit *ClientSelfRE = nullptr;
    controls::TKivDBRefEdit *DogovorE = nullptr;
    controls::TKivDBRefEdit *PayerE = nullptr;
    controls::TKivDBRefEdit *GoodsInRE = nullptr;
    controls::TKivDBRefEdit *GoodsOutRE = nullptr;
    controls::TDBEdit *CustomPercentDBE = nullptr;
    controls::TDBEdit *NdsPDBE = nullptr;
    controls::TDBEdit *NdsDBE = nullptr;
    controls::TDBEdit *SummaDBE = nullptr;
    QWidget *AdditionalP = nullptr;
    QWidget *DeliveryP = nullptr;
    QAction *flSummaBookNDSMI = nullptr;
    QAction *EconomyMI = nullptr;
    QMenu *PrintMI = nullptr;
    QAction *CurrencyMI = nullptr;

    // The firm's default price kind (General/TypePriceOut).
    int TypePriceOut = 0;

protected:
    void NewLine() override;
    void NewLineFromPriceList() override;
    // A new line of an outgoing act takes the act's discount.
    void TakeActDiscount();
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CheckHeader() override;
    void ListQAfterOpen() override;
    void ListQAfterInsert() override;
    void DSDataChange(data::DataSource *Source) override;
    [[nodiscard]] std::vector<data::DataSet *> SavedDataSets() override;

private:
    void BuildHeader();
    void BuildPages();
    void BuildMenus();
    void BuildReportMenus();
    void BuildLinesSql();
    void BuildLineControls();
    void HookHeaderFields();
    // The header defaults of a new act, and of one the copy path made.
    void FillHeaderDefaults();
    void OpenActText();
    // The payment-state look-up of the act's type, on the header's state.
    void FillMoneyStates();
    void OpenActTextRow(int Key);
    // The act's text into DocumBlobT before a save.
    void PostActText();
    [[nodiscard]] int HeaderFirm() const;
    [[nodiscard]] int ClientPriceKind(int cdClient) const;

    std::vector<std::pair<data::Field *, int>> m_headerHandlers;
    bool m_textDirty = false;
    bool m_showingText = false;
    bool m_linesOpenedOnce = false;
    bool m_settingRate = false;
    bool m_revertingClient = false;
    bool m_savingOnPageChange = false;
};

} // namespace documents
