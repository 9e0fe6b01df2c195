#pragma once

#include "views/document.h"

namespace documents {

// "Список: Объединенный список плана": the lines of a combined plan's
// member plans beside the combined plan's own unconfirmed lines, which are
// filled from the members or entered by hand. Not a document type of its
// own: opened from the combined plan card for the plan's key.
class TPlanUnionMove : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The combined plan list of that plan, modeless (an open one takes the
// focus). throws what making the window throws
void ShowPlanUnionMove(int cdDocum);

} // namespace documents
