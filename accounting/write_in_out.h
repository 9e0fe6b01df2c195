#pragma once

#include "views/document.h"

namespace accounting {

// One line of a bank statement (24 income, 25 expense) on its own card:
// shown and corrected, and its money handed over to another client.
class TWriteInOut : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Registers the statement line's card under "24" and "25".
void RegisterWriteInOut();

} // namespace accounting
