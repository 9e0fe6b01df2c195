#include "documents/registration.h"

#include "documents/in_card_new_doc.h"
#include "documents/out_card_new_doc.h"
#include "documents/rev_card_new_doc.h"
#include "views/document_factory.h"

namespace documents {

void RegisterDocuments()
{
    views::DocumentFactory().Register(1, views::documentClass<TInCardNewDoc>());
    views::DocumentFactory().Register(2, views::documentClass<TOutCardNewDoc>());
    views::DocumentFactory().Register(9, views::documentClass<TRevCardNewDoc>());
}

} // namespace documents
