/*
 * Supplies the outgoing invoice's title and help topic number and creates a new TOutCardNewForm
 * whenever its form is requested.
 */
#include "documents/out_card_new_doc.h"

#include "documents/out_card_new_form.h"

namespace documents {

QString TOutCardNewDoc::ViewName() const
{
    return QStringLiteral("Карточка: Расходная накладная");
}

int TOutCardNewDoc::HelpContext() const
{
    return 1005;
}

std::unique_ptr<views::TViewForm> TOutCardNewDoc::FormClass()
{
    return std::make_unique<TOutCardNewForm>();
}

} // namespace documents
