/*
 * Builds the editable list of social tax constants and offers it as a plain reference or as a
 * chooser. TaxConstList sets up a new list with its queries, defaults and columns; SelectTaxConst
 * shows it and, when asked, copies the chosen row into a map. The registered entry wraps that for
 * callers who know just the name, turning the outcome into a map or false.
 */
#include "payroll/tax_const_ref.h"

#include "payroll/payroll_common.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

namespace payroll {

namespace {

// Two decimals, right-aligned; the percent column uses it as well as the sums.
controls::TKivColumnDesc taxConstMoney(const char *field, const char *title, int width)
{
    controls::TKivColumnDesc c = detail::editColumn(field, title, width);
    c.DisplayFormat = QStringLiteral("0.00");
    c.Alignment = controls::ColumnAlignment::Right;
    return c;
}

} // namespace

std::unique_ptr<views::TKivSQLList> TaxConstList()
{
    auto list = std::make_unique<views::TKivSQLList>();
    list->SetFormCaption(QStringLiteral("Справочник констант для ЕСН"));
    list->SetMementoID(QStringLiteral("Справочник констант для ЕСН"));
    // The left join keeps a band whose tax code has no match in KindOfPayRef; its Name is then
    // empty.
    list->SetSQL({QStringLiteral("select T.cdPayTaxConst, T.cdKindOfPay, K.Name, T.IncomeLimit, T.Percent, "
                                 "T.TaxConst, T.AddPrm from PayTaxConstRef T "
                                 "left join KindOfPayRef K on K.cdKindOfPay = T.cdKindOfPay")});
    // Groups the bands of a tax by AddPrm and then by lower limit, so limits 0, 100 and 500 follow
    // one another.
    list->SetDefaultOrderingList(
        {QStringLiteral("cdkindofpay"), QStringLiteral("AddPrm"), QStringLiteral("incomelimit")});
    // Name is absent here and in the update because it belongs to the joined table; a row stores
    // the tax's code alone.
    list->SetInsertSQL({QStringLiteral("insert into PayTaxConstRef (cdPayTaxConst, cdkindofpay, incomelimit, taxconst, "
                                       "percent, AddPrm) values (:cdPayTaxConst, :cdkindofpay, :incomelimit, "
                                       ":taxconst, :percent, :AddPrm)")});
    list->SetModifySQL({QStringLiteral(
        "update PayTaxConstRef set cdkindofpay = :cdkindofpay, incomelimit = :incomelimit, taxconst = :taxconst, "
        "percent = :percent, AddPrm = :AddPrm where cdPayTaxConst = :OLD_cdPayTaxConst")});
    list->SetDeleteSQL({QStringLiteral("delete from PayTaxConstRef where cdPayTaxConst = :OLD_cdPAYTaxConst")});
    list->SetKeyField(QStringLiteral("cdPayTaxConst"));
    // The key is drawn from next_key and the numbers start at 0. The tax code has no default, so
    // it has to be entered.
    list->SetDefaultValues({QStringLiteral("cdPayTaxConst=(select res from next_key('PayTaxConstRef'))"),
                            QStringLiteral("IncomeLimit=0"), QStringLiteral("Percent=0"), QStringLiteral("TaxConst=0"),
                            QStringLiteral("AddPrm=0")});
    list->SetNewBtnEnabled(true);
    list->SetEditBtnEnabled(true);
    list->SetDelBtnEnabled(true);
    list->SetSaveBtnEnabled(true);
    list->SetSaveAfterPost(true);
    list->SetReadOnly(false);
    list->SetEditBtnCaption(QStringLiteral("Редактир."));
    controls::TKivColumnDesc key = detail::column("cdPayTaxConst", "Код", 50);
    list->SetColumns({key, detail::editColumn("cdKindOfPay", "Код налога", 60),
                      detail::refColumn("Name", "Налог", 200, "KindOfPayRef", "cdKindOfPay"),
                      taxConstMoney("IncomeLimit", "Нижняя граница", 100), taxConstMoney("Percent", "Процент", 70),
                      taxConstMoney("TaxConst", "Фикс. сумма", 90),
                      detail::editColumn("AddPrm", "Мин. год рожд. (доп.парам.)", 90)});
    return list;
}

bool SelectTaxConst(QVariantMap *Params)
{
    std::unique_ptr<views::TKivSQLList> list = TaxConstList();
    if (!Params) {
        list->ShowModal();
        return false;
    }
    // Cleared before the list is shown, so a cancelled choice leaves an empty map and not the
    // caller's old values.
    Params->clear();
    list->SelectBtnEnabled = true;
    if (!list->Execute())
        return false;
    const shell::TVariantMap &values = list->Values();
    for (int i = 0; i < values.Count(); ++i)
        Params->insert(values.NameAt(i), values.ValueAt(i).toQVariant());
    return true;
}

void RegisterTaxConstRef()
{
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("SelectTaxConst"), [](const QVariantList &args) {
        // Without an argument, or with one that is not a map, the list is just shown and the
        // answer is false.
        if (args.isEmpty() || !args.value(0).canConvert<QVariantMap>()) {
            SelectTaxConst(nullptr);
            return QVariant(false);
        }
        // This is a copy: the caller's own map stays as it was, and the chosen row comes back as
        // the result. Callers must tell a map from false.
        QVariantMap params = args.value(0).toMap();
        const bool chosen = SelectTaxConst(&params);
        return chosen ? QVariant(params) : QVariant(false);
    });
}

void UnregisterTaxConstRef()
{
    views::TEntryPoints::instance().Unregister(QStringLiteral("SelectTaxConst"));
}

} // namespace payroll
