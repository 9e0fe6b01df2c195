#pragma once

#include "views/view_form.h"

#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QSplitter;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
class StoredProc;
class UpdateSql;
} // namespace data

namespace masterdata {

class TPriceList;

// What the user chose last in the stock card, handed to the caller with the
// item; a direct choice hands over movement 0, today and prices 0.
struct PriceListStockSelection
{
    int cdMoveInSel = 0;
    QString AddPrmSel;
    double DocDateSel = 0; // days since 30.12.1899
    QString ExtendedAttrSel;
    double PriceSel = 0;
    double PriceSCFSel = 0;
};

// The window of TPriceList: groups (left) and subgroups (right) above the
// items of the current subgroup, or of the whole group with "Поиск по
// текущей подгруппе" up; the search boxes of panel "Фильтрация"; goods
// cards, the stock card, copy, delete, the two whole-list recalculations,
// the column sets (Ctrl+1, Ctrl+2, Ctrl+3) and, in select mode, the choice.
class TPriceListForm : public views::TViewForm
{
    Q_OBJECT

public:
    // The search kinds, the tags of the search boxes.
    enum SearchKind : int { kNoSearch = 0, kByCode = 1, kByObozn = 2, kByArticul = 3, kByPlantCode = 4 };

    explicit TPriceListForm(QWidget *parent = nullptr);
    ~TPriceListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] bool HasData() override;
    void RefreshData() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    // A list: it opens filling the free area below the main window.
    [[nodiscard]] bool FillsFreeArea() const override { return true; }

    [[nodiscard]] TPriceList *PriceView() const;
    // The firm whose figures the list shows.
    [[nodiscard]] int Firm() const;

    void NewMIClick();
    void EditMIClick();
    void CopyMIClick();
    void DelMIClick();
    void FirmMIClick();
    void SelectMIClick();
    void StoreCardMIClick();
    void OptionsMIClick();
    void RecalcRestMIClick();
    void RecalcPricesMIClick();
    // The two toggles, after their state changed.
    void NotZeroRestClick();
    void SignSubSrcClick();
    // Widths of the price columns by the set's settings (1..3).
    void ShowColumnSet(int set);
    // A search as Enter in a box of that kind with that text does it.
    void Search(int kind, const QString &text);
    // The firm changed under an open window.
    void FirmChanged();
    void UpdateCaption();

    [[nodiscard]] int SearchKindLast() const { return m_tagLast; }
    [[nodiscard]] const QString &SearchTextLast() const { return m_txtLast; }
    // The condition line of the item query (its ninth line).
    [[nodiscard]] QString KeyStr() const;
    [[nodiscard]] const PriceListStockSelection &LastSelection() const { return m_selection; }
    [[nodiscard]] bool FollowsSubgroup() const;

    QFrame *PriceCommonP = nullptr;
    QFrame *SearchP = nullptr;
    QSplitter *GroupSplitter = nullptr;
    QSplitter *MainSplitter = nullptr;
    controls::TKivQuery *SignQ = nullptr;
    controls::TKivQuery *SubSignQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::DataSource *SignDS = nullptr;
    data::DataSource *SubGroupDS = nullptr;
    data::DataSource *ListDS = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    controls::TKivDBGrid *SignGR = nullptr;
    controls::TKivDBGrid *SubSignGR = nullptr;
    controls::TKivDBGrid *ListGR = nullptr;
    QLineEdit *cdMainE = nullptr;
    QLineEdit *OboznE = nullptr;
    QLineEdit *ArticulE = nullptr;
    QLineEdit *PlantCodeE = nullptr;

    QAbstractButton *NewSBtn = nullptr;
    QAbstractButton *EditSBtn = nullptr;
    QAbstractButton *CopySBtn = nullptr;
    QAbstractButton *DelSBtn = nullptr;
    QAbstractButton *FirmSBtn = nullptr;
    QAbstractButton *SelectSBtn = nullptr;
    QAbstractButton *StoreCardSBtn = nullptr;
    QAbstractButton *OptionsSBtn = nullptr;
    QAbstractButton *RecalcRestSBtn = nullptr;
    QAbstractButton *RecalcPricesSBtn = nullptr;
    QAbstractButton *NotZeroRestSBtn = nullptr;
    QAbstractButton *SignSubSrcSBtn = nullptr;
    QAbstractButton *PanelsBtn = nullptr;

    QAction *NewMI = nullptr;
    QAction *EditMI = nullptr;
    QAction *CopyMI = nullptr;
    QAction *DelMI = nullptr;
    QAction *SelectMI = nullptr;
    QAction *StoreCardMI = nullptr;
    QMenu *ParamsMI = nullptr;
    QAction *FirmMI = nullptr;
    QAction *FilterMI = nullptr;
    QAction *ColumnSet1MI = nullptr;
    QAction *ColumnSet2MI = nullptr;
    QAction *ColumnSet3MI = nullptr;
    QMenu *PanelsMI = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void SignQAfterScroll();
    void SubSignQAfterScroll();
    void ListQAfterOpen();
    void ListQAfterScroll();
    void reopenSubgroups();
    void reopenItems(bool force);
    void reopenAll();
    void rememberKeys();
    void setItemSQL();
    void resetSelection();
    void applySplitterSizes();
    void chooseAndClose();
    // Runs the procedure once per item row, first to last, in one
    // transaction, with the list's controls off.
    void walkItems(const QString &procedure,
                   const std::function<void(data::StoredProc &proc, controls::TKivQuery &row)> &perRow);
    [[nodiscard]] int currentKey() const;
    [[nodiscard]] QLineEdit *searchBox(int kind) const;

    PriceListStockSelection m_selection;
    QString m_txtLast;
    int m_tagLast = kNoSearch;
    int m_cdMain = 0;
    int m_cdSign = 0;
    int m_cdSignSub = 0;
    int m_openSign = -1;
    int m_openSignSub = -1;
    int m_signGrWidth = 270;
    int m_listGrHeight = 0;
    bool m_sized = false;
    bool m_inited = false;
    bool m_walking = false;
    bool m_going = false;
};

} // namespace masterdata
