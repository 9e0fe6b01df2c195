/*
 * Gives the supply order a new card form per FormClass call, owned by the caller, and fixed view
 * texts.
 */
#include "documents/order_in_document.h"

#include "documents/order_in_card_form.h"

namespace documents {

QString TOrderInDocument::ViewName() const
{
    return QStringLiteral("Карточка");
}

int TOrderInDocument::HelpContext() const
{
    return 1039;
}

std::unique_ptr<views::TViewForm> TOrderInDocument::FormClass()
{
    return std::make_unique<TOrderInCardForm>();
}

} // namespace documents
