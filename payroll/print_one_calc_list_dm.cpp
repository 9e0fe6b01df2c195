/*
 * Gathers the figures of one payslip from the database into a PayslipData. The constructor only
 * prepares the SQL of six queries; Load binds their keys, runs them one after another and closes
 * each once it is read. The pay rows come first, since a payslip without rows ends there and the
 * header, totals and dependants are not asked for. For some rows the days are taken from the time
 * sheets instead of the pay records, and which sheet figure is used depends on the department and
 * the pay code. The query objects are shared by successive calls of Load, so parameters have to be
 * set again before each opening.
 */
#include "payroll/print_one_calc_list_dm.h"

#include "controls/kiv_query.h"
#include "payroll/payroll_common.h"
#include "platform/data/field.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"

namespace payroll {

namespace {

// The department whose days column counts the time sheets and the day
// sign it counts there; both settings of section Payroll.
int sheetDepartment()
{
    // The built-in number serves both when there is no settings store and when the store lacks the
    // key.
    return shell::DBIni ? shell::DBIni->ReadInteger(QStringLiteral("Payroll"), QStringLiteral("DaysDepartment"), 212008)
                        : 212008;
}

int sheetDaySign()
{
    return shell::DBIni ? shell::DBIni->ReadInteger(QStringLiteral("Payroll"), QStringLiteral("DaysSign"), 392) : 392;
}

// Builds one select that adds up 31 terms, one for each day column: day 7 gives iif(L.D07 =
// :cdDaySign, 1, 0). A null day fails the comparison and counts as 0. If no sheet line matches,
// the sum itself is null and the outer coalesce makes it 0, so the caller can read the field
// without a null test.
QString signDaysSql()
{
    QStringList days;
    // The column names carry two digits, so the number is padded with a zero: D01, not D1.
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("iif(L.D%1 = :cdDaySign, 1, 0)").arg(d, 2, 10, QLatin1Char('0'));
    return QStringLiteral("select coalesce(sum(") + days.join(QStringLiteral(" + "))
           + QStringLiteral("), 0) from PayTabelList L join PayTabelRef T on T.cdPayTabel = L.cdPayTabel "
                            "where T.cdPeriod = :cdPeriod and T.cdClientSelf = :cdClientSelf "
                            "and L.cdEmployee = :cdEmployee");
}

// Sets the three keys that most of the queries share. The query is closed first so that the next
// Open runs with the new values. GetSignDayQ needs cdDaySign on top of these, and
// GetPayCalcListTotalQ takes a different set, so Load binds those itself.
void bind(controls::TKivQuery *q, int cdPeriod, int cdEmployee, int cdClientSelf)
{
    q->Close();
    q->ParamByName(QStringLiteral("cdPeriod")).setValue(cdPeriod);
    q->ParamByName(QStringLiteral("cdEmployee")).setValue(cdEmployee);
    q->ParamByName(QStringLiteral("cdClientSelf")).setValue(cdClientSelf);
}

} // namespace

TPrintOneCalcListDM::TPrintOneCalcListDM(QObject *parent)
    : QObject(parent)
{
    // An employee may have several moves behind the pay of one period. The latest by DateStart is
    // taken, and the higher key decides between two of the same date. The personnel number comes
    // from EmployeeRef, and from the move only if that one is blank or null.
    GetPayCalcListHdrQ = detail::newQuery(this, "GetPayCalcListHdrQ");
    GetPayCalcListHdrQ->setSQL(QStringLiteral(
        "select first 1 C.Client, coalesce(nullif(trim(E.TabNom), ''), M.TabNom) TabNom, E.SignContract, "
        "W.Client ClientWhere, U.Client Uchastok, M.cdCateg, CG.Categ "
        "from EmployeeMove M join ClientRef C on C.cdClient = M.cdClient "
        "left join EmployeeRef E on E.cdClient = M.cdClient "
        "left join ClientRef W on W.cdClient = M.cdClientWhere "
        "left join ClientRef U on U.cdClient = M.cdUchastok "
        "left join CategRef CG on CG.cdCateg = M.cdCateg "
        "where M.cdEmployeeMove in (select R.cdEmployeeMove from PayRoll R where R.cdPeriod = :cdPeriod "
        "and R.cdClient = :cdEmployee and R.cdClientSelf = :cdClientSelf) "
        "order by M.DateStart desc, M.cdEmployeeMove desc"));
    // The hours are summed per pay record before the join. Joined directly, a record of 1000 with
    // three hours lines would be counted as 3000. The "3" in the group by is the third selected
    // column, the printed name. Groups whose sums cancel out, such as 500 and -500, are dropped
    // unless they carry days. Rows of type 10 come before those of type 0.
    GetPayCalcListQ = detail::newQuery(this, "GetPayCalcListQ");
    GetPayCalcListQ->setSQL(
        QStringLiteral("select R.AMonth, K.CodePay, coalesce(nullif(trim(K.NameForPayList), ''), K.Name) KindOfPay, "
                       "R.cdTypeOfPay, R.cdEmployeeMove, sum(H.Days) ADays, sum(R.SummaPay) SummaPay "
                       "from PayRoll R join KindOfPayRef K on K.cdKindOfPay = R.cdKindOfPay "
                       "left join (select cdPayRoll, sum(Days) Days from PayRoll_Hours group by cdPayRoll) H "
                       "on H.cdPayRoll = R.cdPayRoll "
                       "where R.cdPeriod = :cdPeriod and R.cdClient = :cdEmployee and R.cdClientSelf = :cdClientSelf "
                       "and (R.cdTypeOfPay in (0, 10) or R.cdKindOfPay = 226) and R.SummaPay <> 0 "
                       "group by R.AMonth, K.CodePay, 3, R.cdTypeOfPay, R.cdEmployeeMove "
                       "having coalesce(sum(H.Days), 0) <> 0 or sum(R.SummaPay) <> 0 "
                       "order by R.cdTypeOfPay desc, K.CodePay"));
    // The parameters differ from those of the other queries: the firm is passed here, not the
    // department.
    GetPayCalcListTotalQ = detail::newQuery(this, "GetPayCalcListTotalQ");
    GetPayCalcListTotalQ->setSQL(
        QStringLiteral("select * from Select_Pay_Calc_List(:cdClientFirm, :cdEmployee, :cdPeriod)"));
    // Gives one line for each distinct ValueDP with the number of documents that hold it.
    GetIzhdevenecQ = detail::newQuery(this, "GetIzhdevenecQ");
    GetIzhdevenecQ->setSQL(
        QStringLiteral("select L.ValueDP, count(*) from ClientDocList L where L.cdKindOfPay = 378 "
                       "and L.cdPeriod = :cdPeriod and L.cdClientSelf = :cdClientSelf and L.cdClient = :cdEmployee "
                       "group by L.ValueDP order by L.ValueDP"));
    GetAddDayQ = detail::newQuery(this, "GetAddDayQ");
    GetAddDayQ->setSQL(QStringLiteral("select coalesce(sum(L.Busy), 0) from PayTabelList L "
                                      "join PayTabelRef T on T.cdPayTabel = L.cdPayTabel "
                                      "where T.cdPeriod = :cdPeriod and T.cdClientSelf = :cdClientSelf "
                                      "and L.cdEmployee = :cdEmployee"));
    GetSignDayQ = detail::newQuery(this, "GetSignDayQ");
    GetSignDayQ->setSQL(signDaysSql());
}

// The rows are read in full before anything else, because their absence decides whether the rest
// is read at all.
PayslipData TPrintOneCalcListDM::Load(int cdPeriod, int cdEmployee, int cdClientSelf, int cdClientFirm,
                                      const QDate &MonthDate)
{
    PayslipData data;
    data.monthDate = MonthDate;
    shell::GetClientName(cdClientFirm, data.firm);

    bind(GetPayCalcListQ, cdPeriod, cdEmployee, cdClientSelf);
    GetPayCalcListQ->Open();
    const bool sheetDays = cdClientSelf == sheetDepartment();
    double workedDays = 0;
    double signDays = 0;
    bool daysRead = false;
    // Runs the two time sheet queries at most once per payslip, and only when a row needs them.
    // Both sums are kept in locals, so several such rows share one reading.
    const auto readSheets = [&] {
        if (daysRead)
            return;
        daysRead = true;
        bind(GetAddDayQ, cdPeriod, cdEmployee, cdClientSelf);
        GetAddDayQ->Open();
        workedDays = GetAddDayQ->Fields(0)->AsFloat();
        GetAddDayQ->Close();
        bind(GetSignDayQ, cdPeriod, cdEmployee, cdClientSelf);
        GetSignDayQ->ParamByName(QStringLiteral("cdDaySign")).setValue(sheetDaySign());
        GetSignDayQ->Open();
        signDays = GetSignDayQ->Fields(0)->AsFloat();
        GetSignDayQ->Close();
    };
    for (GetPayCalcListQ->First(); !GetPayCalcListQ->Eof(); GetPayCalcListQ->Next()) {
        PayslipRow row;
        row.codePay = GetPayCalcListQ->FieldByName(QStringLiteral("CODEPAY"))->AsString().trimmed();
        row.kindOfPay = GetPayCalcListQ->FieldByName(QStringLiteral("KINDOFPAY"))->AsString();
        row.cdTypeOfPay = GetPayCalcListQ->FieldByName(QStringLiteral("CDTYPEOFPAY"))->AsInteger();
        row.summaPay = GetPayCalcListQ->FieldByName(QStringLiteral("SUMMAPAY"))->AsFloat();
        // The sum is null when none of the grouped pay records has hours lines; row.days then
        // stays as PayslipRow sets it up.
        if (const data::Field *days = GetPayCalcListQ->FieldByName(QStringLiteral("ADAYS")); !days->IsNull())
            row.days = days->AsFloat();
        // Only type 10 rows take sheet days. In the department named by the setting, code 01 shows
        // the summed Busy days and code 02 the days bearing the sign. In other departments code 02
        // shows the Busy days, and code 01 keeps the days of its pay records. The sheet figure
        // replaces whatever was read from ADAYS above.
        if (row.cdTypeOfPay == 10
            && (row.codePay == QLatin1String("02") || (sheetDays && row.codePay == QLatin1String("01")))) {
            readSheets();
            row.days = sheetDays && row.codePay == QLatin1String("02") ? signDays : workedDays;
        }
        data.rows.push_back(row);
    }
    GetPayCalcListQ->Close();
    // Without rows the result holds just the month and the firm's name, so callers can tell an
    // empty payslip by its empty rows.
    if (data.rows.empty())
        return data;

    bind(GetPayCalcListHdrQ, cdPeriod, cdEmployee, cdClientSelf);
    GetPayCalcListHdrQ->Open();
    if (!GetPayCalcListHdrQ->IsEmpty()) {
        data.client = detail::fieldText(*GetPayCalcListHdrQ, "CLIENT");
        data.tabNom = detail::fieldText(*GetPayCalcListHdrQ, "TABNOM").trimmed();
        data.contract = detail::fieldText(*GetPayCalcListHdrQ, "SIGNCONTRACT").trimmed() == QLatin1String("Y");
        data.clientWhere = detail::fieldText(*GetPayCalcListHdrQ, "CLIENTWHERE");
        data.uchastok = detail::fieldText(*GetPayCalcListHdrQ, "UCHASTOK");
        data.categ = detail::fieldText(*GetPayCalcListHdrQ, "CATEG");
    } else {
        // With no move found, the name alone is looked up by the employee's key; the other header
        // fields stay as they were initialised.
        shell::GetClientName(cdEmployee, data.client);
    }
    GetPayCalcListHdrQ->Close();

    GetPayCalcListTotalQ->Close();
    GetPayCalcListTotalQ->ParamByName(QStringLiteral("cdClientFirm")).setValue(cdClientFirm);
    GetPayCalcListTotalQ->ParamByName(QStringLiteral("cdEmployee")).setValue(cdEmployee);
    GetPayCalcListTotalQ->ParamByName(QStringLiteral("cdPeriod")).setValue(cdPeriod);
    GetPayCalcListTotalQ->Open();
    // If the procedure returns no line, the totals keep their initial values.
    if (!GetPayCalcListTotalQ->IsEmpty()) {
        const auto value = [this](const char *name) {
            return GetPayCalcListTotalQ->FieldByName(QLatin1String(name))->AsFloat();
        };
        PayslipTotals &t = data.totals;
        t.Nachisl = value("NACHISL");
        t.Mater_Help = value("MATER_HELP");
        t.Tax_Lgot = value("TAX_LGOT");
        t.Add_Tax_Base = value("ADD_TAX_BASE");
        t.Total_Tax_Base = value("TOTAL_TAX_BASE");
        t.Tax_Free = value("TAX_FREE");
        t.Tax_13 = value("TAX_13");
        t.Mater_Profit = value("MATER_PROFIT");
        t.Dividend = value("DIVIDEND");
        t.Tax_35 = value("TAX_35");
        t.Prof_Union = value("PROF_UNION");
        t.Total_Income = value("TOTAL_INCOME");
        t.DeltaTax13 = value("DELTATAX13");
        t.DeltaTax35 = value("DELTATAX35");
    }
    GetPayCalcListTotalQ->Close();

    // Each pair is the ValueDP and its count, in rising order of ValueDP.
    bind(GetIzhdevenecQ, cdPeriod, cdEmployee, cdClientSelf);
    GetIzhdevenecQ->Open();
    for (GetIzhdevenecQ->First(); !GetIzhdevenecQ->Eof(); GetIzhdevenecQ->Next())
        data.dependants.emplace_back(GetIzhdevenecQ->Fields(0)->AsInteger(), GetIzhdevenecQ->Fields(1)->AsInteger());
    GetIzhdevenecQ->Close();
    return data;
}

} // namespace payroll
