#pragma once

#include "views/document.h"

namespace accounting {

// One line of a payment statement (document type 65), shown read only with
// the way back to its statement.
class TWarVedStrDocument : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Registers the payment statement line view under "65".
void RegisterWarVedStr();

} // namespace accounting
