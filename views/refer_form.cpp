/*
 * Hands the view of a reference window opened for a choice to the collector; a view that is not a
 * TRefer casts to null, which RegisterInstance ignores.
 */
#include "views/refer_form.h"

#include "views/reference_collector.h"

namespace views {

TReferForm::TReferForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("ReferForm"));
    setWindowTitle(QStringLiteral("ReferForm"));
}

void TReferForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (SelectMode)
        ReferenceCollector().RegisterInstance(dynamic_cast<TRefer *>(View()));
}

} // namespace views
