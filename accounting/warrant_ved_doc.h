#pragma once

#include "views/document.h"

namespace accounting {

// The payment statement (document type 63): the people paid out in cash and
// their sums, from which an expense cash order is made.
class TWarrantVedDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Registers the payment statement under "63".
void RegisterWarrantVed();

} // namespace accounting
