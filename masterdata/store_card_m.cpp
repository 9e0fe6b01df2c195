/*
 * Opens the stock card of one goods item and hands back the batch chosen in it. Both a caller's
 * TStoreCardParams and a report's drill-down end in a TStoreCardM, which keeps its own copy of the
 * parameters for its form to read and change. The mode table and the date reader serve the form
 * too, so both sides agree on mode numbers and on which texts count as dates. RegisterStoreCard
 * has to run before the card can be reached by name through the entry points.
 */
#include "masterdata/store_card_m.h"

#include "controls/kiv_query.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/store_card_m_form.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"

#include <QApplication>

#include <array>

namespace masterdata {

namespace {

// The position in the table is the mode number that State, the radio group and the menu share, and
// StoreCardModeOf returns these positions as plain numbers, so a reordered row must be followed
// there. The two figures go to the movement procedure as ShowInOnly and cdSignStateIn.
constexpr std::array<StoreCardMode, kStoreCardModeCount> kModes = {{
    {"Склад. карт.", "Складская карточка", 0, -1},
    {"Только прих.", "Только приходы", 1, 0},
    {"Все статусы", "Все статусы", 0, 0},
    {"В пути", "В пути", 0, 70},
    {"Отложено", "Отложено", 0, 90},
    {"Выписано", "Выписано", 0, 10},
    {"Оплачено", "Оплачено", 0, 40},
    {"Част. оплачен", "Частично оплачено", 0, 50},
}};

} // namespace

const StoreCardMode &StoreCardModeAt(int mode)
{
    // A number outside 0 to 7 falls back to the incoming lines: both -1 and 8 give row 1, so at()
    // does not throw here.
    return kModes.at(mode >= 0 && mode < kStoreCardModeCount ? mode : 1);
}

int StoreCardModeOf(const QString &FieldKind)
{
    // Case and outer spaces do not matter: " HowManyPay " becomes HOWMANYPAY and gives mode 6.
    // Modes 2 and 7 are reached only by the user's choice in the window.
    const QString kind = FieldKind.trimmed().toUpper();
    if (kind == QLatin1String("HOWMANYTRANSIT"))
        return 3;
    if (kind == QLatin1String("HOWMANYBILL"))
        return 5;
    if (kind == QLatin1String("HOWMANYPAY"))
        return 6;
    if (kind == QLatin1String("HOWMANYRESERV"))
        return 4;
    if (kind == QLatin1String("MCARD"))
        return 0;
    return 1;
}

std::optional<QDate> StoreCardDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The short date format is tried first, so a text that it accepts never reaches the fixed
    // formats below.
    if (const std::optional<double> days = rtl::tryStrToDate(trimmed))
        return rtl::dateOf(*days);
    // A report's date, and the engine's own text of a date-time.
    for (const char *format : {"dd.MM.yyyy", "yyyy-MM-dd"}) {
        // Ten characters hold the whole date in both formats, so the time behind it is cut off:
        // "2024-03-05 14:30:00" is read as 5 March 2024 by the second format.
        const QDate date = QDate::fromString(trimmed.left(10), QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

TStoreCardM::TStoreCardM(Token token, const QString &params, const views::TStoreCardParams &Params)
    : TViewList(token, params.isEmpty() ? QStringLiteral("ID=-10000") : params)
    , m_params(Params)
{
    SetKeyFieldName(QStringLiteral("CDMOVE"));
}

std::unique_ptr<views::TViewForm> TStoreCardM::FormClass()
{
    return std::make_unique<TStoreCardMForm>();
}

TStoreCardMForm *TStoreCardM::CardForm() const
{
    // Null while there is no form, or when the form is of another class; callers have to check.
    return dynamic_cast<TStoreCardMForm *>(Form());
}

void TStoreCardM::StoreSelection()
{
    // Cleared first, so that no value of an earlier choice survives beside the new ones. Both
    // branches below fill the same eight names.
    shell::TVariantMap &values = Values();
    values.Clear();
    const TStoreCardMForm *form = CardForm();
    const data::DataSet *row = form ? form->ListQ : nullptr;
    if (!row || !row->Active() || row->IsEmpty()) {
        // Nothing chosen: the caller keeps its previous choice.
        values.SetValue(QStringLiteral("cdMoveInSel"), m_params.cdMoveInSel);
        values.SetValue(QStringLiteral("RestInSel"), m_params.RestInSel);
        values.SetValue(QStringLiteral("DocDateSel"),
                        m_params.DocDateSel.isValid() ? rtl::Variant::fromDateTime(rtl::toDateTime(m_params.DocDateSel))
                                                      : rtl::Variant(0.0));
        values.SetValue(QStringLiteral("ExtendedAttrSel"), m_params.ExtendedAttr);
        values.SetValue(QStringLiteral("AddPrmSel"), m_params.AddPrm);
        values.SetValue(QStringLiteral("PriceSel"), m_params.PriceSel);
        values.SetValue(QStringLiteral("PriceSCFSel"), m_params.PriceSCFSel);
        values.SetValue(QStringLiteral("PriceRetailSel"), m_params.PriceRetailSel);
        return;
    }
    values.SetValue(QStringLiteral("cdMoveInSel"), internal::fieldInt(*row, "CDMOVE"));
    // What can still be taken from the batch: a rest of 100 with 30 reserved gives 70.
    values.SetValue(QStringLiteral("RestInSel"),
                    internal::fieldFloat(*row, "REST") - internal::fieldFloat(*row, "RESERVED"));
    const data::Field *date = internal::currentField(*row, "DOCDATE");
    // A row without a document date gives the number 0.0, as the branch above does for an invalid
    // date.
    values.SetValue(QStringLiteral("DocDateSel"),
                    date && !date->IsNull() ? rtl::Variant::fromDateTime(date->AsDateTime()) : rtl::Variant(0.0));
    values.SetValue(QStringLiteral("ExtendedAttrSel"), internal::fieldText(*row, "EXTENDED_ATTR"));
    values.SetValue(QStringLiteral("AddPrmSel"), internal::fieldText(*row, "ADDPRM"));
    values.SetValue(QStringLiteral("PriceSel"), internal::fieldFloat(*row, "PRICE"));
    values.SetValue(QStringLiteral("PriceSCFSel"), internal::fieldFloat(*row, "PRICESCF"));
    values.SetValue(QStringLiteral("PriceRetailSel"), internal::fieldFloat(*row, "PRICERETAIL"));
}

void ShowMaterialCardFromReport(int cdMain, const QString &Obozn, int cdClientSelf, const QString &FromDate,
                                const QString &ToDate, int cdMsh, const QString &Msh, const QString &FieldKind)
{
    views::TStoreCardParams params;
    params.Obozn = Obozn;
    params.cdMain = cdMain;
    params.FieldKind = FieldKind;
    // A report names a client: the card shows its warehouse, else its firm.
    QVariant firm;
    QVariant store;
    shell::SelectValue(QStringLiteral("select IdFirm from Get_FirmStore(:C)"), firm,
                       {{QStringLiteral("C"), cdClientSelf}});
    shell::SelectValue(QStringLiteral("select IdStore from Get_FirmStore(:C)"), store,
                       {{QStringLiteral("C"), cdClientSelf}});
    // The warehouse wins over the firm, and the key given stays when both are 0: store 0 and firm
    // 12 give 12.
    params.cdClientSelf = store.toInt() != 0 ? store.toInt() : firm.toInt();
    if (params.cdClientSelf == 0)
        params.cdClientSelf = cdClientSelf;
    params.cdMsh = cdMsh;
    params.Msh = Msh;
    // Key and name of the unit are read together from the item's own record, so a name passed
    // without a key is replaced too.
    if (cdMsh == 0) {
        QVariant unit;
        QVariant unitName;
        const QString from =
            QStringLiteral(" from MshRef MS, MainRef M where (M.cdMain = :M) and (M.cdMsh = MS.cdMsh)");
        shell::SelectValue(QStringLiteral("select MS.cdMsh") + from, unit, {{QStringLiteral("M"), cdMain}});
        shell::SelectValue(QStringLiteral("select MS.Msh") + from, unitName, {{QStringLiteral("M"), cdMain}});
        params.cdMsh = unit.toInt();
        params.Msh = unitName.toString();
    }
    // The dates as a report gives them: dd.mm.yyyy.
    const auto dateText = [](const QString &text) {
        // A text that is no date is passed on unchanged, so the form's refusal can quote it as the
        // report gave it.
        const std::optional<QDate> date = StoreCardDate(text);
        return date ? date->toString(QStringLiteral("dd.MM.yyyy")) : text;
    };
    params.FromDate = dateText(FromDate);
    params.ToDate = dateText(ToDate);
    views::TView::Show(views::TView::make<TStoreCardM>(QStringLiteral("ID=-10000"), params));
    // Takes one override cursor off the stack, so the card does not stay under a busy cursor set
    // before the call. Without the check there might be none to restore.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void RegisterStoreCard()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // value() yields an empty variant for an absent argument, so a call with too few arguments
    // works with zeros, empty texts or default parameters instead of reading past the list.
    entries.RegisterView(views::kStoreCardEntry, [](const QVariantList &args) {
        views::ViewPtr<views::TView> view = views::TView::make<TStoreCardM>(
            QStringLiteral("ID=-10000"), args.value(0).value<views::TStoreCardParams>());
        return view;
    });
    entries.RegisterCall(QStringLiteral("ShowMaterialCardFromReport"), [](const QVariantList &args) {
        ShowMaterialCardFromReport(args.value(0).toInt(), args.value(1).toString(), args.value(2).toInt(),
                                   args.value(3).toString(), args.value(4).toString(), args.value(5).toInt(),
                                   args.value(6).toString(), args.value(7).toString());
        return QVariant();
    });
}

} // namespace masterdata
