#pragma once

#include "views/document.h"

namespace accounting {

// The payment order (document type 5): the firm's instruction to its bank to
// pay a receiver; its card, help topic and view name.
class TPayCardDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Registers the payment order with the document factory under "5".
void RegisterPayCard();

} // namespace accounting
