#pragma once

#include "views/view.h"

#include <QString>

#include <memory>

namespace masterdata {

class TPriceListForm;

// The price list: the goods of one firm by group and subgroup with the
// firm's stock figures and seven prices. Opened modeless from the main
// window, and run by document cards as their goods picker: after a choice
// with OK, Values holds the chosen item and, when the user went through the
// stock card, the chosen movement (StoreSelection lists the names).
class TPriceList : public views::TView
{
public:
    // SignFilter: 0 every group, 1 only group 1 (services), 2 every group
    // but 1.
    TPriceList(Token token, const QString &params, int SignFilter, int cdClientSelf);

    [[nodiscard]] int SignFilter() const { return m_signFilter; }
    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }
    // A different firm: an open item list is reopened at the same item and
    // the caption renewed.
    void SetcdClientSelf(int value);

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1053; }
    // Values from the current item row and the last stock-card selection;
    // nothing for an empty list.
    void StoreSelection() override;

    [[nodiscard]] TPriceListForm *PriceForm() const;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_signFilter = 0;
    int m_cdClientSelf = 0;
};

// Registers the entries "TPriceList" (the window, modeless) and
// "TPriceList.Select" (the goods picker of the document cards).
void RegisterPriceList();

} // namespace masterdata
