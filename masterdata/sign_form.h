#pragma once

#include "views/view_list_form.h"

#include <vector>

class QAbstractButton;
class QAction;
class QWidget;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
}

namespace masterdata {

class TSignRef;

// The window of TSignRef: groups on top (ListQ), the current group's
// subgroups below (SignSubQ, cached), saved together by the button, the
// menu item or on closing. A deleted group takes its subgroups with it and
// leaves its goods without a group, a deleted subgroup leaves its goods
// without a subgroup: those changes go into the save's transaction, so a
// window closed unsaved or a failed save changes nothing. The filter and
// print commands act on the grid last entered.
class TSignForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TSignForm(QWidget *parent = nullptr);
    ~TSignForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] bool HasData() override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // Groups, subgroups and what the deletions clear, in one transaction;
    // throws what the database throws, with every change still pending.
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void SaveBtnClick();
    // The navigators' delete commands, with their questions.
    void DeleteSignClick();
    void DeleteSignSubClick();
    void FilterClick();
    void FilterOnClick();
    void PrintClick();

    [[nodiscard]] TSignRef *SignView() const;
    // The grid the commands act on: the subgroups' once entered, until the
    // groups' is entered again.
    [[nodiscard]] bool SubgroupsActive() const { return m_subActive; }
    void SetSubgroupsActive(bool value);
    [[nodiscard]] controls::TKivQuery *ActiveQuery() const;

    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QWidget *SignPanel = nullptr;
    controls::TobDBNavigator *SignSubDBN = nullptr;
    controls::TKivDBGrid *SignSubGrid = nullptr;
    controls::TKivQuery *SignSubQ = nullptr;
    data::DataSource *SignSubDS = nullptr;
    controls::TKivQuery *TmpQ = nullptr;

private:
    [[nodiscard]] int countOf(const QString &sql, int key);
    void followChanges();
    void followFilterState();
    void subgroupDblClick();

    std::vector<int> m_deletedSigns;
    std::vector<int> m_deletedSignSubs;
    bool m_subActive = false;
    bool m_going = false;
};

} // namespace masterdata
