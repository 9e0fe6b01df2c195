#pragma once

#include "views/document.h"

namespace documents {

// The combined incoming document of type 85: incoming invoices and incoming
// acts of one supplier gathered into one delivery, with its card.
class TInUnionDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
