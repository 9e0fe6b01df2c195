/*
 * Lets a unit of measure be looked up by key, listed and chosen. A chosen row travels from the
 * form's current query row through StoreSelection into Values, and InputValue hands it back to the
 * caller after Execute. The item key given at construction decides whether the form lists all
 * units or the ones allowed for that item. RegisterMshNew must run before the references or the
 * view entry can be found by name.
 */
#include "masterdata/msh_new.h"

#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/msh_new_form.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

namespace masterdata {

namespace {

// A missing context, a null value or text that is not an integer gives 0, which the view treats as
// no item. The value goes through text, so " 42 " gives 42.
int contextItem(controls::TobContext *context)
{
    if (!context)
        return 0;
    const rtl::Variant value = context->GetValue(QStringLiteral("cdMain"));
    if (value.isNull())
        return 0;
    bool ok = false;
    const int key = value.toString().trimmed().toInt(&ok);
    return ok ? key : 0;
}

} // namespace

TMshNew::TMshNew(Token token, const QString &params, int cdMain, int Key)
    : TViewList(token, params.isEmpty() ? QStringLiteral("ID=0") : params)
    , m_cdMain(cdMain)
    , m_key(Key)
{
    SetKeyFieldName(QStringLiteral("CDMSH"));
}

std::unique_ptr<views::TViewForm> TMshNew::FormClass()
{
    return std::make_unique<TMshNewForm>();
}

TMshNewForm *TMshNew::UnitsForm() const
{
    return dynamic_cast<TMshNewForm *>(Form());
}

void TMshNew::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    // A key that IsZeroValue settles needs no query.
    if (!IsZeroValue(cdVal, Val, Accept))
        QueryValue(QStringLiteral("select Msh from MshRef where cdMsh = :K"), {{QStringLiteral("K"), cdVal}}, Val,
                   Accept);
}

views::ViewPtr<views::TRefer> TMshNew::CreateForInput(int cdVal, const QString &, bool, controls::TobContext *)
{
    return TView::make<TMshNew>(QString(), 0, cdVal);
}

views::ViewPtr<views::TRefer> TMshMay::CreateForInput(int cdVal, const QString &, bool, controls::TobContext *Context)
{
    return TView::make<TMshMay>(QString(), contextItem(Context), cdVal);
}

void TMshNew::StoreSelection()
{
    // Cleared before the checks, so an empty list leaves no earlier choice behind; InputValue
    // takes a count of 0 as nothing chosen.
    shell::TVariantMap &values = Values();
    values.Clear();
    const TMshNewForm *form = UnitsForm();
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty())
        return;
    const data::DataSet &row = *form->ListQ;
    const QString key = QString::number(internal::fieldInt(row, "CDMSH"));
    const QString name = internal::fieldText(row, "MSH");
    values.SetValue(QStringLiteral("cdMsh"), key);
    values.SetValue(QStringLiteral("Msh"), name);
    values.SetValue(QStringLiteral("Ratio"), internal::fieldText(row, "RATIO"));
    values.SetValue(QStringLiteral("cdVal"), key);
    values.SetValue(QStringLiteral("Val"), name);
}

void TMshNew::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    // On a refusal cdVal and Val keep what the caller passed in.
    Accept = Execute() && Values().Count() > 0;
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdMsh")).toInt();
    Val = Values().GetValue(QStringLiteral("Msh")).toString();
}

void RegisterMshNew()
{
    views::TReferenceCollector &collector = views::ReferenceCollector();
    collector.RegisterReference(views::referClass<TMshNew>());
    collector.RegisterReference(views::referClass<TMshMay>());
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TMshNew"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view =
            views::TView::make<TMshNew>(QString(), args.value(0, 0).toInt(), args.value(1, 0).toInt());
        return view;
    });
}

} // namespace masterdata
