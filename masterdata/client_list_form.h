#pragma once

#include "masterdata/client_list.h"
#include "masterdata/list_merge_mode.h"
#include "views/view_list_form.h"

#include <QString>

#include <vector>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QSplitter;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace masterdata {

// The window of TClientList: the clients of one kind with, for kinds that
// have them, the subdivisions and the bank accounts of the current client
// below; New by kind, Edit, Copy, Merge mode, Delete, Reread, Balance, and
// the status bar with the period, the firm and the number of clients.
class TClientListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    // Which grid the commands act on.
    enum class ActiveGrid { Clients, Subdivisions, Banks };

    explicit TClientListForm(QWidget *parent = nullptr);
    ~TClientListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void RefreshData() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    void NewMIClick();
    void EditMIClick();
    void CopyMIClick();
    // The merge item and the button: each press flips merge mode.
    void UnionMIClick();
    void DelMIClick();
    void RereadMIClick();
    void SaldoMIClick();
    void ListGRDblClickHandler();
    void FilterClick();
    void FilterOnClick();

    [[nodiscard]] TClientList *ClientView() const;
    [[nodiscard]] int Kind() const;
    [[nodiscard]] bool GeneralWithoutShowAll() const;
    [[nodiscard]] ActiveGrid activeGrid() const { return m_activeGrid; }
    void setActiveGrid(ActiveGrid grid);
    [[nodiscard]] bool MergeMode() const { return m_merge.active(); }
    // The entries the New command offers (kind 0), in order.
    [[nodiscard]] const std::vector<ClientTypeEntry> &NewChoice() const { return m_newChoice; }
    // Positions the list as showing the window does: on the session's firm
    // (kinds 3 and 4) or on the last client.
    void PositionList(int cdClient);

    QAbstractButton *NewSBtn = nullptr;
    QAbstractButton *EditSBtn = nullptr;
    QAbstractButton *CopySBtn = nullptr;
    QAbstractButton *UnionSBtn = nullptr;
    QAbstractButton *DelSBtn = nullptr;
    QAbstractButton *SaldoSBtn = nullptr;
    QAction *NewMI = nullptr;
    QAction *EditMI = nullptr;
    QAction *CopyMI = nullptr;
    QAction *UnionMI = nullptr;
    QAction *DelMI = nullptr;
    QAction *RereadMI = nullptr;
    QMenu *ServiceMI = nullptr;
    QAction *SaldoMI = nullptr;
    QSplitter *MainSplitter = nullptr;
    QSplitter *DetailSplitter = nullptr;
    QWidget *DetailPanel = nullptr;
    controls::TKivDBGrid *CSubGR = nullptr;
    controls::TKivDBGrid *BankGR = nullptr;
    controls::TKivQuery *CSubQ = nullptr;
    controls::TKivQuery *AccountQ = nullptr;
    data::DataSource *CSubDS = nullptr;
    data::DataSource *AccountDS = nullptr;
    data::UpdateSql *CSubUpd = nullptr;
    QLabel *PeriodPanel = nullptr;
    QLabel *FirmPanel = nullptr;
    QLabel *CountPanel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void ListQAfterOpen();
    void ListQAfterScroll();
    void reopenDetails();
    void updateCount();
    void buildNewChoice();
    void mergeWith();
    void newCard(int kind, int parent);
    void openCard(int cdClient, int sign);
    [[nodiscard]] controls::TKivQuery &activeQuery() const;
    [[nodiscard]] int currentKey(const controls::TKivQuery &query) const;
    bool locateFirmOf(int cdClient);
    void rebuildReportMenu();

    std::vector<ClientTypeEntry> m_newChoice;
    ActiveGrid m_activeGrid = ActiveGrid::Clients;
    bool m_subdivisionFocused = false;
    bool m_mergeRight = false;
    ListMergeMode m_merge{
        QStringLiteral("Объединение клиентов"),
        QStringLiteral("Двойным щелчком мыши выберите клиента с которым необходимо объединить \"%1\""),
        QStringLiteral("Действительно объединить \"%1\" и \"%2\" (клиент \"%1\" будет удален из базы клиентов) ?"),
        [this] { UpdateActions(); }};
    int m_clientLast = 0;
    int m_subWidth = 0;
    int m_panelMainHeight = 0;
    bool m_going = false;
};

} // namespace masterdata
