#pragma once

#include "views/view_list_form.h"

#include <QList>
#include <QString>

class QAbstractButton;
class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace controls {
class TKivDateEdit;
class TobRadioGroup;
} // namespace controls

namespace masterdata {

class TStoreCardM;

// The window of TStoreCardM: the item's code and designation, the period,
// the unit, the firm or department group, the modes and price types, the
// movements from MATERCARDFORCLIENT_MOVE with their running rest, and the
// current rests of the firm and of everything below its parent. Its
// reports ("MCardMain") read its rows as the window data set
// "StoreCardM.ListQ" and the card's own period and firm; the session's
// working context stays as it is.
class TStoreCardMForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TStoreCardMForm(QWidget *parent = nullptr);
    ~TStoreCardMForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override { return false; }
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;

    [[nodiscard]] TStoreCardM *CardView() const;

    // The mode alone (menu items, opening): checks its items and reopens
    // when it changed.
    void SetState(int mode);
    // A click in "Режим": the stock card orders by date and order and
    // keeps title clicks from reordering it, the other modes let them.
    void ModeRGClick();
    void PriceTypeRGClick();
    void AllPeriodCBClick();
    void OnlyNoNaradnCBClick();
    void FromDateChange();
    void ToDateChange();
    void MshBtnClick();
    void FirmSBtnClick();
    void GroupSBtnClick();
    void ChainSBtnClick();
    // Opens the row's document and tells its card to stand on the line;
    // "Нет данных для показа!!!" for a row without a document.
    void ViewMIClick();
    // Runs MATERCARDFORCLIENT_MOVE for the card's parameters and puts the
    // header right; a date text that is no date is refused (throws
    // rtl::Error "Неверная дата: …") and leaves the list closed.
    void Reopen();
    void UpdateHeader();
    // Whether the current row may be chosen as a batch.
    [[nodiscard]] bool RowChoosable() const;
    // True for a calling outgoing invoice in state 171 (the choice of a
    // batch for an outgoing line made from it).
    [[nodiscard]] bool FromOutgoing171() const;
    // The buttons, the header and the mode panel, which "Панели" shows or
    // hides; their state is kept with the layout.
    [[nodiscard]] QList<QWidget *> ToolPanels() const;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    controls::TobRadioGroup *ModeRG = nullptr;
    controls::TobRadioGroup *PriceTypeRG = nullptr;
    controls::TKivDateEdit *FromDateE = nullptr;
    controls::TKivDateEdit *ToDateE = nullptr;
    QCheckBox *AllPeriodCB = nullptr;
    QCheckBox *OnlyNoNaradnCB = nullptr;
    QLineEdit *CodeE = nullptr;
    QLineEdit *OboznE = nullptr;
    QLineEdit *MshE = nullptr;
    QAbstractButton *MshBtn = nullptr;
    QLabel *RestLabel1 = nullptr;
    QLabel *RestLabel2 = nullptr;
    QLabel *RestValue1 = nullptr;
    QLabel *RestValue2 = nullptr;
    QWidget *ModePanel = nullptr;
    QAbstractButton *ViewSBtn = nullptr;
    QAbstractButton *FirmSBtn = nullptr;
    QAbstractButton *GroupSBtn = nullptr;
    QAbstractButton *ChainSBtn = nullptr;
    QAction *ViewMI = nullptr;
    QAction *FirmMI = nullptr;
    QAction *GroupMI = nullptr;
    QAction *ChainMI = nullptr;
    QActionGroup *ModeMIGroup = nullptr;
    QList<QAction *> ModeMI;
    QMenu *PanelsMI = nullptr;

private:
    void applyModeControls();
    void putDates();
    void publishRows();
    [[nodiscard]] bool firmCommandEnabled() const;
    bool m_settingControls = false;
    bool m_opened = false;
    bool m_alwaysChangeFirm = false;
    bool m_going = false;
};

} // namespace masterdata
