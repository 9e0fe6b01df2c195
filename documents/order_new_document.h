#pragma once

#include "views/document.h"

namespace documents {

//  Заказ:The customer order (document type 116, an application): its card, help topic and view name.
class TOrderNewDocument : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
