/*
 * Offers the goods parameters as a reference: a list view keyed by cdAttr, a static lookup that
 * turns a stored key into its name, and a value map filled from the current row. The view creates
 * its own form, and StoreSelection reaches back into that form's query for the row.
 * RegisterAttrRef makes the list reachable, once through the reference collector and once as a
 * named view entry.
 */
#include "masterdata/attr_ref.h"

#include "controls/kiv_query.h"
#include "masterdata/attr_form.h"
#include "masterdata/list_form_helpers_p.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

namespace masterdata {

TAttrRef::TAttrRef(Token token, const QString &params)
    : TViewList(token, params)
{
    SetKeyFieldName(QStringLiteral("CDATTR"));
}

std::unique_ptr<views::TViewForm> TAttrRef::FormClass()
{
    return std::make_unique<TAttrForm>();
}

TAttrForm *TAttrRef::AttrForm() const
{
    return dynamic_cast<TAttrForm *>(Form());
}

void TAttrRef::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    // Key 0 is a row of its own ("Нет").
    QueryValue(QStringLiteral("SELECT Attr FROM AttrRef WHERE cdAttr = :K"), {{QStringLiteral("K"), cdVal}}, Val,
               Accept);
}

void TAttrRef::StoreSelection()
{
    shell::TVariantMap &values = Values();
    values.Clear();
    const TAttrForm *form = AttrForm();
    // The map was cleared first, so without a form, an open query or a row it stays empty instead
    // of keeping the previous choice.
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty())
        return;
    const data::DataSet &row = *form->ListQ;
    const int key = internal::fieldInt(row, "CDATTR");
    const QString name = internal::fieldText(row, "ATTR");
    values.SetValue(QStringLiteral("cdAttr"), key);
    values.SetValue(QStringLiteral("Attr"), name);
    // The same pair again under the neutral names that the reference collector reads.
    values.SetValue(QStringLiteral("cdVal"), key);
    values.SetValue(QStringLiteral("Val"), name);
    values.SetValue(QStringLiteral("cdMsh"), internal::fieldInt(row, "CDMSH"));
    values.SetValue(QStringLiteral("Msh"), internal::fieldText(row, "MSH"));
}

void RegisterAttrRef()
{
    views::ReferenceCollector().RegisterReference(views::referClass<TAttrRef>());
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TAttrRef"), [](const QVariantList &) {
        views::ViewPtr<views::TView> view = views::TView::make<TAttrRef>(QString());
        return view;
    });
}

} // namespace masterdata
