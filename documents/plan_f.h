#pragma once

#include "documents/card_support.h"
#include "views/document_form.h"

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;

namespace controls {
class TDBEdit;
class TKivDBDateEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class Query;
class UpdateSql;
} // namespace data
namespace shell {
class TScriptUpdateSQL;
}

namespace documents {

class TSignStateLookup;

// What a plan kind changes in the card: the report variable "cdKind", the
// header field the store edit is bound to (none: hidden, the money plans),
// whether the line calculator runs, and the three report groups.
struct TPlanKind
{
    int cdKind = -1;
    const char *storeKey = nullptr;
    const char *storeValue = nullptr;
    bool calculator = false;
    const char *mainGroup = "";
    const char *toolGroup = "";
    const char *lineGroup = "";
    [[nodiscard]] bool money() const { return storeKey == nullptr; }
};

// The kind of the plan document's class; cdKind -1 for any other view.
[[nodiscard]] TPlanKind PlanKindOf(const views::TView *View);

// The plan card of the five plan kinds: the header with the plan's period
// (asked once while bit 1 of its OrderOptions is set), the lines with what
// is wanted, for whom and by when beside what the database counts as
// fulfilled, each line's further dates, one client for every line, and the
// division of a line into dated shares. Header, lines and dates are written
// in one transaction; a failed save keeps everything typed.
class TPlanF : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TPlanF(QWidget *parent = nullptr);
    ~TPlanF() override;

    // throws rtl::Error "Не задан код документа!" for a view without key,
    // "Ошибка! Неподдерживаемый тип документа плана" for a view that is no
    // plan kind; what the database throws
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // Header, lines and dates in one transaction: true when something was
    // saved (then refreshed with the notification); a failure is shown and
    // the changes stay as typed.
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void SaveBtnClick();
    // The append button: saves, asks for a client (money plans) or a goods
    // item and appends its line with the focus on the wanted quantity.
    void NewLine();
    // "Выбрать клиента": one client for every line.
    void ClientNeedBtnClick();
    // "Разбить строку плана": the division dialog for the current line,
    // then Process_DividePlan and the card reopened.
    void DividePlanBtnClick();
    void CalcVisibleMIClick();

    [[nodiscard]] const TPlanKind &Kind() const { return m_kind; }
    [[nodiscard]] int DocumentKey() const;

    controls::TKivQuery *CardQ = nullptr;
    shell::TScriptUpdateSQL *CardUS = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    controls::TKivQuery *MoveDatesQ = nullptr;
    data::UpdateSql *MoveDatesUpd = nullptr;
    data::Query *PlanDiffQ = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *ListDS = nullptr;
    data::DataSource *MoveDatesDS = nullptr;
    TSignStateLookup *SignState = nullptr;
    controls::TDBEdit *DocNumberE = nullptr;
    controls::TKivDBDateEdit *DocDateE = nullptr;
    controls::TDBEdit *CodeE = nullptr;
    controls::TDBEdit *EmployeeE = nullptr;
    controls::TKivDBRefEdit *FirmRE = nullptr;
    controls::TKivDBDateEdit *StartUnloadE = nullptr;
    controls::TKivDBDateEdit *StopUnloadE = nullptr;
    controls::TKivDBRefEdit *cdStoreRE = nullptr;
    QLabel *CommentL = nullptr;
    controls::TDBEdit *CommentE = nullptr;
    QLabel *WarningL = nullptr;
    controls::TKivDBGrid *ListGr = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    controls::TKivDBGrid *DatesG = nullptr;
    controls::TobDBNavigator *DatesDBN = nullptr;
    QAbstractButton *ClientNeedBtn = nullptr;
    QAbstractButton *DividePlanBtn = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QAction *CalcVisibleMI = nullptr;
    QMenu *PrintMI = nullptr;
    controls::TobContext *ListCtx = nullptr;
    controls::TobContext *ManufactCtx = nullptr;
    InsertPermit LineInsertAllowed;

protected:
    void FocusLineField(const QString &FieldName) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildHeader(QWidget *parent);
    void BuildLines(QWidget *parent);
    void CardQAfterInsert();
    void CardQBeforePost();
    void ListQBeforePost();
    void MoveDatesQBeforePost();
    void ListScrolled();
    void DSDataChange();
    void ApplyKind();
    void AskPeriod();
    void ReopenPlanDiff();
    void ReopenDates();
    void SetReportHeader();
    [[nodiscard]] bool SaveIfModified();

    TPlanKind m_kind;
    int m_datesLine = -1;
    bool m_reportsBuilt = false;
};

} // namespace documents
