/*
 * Shows the goods list as a view and hands the chosen item to whoever asked for it. A caller opens
 * it through the reference interface or by a registered name; parameters in the text form
 * "name=value;..." fix the firm and the store group. After a choice, StoreSelection turns the
 * form's current row and the stock choice in m_stock into named values, and InputValue reads the
 * key and name back from them. Line entry uses the same class but passes in the document's data
 * sets and a calculator. RegisterMainList has to run before other code can find the view by name.
 */
#include "masterdata/main_list.h"

#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "masterdata/main_list_form.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/variant.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"
#include "views/visible_calculator.h"

#include <QDate>

namespace masterdata {

namespace {

int sessionFirm()
{
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
}

int fieldInt(const data::DataSet &set, const QString &name)
{
    // A closed or empty set, an unknown field and a null all give 0, which StoreSelection reads as
    // "no other price firm".
    const data::Field *f = set.Active() && !set.IsEmpty() ? set.FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// A context value as an integer; fallback for an absent, empty or null one.
int contextInt(controls::TobContext *context, const char *name, int fallback)
{
    if (!context)
        return fallback;
    const rtl::Variant value = context->GetValue(QLatin1String(name));
    if (value.isNull())
        return fallback;
    bool ok = false;
    // The value goes through text, so a number and its written form are both accepted: " 12 "
    // gives 12, while "12a" gives the fallback.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : fallback;
}

QObject *objectArg(const QVariantList &args, int index)
{
    // A list that is too short, or an argument that holds no object, gives null, so optional
    // arguments may simply be left off.
    return args.size() > index ? args.at(index).value<QObject *>() : nullptr;
}

} // namespace

TMainList::TMainList(Token token, const QString &params, int Kind, views::TVisibleCalculator *Calculator,
                     data::DataSet *LineQuery, data::DataSet *CardQuery, QWidget *LineGrid)
    : TViewList(token, params)
    , m_kind(Kind)
    , m_calculator(Calculator)
    , m_lineQuery(LineQuery)
    , m_cardQuery(CardQuery)
    , m_lineGrid(LineGrid)
{
    SetKeyFieldName(QStringLiteral("CDMAIN"));
    // The copy has to be made before the next two lines, because ParamInt reads from it.
    m_paramsCopy = Params();
    m_cdClientSelf = ParamInt(QStringLiteral("cdClientSelf"));
    m_cdStoreGroup = ParamInt(QStringLiteral("cdStoreGroup"));
    ResetStockChoice();
}

QString TMainList::ParamText(const QString &name) const
{
    rtl::Variant value;
    // An absent and a null parameter both read as empty text, which ParamInt then turns into 0.
    if (!m_paramsCopy.Find(name, value) || value.isNull())
        return QString();
    return value.toString().trimmed();
}

int TMainList::ParamInt(const QString &name) const
{
    return ParamText(name).toInt();
}

void TMainList::ResetStockChoice()
{
    m_stock = StockChoice();
    // The invalid time makes Qt take midnight, so the default is the start of today.
    m_stock.DocDateSel = QDateTime(QDate::currentDate(), QTime());
}

QString TMainList::KindName(int Kind)
{
    switch (Kind) {
    case 1:
        return QStringLiteral("Услуги и тарифы");
    case 2:
        return QStringLiteral("Материалы");
    default:
        return QStringLiteral("Номенклатура");
    }
}

TMainListForm *TMainList::MainForm() const
{
    // Null until a form exists, or when it is of another class; StoreSelection tests for this.
    return dynamic_cast<TMainListForm *>(Form());
}

std::unique_ptr<views::TViewForm> TMainList::FormClass()
{
    return std::make_unique<TMainListForm>();
}

void TMainList::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    // The zero key is answered without a query; other keys are looked up by name in MainRef.
    if (IsZeroValue(cdVal, Val, Accept))
        return;
    QueryValue(QStringLiteral("select Obozn from MainRef where cdMain = :K"), {{QStringLiteral("K"), cdVal}}, Val,
               Accept);
}

views::ViewPtr<views::TRefer> TMainList::CreateForInput(int cdVal, const QString &, bool, controls::TobContext *Context)
{
    // The context may narrow the list to a firm and a store group. Without them the session's firm
    // is used and group 0.
    const int firm = contextInt(Context, "cdClientSelf", sessionFirm());
    const int group = contextInt(Context, "cdStoreGroup", 0);
    // With item 57, firm 3 and no group this gives
    // "cdMainDef=57;cdClientSelf=3;cdStoreGroup=0;flListActive=1;PriceField=". With no current
    // item the list flag is 0.
    const QString params = QStringLiteral("cdMainDef=%1;cdClientSelf=%2;cdStoreGroup=%3;flListActive=%4;PriceField=")
                               .arg(cdVal)
                               .arg(firm)
                               .arg(group)
                               .arg(cdVal != 0 ? 1 : 0);
    return TView::make<TMainList>(params, 0);
}

void TMainList::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    // A cancelled choice leaves the caller's key and text as they were; after an accepted one they
    // are read from the stored values.
    Accept = Execute();
    if (!Accept)
        return;
    cdVal = Values().GetValue(QStringLiteral("cdMain")).toInt();
    Val = Values().GetValue(QStringLiteral("Obozn")).toString();
}

void TMainList::StoreSelection()
{
    shell::TVariantMap &values = Values();
    // Cleared first, so a field missing from this row can't keep the value of an earlier choice.
    values.Clear();
    TMainListForm *form = MainForm();
    const auto set = [&values](const QString &name, const rtl::Variant &value) { values.SetValue(name, value); };
    // Without a current row the values still name an item, with key 0 and "?", so readers find the
    // entries they expect.
    if (!form || !form->ListQ->Active() || form->ListQ->IsEmpty()) {
        set(QStringLiteral("cdMain"), 0);
        set(QStringLiteral("Obozn"), QStringLiteral("?"));
        set(QStringLiteral("cdAkc"), 0);
        set(QStringLiteral("cdVal"), 0);
        set(QStringLiteral("Val"), QStringLiteral("?"));
        return;
    }
    const data::DataSet &row = *form->ListQ;
    // The prices of a firm that takes them from another come from that one.
    std::unique_ptr<data::Query> priceRow;
    const int fromPrice = fieldInt(row, QStringLiteral("CDCLIENTFROMPRICE"));
    if (fromPrice != 0 && shell::DrugDataModule) {
        priceRow = std::make_unique<data::Query>(shell::DrugDataModule->MainBase());
        priceRow->setSQL(QStringLiteral("select * from MoveListHowMany where cdMain = :M and cdClientSelf = :S "
                                        "and cdManufacturer = 0"));
        priceRow->ParamByName(QStringLiteral("M")).setAsInteger(fieldInt(row, QStringLiteral("CDMAIN")));
        priceRow->ParamByName(QStringLiteral("S")).setAsInteger(fromPrice);
        priceRow->Open();
    }
    // If the other firm has no row for this item, the prices fall back to the chosen row itself.
    const data::DataSet &prices = priceRow && !priceRow->IsEmpty() ? *priceRow : row;
    for (const char *name :
         {"cdMain",         "Obozn",       "cdMsh",      "Msh",     "cdSign",         "cdSignSub",
          "Sign",           "Signsub",     "BarCode",    "Articul", "HowManyRest",    "HowManyReserv",
          "HowManyTransit", "HowManyBill", "HowManyPay", "PriceIn", "PriceInAverage", "PriceInAverageRest",
          "PriceRetail",    "HMOptions"})
        SetValueFromField(row, QLatin1String(name));
    QVariant vat;
    // The first rate that isn't null wins, from the item's own to the more general ones. With NDS
    // null, NDSSIGNSUB 10 and NDSSIGN 20 the result is 10; a stored 0 counts as a rate and ends
    // the search.
    for (const char *name : {"NDS", "NDSSIGNSUB", "NDSSIGN"}) {
        const data::Field *f = row.FindField(QLatin1String(name));
        if (f && !f->IsNull()) {
            vat = f->Value();
            break;
        }
    }
    set(QStringLiteral("NDS"), rtl::Variant::fromQVariant(vat));
    set(QStringLiteral("Extended_Attr_Sel"), m_stock.ExtendedAttrSel);
    set(QStringLiteral("DocDateSel"), rtl::Variant::fromQVariant(QVariant(m_stock.DocDateSel)));
    set(QStringLiteral("cdMoveInSel"), m_stock.cdMoveInSel);
    set(QStringLiteral("RestInSel"), m_stock.RestInSel);
    set(QStringLiteral("AddPrmSel"), m_stock.AddPrmSel);
    set(QStringLiteral("MovePrice"), m_stock.MovePrice);
    set(QStringLiteral("MovePriceSCF"), m_stock.MovePriceSCF);
    set(QStringLiteral("MovePriceRetail"), m_stock.MovePriceRetail);
    for (const char *name : {"cdAkc", "PricePlanOutLay", "Akc", "Collection", "SelfSize", "Gamma", "Designer"})
        SetValueFromField(row, QLatin1String(name));
    for (int i = 1; i <= 7; ++i) {
        // Prices and ratios come from the same row, so that the recalculation below doesn't mix
        // one firm's ratio with another's price.
        SetValueFromField(prices, QStringLiteral("Price%1").arg(i));
        SetValueFromField(prices, QStringLiteral("Ratio%1").arg(i));
    }
    if (m_stock.cdMoveInSel != 0) {
        // The seven prices follow the chosen movement's own price.
        const int options = values.GetValue(QStringLiteral("HMOptions")).toInt();
        // -1 means that no base applies and the seven prices stay as copied. The low four bits of
        // the options choose the base: 0 takes the movement price, or the SCF price if bit 16 is
        // set, and 4 takes the retail price. So 16 gives the SCF price, 20 the retail price, and 3
        // changes nothing.
        double base = -1;
        if ((options & 15) == 0)
            base = (options & 16) != 0 ? m_stock.MovePriceSCF : m_stock.MovePrice;
        else if ((options & 15) == 4)
            base = m_stock.MovePriceRetail;
        if (base != -1)
            for (int i = 1; i <= 7; ++i) {
                // The ratio is a percentage on top of the base: a base of 200 with ratio 15 gives
                // 230. The ratios must have been stored by the loop above.
                const double ratio = values.GetValue(QStringLiteral("Ratio%1").arg(i)).toDouble();
                set(QStringLiteral("Price%1").arg(i), base * (1 + ratio / 100));
            }
    }
    // What the reference collector reads of every choice.
    set(QStringLiteral("cdVal"), values.GetValue(QStringLiteral("cdMain")));
    set(QStringLiteral("Val"), values.GetValue(QStringLiteral("Obozn")));
}

void RegisterMainList()
{
    views::ReferenceCollector().RegisterReference(views::referClass<TMainList>());
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // Both arguments may be omitted; the kind is then 0.
    entries.RegisterView(QStringLiteral("TMainList"), [](const QVariantList &args) {
        views::ViewPtr<views::TView> view =
            views::TView::make<TMainList>(args.value(0).toString(), args.value(1, 0).toInt());
        return view;
    });
    entries.RegisterCall(QStringLiteral("TMainList.LineEntry"), [](const QVariantList &args) {
        auto *header = qobject_cast<data::DataSet *>(objectArg(args, 2));
        auto *lines = qobject_cast<data::DataSet *>(objectArg(args, 3));
        // Line entry can't work without both sets, so a wrong call fails here, before a view is
        // made.
        if (!header || !lines)
            throw std::invalid_argument("TMainList.LineEntry needs the header and the line data sets");
        // The calculator travels as a plain integer holding its address, so the caller must keep
        // the object alive until the call returns. Without a fifth argument there is none.
        auto *calculator =
            args.size() > 4 ? reinterpret_cast<views::TVisibleCalculator *>(args.at(4).value<quintptr>()) : nullptr;
        // The call's arguments name the header first, while the constructor takes the lines first,
        // hence the changed order here.
        auto view = views::TView::make<TMainList>(args.value(0).toString(), args.value(1, 0).toInt(), calculator, lines,
                                                  header);
        return QVariant(view->Execute());
    });
}

} // namespace masterdata
