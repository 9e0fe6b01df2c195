/*
 * Ties document type 65 to its read only form: registration puts the class into the document
 * factory, and FormClass then builds a new TWarVedStrForm for each request.
 */
#include "accounting/war_ved_str_doc.h"

#include "accounting/war_ved_str_form.h"
#include "views/document_factory.h"

namespace accounting {

QString TWarVedStrDocument::ViewName() const
{
    return {};
}

int TWarVedStrDocument::HelpContext() const
{
    return 1069;
}

std::unique_ptr<views::TViewForm> TWarVedStrDocument::FormClass()
{
    return std::make_unique<TWarVedStrForm>();
}

void RegisterWarVedStr()
{
    views::DocumentFactory().Register(65, views::documentClass<TWarVedStrDocument>());
}

} // namespace accounting
