/*
 * Shows and edits the vehicles of one client through an SQL list set up entirely in code. The same
 * setup serves two uses: a modeless window whose form takes the list over, and a modal choice that
 * copies the selected row into a TClientAuto. Both are also registered as calls by name, with the
 * client key as the first argument and plain variants as the result.
 */
#include "masterdata/auto_list_dm.h"

#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_view.h"
#include "views/view_form.h"

#include <QVariantMap>

#include <memory>

namespace masterdata {

namespace {

// Field names are converted as Latin-1 and titles as UTF-8, because the titles are Cyrillic
// literals; a non-Latin field name would come out garbled.
controls::TKivColumnDesc column(const char *field, const char *title, int width,
                                controls::ColumnAlignment alignment = controls::ColumnAlignment::Left)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.Alignment = alignment;
    return c;
}

// Builds the list for one client, and the caller owns the result. The key cdClient goes in twice:
// as the parameter that filters the rows, and as the default that ties a new row to the same
// client.
std::unique_ptr<views::TKivSQLList> autoList(int cdClient)
{
    auto list = std::make_unique<views::TKivSQLList>();
    list->SetFormCaption(QStringLiteral("Автомобили"));
    list->SetSQL({QStringLiteral("select * from AutoList where cdClient = :cdClient")});
    list->SetParam(QStringLiteral("cdClient"), cdClient);
    list->SetInsertSQL({QStringLiteral("insert into AutoList (cdAutoList, cdClient, StateNumber, MarkModel, Price, "
                                       "Driver, Made_Year) values (:cdAutoList, :cdClient, :StateNumber, :MarkModel, "
                                       ":Price, :Driver, :Made_Year)")});
    // The key is missing from the SET part and the row is matched by the OLD_ parameter, so
    // editing a vehicle cannot renumber it.
    list->SetModifySQL({QStringLiteral("update AutoList set cdClient = :cdClient, StateNumber = :StateNumber, "
                                       "MarkModel = :MarkModel, Price = :Price, Driver = :Driver, Made_Year = "
                                       ":Made_Year where cdAutoList = :OLD_cdAutoList")});
    list->SetDeleteSQL({QStringLiteral("delete from AutoList where cdAutoList = :OLD_cdAutoList")});
    list->SetKeyField(QStringLiteral("cdAutoList"));
    list->SetMementoID(QStringLiteral("Справочник: Автомобили"));
    list->SetNewBtnEnabled(true);
    list->SetEditBtnEnabled(true);
    list->SetDelBtnEnabled(true);
    list->SetSaveBtnEnabled(true);
    list->SetSaveAfterPost(true);
    list->SetReadOnly(false);
    list->SetEditBtnCaption(QStringLiteral("Редактир."));
    using A = controls::ColumnAlignment;
    controls::TKivColumnDesc price = column("Price", "Цена использования", 90, A::Right);
    price.DisplayFormat = QStringLiteral("0.00");
    controls::TKivColumnDesc key = column("cdAutoList", "Код", 40, A::Right);
    // The key of a new row comes from next_key in the default values below, so it is shown but not
    // typed.
    key.ReadOnly = true;
    list->SetColumns({key, column("MarkModel", "Марка-модель", 150), column("StateNumber", "Гос. номер", 90), price,
                      column("Driver", "Водитель", 150), column("Made_Year", "Год выпуска", 70, A::Right)});
    // The client's key is a number of ours, never typed text.
    list->SetDefaultValues({QStringLiteral("cdAutoList=(select res from next_key('AutoList'))"),
                            QStringLiteral("cdClient=%1").arg(cdClient)});
    list->SetDefaultOrderingList({QStringLiteral("MarkModel")});
    return list;
}

} // namespace

void ShowClientAutos(int cdClient)
{
    // The window frees the list when it goes (it is the list's owner).
    std::unique_ptr<views::TKivSQLList> list = autoList(cdClient);
    // The view gets a plain pointer while the unique_ptr keeps the ownership until the window is
    // known to exist.
    views::TKivSQLList *shown = list.get();
    views::ViewPtr<views::TKivSQLView> view = views::TView::make<views::TKivSQLView>(QStringLiteral("ID=0"), shown);
    // Show takes the view by move and leaves this variable empty, so the address is saved first.
    views::TView *raw = view.get();
    // The order of the test matters: raw is touched after a successful Show and not otherwise. If
    // the test fails, the unique_ptr still owns the list and deletes it on return.
    if (views::TView::Show(std::move(view)) && raw->Form())
        list.release()->setParent(raw->Form());
}

// Auto is written after a confirmed choice; on false it keeps what the caller had in it.
bool SelectClientAuto(int cdClient, TClientAuto &Auto)
{
    std::unique_ptr<views::TKivSQLList> list = autoList(cdClient);
    list->SelectBtnEnabled = true;
    if (!list->Execute())
        return false;
    const shell::TVariantMap &values = list->Values();
    // The result of Find is ignored: a name that is not in the map yields a default-constructed
    // Variant.
    const auto value = [&values](const char *name) {
        rtl::Variant v;
        values.Find(QLatin1String(name), v);
        return v;
    };
    Auto.MarkModel = value("MARKMODEL").toString();
    Auto.StateNumber = value("STATENUMBER").toString();
    Auto.Driver = value("DRIVER").toString();
    Auto.Price = value("PRICE").toDouble();
    return true;
}

void RegisterClientAutos()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    entries.RegisterCall(QStringLiteral("ShowClientAutos"), [](const QVariantList &args) {
        // A call without arguments means client 0, as value(0) then gives an invalid QVariant and
        // toInt turns that into 0.
        ShowClientAutos(args.value(0).toInt());
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("SelectClientAuto"), [](const QVariantList &args) {
        TClientAuto chosen;
        // The invalid QVariant lets the caller tell a cancelled choice from a vehicle whose fields
        // are blank.
        if (!SelectClientAuto(args.value(0).toInt(), chosen))
            return QVariant();
        return QVariant(QVariantMap{{QStringLiteral("MarkModel"), chosen.MarkModel},
                                    {QStringLiteral("StateNumber"), chosen.StateNumber},
                                    {QStringLiteral("Driver"), chosen.Driver},
                                    {QStringLiteral("Price"), chosen.Price}});
    });
}

} // namespace masterdata
