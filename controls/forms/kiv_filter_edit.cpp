/*
 * Runs the filter window over a query's conditions and then settles the query's filter switch.
 * ShowFilterEditor makes the view, the view makes its form, and the form leaves the user's choice
 * in SwitchOn before it closes with result 1.
 */
#include "controls/forms/kiv_filter_edit.h"

#include "controls/forms/kiv_filter_edit_form.h"
#include "controls/kiv_conditions.h"
#include "controls/kiv_query.h"

namespace controls {

TKivFilterEdit::TKivFilterEdit(Token token, const QString &params, TKivConditions &conditions)
    : TView(token, params)
    , m_conditions(conditions)
{}

QString TKivFilterEdit::ViewName() const
{
    return QStringLiteral("Окно фильтрации");
}

std::unique_ptr<views::TViewForm> TKivFilterEdit::FormClass()
{
    return std::make_unique<TKivFilterEditForm>();
}

bool ShowFilterEditor(TKivConditions &conditions)
{
    auto view = views::TView::make<TKivFilterEdit>(QString(), conditions);
    if (view->ShowModal() != 1)
        return false;
    // The switch can only go from off to on here; conditions without a query have none to set.
    if (TKivQuery *query = conditions.Query())
        query->SetFiltered(query->SQLFiltered() || view->SwitchOn());
    return true;
}

void InstallFilterEditor()
{
    TKivQuery::setEditConditionsHook([](TKivQuery &query) { return ShowFilterEditor(query.Conditions()); });
}

} // namespace controls
