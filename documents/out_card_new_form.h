#pragma once

#include "views/trade_card_form.h"

#include <QVariantMap>

#include <memory>
#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;

namespace controls {
class TDBCheckBox;
class TDBEdit;
class TKivDBDateEdit;
class TKivDBRefEdit;
class TobContext;
} // namespace controls
namespace data {
class Field;
class MemDataSet;
class Query;
} // namespace data

namespace documents {

// The outgoing invoice card (document type 2): the header of Get_Docum with
// the payer, delivery and tax-accounting columns, the lines of
// GET_OUTCARD_MOVELIST one row an operation or every fact line of its
// write-off, the buyer's price kind and discount, sending to another firm
// and the return, the loads from an order and from the mirror incoming
// invoice, the print forms, the links of lines to incoming lines and the
// corrections of the write-off chain.
class TOutCardNewForm : public views::TTradeCardForm
{
    Q_OBJECT

public:
    explicit TOutCardNewForm(QWidget *parent = nullptr);
    ~TOutCardNewForm() override;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;
    bool Save() override;
    void RefreshStateMenus() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    // Code 10 positions the lines on a line of this document; code 13 of
    // this document refreshes the card.
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;

    // Header (out_card_new_form.cpp).
    // "Отправить" (Return false) and "Возврат..." (Return true): the
    // receiving firm's incoming invoice copied from this one.
    void SendToMIClick(bool Return);
    // "По заявке..": the lines of a mirror incoming invoice of the buyer appended.
    void AlcWayLossesItmClick();
    // "Загрузить из заказа..": the lines of the firm's customer order of a number.
    void LoadFromZakazMIClick();
    // "Квитанция": the receipt act under this document.
    void KvitMIClick();
    // "Автомобиль": a vehicle of the motor transport company.
    void SelectAutoBtnClick();
    // The print items: the form named by the item's hint; "Простая
    // накладная" with a discount prints its discount form.
    void PrintMIClick(QAction *Item);
    // The document's contract for the print forms (Get_Dogovor): one row,
    // empty without a contract; DOGOVORTEXT ", договор № N от dd.mm.yyyy".
    void FillContract(data::MemDataSet &Target);
    // The print form of "Простая накладная" for this header's discount.
    [[nodiscard]] QString SimpleNaklTemplate() const;
    // The simple invoice's editable template follows the discount as its
    // print form does.
    [[nodiscard]] QString TemplateHint(QAction *Item) const override;
    // "НЕ ВКЛ в отчет": the header's parameter PS1 "1" when ticked, else "0".
    void ShowInRepCBClick();
    // "Вид расходов по НУ": 0 direct, 1 indirect, 2 ignored.
    void TDiffConstMIClick(int Value);

    // Lines (out_card_new_lines.cpp).
    // F9: link the line to an incoming line (tag 2) or drop its link (tag 1).
    void PrcBtnClick();
    // "Отменить связи": every operation united back, links dropped.
    void CancelLinksBtnClick();
    // "Показать фактические строки списаний" toggled.
    void ShowFactLinesBtnClick();
    // F11: the correction mark of a line.
    void CorrBtnClick();
    void DoCorrectMIClick();
    void DoCorrect2MIClick();
    void CancelCorrectMIClick();
    void AddChosenItem(shell::TVariantMap &Values, int cdMoveParent) override;
    // The lines' ":flCut": 1 one row an operation, 0 every fact line.
    [[nodiscard]] int FlCut() const;
    // A line in state 100 or 171: it may be edited, linked or unlinked.
    [[nodiscard]] bool LineLinkable() const;

    controls::TKivDBRefEdit *ClientRE = nullptr;
    controls::TKivDBRefEdit *ClientSelfRE = nullptr;
    controls::TKivDBRefEdit *GoodsOutRE = nullptr;
    controls::TKivDBRefEdit *GoodsInRE = nullptr;
    controls::TKivDBRefEdit *DogovorE = nullptr;
    controls::TKivDBRefEdit *PayerE = nullptr;
    controls::TKivDBRefEdit *MainAddRE = nullptr;
    controls::TKivDBRefEdit *AutoFirmRE = nullptr;
    controls::TKivDBRefEdit *MoneyE = nullptr;
    controls::TDBEdit *CustomPercentDBE = nullptr;
    QComboBox *SignSupplyCB = nullptr;
    QAbstractButton *SelectAutoBtn = nullptr;
    QAbstractButton *CorrBtn = nullptr;
    QCheckBox *ShowInRepCB = nullptr;
    QLabel *ComplDateL = nullptr;
    controls::TKivDBDateEdit *ComplDateDBE = nullptr;
    QLineEdit *CodeE = nullptr;
    QWidget *DeliveryP = nullptr;
    QWidget *AdditionalP = nullptr;

    QAction *SendToMI = nullptr;
    QAction *SendBackMI = nullptr;
    QAction *AlcWayLossesItm = nullptr;
    QAction *KvitMI = nullptr;
    QAction *ToCutMI = nullptr;
    QMenu *PrintMI = nullptr;
    QAction *SimpleNaklOut2MI = nullptr;
    QAction *LoadFromZakazMI = nullptr;
    QMenu *CorrectMI = nullptr;
    QMenu *TemporaryDiffMI = nullptr;
    QAction *TDiffConstMI = nullptr;
    QAction *TDiffTempMI = nullptr;
    QAction *TDiffIgnoreMI = nullptr;
    QAction *CurrencyMI = nullptr;

    QAbstractButton *PrcBtn = nullptr;
    QAbstractButton *CancelLinksBtn = nullptr;
    QAbstractButton *ShowFactLinesBtn = nullptr;

    // Settings read once.
    int TypePriceOut = 0;
    bool NotInsertWithoutRest = false;

protected:
    void NewLine() override;
    void NewLineFromPriceList() override;
    void ReplaceLineGoods() override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void ListQAfterOpen() override;
    void ListQAfterInsert() override;
    void ListQAfterPost() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    void BuildHeader();
    void BuildMenus();
    void BuildLineControls();
    void HeaderFieldHandlers();
    void ShowTempDiff();
    void LineReportVariables();
    // The lines reopened on the operation they stood on.
    void ReopenLines();
    // Saves what the card holds unsaved before a command that reopens the
    // lines; false when the save failed (the changes stay in the card).
    bool SaveChangesFirst();
    // The goods list's text for a choice of a stock line.
    [[nodiscard]] QString StockListParams() const;
    [[nodiscard]] int HeaderFirm() const;
    [[nodiscard]] bool HeaderOption(const QString &Section, const QString &Key, bool Default) const;
    // Runs one statement in a transaction of its own, values bound.
    static void ExecBound(const QString &Sql, const QVariantMap &Values);
    // Set_MoveListAttr for the line being inserted, when it has parameters.
    void WriteNewLineParams();
    std::unique_ptr<data::Query> m_lineParams;

    std::vector<std::pair<data::Field *, int>> m_headerHandlers;
    bool m_fieldsHooked = false;
    bool m_settingSupply = false;
};

} // namespace documents
