#pragma once

#include "views/trade_card_form.h"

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
class TInCardNewForm : public views::TTradeCardForm
{
    Q_OBJECT

public:
    explicit TInCardNewForm(QWidget *parent = nullptr);
    ~TInCardNewForm() override;

    [[nodiscard]] QString KindCaption() const override;
    // The switch items follow the header, with this card's own two.
    void RefreshStateMenus() override;
    void Init(bool SelectMode, bool &Cancel) override;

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
    QAbstractButton *DemandBtn = nullptr;
    QAbstractButton *RetailPriceRecalcBtn = nullptr;
    QAction *RecalcPricesMI = nullptr;
    bool SyncingLineFlag = false;

    QAction *flSummaBookNDSMI = nullptr;
    QAction *CreateOutMI = nullptr;
    QAction *SimpleNaklMI = nullptr;
    QAction *Put_montMI = nullptr;
    std::vector<QAction *> ClientMenuItems;

    // The header's panels, look-ups and menus (in_card_new_header.cpp).
    // "Участвует в формировании базовых цен", with the firm's right 98.
    void flPriceCalcMIClick();
    // "Из сменно-суточного задания по коду..": a shift task's lines appended.
    void N3Click();

    QWidget *DeliveryP = nullptr;
    QWidget *AdditionalP = nullptr;
    QLineEdit *CodeE = nullptr;
    QLineEdit *ClientEmployeeE = nullptr;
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
    QAction *flPriceCalcMI = nullptr;
    QAction *N3 = nullptr;
    QMenu *LoadingMI = nullptr;

    // What the manufacturing (1) and dismantling (2) kinds change
    // (in_card_new_kinds.cpp).
    // "Разбить строку по версиям": the split window over the current line;
    // after it closed with OK, PROCESS_CREATEVERSIONS, the card reopened
    // whether it succeeded or not. throws what the procedure throws
    void DivideCreateBtnClick();
    // The dismantling line: an item from the goods list, an incoming line
    // of it with a rest from RestsBL, a quantity up to that rest, and
    // DECOMP_INSERT building the lines. throws what the procedure throws
    void NewButtonDecompClick();
    QAbstractButton *DivideCreateBtn = nullptr;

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
    // The kind's report groups, captions, panels and commands.
    void InitKind();
    // Runs a report-menu entry of the report catalogue when it is there.
    void BuildKindReports(const QString &Main, const QString &List);
    void BuildLineControls();
    // Once the lines' fields exist: the calculated fields and the handlers
    // of the switch box and the quantity by document.
    void LinesOpened();
    // The line's book amount follows its switch 1 and its amounts.
    void ShowBookSum();
    // The current line's values in the report context's variables.
    void LineReportVariables();
    void ListQCalcFields();
    [[nodiscard]] int Kind() const;
    // A client chosen in the client list of a kind; 0 when none.
    [[nodiscard]] static int ChooseClient(int ClientKind);

    // The kind the state list is asked for: 1 and 2 their own, others 0.
    [[nodiscard]] int StateListKind() const override;
    void BuildHeader();
    void InitHeader();
    void HeaderAfterOpen();
    void HeaderDataChange(data::DataSource *Source);
    void SetReferenceColumns();
    void OrderMenus();
    std::vector<std::pair<data::Field *, int>> m_lineHandlers;
    bool m_docQuantityTyped = false;
    bool m_settingDocQuantity = false;
};

} // namespace documents
