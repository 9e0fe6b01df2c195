#pragma once

#include "views/document_form.h"

class QAbstractButton;
class QAction;
class QPushButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data
namespace shell {
class TScriptUpdateSQL;
}

namespace documents {

// The view notification code with which the price-order service tells the
// order cards that it changed prices.
inline constexpr int kNotifyOrderPrices = 12;

// The card of a price order (type 115): the header (number, date, firm and
// the start date StartUnload from which its prices apply) and the lines of
// PRICECATORDERLIST, one item in one price category 1-7 with its price
// without VAT and its price. Lines come only from the two add commands (the
// goods list, F3, and the price list, F4) through the dialog "Вставка …";
// header and lines are saved together (F2).
class TOrderCardNewForm : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TOrderCardNewForm(QWidget *parent = nullptr);
    ~TOrderCardNewForm() override;

    // throws rtl::Error "Не задан код документа!" for a view without a key,
    // "Нет документа с кодом N" when another user deleted it
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void UpdateCaption() override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    // Code 12: the lines again, on the same item.
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    [[nodiscard]] int DocumentKey() const;
    void SaveBtnClick();
    // The two add commands: the goods list and the price list of the firm.
    void NewBtnClick();
    void NewPriceBtnClick();
    // The dialog "Вставка <name>" and the new line; false when nothing was
    // added (cancelled, a duplicate, a category out of range).
    bool AddItem(int cdMain, const QString &Obozn);
    // "Изменить цены на постоянную величину": the service window.
    void ChangePricesMIClick();
    // "Пересчитать цены прайс-листа": the firm's price list from the lines.
    void RecalcPriceListMIClick();
    // "Печать списка": the lines' grid under the order's title.
    void PrintListBtnClick();
    [[nodiscard]] QString PrintTitle() const;
    // The lines reopened, on the line of the same item and category.
    void ReopenLines();

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    shell::TScriptUpdateSQL *CardUpd = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListGR = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    QWidget *HeaderPanel = nullptr;
    QWidget *ListPanel = nullptr;
    QPushButton *NewBtn = nullptr;
    QPushButton *NewPriceBtn = nullptr;
    QPushButton *PrintListBtn = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QAction *ChangePricesMI = nullptr;
    QAction *RecalcPriceListMI = nullptr;
    QAction *PrintListMI = nullptr;

private:
    void BuildControls();
    void CardQAfterInsert();
    void CardQBeforePost();
    void ListQBeforeInsert();
    void ListQBeforePost();
    void DataChanged();
    bool m_lineInsertAllowed = false;
};

} // namespace documents
