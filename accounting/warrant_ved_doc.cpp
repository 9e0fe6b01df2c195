/*
 * Ties document type 63 to its form: registration puts the class into the document factory, and
 * the class supplies the title, the help topic and a new TWarrantVedForm.
 */
#include "accounting/warrant_ved_doc.h"

#include "accounting/warrant_ved_form.h"
#include "views/document_factory.h"

namespace accounting {

QString TWarrantVedDoc::ViewName() const
{
    return QStringLiteral("Карточка: Карточка ведомости");
}

int TWarrantVedDoc::HelpContext() const
{
    return 1044;
}

std::unique_ptr<views::TViewForm> TWarrantVedDoc::FormClass()
{
    return std::make_unique<TWarrantVedForm>();
}

void RegisterWarrantVed()
{
    views::DocumentFactory().Register(63, views::documentClass<TWarrantVedDoc>());
}

} // namespace accounting
