/*
 * Registers the view of component replacements under the name "TOverTypeList" and gives it its
 * window and key column; the registered factory ignores its arguments and makes the view with
 * empty parameters.
 */
#include "masterdata/over_type_list.h"

#include "masterdata/over_type_list_form.h"
#include "views/entry_points.h"

namespace masterdata {

TOverTypeList::TOverTypeList(Token token, const QString &params)
    : TViewList(token, params)
{
    SetKeyFieldName(QStringLiteral("CDCLIENTSELF"));
}

std::unique_ptr<views::TViewForm> TOverTypeList::FormClass()
{
    return std::make_unique<TOverTypeListF>();
}

void RegisterOverTypeList()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TOverTypeList"), [](const QVariantList &) {
        views::ViewPtr<views::TView> view = views::TView::make<TOverTypeList>(QString());
        return view;
    });
}

} // namespace masterdata
