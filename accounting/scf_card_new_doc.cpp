/*
 * Ties the five invoice type numbers to one document class, so the view name, help topic and card
 * window are the same whichever type a document is opened under.
 */
#include "accounting/scf_card_new_doc.h"

#include "accounting/scf_card_new_form.h"
#include "views/document_factory.h"

namespace accounting {

QString TSCFCardNewDoc::ViewName() const
{
    return QStringLiteral("Карточка: Счёт-фактура");
}

int TSCFCardNewDoc::HelpContext() const
{
    return 1018;
}

std::unique_ptr<views::TViewForm> TSCFCardNewDoc::FormClass()
{
    return std::make_unique<TSCFCardNewForm>();
}

void RegisterSCFCard()
{
    for (const int type : {29, 28, 30, 31, 32})
        views::DocumentFactory().Register(type, views::documentClass<TSCFCardNewDoc>());
}

} // namespace accounting
