/*
 * Supplies the inventory document's view name, help topic and form; each FormClass call makes a
 * new form owned by the caller.
 */
#include "documents/rev_card_new_doc.h"

#include "documents/rev_card_new_form.h"

namespace documents {

QString TRevCardNewDoc::ViewName() const
{
    return QStringLiteral("Карточка: Инвентаризация");
}

int TRevCardNewDoc::HelpContext() const
{
    return 1040;
}

std::unique_ptr<views::TViewForm> TRevCardNewDoc::FormClass()
{
    return std::make_unique<TRevCardNewForm>();
}

} // namespace documents
