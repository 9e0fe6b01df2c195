#pragma once

#include "documents/trade_card_form.h"

#include <QVariantMap>

#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace controls {
class TDBCheckBox;
class TDBEdit;
class TKivDBDateEdit;
class TKivDBRefEdit;
class TobContext;
class TobDBNavigator;
class XmlNode;
} // namespace controls
namespace data {
class Field;
class Query;
} // namespace data
namespace shell {
class TVariantMap;
}

namespace documents {

// The incoming invoice card: the header of Get_Docum with the delivery row,
// the lines of Get_OutCard_MoveList, the defaults of a new document, the
// lock item "Редактируемый" and the calculation switches of the "Состояние"
// menu (bits 1, 128, 256 and 1024 of OPTIONS, copied into every line), new
// lines from the goods and price lists reached through the entry points
// "TMainList.Choose" and "TPriceList.Choose".
class TInCardNewForm : public TTradeCardForm
{
    Q_OBJECT

public:
    explicit TInCardNewForm(QWidget *parent = nullptr);
    ~TInCardNewForm() override;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;

    // The switches' menu items follow the header.
    void RefreshStateMenus();
    // Toggles one of the bits 1, 128, 256 or 1024 in the header and lines.
    void ToggleOption(int Bit);
    void UpdateAbleMIClick();
    // "Создать расход...": an outgoing invoice of what is left, for a
    // client chosen in the client list (cdClient 0) or given (a preset item).
    void CreateOutMIClick(int cdClient = 0);
    // "Передать": the outgoing invoice to a firm of the group and, in the
    // same transaction, the receiving firm's incoming copy of it.
    void Put_montMIClick();
    // The "Создать расход на " items of the clients the settings name.
    void BuildClientMenu();
    // Code 10 positions the lines on a line of this document.
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    // "Перестроить № п/п": the lines numbered 1, 2, ... in their order.
    void RebuildLinePosBtnClick();
    // "Пересчитать цены": the saved lines priced anew; the card reopens
    // even when the repricing fails.
    void RecalcPricesBtnClick();

    // Adds the goods item of a choice (its row's values) as a priced line.
    void AddChosenItem(shell::TVariantMap &Values, int cdMoveParent);

    // Line commands and figures (in_card_new_lines.cpp).
    // "Новый для заявки": a line of the stock the header's client holds.
    void DemandBtnClick();
    // "Пересчитать цену реализации": the header's retail per cent into every line.
    void RetailPriceRecalcBtnClick();
    // "Пересчитать цены прайс-листа": the goods' figures refilled from the
    // lines. throws rtl::Error without the firm right 97
    void RecalcPricesMIClick();
    // The check box of a line's switch 1 was changed by the user.
    void ListQflSummBookNDSChange();
    // The lines' quantities and their common unit, and the document's sums,
    // in the totals panel: after every change of a line, the line being
    // edited counted with what it holds now.
    void RecountTotals();

    // The price field ("Price1" ... "PriceRetail") of the header's price
    // kind; empty for a kind the list does not know.
    [[nodiscard]] QString PriceField() const;

    controls::TobDBNavigator *ListDBN = nullptr;
    QComboBox *TypePriceDBList = nullptr;
    QAbstractButton *DemandBtn = nullptr;
    QAbstractButton *RetailPriceRecalcBtn = nullptr;
    QAction *RecalcPricesMI = nullptr;
    QWidget *DetailedP = nullptr;
    QLabel *HowManyE = nullptr;
    QLabel *HowManyVisibleE = nullptr;
    QLabel *HMVL = nullptr;
    QLineEdit *SummaDocumE = nullptr;
    QLineEdit *SummaDocumVisibleE = nullptr;
    bool SyncingLineFlag = false;

    QAction *UpdateAbleMI = nullptr;
    QAction *flSummaBookNDSMI = nullptr;
    QAction *flCalcWONDSMI = nullptr;
    QAction *flNDSIncludeMI = nullptr;
    QAction *CalcVisibleMnu = nullptr;
    QAbstractButton *RebuildLinePosBtn = nullptr;
    QAbstractButton *RecalcPricesBtn = nullptr;
    QAction *CreateOutMI = nullptr;
    QAction *SimpleNaklMI = nullptr;
    QAction *Put_montMI = nullptr;
    std::vector<QAction *> ClientMenuItems;

    // The header's panels, look-ups and menus (in_card_new_header.cpp).
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    // "Проставить курс": the currency's rate at the header's real date.
    void SetKursMIClick();
    // "Участвует в формировании базовых цен", with the firm's right 98.
    void flPriceCalcMIClick();
    // "Из сменно-суточного задания по коду..": a shift task's lines appended.
    void N3Click();
    // The state look-up's list: the states the document's type allows.
    void RefreshSignStates();
    // The state chosen in the look-up at that index; refused when locked.
    void SignStateCBChange(int Index);
    // The tool panels (tag above 0) in tag order.
    [[nodiscard]] QList<QWidget *> ToolPanels() const;

    QWidget *DeliveryP = nullptr;
    QWidget *AdditionalP = nullptr;
    QComboBox *SignStateCB = nullptr;
    QLineEdit *CodeE = nullptr;
    QLineEdit *ClientEmployeeE = nullptr;
    data::Query *SignStateBillQ = nullptr;
    QLabel *ComplDateL = nullptr;
    controls::TKivDBDateEdit *ComplDateDBE = nullptr;
    controls::TKivDBRefEdit *ClientRE = nullptr;
    controls::TKivDBRefEdit *ClientSelfRE = nullptr;
    controls::TKivDBRefEdit *GoodsOutE = nullptr;
    controls::TKivDBRefEdit *MatOtvRE = nullptr;
    controls::TKivDBRefEdit *DogovorE = nullptr;
    controls::TKivDBRefEdit *MoneyE = nullptr;
    controls::TDBCheckBox *SpecOrdCB = nullptr;
    QLabel *InfoL = nullptr;
    controls::TDBEdit *InfoDE = nullptr;
    controls::TobContext *AccountC = nullptr;
    controls::TobContext *AccountSelfC = nullptr;
    controls::TobContext *DogovCtx = nullptr;
    controls::TobContext *BlnC = nullptr;
    controls::TobContext *MshMayContext = nullptr;
    controls::TobContext *ManufactCtx = nullptr;
    QAction *CurrencyMI = nullptr;
    QAction *SetKursMI = nullptr;
    QAction *flPriceCalcMI = nullptr;
    QAction *N3 = nullptr;
    QMenu *LoadingMI = nullptr;
    QMenu *PanelsMI = nullptr;
    // The default goods group (setting General/SignDef).
    int SignDef = 0;

protected:
    void ListQAfterPost() override;
    void NewLine() override;
    void NewLineFromPriceList() override;
    void ReplaceLineGoods() override;
    void CardQAfterInsert() override;
    void CheckHeader() override;
    void CardQAfterOpen() override;
    void ListQAfterOpen() override;
    void ListQAfterInsert() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    void BuildLineControls();
    // Once the lines' fields exist: the calculated fields and the handlers
    // of the switch box and the quantity by document.
    void LinesOpened();
    // The line's book amount follows its switch 1 and its amounts.
    void ShowBookSum();
    void FillPriceKinds();
    // The current line's values in the report context's variables.
    void LineReportVariables();
    void ShowPriceKind();
    void ListQCalcFields();
    [[nodiscard]] int Kind() const;
    // A client chosen in the client list of a kind; 0 when none.
    [[nodiscard]] static int ChooseClient(int ClientKind);
    [[nodiscard]] QString HeaderDateText() const;
    [[nodiscard]] double PreviousVat() const;
    // Saves the header, asks Choose for an item (empty: none chosen) and
    // adds it as a line.
    void AddChosen(const std::function<QVariantMap()> &Choose,
                   const std::function<void(shell::TVariantMap &)> &Add = {});
    // A new line's quantity (setting GENERAL/HowmanyDefault of the firm).
    [[nodiscard]] int DefaultQuantity() const;
    // The goods list's parameter text for this header.
    [[nodiscard]] QString GoodsListParams(const QString &PriceField);

    void BuildHeader();
    void InitHeader();
    void HeaderAfterOpen();
    void HeaderDataChange(data::DataSource *Source);
    void SetReferenceColumns();
    void BuildPanelsMenu();
    void OrderMenus();
    void ShowSignState();
    // The kind the state list is asked for: 1 and 2 their own, others 0.
    [[nodiscard]] int StateListKind() const;
    bool SyncingRate = false;
    std::vector<std::pair<data::Field *, int>> m_lineHandlers;
    bool m_docQuantityTyped = false;
    bool m_settingDocQuantity = false;
    // What the posted lines add up to; a line in edit changes it by the
    // difference of its values.
    struct LineTotals
    {
        double howMany = 0;        // in the main unit
        double howManyVisible = 0; // in the lines' own units
        double summa = 0;          // in the national currency
        double summaVisible = 0;   // in the document's currency
    };
    // The current line's figures as it holds them now.
    [[nodiscard]] LineTotals LineFigures() const;
    LineTotals m_lineTotals;
    LineTotals m_currentLine; // the current line before an edit began
    QString m_linesUnit;
    bool m_linesOneUnit = true;
    bool m_recounting = false;
};

} // namespace documents
