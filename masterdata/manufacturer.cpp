/*
 * Offers the manufacturers as a reference: a stored code is turned into a display name, or a
 * window opens for the user to choose one. Both ways end in putContextName, which passes the
 * item's name at that manufacturer back through the context. The item itself travels the other
 * way: contextItem reads it from the context, CreateForInput puts it in the view, and the form
 * takes it from there for its query. For a choice, StoreSelection copies the current row into
 * Values, and InputValue reads the code and names from it.
 */
#include "masterdata/manufacturer.h"

#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/manufacturer_form.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

namespace masterdata {

namespace {

// The value is parsed as trimmed text, so " 12 " gives 12, while null, empty or non-numeric text
// gives 0, the code of the manufacturers common to all items.
int contextItem(controls::TobContext *context)
{
    if (!context)
        return 0;
    const rtl::Variant value = context->GetValue(QStringLiteral("cdMain"));
    bool ok = false;
    const int key = value.isNull() ? 0 : value.toString().trimmed().toInt(&ok);
    return ok ? key : 0;
}

// All of the context's Values are dropped before the name is set, so a caller must read what it
// still needs from them first.
void putContextName(controls::TobContext *context, const QString &name)
{
    if (!context)
        return;
    context->Values().Clear();
    context->Values().SetValue(QStringLiteral("Obozn"), name);
}

} // namespace

TManufacturer::TManufacturer(Token token, const QString &params, int cdMain)
    : TViewList(token, params.isEmpty() ? QStringLiteral("ID=0") : params)
    , m_cdMain(cdMain)
{
    SetKeyFieldName(QStringLiteral("CDMANUFACTURER"));
}

std::unique_ptr<views::TViewForm> TManufacturer::FormClass()
{
    return std::make_unique<TManufacturerF>();
}

void TManufacturer::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    if (IsZeroValue(cdVal, Val, Accept))
        return;
    QVariant shortName;
    QVariant own;
    const QString from = QStringLiteral(" from ManufacturerRef M, ClientRef C  where M.cdManufacturer = :K and "
                                        "M.cdClient = C.cdClient");
    // This select alone decides Accept; an unknown code returns before Val or the context is
    // touched.
    Accept =
        shell::SelectValue(QStringLiteral("select C.ClientShort") + from, shortName, {{QStringLiteral("K"), cdVal}});
    if (!Accept)
        return;
    Val = shortName.toString();
    shell::SelectValue(QStringLiteral("select M.ManufactObozn") + from, own, {{QStringLiteral("K"), cdVal}});
    putContextName(Context, own.toString());
}

views::ViewPtr<views::TRefer> TManufacturer::CreateForInput(int, const QString &, bool, controls::TobContext *Context)
{
    return TView::make<TManufacturer>(QString(), contextItem(Context));
}

void TManufacturer::StoreSelection()
{
    shell::TVariantMap &values = Values();
    // Cleared before the checks, so a closed or empty list leaves no values, which InputValue
    // takes as no choice.
    values.Clear();
    const auto *form = dynamic_cast<const TManufacturerF *>(Form());
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty())
        return;
    for (SetValueFromField(*form->ListQ, QStringLiteral("CDMANUFACTURER"));
         const char *f : {"CDCLIENT", "MANUFACTURER", "CDMAIN", "OBOZN", "MANUFACTOBOZN"})
        SetValueFromField(*form->ListQ, QLatin1String(f));
    values.SetValue(QStringLiteral("cdVal"), internal::fieldInt(*form->ListQ, "CDMANUFACTURER"));
    values.SetValue(QStringLiteral("Val"), internal::fieldText(*form->ListQ, "MANUFACTURER"));
}

void TManufacturer::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    Accept = Execute() && Values().Count() > 0;
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("CDMANUFACTURER")).toInt();
    Val = Values().GetValue(QStringLiteral("MANUFACTURER")).toString();
    putContextName(Context, Values().GetValue(QStringLiteral("MANUFACTOBOZN")).toString());
}

void RegisterManufacturer()
{
    views::ReferenceCollector().RegisterReference(views::referClass<TManufacturer>());
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TManufacturer"), [](const QVariantList &args) {
        // A call without arguments opens the view for item 0.
        views::ViewPtr<views::TView> view = views::TView::make<TManufacturer>(QString(), args.value(0, 0).toInt());
        return view;
    });
}

} // namespace masterdata
