#pragma once

#include "views/document.h"

namespace accounting {

// The accounting statement (document type 45, "Бухгалтерская справка"): an
// amount, possibly in a foreign currency and with VAT, recorded against a
// business operation; its card, help topic and view name.
class TRefCard : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Registers the accounting statement with the document factory under "45".
void RegisterRefCard();

} // namespace accounting
