#pragma once

#include "views/document.h"

namespace documents {

// The inventory count of document type 9: its card, help topic and the view
// name "Карточка: Инвентаризация".
class TRevCardNewDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
