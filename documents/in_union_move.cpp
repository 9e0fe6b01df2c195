/*
 * Connects the combined list's window to its document: ShowInUnionMove passes the key as an "ID="
 * parameter, so document 900 becomes "ID=900", and the constructor takes it back through ID() into
 * cdDocum.
 */
#include "documents/in_union_move.h"

#include "documents/in_union_move_new_form.h"

namespace documents {

TInUnionMove::TInUnionMove(Token token, const QString &params)
    : TView(token, params)
    , cdDocum(ID())
{}

QString TInUnionMove::ViewName() const
{
    return QStringLiteral("Список: Объединенный список");
}

int TInUnionMove::HelpContext() const
{
    return 1034;
}

std::unique_ptr<views::TViewForm> TInUnionMove::FormClass()
{
    return std::make_unique<TInUnionMoveNewForm>();
}

void ShowInUnionMove(int cdDocum)
{
    views::TView::Show(views::TView::make<TInUnionMove>(QStringLiteral("ID=") + QString::number(cdDocum)));
}

} // namespace documents
