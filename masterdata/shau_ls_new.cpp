/*
 * Provides the thing groups both as a list to edit and as a reference from which other windows
 * take a value. As a reference it turns a key into a name through GetValue, or opens the list with
 * CreateForInput and InputValue to let the user choose. The choice passes through Values():
 * StoreSelection fills it from the current row and InputValue reads it.
 */
#include "masterdata/shau_ls_new.h"

#include "controls/kiv_query.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/shau_ls_new_form.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

namespace masterdata {

TShauLsNew::TShauLsNew(Token token, const QString &params, int cdThingGroup)
    : TViewList(token, params)
    , m_cdThingGroup(cdThingGroup)
{
    SetKeyFieldName(QStringLiteral("CDTHINGGROUP"));
}

std::unique_ptr<views::TViewForm> TShauLsNew::FormClass()
{
    return std::make_unique<TShauLsNewForm>();
}

// IsZeroValue deals with a zero key itself, and the table is asked for the others.
void TShauLsNew::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    if (!IsZeroValue(cdVal, Val, Accept))
        QueryValue(QStringLiteral("SELECT ThingGroup FROM ThingGroupRef WHERE cdThingGroup = :K"),
                   {{QStringLiteral("K"), cdVal}}, Val, Accept);
}

// The key becomes the row the choice starts on; the text passed in is not used.
views::ViewPtr<views::TRefer> TShauLsNew::CreateForInput(int cdVal, const QString &, bool, controls::TobContext *)
{
    return TView::make<TShauLsNew>(QString(), cdVal);
}

// The old values are cleared first, so an empty or closed list leaves nothing behind and
// InputValue sees no choice. Key and name are each stored under two names, the field's own and the
// general cdVal and Val.
void TShauLsNew::StoreSelection()
{
    shell::TVariantMap &values = Values();
    values.Clear();
    const auto *form = dynamic_cast<const TShauLsNewForm *>(Form());
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty())
        return;
    const int key = internal::fieldInt(*form->ListQ, "CDTHINGGROUP");
    const QString name = internal::fieldText(*form->ListQ, "THINGGROUP");
    values.SetValue(QStringLiteral("cdThingGroup"), key);
    values.SetValue(QStringLiteral("ThingGroup"), name);
    values.SetValue(QStringLiteral("cdVal"), key);
    values.SetValue(QStringLiteral("Val"), name);
}

// On cancel, or with nothing stored, cdVal and Val keep what the caller had.
void TShauLsNew::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    Accept = Execute() && Values().Count() > 0;
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdThingGroup")).toInt();
    Val = Values().GetValue(QStringLiteral("ThingGroup")).toString();
}

void RegisterShauLsNew()
{
    views::ReferenceCollector().RegisterReference(views::referClass<TShauLsNew>());
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TShauLsNew"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view = views::TView::make<TShauLsNew>(QString(), args.value(0, 0).toInt());
        return view;
    });
}

} // namespace masterdata
