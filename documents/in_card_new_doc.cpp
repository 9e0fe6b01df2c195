/*
 * Ties an incoming document to its card window and names it by its mode: mode 1 gives "Карточка:
 * Изготовление", modes 3 to 5 share one caption, and an unknown mode leaves the bare prefix.
 */
#include "documents/in_card_new_doc.h"

#include "documents/in_card_new_form.h"

namespace documents {

QString TInCardNewDoc::KindCaption(int Mode)
{
    switch (Mode) {
    case 0:
        return QStringLiteral("Приходная накладная");
    case 1:
        return QStringLiteral("Изготовление");
    case 2:
        return QStringLiteral("Разукомплектация");
    case 3:
    case 4:
    case 5:
        return QStringLiteral("Приходная накладная ОС");
    default:
        return {};
    }
}

QString TInCardNewDoc::ViewName() const
{
    return QStringLiteral("Карточка: ") + KindCaption(Mode());
}

int TInCardNewDoc::HelpContext() const
{
    return 28445;
}

std::unique_ptr<views::TViewForm> TInCardNewDoc::FormClass()
{
    return std::make_unique<TInCardNewForm>();
}

} // namespace documents
