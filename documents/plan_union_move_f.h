#pragma once

#include "documents/card_support.h"
#include "views/document_form.h"

class QAbstractButton;
class QAction;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobContext;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace documents {

// The combined plan list: the member plans' lines, read only, and the
// combined plan's own unconfirmed lines with the line calculator. The fill
// replaces the unconfirmed lines by what the members' lines hold above
// their wanted quantities, in one transaction with the removal of the old
// ones: a fill that fails leaves the old lines.
class TPlanUnionMoveF : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TPlanUnionMoveF(QWidget *parent = nullptr);
    ~TPlanUnionMoveF() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // The unconfirmed lines: true when something was saved, then every view
    // window is told (code 4); a failure is shown and the changes stay.
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void UpdateCaption() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // Save, then both lists reopened.
    void SaveBtnClick();
    // The append button: saves, asks for a goods item and appends its line
    // of quantity 1 with the focus on the quantity.
    void NewUnprovedLine();
    // "Заполнить список неподтвержденной номенклатуры"; after the question
    // when there are lines already. throws what the data sets throw (the
    // old lines are read back first)
    void FillUnprovedBtnClick();
    void CalcVisibleMIClick();

    [[nodiscard]] int CombinedPlan() const;

    controls::TKivQuery *ListQ = nullptr;
    controls::TKivQuery *UnprovedQ = nullptr;
    data::UpdateSql *UnprovedSQL = nullptr;
    data::DataSource *ListDS = nullptr;
    data::DataSource *UnprovedDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TobDBNavigator *UnionDBN = nullptr;
    controls::TKivDBGrid *UnprovedG = nullptr;
    controls::TobDBNavigator *UnprovedDBN = nullptr;
    controls::TobContext *SpecVersionCtx = nullptr;
    QAbstractButton *FillUnprovedBtn = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QAction *CalcVisibleMI = nullptr;
    InsertPermit LineInsertAllowed;

protected:
    void FocusLineField(const QString &FieldName) override;
    void showEvent(QShowEvent *event) override;

private:
    void UnprovedQBeforePost();
    void DSDataChange();
    void FillFromMembers();
};

} // namespace documents
