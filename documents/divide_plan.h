#pragma once

#include "views/view.h"
#include "views/view_form.h"

class QAbstractButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class Query;
class UpdateSql;
} // namespace data

namespace documents {

// "Карточка: Разбиение строки плана": the dated shares (per cent) into
// which one plan line (the view's ID) is to be divided, kept in the
// connection's DividePlan_GTT for Process_DividePlan. Made by the plan
// card, shown modally.
class TDividePlan : public views::TView
{
public:
    using TView::TView;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The division window: rows of a date and a per cent over DividePlan_GTT,
// each row with a key of its own; saved (and a modal window closed with
// OK) when every row has a date and a share above 0 and the shares add up
// to no more than 100.
class TDividePlanF : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TDividePlanF(QWidget *parent = nullptr);
    ~TDividePlanF() override;

    // Empties DividePlan_GTT. throws rtl::Error "Не задана строка для
    // разбиения!" for a view without a line; what the database throws
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // throws rtl::Error "Ошибка! Задайте дату и процент больше нуля" for a
    // row without date or with a share of 0 or less, "Ошибка! Больше 100"
    // above 100 in all (nothing saved, the window stays); what the database
    // throws
    void SaveBtnClick();

    controls::TKivQuery *AListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::Query *DelTempQ = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    QAbstractButton *SaveBtn = nullptr;

private:
    void AListQNewRecord();
    void DSDataChange();
};

} // namespace documents
