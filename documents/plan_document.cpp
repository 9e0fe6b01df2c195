/*
 * Opens the plan documents in one shared card: the base class builds a TPlanF, and each kind
 * supplies its own caption and help topic. No kind number is handed over here, because the card
 * works out its kind from the class of the document.
 */
#include "documents/plan_document.h"

#include "documents/plan_f.h"

namespace documents {

std::unique_ptr<views::TViewForm> TPlanDocument::FormClass()
{
    return std::make_unique<TPlanF>();
}

QString TInPlan::ViewName() const
{
    return QStringLiteral("Карточка: План закупок");
}

int TInPlan::HelpContext() const
{
    return 1087;
}

QString TPlanCreate::ViewName() const
{
    return QStringLiteral("Карточка: План изготовлений");
}

int TPlanCreate::HelpContext() const
{
    return 1102;
}

QString TInPlanMoney::ViewName() const
{
    return QStringLiteral("Карточка: План поступления денег");
}

int TInPlanMoney::HelpContext() const
{
    return 1097;
}

QString TOutPlan::ViewName() const
{
    return QStringLiteral("Карточка: План продаж");
}

int TOutPlan::HelpContext() const
{
    return 1090;
}

QString TOutPlanMoney::ViewName() const
{
    return QStringLiteral("Карточка: План расхода денег");
}

int TOutPlanMoney::HelpContext() const
{
    return 1105;
}

} // namespace documents
