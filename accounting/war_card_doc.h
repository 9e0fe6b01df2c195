#pragma once

#include "views/document.h"

namespace accounting {

// The cash receipt (21) and expense (22) order: money taken into or paid out
// of the firm's cash desk; its card, help topic and view name.
class TWarCardDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Registers the cash orders with the document factory under "21" and "22".
void RegisterWarCard();

} // namespace accounting
