#pragma once

#include "views/document.h"

namespace documents {

// The price order of document type 115: its card, help topic and the view
// name "Карточка: Приказ".
class TOrderCardDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
