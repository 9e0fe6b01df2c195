/*
 * Ties the conveyor manufacturing document to its card by giving the view base the card's caption,
 * help topic and form.
 */
#include "documents/pipe_create_document.h"

#include "documents/pipe_create_card_form.h"

namespace documents {

QString TPipeCreateDocument::ViewName() const
{
    return QStringLiteral("Карточка: Конвейерное изготовление");
}

int TPipeCreateDocument::HelpContext() const
{
    return 1047;
}

std::unique_ptr<views::TViewForm> TPipeCreateDocument::FormClass()
{
    return std::make_unique<TPipeCreateCardForm>();
}

} // namespace documents
