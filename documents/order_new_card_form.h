#pragma once

#include "views/trade_card_form.h"

#include <memory>

class QPushButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data
namespace views {
class TKivSQLList;
}

namespace documents {

// The card "Заказ" of a customer order (document type 116, an application
// in its messages): the goods a customer wants, each line's executors and
// what provides it (stock, supply orders, work orders), the calculation of
// the order on the server, the supply order made for what nothing provides
// yet, stock linked to a line from the stock card, and the bill written out
// for what is not billed yet.
class TOrderNewCardForm : public views::TTradeCardForm
{
    Q_OBJECT

public:
    explicit TOrderNewCardForm(QWidget *parent = nullptr);
    ~TOrderNewCardForm() override;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    void RefreshStateMenus() override;
    void ViewChanged(views::TViewForm *Sender) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // "Рассчитать": CALC_ORDER, clearing the stock links of a new order.
    void CalcBtnClick();
    // "Создать заказ": the supply order for what nothing provides; its key,
    // 0 when none was made.
    int CreatePlanBtnClick();
    // "Выписать счёт": the bill of what is not billed yet; its key or 0.
    int CreateBillMIClick();
    // The provision row's insert button: stock linked from the stock card.
    void HaveInsertClick();
    // Links Quantity of the stock line cdMoveFrom to the current line.
    void LinkStock(int cdMoveFrom, double Quantity);
    // The providing document of the current provision row.
    void HaveEditClick();
    void HaveDeleteClick();
    // "Новый <F4>": one goods item from the goods reference.
    void NewOneLine();

    controls::TKivQuery *ExecutivesQ = nullptr;
    data::UpdateSql *ExecutivesU = nullptr;
    data::DataSource *ExecutivesDS = nullptr;
    controls::TKivDBGrid *ExecutivesG = nullptr;
    controls::TKivQuery *HaveQ = nullptr;
    data::UpdateSql *HaveUpd = nullptr;
    data::DataSource *HaveDS = nullptr;
    controls::TKivDBGrid *HaveG = nullptr;
    QWidget *HaveDBN = nullptr;
    QPushButton *HaveInsertBtn = nullptr;
    QPushButton *HaveEditBtn = nullptr;
    QPushButton *HaveDeleteBtn = nullptr;
    QPushButton *CalcBtn = nullptr;
    QPushButton *CreatePlanBtn = nullptr;
    QAction *CreateBillMI = nullptr;
    QAction *EconomyMI = nullptr;
    QLineEdit *CodeE = nullptr;
    std::unique_ptr<views::TKivSQLList> PlanList;

protected:
    void NewLine() override;
    void NewLineFromPriceList() override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CheckHeader() override;
    void ListQAfterInsert() override;
    void ListQAfterOpen() override;
    void DSDataChange(data::DataSource *Source) override;
    [[nodiscard]] std::vector<data::DataSet *> SavedDataSets() override;

private:
    void BuildHeader();
    void BuildLines();
    void BuildDetails();
    void BuildPlanList();
    void OpenDetails();
    void Reopen();
    [[nodiscard]] int State() const;

    bool m_calcVisible = true;
    int m_detailsLine = -1;
};

} // namespace documents
