/*
 * Gives the price order's document its view name and help topic, and makes the card window that
 * shows it.
 */
#include "documents/order_card_doc.h"

#include "documents/order_card_new_form.h"

namespace documents {

QString TOrderCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Приказ");
}

int TOrderCardDoc::HelpContext() const
{
    return 1027;
}

std::unique_ptr<views::TViewForm> TOrderCardDoc::FormClass()
{
    return std::make_unique<TOrderCardNewForm>();
}

} // namespace documents
