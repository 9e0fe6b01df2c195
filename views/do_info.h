#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QString>

namespace controls {
class TKivQuery;
}
namespace data {
class DataSet;
}

namespace views {

// The change log of one document ("ID=" its key): the actions of DoInfo
// whose first key is the document, oldest first.
class TDoInfo : public TViewList
{
public:
    using TViewList::TViewList;

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Список: История изменений документа"); }
    [[nodiscard]] int HelpContext() const override { return 1031; }

    // The line of ListQ's WHERE that picks this view's actions, its values
    // bound by BindCondition, and the window's caption.
    [[nodiscard]] virtual QString ConditionLine() const;
    virtual void BindCondition(controls::TKivQuery &Query) const;
    [[nodiscard]] virtual QString HistoryCaption() const;
    // Whether the user and the period can be chosen.
    [[nodiscard]] virtual bool UserChoice() const { return false; }

protected:
    std::unique_ptr<TViewForm> FormClass() override;
};

// The actions of one user over a period: from the start date to the end of
// the stop date, the whole last day included.
class TDoInfoUser : public TDoInfo
{
public:
    using TDoInfo::TDoInfo;

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Список: История действий пользователя"); }
    [[nodiscard]] int HelpContext() const override { return 1093; }
    [[nodiscard]] QString ConditionLine() const override;
    void BindCondition(controls::TKivQuery &Query) const override;
    [[nodiscard]] QString HistoryCaption() const override;
    [[nodiscard]] bool UserChoice() const override { return true; }

    // The user key and name, the period as "dd.mm.yyyy" texts.
    int cdUser = 0;
    QString UserName;
    QString StartDate;
    QString StopDate;
};

// The change log of one goods item ("ID=" its key): the fifth key.
class TDoInfoMain : public TDoInfo
{
public:
    using TDoInfo::TDoInfo;

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Список: История изменений номенклатуры"); }
    [[nodiscard]] int HelpContext() const override { return 1094; }
    [[nodiscard]] QString ConditionLine() const override;
    [[nodiscard]] QString HistoryCaption() const override;
};

// The history window: the log in a read-only grid, with "Пользователь..."
// and "Период..." for the user history.
class TDoInfoForm : public TViewListForm
{
    Q_OBJECT

public:
    explicit TDoInfoForm(QWidget *parent = nullptr);
    ~TDoInfoForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;

    // The view's condition (for the user history built from its user and
    // period) put into ListQ, the list reopened on the current row.
    void ApplyUserCondition();
    void UserSBtnClick();
    void PeriodSBtnClick();

    [[nodiscard]] TDoInfo *HistoryView() const;

    QAbstractButton *UserSBtn = nullptr;
    QAbstractButton *PeriodSBtn = nullptr;
};

// Where ListQ's condition goes in its statement (counted from 0).
inline constexpr int kDoInfoConditionLine = 4;

// The history windows, modeless.
void ShowDocumentHistory(int cdDocum);
void ShowNomenclatureHistory(int cdMain);
void ShowUserHistory();
// Makes them into the entry points "ShowDocumentHistory" (the document's
// key), "ShowNomenclatureHistory" (the goods key) and "ShowUserHistory".
void RegisterHistoryEntries();

// True when the query exists, is open and is being edited or inserted, or
// browses with cached updates that are not applied yet.
[[nodiscard]] bool IsDataSetModified(const data::DataSet *Query);
// The application's cursor back to the arrow, whatever waits set it.
void SetArrowCursor();

} // namespace views
