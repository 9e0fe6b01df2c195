#pragma once

#include "views/document.h"

namespace documents {

// The conveyor manufacturing document of type 86: products a department
// makes on a production line for a receiver, with its card.
class TPipeCreateDocument : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
