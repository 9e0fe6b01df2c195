#pragma once

#include "documents/view_card_form.h"
#include "views/document.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QPushButton;

namespace controls {
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class Query;
} // namespace data
namespace shell {
class TScriptUpdateSQL;
}

namespace documents {

// The work order (type 150, "Заказ-наряд"), registered under 150.
class TZakazToCreate : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The work order's card: its header (maker, receiver, components store,
// state), its products (type-151 children, each an item, a quantity and a
// version), the steps the database derives from the products and, for the
// current step, the rests of the steps before it. From a step it makes
// manufacturing documents ("Количество в изготовление") and transfers from
// the previous step ("Передача в изготовление"); the steps of the current
// product or, with "для всех изделий" down, of every product.
class TZakazToCreateF : public TViewCardForm
{
    Q_OBJECT

public:
    explicit TZakazToCreateF(QWidget *parent = nullptr);
    ~TZakazToCreateF() override;

    // throws rtl::Error "Не задан код документа!", "Нет документа с кодом N"
    void Init(bool SelectMode, bool &Cancel) override;
    // The header and the products again (on the product of the same item),
    // then the data-saved notification's receivers are told by Refresh.
    void RefreshData() override;
    void UpdateCaption() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    [[nodiscard]] int DocumentKey() const;
    [[nodiscard]] bool StepOptionsAll() const;
    // The steps again, on the step of the same maker and item.
    void ReopenSteps();

    // A product of the item chosen from the goods list ("MainRef" of kind
    // "ZakazToCreateNomList"), quantity 1, left for its quantity to be typed;
    // the card is saved first, so that the work order has its key.
    void AddProduct();
    // throws rtl::Error "Все необходимые документы для изготовления ступени
    // созданы" when the step has nothing left to make
    void CreateBtnClick();
    void EditBtnClick();
    void RecreateListBtnClick();
    void DelAllBtnClick();
    void CreateMoveBtnClick();
    void MovesBtnClick();
    void SignStateCBChange(int Index);

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *NaryadListQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    controls::TKivQuery *RestQ = nullptr;
    data::Query *SignStateQ = nullptr;
    data::Query *SignStateNQ = nullptr;
    shell::TScriptUpdateSQL *CardUS = nullptr;
    shell::TScriptUpdateSQL *NaryadListUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *NaryadListDS = nullptr;
    data::DataSource *ListDS = nullptr;
    data::DataSource *RestDS = nullptr;
    controls::TKivDBGrid *NaryadListG = nullptr;
    controls::TKivDBGrid *ListGr = nullptr;
    controls::TKivDBGrid *RestG = nullptr;
    controls::TobDBNavigator *NaryadListDBN = nullptr;
    controls::TKivDBRefEdit *ClientSelfRE = nullptr;
    controls::TKivDBRefEdit *GoodsInRE = nullptr;
    controls::TKivDBRefEdit *GoodsOutRE = nullptr;
    QComboBox *SignStateCB = nullptr;
    QPushButton *CreateBtn = nullptr;
    QPushButton *EditBtn = nullptr;
    QPushButton *RecreateListBtn = nullptr;
    QPushButton *ReopenBtn = nullptr;
    QPushButton *DelAllBtn = nullptr;
    QPushButton *ForAllBtn = nullptr;
    QPushButton *CreateMoveBtn = nullptr;
    QPushButton *MovesBtn = nullptr;
    QWidget *MainP = nullptr;
    QWidget *StepButtonsP = nullptr;

protected:
    // The header, then the products.
    [[nodiscard]] std::vector<data::DataSet *> SavedDataSets() override;

private:
    void BuildControls();
    void CardQAfterInsert();
    void CardQAfterOpen();
    void NaryadListBeforeInsert();
    void NaryadListAfterInsert();
    void NaryadListBeforePost();
    void NaryadListBeforeDelete();
    void QuantityChanged();
    void NaryadListAfterOpen();
    void StepsAfterOpen();
    void DataChange();
    void StepsDataChange();
    void ProductChanged();
    void ShowSignState();
    void OpenRests();
    // The step's value; 0 without steps.
    [[nodiscard]] QVariant StepValue(const char *Field) const;
    bool m_savingProducts = false;
    int m_shownProduct = -1;
    bool m_productChoiceOpen = false;
};

} // namespace documents
