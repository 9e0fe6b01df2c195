#pragma once

#include "documents/view_card_form.h"
#include "views/document.h"

class QPushButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data
namespace shell {
class TScriptUpdateSQL;
}

namespace documents {

// The needs calculation (type 160, "Расчет потребностей"), registered
// under 160.
class TCalcNeed : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The delivery dates of a new calculation of the firm on Today (days since
// 30.12.1899): the latest earlier calculation's times of day on Today and
// on the day after (the same day's calculations included, the document
// cdDocum left out), else Today and the next day at 00:00. throws
// data::Error
void DefaultDeliveryDates(int cdDocum, int cdClientSelf, double Today, double &StartUnload, double &StopUnload);

// The card: the calculation's inputs in the header (the firm "Пранел ",
// the delivery and next delivery dates, the correction coefficient, the
// main and finished-goods stores) and the lines CALC_TO_CREATE_ALL writes,
// of which only "Требуется" is edited. "Пересчитать потребности" saves
// first and calculates with what was saved.
class TCalcNeedF : public TViewCardForm
{
    Q_OBJECT

public:
    explicit TCalcNeedF(QWidget *parent = nullptr);
    ~TCalcNeedF() override;

    // throws rtl::Error "Не задан код документа!", "Нет документа с кодом N"
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    void UpdateCaption() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    [[nodiscard]] int DocumentKey() const;
    // Saves (a failed save stops), then runs the calculation; the card
    // reopens afterwards, also when the calculation fails.
    void RecalcBtnClick();

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    shell::TScriptUpdateSQL *CardUpd = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    QPushButton *RecalcBtn = nullptr;
    QWidget *MainP = nullptr;

protected:
    // The header, then the lines.
    [[nodiscard]] std::vector<data::DataSet *> SavedDataSets() override;

private:
    void BuildControls();
    void CardQAfterInsert();
};

} // namespace documents
