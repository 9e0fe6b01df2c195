#pragma once

#include "views/document.h"

namespace documents {

// The incoming invoice of document type 1 (kinds 0 and 3-5: from a
// supplier, of fixed assets; 1 and 2 manufacturing and dismantling): its
// card, help topic and the view name "Карточка: " + the kind's caption.
class TInCardNewDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
    // The kind's caption; empty for an unknown kind.
    [[nodiscard]] static QString KindCaption(int Mode);

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

} // namespace documents
