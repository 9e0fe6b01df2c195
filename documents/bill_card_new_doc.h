#pragma once

#include "views/document.h"

namespace documents {

//  Счет на оплату:The bill for payment (document type 3): its card, help topic and view name.
class TBillCardNewDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
