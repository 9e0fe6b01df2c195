/*
 * Defines the combined receipt's document class: its card title, its help topic 1033 and the
 * TInUnionForm built as its card.
 */
#include "documents/in_union_doc.h"

#include "documents/in_union_form.h"

namespace documents {

QString TInUnionDoc::ViewName() const
{
    return QStringLiteral("Карточка: Приход объединенный");
}

int TInUnionDoc::HelpContext() const
{
    return 1033;
}

std::unique_ptr<views::TViewForm> TInUnionDoc::FormClass()
{
    return std::make_unique<TInUnionForm>();
}

} // namespace documents
