/*
 * Supplies the combined plan list's view with its name, help topic and window, and shows that view
 * for a plan's key under document type 0.
 */
#include "documents/plan_union_move.h"

#include "documents/plan_union_move_f.h"

namespace documents {

QString TPlanUnionMove::ViewName() const
{
    return QStringLiteral("Список: Объединенный список плана");
}

int TPlanUnionMove::HelpContext() const
{
    return 1089;
}

std::unique_ptr<views::TViewForm> TPlanUnionMove::FormClass()
{
    return std::make_unique<TPlanUnionMoveF>();
}

void ShowPlanUnionMove(int cdDocum)
{
    views::TView::Show(views::TDocument::Create<TPlanUnionMove>(0, cdDocum));
}

} // namespace documents
