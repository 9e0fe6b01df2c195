/*
 * Ties document type 45 to its card: the class supplies the view's name, help topic and form, and
 * registration gives the document factory the class.
 */
#include "accounting/ref_card.h"

#include "accounting/ref_card_new_form.h"
#include "views/document_factory.h"

namespace accounting {

QString TRefCard::ViewName() const
{
    return QStringLiteral("Карточка: Бухгалтерская справка");
}

int TRefCard::HelpContext() const
{
    return 1013;
}

std::unique_ptr<views::TViewForm> TRefCard::FormClass()
{
    return std::make_unique<TRefCardNewForm>();
}

void RegisterRefCard()
{
    views::DocumentFactory().Register(45, views::documentClass<TRefCard>());
}

} // namespace accounting
