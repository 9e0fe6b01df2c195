/*
 * Supplies the order card's title and help topic number and creates a new TOrderNewCardForm
 * whenever its form is requested.
 */
#include "documents/order_new_document.h"

#include "documents/order_new_card_form.h"

namespace documents {

QString TOrderNewDocument::ViewName() const
{
    return QStringLiteral("Карточка");
}

int TOrderNewDocument::HelpContext() const
{
    return 1038;
}

std::unique_ptr<views::TViewForm> TOrderNewDocument::FormClass()
{
    return std::make_unique<TOrderNewCardForm>();
}

} // namespace documents
