/*
 * Builds the editable list of KindVodkaRef and publishes windows and operations under text names
 * in views::TEntryPoints. One static table pairs each name with a call, and RegisterAlcohol and
 * UnregisterAlcohol both walk it, so a row added there is registered and removed without further
 * code. A call takes its arguments as a QVariantList and answers with a QVariant, left empty where
 * there is no result to hand back. ShowKindVodkaRef is itself one of these calls and builds a new
 * list for each showing.
 */
#include "masterdata/kind_vodka_ref_dm.h"

#include "masterdata/create_losses2_form.h"
#include "masterdata/ctrl_out_to_market_form.h"
#include "masterdata/lk_cr_loss_vod_bott_form.h"
#include "masterdata/lumk_data_module.h"
#include "masterdata/lumk_set_alc_prices_form.h"
#include "masterdata/vodka_ref.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

namespace masterdata {

namespace {

// Titles are Cyrillic literals and go through fromUtf8; field names are plain ASCII, for which
// Latin-1 is enough.
controls::TKivColumnDesc kindColumn(const char *field, const char *title, int width, bool readOnly = false)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.ReadOnly = readOnly;
    return c;
}

struct AlcoholEntry
{
    // Points at a string literal, so it needs no owner and stays valid as long as the static table
    // does.
    const char *name;
    views::TEntryPoints::Call call;
};

const std::vector<AlcoholEntry> &alcoholEntries()
{
    // Built on the first call and then kept, so the reference returned stays valid for
    // registration and for removal.
    static const std::vector<AlcoholEntry> entries = {
        {"ShowProductCharacteristics",
         [](const QVariantList &args) {
             // QVariantList::value gives an invalid QVariant past the end, so a call with too few
             // arguments passes 0 and an empty text instead of failing on the index.
             ShowProductCharacteristics(args.value(0).toInt(), args.value(1).toString());
             return QVariant();
         }},
        {"ShowKindVodkaRef",
         [](const QVariantList &) {
             ShowKindVodkaRef();
             return QVariant();
         }},
        {"ShowBottleMoveReport",
         [](const QVariantList &) { return QVariant(TLumkDataModule::instance().ShowBottleMoveReport()); }},
        {"ExecuteCreateLosses2",
         [](const QVariantList &) {
             ExecuteCreateLosses2();
             return QVariant();
         }},
        {"ShowBottleLossLoad",
         [](const QVariantList &) {
             ShowBottleLossLoad();
             return QVariant();
         }},
        {"RunSetAlcPricesReport",
         [](const QVariantList &) {
             RunSetAlcPricesReport();
             return QVariant();
         }},
        {"RunCtrlOutToMarketReport",
         [](const QVariantList &) {
             RunCtrlOutToMarketReport();
             return QVariant();
         }},
    };
    return entries;
}

} // namespace

std::unique_ptr<views::TKivSQLList> KindVodkaRefList()
{
    auto list = std::make_unique<views::TKivSQLList>();
    list->SetFormCaption(QStringLiteral("Виды алкогольной продукции"));
    list->SetSQL(
        {QStringLiteral("select cdKindVodka, KindVodka, PrnType, GOST, ClassNum, ClassName from KindVodkaRef")});
    list->SetInsertSQL({QStringLiteral("insert into KindVodkaRef (cdKindVodka, KindVodka, PrnType, GOST, ClassNum, "
                                       "ClassName) values (:cdKindVodka, :KindVodka, :PrnType, :GOST, :ClassNum, "
                                       ":ClassName)")});
    // The row is found by its old key, and cdKindVodka is not among the columns set, so an edit
    // cannot renumber a kind.
    list->SetModifySQL({QStringLiteral("update KindVodkaRef set KindVodka = :KindVodka, PrnType = :PrnType, GOST = "
                                       ":GOST, ClassNum = :ClassNum, ClassName = :ClassName where cdKindVodka = "
                                       ":OLD_cdKindVodka")});
    list->SetDeleteSQL({QStringLiteral("delete from KindVodkaRef where cdKindVodka = :OLD_cdKindVodka")});
    list->SetKeyField(QStringLiteral("cdKindVodka"));
    list->SetMementoID(QStringLiteral("Виды алкогольной продукции"));
    list->SetNewBtnEnabled(true);
    list->SetEditBtnEnabled(true);
    list->SetDelBtnEnabled(true);
    list->SetSaveBtnEnabled(true);
    list->SetSaveAfterPost(true);
    list->SetReadOnly(false);
    list->SetEditBtnCaption(QStringLiteral("Редактир."));
    list->SelectBtnEnabled = false;
    // The key column is read-only because its value comes from the default below, not from the
    // user.
    list->SetColumns({kindColumn("cdKindVodka", "Код", 50, true), kindColumn("KindVodka", "Название", 200),
                      kindColumn("PrnType", "Тип печати", 70), kindColumn("GOST", "ГОСТ", 120),
                      kindColumn("ClassNum", "Код продукции", 90),
                      kindColumn("ClassName", "Наименование видов продукции", 250)});
    // The key's default is a subquery on next_key and not a constant, so the database supplies the
    // number; PrnType starts at 0.
    list->SetDefaultValues(
        {QStringLiteral("cdKindVodka=(select res from next_key('KindVodkaRef'))"), QStringLiteral("PrnType=0")});
    // The select has no order by of its own; the order is given here.
    list->SetDefaultOrderingList({QStringLiteral("cdKindVodka")});
    return list;
}

void ShowKindVodkaRef()
{
    std::unique_ptr<views::TKivSQLList> list = KindVodkaRefList();
    list->ShowModal();
}

void RegisterAlcohol()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    for (const AlcoholEntry &e : alcoholEntries())
        entries.RegisterCall(QLatin1String(e.name), e.call);
}

// Removal goes by name alone, so it depends on the names being the very ones RegisterAlcohol used.
void UnregisterAlcohol()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    for (const AlcoholEntry &e : alcoholEntries())
        entries.Unregister(QLatin1String(e.name));
}

} // namespace masterdata
