#pragma once

#include "views/view_list_form.h"

namespace masterdata {

class TRecalcMsh;

// The window of TRecalcMsh: the coefficients with both units' names (the
// units chosen through "MshRef"; the base unit only while the view has no
// item, which gives its own), the ratio, the item and the print order.
// Every post and delete is written at once and the list returns to the row.
class TRecalcMshForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TRecalcMshForm(QWidget *parent = nullptr);
    ~TRecalcMshForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    // Reopens on the same pair of units (and item).
    void RefreshData() override;

    [[nodiscard]] TRecalcMsh *RatiosView() const;

private:
    void newRow();
    void checkRow();
    void writeChange();
};

} // namespace masterdata
