#include "masterdata/price_list.h"

#include "controls/kiv_query.h"
#include "masterdata/price_list_form.h"
#include "platform/data/field.h"
#include "platform/rtl/variant.h"
#include "views/entry_points.h"

#include <QVariantMap>

#include <span>

namespace masterdata {

namespace {

// The names of a choice's values, as callers read them: the item row's
// fields, then the last stock-card selection, then more of the row.
constexpr const char *kRowNames[] = {"cdMain",      "Obozn",         "cdMsh",          "Msh",         "cdSign",
                                     "cdSignSub",   "Sign",          "SignSub",        "BarCode",     "Articul",
                                     "HowmanyRest", "HowmanyReserv", "HowmanyTransit", "HowmanyBill", "HowmanyPay",
                                     "PriceIn",     "PriceInAverage"};
constexpr const char *kSelectionNames[] = {"Extended_Attr_Sel", "DocDateSel", "cdMoveInSel",
                                           "AddPrmSel",         "MovePrice",  "MovePriceSCF"};
constexpr const char *kMoreRowNames[] = {"cdAkc",    "PricePlanOutLay", "Akc",     "Collection",
                                         "SelfSize", "Gamma",           "Designer"};

} // namespace

TPriceList::TPriceList(Token token, const QString &params, int SignFilter, int cdClientSelf)
    : TView(token, params)
    , m_signFilter(SignFilter)
    , m_cdClientSelf(cdClientSelf)
{}

QString TPriceList::ViewName() const
{
    return QStringLiteral("Справочник: Номенклатура. Прайс-лист");
}

std::unique_ptr<views::TViewForm> TPriceList::FormClass()
{
    return std::make_unique<TPriceListForm>();
}

TPriceListForm *TPriceList::PriceForm() const
{
    return qobject_cast<TPriceListForm *>(Form());
}

void TPriceList::SetcdClientSelf(int value)
{
    if (value == m_cdClientSelf)
        return;
    m_cdClientSelf = value;
    if (TPriceListForm *form = PriceForm())
        form->FirmChanged();
}

void TPriceList::StoreSelection()
{
    TPriceListForm *form = PriceForm();
    if (!form || !form->HasData())
        return;
    shell::TVariantMap &values = Values();
    values.Clear();
    const controls::TKivQuery &row = *form->ListQ;
    for (const char *name :
         {"cdMain", "Obozn", "cdMsh", "Msh", "cdSign", "cdSignSub", "Sign", "SignSub", "BarCode", "Articul",
          "HowmanyRest", "HowmanyReserv", "HowmanyTransit", "HowmanyBill", "HowmanyPay", "PriceIn", "PriceInAverage"})
        SetValueFromField(row, QLatin1String(name));
    const PriceListStockSelection &last = form->LastSelection();
    values.SetValue(QStringLiteral("Extended_Attr_Sel"), last.ExtendedAttrSel);
    values.SetValue(QStringLiteral("DocDateSel"), rtl::Variant::fromDateTime(last.DocDateSel));
    values.SetValue(QStringLiteral("cdMoveInSel"), last.cdMoveInSel);
    values.SetValue(QStringLiteral("AddPrmSel"), last.AddPrmSel);
    values.SetValue(QStringLiteral("MovePrice"), last.PriceSel);
    values.SetValue(QStringLiteral("MovePriceSCF"), last.PriceSCFSel);
    for (const char *name : kMoreRowNames)
        SetValueFromField(row, QLatin1String(name));
}

void RegisterPriceList()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The main window's "Прайс": (SignFilter, cdClientSelf), shown modeless.
    entries.RegisterView(QStringLiteral("TPriceList"), [](const QVariantList &args) -> views::ViewPtr<views::TView> {
        return views::TView::make<TPriceList>(QString(), args.value(0, 0).toInt(), args.value(1, 0).toInt());
    });
    // The goods picker of the document cards: (SignFilter, cdClientSelf);
    // the card's firm and 0 (1 for the act of services). Runs the list as a
    // modal choice and answers the chosen values as a QVariantMap under the
    // names StoreSelection gives (cdMain, Obozn, cdMsh, ..., cdMoveInSel,
    // DocDateSel as a QDateTime, MovePrice, MovePriceSCF, ...), or an invalid
    // QVariant when the user cancelled or the list was empty.
    entries.RegisterCall(QStringLiteral("TPriceList.Select"), [](const QVariantList &args) -> QVariant {
        auto view = views::TView::make<TPriceList>(QString(), args.value(0, 0).toInt(), args.value(1, 0).toInt());
        if (!view->Execute() || view->Values().Count() == 0)
            return {};
        QVariantMap chosen;
        shell::TVariantMap &values = view->Values();
        for (const auto &names :
             {std::span<const char *const>(kRowNames), std::span<const char *const>(kSelectionNames),
              std::span<const char *const>(kMoreRowNames)})
            for (const char *name : names)
                chosen.insert(QLatin1String(name), values.GetValue(QLatin1String(name)).toQVariant());
        return chosen;
    });
}

} // namespace masterdata
