/*
 * Turns goods group and subgroup keys into names, opens the shared window on a given key and hands
 * the choice back to the caller. The choice travels through Values(): StoreSelection puts the
 * window's current rows there, and each InputValue reads them once Execute() has succeeded. The
 * VAT rate goes out separately, through the caller's context under "NDS". A subgroup look-up or
 * choice also takes a group from that context, which narrows what it accepts.
 */
#include "masterdata/sign_ref.h"

#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/sign_form.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

namespace masterdata {

namespace {

// A text look-up tells nothing of the VAT rate: a context starts over at 0.
void resetContext(controls::TobContext *context)
{
    if (!context)
        return;
    // Clearing drops whatever the context's values held before, so anything still needed from them
    // has to be read first.
    context->Values().Clear();
    context->Values().SetValue(QStringLiteral("NDS"), 0);
}

// Used after a choice, when the rate is known; like resetContext, it leaves "NDS" as the only
// value and does nothing without a context.
void putContextVat(controls::TobContext *context, const rtl::Variant &vat)
{
    if (!context)
        return;
    context->Values().Clear();
    context->Values().SetValue(QStringLiteral("NDS"), vat);
}

// Gives 0, meaning no group, for a missing context, a null value or text that isn't a whole
// number: " 12 " gives 12, "abc" gives 0.
int contextGroup(controls::TobContext *context)
{
    if (!context)
        return 0;
    const rtl::Variant value = context->GetValue(QStringLiteral("cdSign"));
    bool ok = false;
    const int key = value.isNull() ? 0 : value.toString().trimmed().toInt(&ok);
    return ok ? key : 0;
}

} // namespace

TSignRef::TSignRef(Token token, const QString &params, int cdSign)
    : TViewList(token, params)
    , m_cdSign(cdSign)
{
    SetKeyFieldName(QStringLiteral("CDSIGN"));
}

std::unique_ptr<views::TViewForm> TSignRef::FormClass()
{
    return std::make_unique<TSignForm>();
}

TSignForm *TSignRef::SignForm() const
{
    return dynamic_cast<TSignForm *>(Form());
}

void TSignRef::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    // The table is queried only when IsZeroValue has not already settled the answer for this key.
    if (!IsZeroValue(cdVal, Val, Accept))
        QueryValue(QStringLiteral("select Sign from SignRef where cdSign = :K"), {{QStringLiteral("K"), cdVal}}, Val,
                   Accept);
    resetContext(Context);
}

// The present key becomes the group to stand on; the text and the context play no part.
views::ViewPtr<views::TRefer> TSignRef::CreateForInput(int cdVal, const QString &, bool, controls::TobContext *)
{
    return TView::make<TSignRef>(QString(), cdVal);
}

// Clears the old values before anything else, so with no form, a closed query or no groups the map
// stays empty. InputValue takes that empty map as "nothing chosen".
void TSignRef::StoreSelection()
{
    shell::TVariantMap &values = Values();
    values.Clear();
    const TSignForm *form = SignForm();
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty())
        return;
    const data::DataSet &group = *form->ListQ;
    const data::DataSet &sub = *form->SignSubQ;
    // A missing field and a null rate both become 0, so "NDS" and "NDSSub" hold a number in either
    // case.
    const auto vat = [](const data::DataSet &set) {
        const data::Field *f = internal::currentField(set, "NDS");
        return f && !f->IsNull() ? rtl::Variant(f->AsFloat()) : rtl::Variant(0);
    };
    values.SetValue(QStringLiteral("cdSign"), internal::fieldInt(group, "CDSIGN"));
    values.SetValue(QStringLiteral("Sign"), internal::fieldText(group, "SIGN"));
    values.SetValue(QStringLiteral("cdSignSub"), internal::fieldInt(sub, "CDSIGNSUB"));
    values.SetValue(QStringLiteral("SignSub"), internal::fieldText(sub, "SIGNSUB"));
    values.SetValue(QStringLiteral("NDS"), vat(group));
    values.SetValue(QStringLiteral("NDSSub"), vat(sub));
    // The general pair repeats the group even when the window was opened for a subgroup, which is
    // why TSignSubRef::InputValue reads cdSignSub and SignSub instead.
    values.SetValue(QStringLiteral("cdVal"), values.GetValue(QStringLiteral("cdSign")));
    values.SetValue(QStringLiteral("Val"), values.GetValue(QStringLiteral("Sign")));
}

// On a refusal only Accept changes: the caller's key, text and context keep what they had.
void TSignRef::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    Accept = Execute() && Values().Count() > 0;
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdSign")).toInt();
    Val = Values().GetValue(QStringLiteral("Sign")).toString();
    putContextVat(Context, Values().GetValue(QStringLiteral("NDS")));
}

TSignSubRef::TSignSubRef(Token token, const QString &params, int cdSign, int cdSignSub)
    : TSignRef(token, params, cdSign)
{
    SetcdSignSub(cdSignSub);
}

void TSignSubRef::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    if (IsZeroValue(cdVal, Val, Accept)) {
        resetContext(Context);
        return;
    }
    if (Context) {
        // Bound to a group: a subgroup of another group has no text here.
        QVariant name;
        // The group is read here, ahead of the resetContext below that clears the context's
        // values. With no group in the context the query looks for cdSign = 0.
        Accept =
            shell::SelectValue(QStringLiteral("select SignSub from SignSubRef where cdSign = :S and cdSignSub = :K"),
                               name, {{QStringLiteral("S"), contextGroup(Context)}, {QStringLiteral("K"), cdVal}});
        if (Accept)
            Val = name.toString();
        resetContext(Context);
        return;
    }
    // Without a context the subgroup key alone decides, whichever group it belongs to.
    QueryValue(QStringLiteral("select SignSub from SignSubRef where cdSignSub = :K"), {{QStringLiteral("K"), cdVal}},
               Val, Accept);
}

// Without a context the view is made for group 0, which switches off the group check in
// InputValue.
views::ViewPtr<views::TRefer> TSignSubRef::CreateForInput(int cdVal, const QString &, bool,
                                                          controls::TobContext *Context)
{
    return TView::make<TSignSubRef>(QString(), contextGroup(Context), cdVal);
}

void TSignSubRef::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    Accept = Execute() && Values().Count() > 0;
    if (!Accept)
        return;
    // A view made for group 5 throws when the chosen subgroup lies in group 7; one made for group
    // 0 takes any. Accept is cleared before the throw because it was already true, and the key,
    // text and context are still untouched.
    if (cdSign() != 0 && Values().GetValue(QStringLiteral("cdSign")).toInt() != cdSign()) {
        Accept = false;
        throw rtl::Error(QStringLiteral("Выбрана неверная подгруппа!!!"));
    }
    cdVal = Values().GetValue(QStringLiteral("cdSignSub")).toInt();
    Val = Values().GetValue(QStringLiteral("SignSub")).toString();
    putContextVat(Context, Values().GetValue(QStringLiteral("NDSSub")));
}

void RegisterSignRef()
{
    views::TReferenceCollector &collector = views::ReferenceCollector();
    collector.RegisterReference(views::referClass<TSignRef>());
    collector.RegisterReference(views::referClass<TSignSubRef>());
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // An argument left out of the list counts as 0, so the entry can be opened without a starting
    // group.
    entries.RegisterView(QStringLiteral("TSignRef"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view = views::TView::make<TSignRef>(QString(), args.value(0, 0).toInt());
        return view;
    });
    entries.RegisterView(QStringLiteral("TSignSubRef"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view =
            views::TView::make<TSignSubRef>(QString(), args.value(0, 0).toInt(), args.value(1, 0).toInt());
        return view;
    });
}

} // namespace masterdata
