#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

class QAbstractButton;
class QAction;
class QLabel;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls

namespace masterdata {

// "Список: Контакты": the contacts of one firm planned within a period,
// made for the session's firm and working period.
class TContactList : public views::TViewList
{
public:
    TContactList(Token token, const QString &params);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Список: Контакты"); }
    [[nodiscard]] int HelpContext() const override { return 1591; }

    // The period's first and last days (days since 30.12.1899); the last day
    // is listed whole, up to its last instant.
    double FromDate = 0;
    double ToDate = 0;
    int cdClientSelf = 0;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TContactListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TContactListForm(QWidget *parent = nullptr);
    ~TContactListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void RefreshData() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    [[nodiscard]] TContactList *ContactView() const;

    // Closes the list, takes the period, reopens it and returns to the
    // contact that was current.
    void SetPeriod(double fromDate, double toDate);
    // Another firm, when its name is found: false when it was not taken.
    bool SetcdClientSelf(int firm);
    // Reopens the list and stands on the contact (the first when gone).
    void ReopenAt(int key);

    void NewClick();
    void EditClick();
    void DeleteClick();
    void PeriodClick();
    void FirmClick();
    void DateClick();

    QAbstractButton *NewBtn = nullptr;
    QAbstractButton *EditBtn = nullptr;
    QAbstractButton *DeleteBtn = nullptr;
    QAbstractButton *PeriodBtn = nullptr;
    QAbstractButton *FirmBtn = nullptr;
    QAbstractButton *DateBtn = nullptr;
    QAction *NewMI = nullptr;
    QAction *EditMI = nullptr;
    QAction *DeleteMI = nullptr;
    QAction *PeriodMI = nullptr;
    QAction *FirmMI = nullptr;
    QAction *DateMI = nullptr;
    QLabel *PeriodPanel = nullptr;
    QLabel *FirmPanel = nullptr;
    QLabel *CountPanel = nullptr;
    controls::TKivQuery *PartQ = nullptr;
    controls::TKivDBGrid *PartG = nullptr;

private:
    void openParts();
    int m_storedContact = 0;
    bool m_going = false;
};

void RegisterContactList();

} // namespace masterdata
