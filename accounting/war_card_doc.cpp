/*
 * Connects the cash orders to the document factory: types 21 and 22 share one document class and
 * one form, which finds out the kind from the type.
 */
#include "accounting/war_card_doc.h"

#include "accounting/war_card_form.h"
#include "views/document_factory.h"

namespace accounting {

QString TWarCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Карточка ордера");
}

int TWarCardDoc::HelpContext() const
{
    return 1025;
}

std::unique_ptr<views::TViewForm> TWarCardDoc::FormClass()
{
    return std::make_unique<TWarCardForm>();
}

void RegisterWarCard()
{
    for (const int type : {21, 22})
        views::DocumentFactory().Register(type, views::documentClass<TWarCardDoc>());
}

} // namespace accounting
