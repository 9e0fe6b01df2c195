/*
 * Keeps the filters of an inventory card register and hands the chosen card's values to the
 * caller. A changed filter is stored first, then the window, if there is one, refreshes its list;
 * without a window the value just waits in its member. StoreSelection copies the current row of
 * the form's ListQ into Values().
 */
#include "assets/inv_list.h"

#include "assets/asset_common.h"
#include "assets/inv_list_form.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

namespace assets {

// Group signs lie 100 above the single ones, so Kind 2 gives 102; StoreSelection tells group rows
// by this offset.
TInvList::TInvList(Token token, const QString &params, int Kind)
    : TViewList(token, params)
    , m_cdClientSelf(detail::sessionFirm())
    , m_cdSignInv(Kind)
    , m_cdSignInvGr(Kind + 100)
{
    SetKeyFieldName(QStringLiteral("CDMAIN"));
}

std::unique_ptr<views::TViewForm> TInvList::FormClass()
{
    return std::make_unique<TInvListForm>();
}

TInvListForm *TInvList::listForm() const
{
    return dynamic_cast<TInvListForm *>(Form());
}

bool TInvList::Select(int cdDocum)
{
    // Set before Execute so that TargetDocum() already returns this key while the window runs.
    m_targetDocum = cdDocum;
    return Execute();
}

QString TInvList::ViewName() const
{
    // The suffix brings its own blank: the stored layouts are kept under
    // this name with both.
    return QStringLiteral("Список: Инвентарные карточки ") + detail::kindSuffix(m_cdSignInv);
}

void TInvList::setFilter(int &field, int value)
{
    // An unchanged value returns here, which spares the list a needless reopening.
    if (field == value)
        return;
    field = value;
    Refresh();
}

void TInvList::SetFirm(int Value)
{
    setFilter(m_cdClientSelf, Value);
}

void TInvList::SetGroup(int Value)
{
    setFilter(m_pGroup, Value);
}

void TInvList::SetConserv(int Value)
{
    setFilter(m_pConserv, Value);
}

void TInvList::SetLiq(int Value)
{
    setFilter(m_pLiq, Value);
}

void TInvList::SetEcon(int Value)
{
    setFilter(m_pEcon, Value);
}

void TInvList::Refresh()
{
    if (TInvListForm *form = listForm())
        form->RefreshList();
}

void TInvList::StoreSelection()
{
    TInvListForm *form = listForm();
    // Returning before Clear leaves the earlier values in place when there is no row to read.
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty())
        return;
    const data::DataSet &q = *form->ListQ;
    // A group card's values came from the group card's own choice.
    if (detail::fieldInt(q, "CDSIGNINV") >= 100)
        return;
    shell::TVariantMap &values = Values();
    values.Clear();
    for (const char *name : {"cdMain", "Obozn", "Named", "CostBalans", "Cost_Virgin", "cdMSH", "cdMSHMain", "RestSum",
                             "UsefullTimeInMonths", "Kind_Credit", "Metal", "cdOS_Group"})
        SetValueFromField(q, QLatin1String(name));
    const data::Field *account = q.FindField(QStringLiteral("CDBLNACC"));
    // A missing or null account is stored as an empty string, so cdBlnAcc is set either way.
    values.SetValue(QStringLiteral("cdBlnAcc"), account && !account->IsNull() ? account->AsString() : QString());
}

void RegisterInvList()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TInvList"), [](const QVariantList &args) {
        // Omitted arguments count as 0: an empty list gives "ID=0" and kind 0.
        const int id = args.value(0, 0).toInt();
        views::ViewPtr<views::TView> view =
            views::TView::make<TInvList>(QStringLiteral("ID=") + QString::number(id), args.value(1, 0).toInt());
        return view;
    });
}

} // namespace assets
