#include "masterdata/price_list.h"

#include "controls/kiv_query.h"
#include "masterdata/price_list_form.h"
#include "platform/data/field.h"
#include "platform/rtl/variant.h"
#include "views/entry_points.h"

#include <QVariantMap>

namespace masterdata {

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
    for (const char *name : {"cdAkc", "PricePlanOutLay", "Akc", "Collection", "SelfSize", "Gamma", "Designer"})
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
        const shell::TVariantMap &values = view->Values();
        for (int i = 0; i < values.Count(); ++i)
            chosen.insert(values.NameAt(i), values.ValueAt(i).toQVariant());
        return chosen;
    });
}

} // namespace masterdata
