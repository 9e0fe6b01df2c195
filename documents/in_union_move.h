#pragma once

#include "views/view.h"

namespace documents {

// The combined list of a combined incoming document: the linked documents'
// lines summed by document, item, unit, parameter and VAT rate, whose sums
// the user corrects. One window per combined document.
class TInUnionMove : public views::TView
{
public:
    TInUnionMove(Token token, const QString &params);

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

    // The combined document.
    int cdDocum = 0;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The combined list of that document, modeless (an open one takes the
// focus). throws what making the window throws
void ShowInUnionMove(int cdDocum);

} // namespace documents
