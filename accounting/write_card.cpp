/*
 * Ties document type 23 to its window: the factory builds the document from its registered class,
 * and the document's FormClass creates the window.
 */
#include "accounting/write_card.h"

#include "accounting/write_card_new_form.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"

namespace accounting {

// The session's firm is read once, here, and is 0 without StoreVars; a later change of firm does
// not reach this document.
TWriteCard::TWriteCard(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
    , m_cdClientSelf(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0)
{}

QString TWriteCard::ViewName() const
{
    return QStringLiteral("Карточка: Банковская выписка");
}

int TWriteCard::HelpContext() const
{
    return 1021;
}

std::unique_ptr<views::TViewForm> TWriteCard::FormClass()
{
    return std::make_unique<TWriteCardNewForm>();
}

void RegisterWriteCard()
{
    views::DocumentFactory().Register(23, views::documentClass<TWriteCard>());
}

} // namespace accounting
