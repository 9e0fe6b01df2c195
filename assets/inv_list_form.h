#pragma once

#include "views/view_list_form.h"

class QAbstractButton;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;

namespace data {
class Query;
}

namespace assets {

class TInvList;

// The register's window ("Инвентарные карточки"): the cards of the list's
// kind and firm in a grid, the filter items of "Параметры", the card and
// firm buttons, the amortisation, service and print menus, and the choice
// that loads every listed card into a document in one transaction.
class TInvListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TInvListForm(QWidget *parent = nullptr);
    ~TInvListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;
    void SelectMIClick() override;

    [[nodiscard]] TInvList *InvList() const;
    // Closes, sets the seven parameters, opens; the firm's name into the
    // status panel and the caption.
    void RefreshList();
    // Close, open, locate the card (the current row's when 0).
    void ReopenAt(int cdMain = 0);
    // Whether grid edits reach the database (General/InvLstOSExclusiv).
    [[nodiscard]] bool EditsApplied() const { return m_editsApplied; }

    void EditSBtnClick();
    // A double click or Enter on a row: its card, as the card button opens
    // it; in select mode the choice.
    void ListGrDblClick();
    void NewSBtnClick();
    void CopySBtnClick();
    void DelSBtnClick();
    void FirmSBtnClick();
    void LiqItemClick(QAction *Item, int Value);
    void CarsMIClick();
    void RestMIClick();

    QAbstractButton *EditSBtn = nullptr;
    QAbstractButton *NewSBtn = nullptr;
    QAbstractButton *CopySBtn = nullptr;
    QAbstractButton *DelSBtn = nullptr;
    QAbstractButton *FirmSBtn = nullptr;
    QAction *FirmMI = nullptr;
    QAction *LiqOnMI = nullptr;
    QAction *LiquidMI = nullptr;
    QAction *AllMI = nullptr;
    QAction *ConservSep = nullptr;
    QAction *ConservMI = nullptr;
    QAction *EconMI = nullptr;
    QAction *GroupMI = nullptr;
    QAction *GroupSep = nullptr;
    QMenu *ServiceMI = nullptr;
    QAction *RestMI = nullptr;
    QAction *CarsMI = nullptr;
    QMenu *AmortMI = nullptr;
    QAction *AmCalcMI = nullptr;
    QAction *DelAmortMI = nullptr;
    QAction *AmortSep = nullptr;
    QAction *CorrectTaxMI = nullptr;
    QAction *ResetPostsMI = nullptr;
    QAction *CalcWearNUMI = nullptr;
    QAction *PrintAvailMI = nullptr;
    QAction *PrintAvailA4MI = nullptr;
    QAction *PrintByClassMI = nullptr;
    QAction *PrintByGroupMI = nullptr;
    QAction *PrintInventMI = nullptr;
    QAction *PrintBookMI = nullptr;
    QAction *PrintYearAmortMI = nullptr;
    QLabel *FirmPanel = nullptr;
    QLabel *CountPanel = nullptr;
    data::Query *LoadQ = nullptr;

private:
    void ListQAfterOpen();
    void ListQAfterPost();
    void loadAllIntoDocument();
    bool chooseInGroupCard();
    // An entry of a later part: enabled once registered, else it says so.
    QAction *entryItem(QMenu *menu, const char *name, const QString &caption, const QString &entry, bool isView,
                       const std::function<QVariantList()> &args);
    void hideItem(QAction *item, bool disable);
    void setButtonsFromData();

    QList<QAction *> m_selectModeDisabled;
    QList<QAction *> m_kindDisabled;
    QList<QPair<QAction *, QString>> m_entries; // item and its entry name
    bool m_editsApplied = false;
    bool m_reopening = false;
};

} // namespace assets
