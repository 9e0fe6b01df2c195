/*
 * Ties document types 24 and 25 to one card class, so either number opens the same form, which
 * tells income from expense by the row it loads.
 */
#include "accounting/write_in_out.h"

#include "accounting/write_in_out_form.h"
#include "views/document_factory.h"

namespace accounting {

QString TWriteInOut::ViewName() const
{
    return QStringLiteral("Карточка: Строчка выписки");
}

int TWriteInOut::HelpContext() const
{
    return 1051;
}

std::unique_ptr<views::TViewForm> TWriteInOut::FormClass()
{
    return std::make_unique<TWriteInOutForm>();
}

void RegisterWriteInOut()
{
    for (const int type : {24, 25})
        views::DocumentFactory().Register(type, views::documentClass<TWriteInOut>());
}

} // namespace accounting
