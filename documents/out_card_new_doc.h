#pragma once

#include "views/document.h"

namespace documents {

// The outgoing invoice of document type 2: its card, help topic and the
// view name "Карточка: Расходная накладная".
class TOutCardNewDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
