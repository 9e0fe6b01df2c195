#pragma once

#include "documents/card_support.h"
#include "views/document_form.h"

class QAbstractButton;
class QAction;
class QMenu;

namespace controls {
class TDBEdit;
class TKivDBDateEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace documents {

class TSignStateLookup;

// What a combined plan kind changes in the card: its caption, its report
// group, the type of its members and the member choice's caption.
struct TPlanUnionKind
{
    const char *caption = "";
    const char *reportGroup = "";
    int memberType = 0;
    const char *memberCaption = "";
};

// The kind of the combined plan document's class; an empty caption for
// any other view.
[[nodiscard]] TPlanUnionKind PlanUnionKindOf(const views::TView *View);

// The card of a combined plan: its header and its member plans (links of
// kind 8), chosen among the plans of the member type of the firm and its
// departments that are in no combined plan and not in state 100, opened in
// their own cards and removed without touching the plans. Header and links
// are written in one transaction; a failed save keeps everything typed.
class TPlanUnionF : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TPlanUnionF(QWidget *parent = nullptr);
    ~TPlanUnionF() override;

    // throws rtl::Error "Не задан код документа!" for a view without key,
    // "Неправильный тип объединенного плана" for a view that is no combined
    // plan; what the database throws
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // true when something was saved (then refreshed with the notification);
    // a failure is shown and the changes stay as typed.
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void SaveBtnClick();
    // The append button: saves, then a plan chosen from the plans that may
    // still join becomes a member row (written by the next save).
    void AddMember();
    // The edit button and a double click: saves, then opens the member.
    void OpenMember();
    // "Объединенный список": the combined plan list of this plan.
    void UnionMoveListBtnClick();

    [[nodiscard]] const TPlanUnionKind &Kind() const { return m_kind; }
    [[nodiscard]] int DocumentKey() const;

    controls::TKivQuery *CardQ = nullptr;
    data::UpdateSql *CardUS = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *ListDS = nullptr;
    TSignStateLookup *SignState = nullptr;
    controls::TDBEdit *DocNumberE = nullptr;
    controls::TKivDBDateEdit *DocDateE = nullptr;
    controls::TDBEdit *CodeE = nullptr;
    controls::TDBEdit *EmployeeE = nullptr;
    controls::TKivDBRefEdit *FirmRE = nullptr;
    controls::TKivDBGrid *ListGr = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    QAbstractButton *UnionMoveListBtn = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QMenu *PrintMI = nullptr;
    InsertPermit LineInsertAllowed;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CardQAfterInsert();
    void CardQBeforePost();
    void ListQBeforePost();
    void DSDataChange();
    [[nodiscard]] bool SaveIfModified();

    TPlanUnionKind m_kind;
    bool m_reportsBuilt = false;
};

} // namespace documents
