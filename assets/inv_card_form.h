#pragma once

#include "views/view_form.h"

#include <QMap>
#include <QPair>

#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QTabWidget;
class QWidget;

namespace controls {
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
class TobDBNavigator;
class XmlNode;
} // namespace controls
namespace data {
class DataSet;
class DataSource;
} // namespace data
namespace shell {
class TVariantMap;
}

namespace assets {

class TInvCard;

// A card row's empty NOT NULL columns set to their "none" (0, 'N', 1 for the
// coefficients) before it is written.
void FillInvCardDefaults(data::DataSet &Card);

// "Инвентарная карточка Основных Средств": the asset's row on six pages, its
// make-up, precious materials, repairs and pledges written at once (once the
// card is stored), its history (only the difference kind editable) and its
// postings, the asset operations on the history and postings pages, the
// save of the six data sets in one transaction and, on closing, the
// required-field check.
class TInvCardForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TInvCardForm(QWidget *parent = nullptr);
    ~TInvCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    void UpdateActions() override;
    [[nodiscard]] bool IsModified() override;
    // A new card row alone first, then the six sets in one transaction.
    // throws what the database throws; the changes stay
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    // The form size and the six grids' layouts, each under its grid's name.
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    [[nodiscard]] TInvCard *Card() const;
    [[nodiscard]] int Kind() const;
    [[nodiscard]] int MainKey() const;
    // The report menu's group: "InvCardOSMain", "InvCardNAMain", "InvCardMCMain".
    [[nodiscard]] QString ReportGroup() const;
    void StoreSelection(shell::TVariantMap &Values);
    // The messages of the required-field check on the current values.
    [[nodiscard]] QStringList MissingFields() const;

    void SaveBtnClick();
    void GroupClassBtnClick();
    void CalcWearNUBtnClick();
    void PrintHistBtnClick();
    void AmCalcBtnClick();
    void DelAmortBtnClick();
    void CorrectTaxBtnClick();
    void ResetPostBtnClick();
    void PrintPostBtnClick();
    void ShowAllBtnClick();
    void Os6MIClick();

    // The label and control of a field row ("ISCAR", "CDOS_GROUPREF", ...),
    // null when none.
    [[nodiscard]] QWidget *RowControl(const QString &name) const;
    [[nodiscard]] QLabel *RowLabel(const QString &name) const;
    // Registers a field row by name (the page builders' helper).
    void addRow(const QString &name, QLabel *label, QWidget *control);
    // The page of that name ("TreasuresTS"), null once removed.
    [[nodiscard]] QWidget *Page(const QString &name) const;

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *EquipCostListQ = nullptr;
    controls::TKivQuery *PostQ = nullptr;
    controls::TKivQuery *ConsistenceQ = nullptr;
    controls::TKivQuery *TreasuresQ = nullptr;
    controls::TKivQuery *RepairKivQ = nullptr;
    controls::TKivQuery *ZalogKivQ = nullptr;
    controls::TKivQuery *MethodQ = nullptr;
    controls::TKivQuery *GroupQ = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TobContext *EconomyC = nullptr;
    controls::TobContext *AmorC = nullptr;

    QTabWidget *MainPC = nullptr;
    QTabWidget *AddPC = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QAction *Os6MI = nullptr;
    QWidget *AmorPanel = nullptr;
    QAbstractButton *GroupClassBtn = nullptr;
    QAbstractButton *CalcWearNUBtn = nullptr;
    QAbstractButton *PrintHistBtn = nullptr;
    QAbstractButton *AmCalcBtn = nullptr;
    QAbstractButton *DelAmortBtn = nullptr;
    QAbstractButton *CorrectTaxBtn = nullptr;
    QAbstractButton *PrintPostBtn = nullptr;
    QAbstractButton *ResetPostBtn = nullptr;
    QAbstractButton *ShowAllBtn = nullptr;
    QComboBox *MethodCB = nullptr;
    QComboBox *KindCreditCB = nullptr;
    controls::TKivDBGrid *EquipCostGr = nullptr;
    controls::TKivDBGrid *PostGr = nullptr;
    controls::TKivDBGrid *ConsistGr = nullptr;
    controls::TKivDBGrid *TreasuresGr = nullptr;
    controls::TKivDBGrid *RepairGr = nullptr;
    controls::TKivDBGrid *ZalogGr = nullptr;
    controls::TobDBNavigator *ConsistNav = nullptr;
    controls::TobDBNavigator *TreasuresNav = nullptr;
    controls::TobDBNavigator *RepairNav = nullptr;
    controls::TobDBNavigator *ZalogNav = nullptr;

private:
    void BuildMainPage();
    void BuildCalcPage();
    void BuildAddPage();
    void BuildLiquidPage();
    void BuildHistPage();
    void BuildPostPage();
    QWidget *newPage(QTabWidget *pc, const char *name, const QString &caption);
    void hideRow(const QString &name);
    void removePage(const char *name);

    void CardQAfterOpen();
    void CardQBeforePost();
    void CardQNewRecord();
    void OpenLists();
    void OpenPosts();
    // Written at once: the list's change applied, the list reopened.
    void WriteSubList(controls::TKivQuery &q, const char *locateField);
    void ApplyKind();
    void ShowCaption();
    void UpdateAmorPanel();
    void UpdateMethodLock();
    void UpdateLiquidSums();
    void UpdateWearRule();
    void UpdateSubListsEnabled();
    void FieldChanged(const QString &name);
    [[nodiscard]] std::vector<data::DataSet *> SavedSets() const;
    // The grids whose layouts the user keeps, with their queries.
    [[nodiscard]] std::vector<std::pair<controls::TKivDBGrid *, controls::TKivQuery *>> LayoutGrids() const;
    void ReopenCard();
    void NotifySaved();

    QMap<QString, QPair<QLabel *, QWidget *>> m_rows;
    QMap<QString, QWidget *> m_pages;
    std::vector<controls::TKivQuery *> m_subLists;
    bool m_stored = false;
    bool m_postsOpened = false;
    bool m_opening = false;
};

} // namespace assets
