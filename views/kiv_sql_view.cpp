/*
 * Backs the view of one list window: it copies the list's names and help number at construction,
 * creates the window, and on request turns the window's current row into named values.
 */
#include "views/kiv_sql_view.h"

#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"

namespace views {

TKivSQLView::TKivSQLView(Token token, const QString &params, TKivSQLList *List)
    : TViewList(token, params)
    , m_list(List)
    , m_referenceName(List ? List->ReferenceName() : QString())
    , m_mementoID(List ? List->MementoID() : QString())
    , m_helpID(List ? List->HelpID : 0)
{}

std::unique_ptr<TViewForm> TKivSQLView::FormClass()
{
    return std::make_unique<TKivSQLListForm>();
}

void TKivSQLView::StoreSelection()
{
    // Cleared before the checks, so a closed or empty query leaves no values of an earlier row.
    Values().Clear();
    const auto *form = dynamic_cast<const TKivSQLListForm *>(Form());
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty())
        return;
    const controls::TKivQuery &q = *form->ListQ;
    for (int i = 0; i < q.FieldCount(); ++i)
        SetValueFromField(q, q.Fields(i)->FieldName());
}

} // namespace views
