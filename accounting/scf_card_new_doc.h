#pragma once

#include "views/document.h"

namespace accounting {

// A VAT invoice (types 28 issued, 29 incoming, 30 on a prepayment, 31 storno,
// 32 deleted): one document class for all five, with its card, help topic
// and view name.
class TSCFCardNewDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Registers the VAT invoice with the document factory under "29", "28",
// "30", "31" and "32".
void RegisterSCFCard();

} // namespace accounting
