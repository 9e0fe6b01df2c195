#pragma once

#include "masterdata/list_merge_mode.h"
#include "masterdata/main_list.h"
#include "masterdata/main_list_line_entry.h"
#include "views/view_list_form.h"

#include <QString>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;

namespace controls {
class TKivDBGrid;
class TKivRefEdit;
class TobContext;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class StoredProc;
} // namespace data

namespace masterdata {

// The window of TMainList: the search panel "Фильтрация" with its seven
// criteria, the list with one firm's figures and prices, and in line entry
// the caller's lines below; commands for the stock card, the goods card,
// copy, merge, delete, delete all, the firm and department group, the chain
// and manufacturer toggles, the change history and both recalculations.
class TMainListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TMainListForm(QWidget *parent = nullptr);
    ~TMainListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void RefreshData() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;

    void StoreCardMIClick();
    void NewMIClick();
    void EditMIClick();
    void CopyMIClick();
    // The merge toggle: down starts merge mode, up ends it.
    void UnionMIClick();
    void DelMIClick();
    void DelAllMIClick();
    void SelectMainMIClick();
    void FirmMIClick();
    void StoreGroupMIClick();
    void ChangesMIClick();
    void PricesRecalcMIClick();
    void RestRecalcMIClick();
    void RereadMIClick();
    // A double click, or Enter in the list: merge, pick, or open a card.
    void ListGRDblClickHandler();
    // The search as Enter in the criterion's edit runs it: tag 1-7 of the
    // search table, the text sent as txtlast.
    void Search(int Tag, const QString &Text);
    // Column set 1-3 of the price settings: the price columns it names at
    // width 45, the others hidden.
    void ShowColumnSet(int Set);
    void SetUseChain(bool value);
    void SetManufacturers(bool value);

    [[nodiscard]] TMainList *MainView() const;
    [[nodiscard]] int Kind() const;
    [[nodiscard]] bool UseChain() const { return m_useChain; }
    [[nodiscard]] bool Manufacturers() const { return m_manufacturers; }
    [[nodiscard]] bool UnionMode() const { return m_merge.active(); }
    [[nodiscard]] bool AdvancedMode() const { return m_advancedMode; }
    [[nodiscard]] bool NotInsertWithoutRest() const { return m_notInsertWithoutRest; }
    [[nodiscard]] bool AskHowmany() const { return m_askHowmany; }
    [[nodiscard]] bool AskPrice() const { return m_askPrice; }
    [[nodiscard]] int TagLast() const { return m_tagLast; }
    [[nodiscard]] const QString &TxtLast() const { return m_txtLast; }
    // The Options parameter of the list: 1 the chain, 2 the manufacturers.
    [[nodiscard]] int ListOptions() const;
    // The caption from the kind, the firm or group, the search and the toggles.
    [[nodiscard]] QString BuildCaption() const;
    [[nodiscard]] int CurrentKey() const;

    QWidget *FilterP = nullptr;
    QWidget *MainCommonP = nullptr;
    // Shows the "Панели" choices under itself.
    QAbstractButton *PanelsBtn = nullptr;
    QLineEdit *cdMainE = nullptr;
    QLineEdit *OboznE = nullptr;
    QLineEdit *ArticulE = nullptr;
    QLineEdit *PlanE = nullptr;
    controls::TKivRefEdit *SignE = nullptr;
    controls::TKivRefEdit *SignSubE = nullptr;
    QLineEdit *BarCodeE = nullptr;
    QAbstractButton *StoreCardSBtn = nullptr;
    QAbstractButton *NewSBtn = nullptr;
    QAbstractButton *EditSBtn = nullptr;
    QAbstractButton *CopySBtn = nullptr;
    QAbstractButton *UnionSBtn = nullptr;
    QAbstractButton *DelSBtn = nullptr;
    QAbstractButton *FirmSBtn = nullptr;
    QAbstractButton *StoreGroupSBtn = nullptr;
    QAbstractButton *ChainSBtn = nullptr;
    QAbstractButton *ManufSBtn = nullptr;
    QAbstractButton *ChangesSBtn = nullptr;
    QAbstractButton *PricesRecalcSBtn = nullptr;
    QAbstractButton *RestRecalcSBtn = nullptr;
    QAbstractButton *RereadSBtn = nullptr;
    QAction *StoreCardMI = nullptr;
    QAction *NewMI = nullptr;
    QAction *EditMI = nullptr;
    QAction *CopyMI = nullptr;
    QAction *UnionMI = nullptr;
    QAction *DelMI = nullptr;
    QAction *DelAllMI = nullptr;
    QAction *SelectMainMI = nullptr;
    QAction *FirmMI = nullptr;
    QAction *PricesRecalcMI = nullptr;
    QAction *RestRecalcMI = nullptr;
    QAction *RereadMI = nullptr;
    QMenu *ServiceMI = nullptr;
    QAction *ChangesMI = nullptr;
    QAction *ColumnSetMI[3] = {};
    QWidget *DocumListP = nullptr;
    QSplitter *DocumListSpl = nullptr;
    controls::TKivDBGrid *ListKivGrid = nullptr;
    data::DataSource *DocumListDS = nullptr;
    controls::TobDBNavigator *DocumListDBN = nullptr;
    controls::TobContext *MshMayContext = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ListQBeforeOpen();
    void ListQAfterOpen();
    void ListQAfterScroll();
    void ListQCalcFields(data::DataSet &set);
    void applyKind();
    void updateCaption();
    void reopenOn(int key);
    void searchFromEdit(QWidget *edit);
    void pick();
    void mergeWith();
    // The grid chooses several rows while merge mode waits.
    void mergeModeChanged();
    // Runs DELETE_CDMAIN; its AALL.
    int dropItem(int key, int deleteType);
    // After the right and the question, the procedure once a row, each in
    // a transaction of its own; fill sets its parameters, false skips it.
    void recalcEachRow(int right, const QString &question, const QString &procedure,
                       const std::function<bool(data::StoredProc &)> &fill);
    // Walks every row with the controls off, running body on each.
    void forEachRow(const std::function<void()> &body);
    void openGoodsCard(int cdMain, int cdSign, int cdSignSub);
    [[nodiscard]] bool stockCardAvailable() const;
    [[nodiscard]] bool goodsCardAvailable() const;
    [[nodiscard]] int settingInt(const QString &section, const QString &key, int defaultValue) const;

    std::unique_ptr<TMainListLineEntry> m_lineEntry;
    bool m_useChain = true;
    bool m_manufacturers = true;
    bool m_advancedMode = false;
    bool m_notInsertWithoutRest = false;
    bool m_alwaysChangeFirm = false;
    bool m_askHowmany = false;
    bool m_askPrice = false;
    bool m_changesRight = false;
    bool m_unionRight = false;
    bool m_byCode = false;
    bool m_going = false;
    int m_tagLast = 0;
    QString m_txtLast;
    int m_cdMainLast = 0;
    ListMergeMode m_merge{
        QStringLiteral("Объединение номенклатуры"),
        QStringLiteral("Двойным щелчком мыши выберите номенклатуру с которой необходимо объединить \"%1\""),
        QStringLiteral("Действительно объединить \"%1\" и \"%2\" (номенклатурв \"%1\" будет удалена из базы)?"),
        [this] { mergeModeChanged(); }};
};

} // namespace masterdata
