#pragma once

#include "views/view_list_form.h"

namespace controls {
class TKivQuery;
}

namespace masterdata {

class TMshNew;

// The window of TMshNew: the units of measure by name, every post and
// delete written at once (a unit in use is refused by the database and
// stays); for one goods item, read only, the units allowed for it with
// their ratios (MayMshListQ in the grid, the navigator disabled).
class TMshNewForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TMshNewForm(QWidget *parent = nullptr);
    ~TMshNewForm() override;

    void Init(bool SelectMode, bool &Cancel) override;

    [[nodiscard]] TMshNew *UnitsView() const;

    // The units of MshRef; ListQ names it, or MayMshListQ in the allowed
    // units mode.
    controls::TKivQuery *UnitsQ = nullptr;
    controls::TKivQuery *MayMshListQ = nullptr;

private:
    void writeChange();
    void writeDelete();
    int m_deletedKey = 0;
};

} // namespace masterdata
