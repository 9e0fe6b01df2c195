/*
 * Ties the bill document to its card: each FormClass call builds a new TBillCardNewForm and hands
 * over its ownership.
 */
#include "documents/bill_card_new_doc.h"

#include "documents/bill_card_new_form.h"

namespace documents {

QString TBillCardNewDoc::ViewName() const
{
    return QStringLiteral("Карточка");
}

int TBillCardNewDoc::HelpContext() const
{
    return 1010;
}

std::unique_ptr<views::TViewForm> TBillCardNewDoc::FormClass()
{
    return std::make_unique<TBillCardNewForm>();
}

} // namespace documents
