/*
 * Creates the view of unit conversion coefficients with its window and registers it for opening by
 * name.
 */
#include "masterdata/recalc_msh.h"

#include "masterdata/recalc_msh_form.h"
#include "views/entry_points.h"

namespace masterdata {

// Empty params reach the base class as "ID=0"; other params pass unchanged.
TRecalcMsh::TRecalcMsh(Token token, const QString &params, int cdMain, int cdMshFrom)
    : TViewList(token, params.isEmpty() ? QStringLiteral("ID=0") : params)
    , m_cdMain(cdMain)
    , m_cdMshFrom(cdMshFrom)
{
    SetKeyFieldName(QStringLiteral("CDMSHTO"));
}

std::unique_ptr<views::TViewForm> TRecalcMsh::FormClass()
{
    return std::make_unique<TRecalcMshForm>();
}

TRecalcMshForm *TRecalcMsh::RatiosForm() const
{
    return dynamic_cast<TRecalcMshForm *>(Form());
}

void RegisterRecalcMsh()
{
    // A missing argument counts as 0, so a call without arguments opens the list for all goods.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TRecalcMsh"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view =
            views::TView::make<TRecalcMsh>(QString(), args.value(0, 0).toInt(), args.value(1, 0).toInt());
        return view;
    });
}

} // namespace masterdata
