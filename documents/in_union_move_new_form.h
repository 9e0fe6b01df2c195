#pragma once

#include "views/view_form.h"

#include <memory>

class QAction;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data
namespace views {
class TVisibleCalculator;
}

namespace documents {

// The window of the combined list: one row per linked document, item, unit,
// parameter and VAT rate with the summed quantities (read only) and the
// three sums the user may change; a changed row is written by
// set_inunion_movelist, which spreads it over that document's lines. Rows are
// neither inserted nor deleted here. "Пересчет полей" lets the line
// calculator complete a row from the sum typed.
class TInUnionMoveNewForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TInUnionMoveNewForm(QWidget *parent = nullptr);
    ~TInUnionMoveNewForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    // Reopens the rows at the current one.
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // The changed rows in one transaction; on success code 4 goes to every
    // view window with the current row's document as this window's
    // identity. false when nothing was saved. throws what the database
    // throws (a locked linked document refuses, nothing is written)
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void SaveBtnClick();
    // "Пересчет полей" switches the calculator.
    void CalcVisibleMnuClick();
    // The combined document of the window's view.
    [[nodiscard]] int CombinedDocument() const;

    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListGR = nullptr;
    QAction *SaveMI = nullptr;
    QAction *CalcVisibleMnu = nullptr;
    QWidget *SaveBtn = nullptr;
    std::unique_ptr<views::TVisibleCalculator> LineCalculator;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void DSDataChange();
};

} // namespace documents
