#pragma once

#include "views/view.h"
#include "views/view_form.h"

class QAbstractButton;
class QLabel;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
class Query;
class UpdateSql;
} // namespace data

namespace documents {

// "Карточка: Разбиение строки изготовления по версиям": the quantity of
// one manufacturing line (the view's ID) distributed over the versions of
// its product, kept in the connection's CreateVersions_GTT for
// PROCESS_CREATEVERSIONS. Made by the manufacturing card, shown modally.
class TDivideCreate : public views::TView
{
public:
    using TView::TView;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The split window: the server's proposal copied into the cached rows of
// ListQ over CreateVersions_GTT, whose quantities alone the user changes;
// saved when the rows add up to no more than the line's quantity and none
// is negative.
class TDivideCreateF : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TDivideCreateF(QWidget *parent = nullptr);
    ~TDivideCreateF() override;

    // throws rtl::Error "Не задана строка разбиения!" for a view without a
    // line; what the database throws
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // throws rtl::Error "Ошибка! Кол-во больше чем может быть" above the
    // line's quantity, "Количество не может быть отрицательным" for a
    // negative row (nothing saved in either case); what the database throws
    void SaveBtnClick();
    void CreateVersionsQAfterOpen();
    // Rows come only from the proposal.
    void ListQBeforeInsDel();
    void DSDataChange();

    QLabel *HowmanyL = nullptr;
    controls::TKivQuery *CreateVersionsQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::Query *DelTempQ = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    QAbstractButton *SaveBtn = nullptr;

private:
    bool m_filling = false;
};

} // namespace documents
