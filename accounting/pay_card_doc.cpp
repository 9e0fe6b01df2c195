/*
 * Ties document type 5 to the payment order: RegisterPayCard hands the class to the document
 * factory, and the class in turn creates a TPayCardForm as its window.
 */
#include "accounting/pay_card_doc.h"

#include "accounting/pay_card_form.h"
#include "views/document_factory.h"

namespace accounting {

QString TPayCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Платёжное поручение");
}

int TPayCardDoc::HelpContext() const
{
    return 1026;
}

std::unique_ptr<views::TViewForm> TPayCardDoc::FormClass()
{
    return std::make_unique<TPayCardForm>();
}

void RegisterPayCard()
{
    views::DocumentFactory().Register(5, views::documentClass<TPayCardDoc>());
}

} // namespace accounting
