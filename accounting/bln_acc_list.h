#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QVariant>

class QLabel;

namespace controls {
class TobContext;
}

namespace accounting {

// "blnAccRef": the chart of accounts of a firm and period ("План счетов"),
// with the analytic accounts of the current account below; firm 0 is the
// standard chart. The reference's code is the account text itself.
class TBlnAccList : public views::TViewList
{
public:
    TBlnAccList(Token token, const QString &params, const QString &BlnAcc = QString());

    QVariant StartDate, StopDate;
    bool UseStartDate = true;
    bool UseStopDate = true;
    int cdClientSelf = 0;
    QString BlnAcc;

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("blnAccRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    static void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: План счетов"); }
    [[nodiscard]] int HelpContext() const override { return 1011; }
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TBlnAccListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TBlnAccListForm(QWidget *parent = nullptr);
    ~TBlnAccListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    void RefreshData() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    // Applies the view's period to both queries and the status bar.
    void SetPeriod();
    void SetcdClientSelf(int firm);
    void NewClick();
    void EditClick();
    void DeleteClick();
    void SetDateClick();
    void SetPeriodClick();
    void UnlimitedLeftClick();
    void UnlimitedRightClick();
    void SelectFirmClick();
    void StandardPlanClick();
    void CopyToFirmClick();

    // The menu "Счет": new (F3), edit (F4), delete (Ctrl+Del), then the framework's select.
    QAction *NewMI = nullptr;
    QAction *EditMI = nullptr;
    QAction *DeleteMI = nullptr;
    QAbstractButton *NewBtn = nullptr;
    QAbstractButton *EditBtn = nullptr;
    QAbstractButton *DeleteBtn = nullptr;
    QAbstractButton *CopyBtn = nullptr;
    QAbstractButton *StandardBtn = nullptr;
    QAbstractButton *FirmBtn = nullptr;
    QAbstractButton *DateBtn = nullptr;
    QAbstractButton *PeriodBtn = nullptr;
    QAbstractButton *UnlimitedLeftBtn = nullptr;
    QAbstractButton *UnlimitedRightBtn = nullptr;
    controls::TKivDBGrid *AnlG = nullptr;
    controls::TKivQuery *AnlQ = nullptr;
    data::DataSource *AnlDS = nullptr;
    QLabel *PeriodPanel = nullptr;
    QLabel *FirmPanel = nullptr;
    QLabel *CountPanel = nullptr;

private:
    [[nodiscard]] TBlnAccList *AccView() const;
    void bindParams(controls::TKivQuery &query);
    bool m_going = false;
};

// The chart of a firm modally, reusing a kept window of the kind; firm 0 is
// the standard chart.
void ShowBlnAccList(int firm, const QString &kind);

void RegisterBlnAccList();

} // namespace accounting
