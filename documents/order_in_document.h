#pragma once

#include "views/document.h"

namespace documents {

//  Заказ на поставку:The supply order (document type 119): its card, help topic and view name.
class TOrderInDocument : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
