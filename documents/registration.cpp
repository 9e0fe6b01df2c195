#include "documents/registration.h"

#include "documents/act_card_doc.h"
#include "documents/discount_card_dm.h"
#include "documents/in_card_new_doc.h"
#include "documents/out_card_new_doc.h"
#include "documents/rev_card_new_doc.h"
#include "views/document_factory.h"
#include "views/entry_points.h"

namespace documents {

void RegisterDocuments()
{
    views::DocumentFactory().Register(1, views::documentClass<TInCardNewDoc>());
    views::DocumentFactory().Register(2, views::documentClass<TOutCardNewDoc>());
    views::DocumentFactory().Register(9, views::documentClass<TRevCardNewDoc>());
    for (const int act : {40, 41, 80, 81})
        views::DocumentFactory().Register(act, views::documentClass<TActCardDoc>());
    RegisterDiscountCardReader();
    // The act the copy path of a parent document made: (Mode, ID).
    views::TEntryPoints::instance().RegisterView(
        QStringLiteral("TActCardDoc.CreateCopy"), [](const QVariantList &args) -> views::ViewPtr<views::TView> {
            return TActCardDoc::CreateCopy(args.value(0, 0).toInt(), args.value(1, 0).toInt());
        });
}

} // namespace documents
