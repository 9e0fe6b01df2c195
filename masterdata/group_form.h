#pragma once

#include "views/view_list_form.h"

class QAbstractButton;
class QLabel;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
}

namespace masterdata {

class TGroupView;
struct GroupingDesc;

// The window of a grouping: the groups on the left (edited in place, each
// post and delete written at once; key 0 and a group with members are
// kept), the current group's members on the right, added only through their
// reference and deleted by the button.
class TGroupForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TGroupForm(QWidget *parent = nullptr);
    ~TGroupForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    [[nodiscard]] TGroupView *GroupView() const;

    // Asks for a member through its reference; cancel and key 0 add nothing.
    void AddMemberClick();
    void DeleteMemberClick();
    // The navigator's delete: a group with members stays, and the user is
    // told why.
    void DeleteGroupClick();

    QWidget *GroupPanel = nullptr;
    QLabel *MembersLabel = nullptr;
    QAbstractButton *AddMemberBtn = nullptr;
    QAbstractButton *DeleteMemberBtn = nullptr;
    controls::TKivDBGrid *MembersGrid = nullptr;
    controls::TKivQuery *MembersQ = nullptr;
    data::DataSource *MembersDS = nullptr;

private:
    void configure(const GroupingDesc &desc);
    void writeGroups();
    void reopenMembers(const QVariant &key);
    [[nodiscard]] int currentGroup() const;
    bool m_configured = false;
};

} // namespace masterdata
