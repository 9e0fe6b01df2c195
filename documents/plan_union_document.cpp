/*
 * Gives the three combined plan classes their card captions and help topics. The form they share
 * comes from the common base, so a plan's kind is settled later from the class of the view, not
 * here.
 */
#include "documents/plan_union_document.h"

#include "documents/plan_union_f.h"

namespace documents {

std::unique_ptr<views::TViewForm> TPlanUnionDocument::FormClass()
{
    return std::make_unique<TPlanUnionF>();
}

QString TInPlanUnion::ViewName() const
{
    return QStringLiteral("Карточка: План закупок объединенный");
}

int TInPlanUnion::HelpContext() const
{
    return 1088;
}

QString TPlanCreateUnion::ViewName() const
{
    return QStringLiteral("Карточка: План изготовлений объединенный");
}

int TPlanCreateUnion::HelpContext() const
{
    return 1103;
}

QString TOutPlanUnion::ViewName() const
{
    return QStringLiteral("Карточка: План продаж объединенный");
}

int TOutPlanUnion::HelpContext() const
{
    return 1091;
}

} // namespace documents
