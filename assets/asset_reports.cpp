/*
 * Previews the asset reports and opens detail lists when a figure in them is clicked.
 * RegisterAssetReports publishes each report as a named call. A call gathers the period, firm and
 * kind, creates a TAssetReportModule, lets an optional drill function attach lists and click
 * handlers, and runs Preview. Preview adds the answers last given in the report's dialog and
 * stores the new ones. The click handlers read the engine's global variables at click time, so
 * they see what the user entered. The register's prints share one module, which lives until
 * UnregisterAssetReports.
 */
#include "assets/asset_reports.h"

#include "assets/asset_common.h"
#include "assets/asset_operations.h"
#include "assets/sql_list_simple.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/report/data_query_executor.h"
#include "platform/report/module.h"
#include "platform/report/prepared_report.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/report/value.h"
#include "platform/report/variables.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/register_form.h"
#include "shell/services/store_vars.h"
#include "views/enter_date_form.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QDateEdit>
#include <QHash>
#include <QLocale>
#include <QPointer>

namespace assets {

namespace {

int g_liveModules = 0;

// Substitute for the reports' parameter dialogs, empty by default. Modules read it while they are
// constructed, so a change does not reach a module that already exists, such as the one
// printInvListDM keeps.
std::function<int(QDialog &)> &dialogRunner()
{
    static std::function<int(QDialog &)> runner;
    return runner;
}

// The last answers of each dialog, kept while the program runs.
QHash<QString, QVariantMap> &answers()
{
    static QHash<QString, QVariantMap> kept;
    return kept;
}

// Start or end of the working period. Missing settings or text that does not parse give today's
// date.
QDate assetRepPeriod(bool stop)
{
    if (shell::StoreVars)
        if (const std::optional<double> d =
                rtl::tryStrToDate(stop ? shell::StoreVars->StopDate() : shell::StoreVars->StartDate()))
            return rtl::dateOf(*d);
    return QDate::currentDate();
}

// Dates travel to the reports as text in this form, 5 March 2024 being "05.03.2024";
// assetRepDateOf turns such text back into a date for the detail queries.
QString assetRepDateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// What a dialog starts from the first time.
QVariant assetRepDefault(const QString &name)
{
    if (name == QLatin1String("OnDate"))
        return assetRepDateText(assetRepPeriod(true));
    if (name == QLatin1String("OnYear"))
        return QString::number(assetRepPeriod(true).year());
    if (name == QLatin1String("DateIntro"))
        return QStringLiteral("01.01.2002");
    // The remaining answers, such as LowPrice, ShowLiq, UchType and flDateIntro, are numbers or
    // flags and start at 0. With a period ending 31.03.2024, OnDate would start as "31.03.2024"
    // and OnYear as "2024".
    return 0;
}

// Accepts a real date or text, since a global variable may hold either. Anything that does not
// parse gives a null date.
QDate assetRepDateOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (const std::optional<double> d = rtl::tryStrToDate(report::toText(v)))
        return rtl::dateOf(*d);
    return {};
}

// Reads an engine variable at the moment of the call. The drill handlers depend on this, because
// the values are settled only after the report's dialog has been answered.
QVariant assetRepGlobal(const QString &name)
{
    return report::globalVariables().get(name);
}

// The register's printing module, alive from start-up to the end.
std::unique_ptr<TAssetReportModule> &printInvListDM()
{
    static std::unique_ptr<TAssetReportModule> module;
    return module;
}

// The entries registered here, taken back by UnregisterAssetReports.
QStringList &registeredEntries()
{
    static QStringList entries;
    return entries;
}

struct AssetRepColumn
{
    const char *field;
    const char *label;
    // Defaults to true, so text, code and date columns have to pass false to avoid the money
    // format.
    bool money = true;
};

// Makes the columns read-only from the start; a list that allows editing has to release single
// columns afterwards, as wearDetail does.
void addColumns(TSQLListSimple &list, std::initializer_list<AssetRepColumn> columns)
{
    for (const AssetRepColumn &c : columns) {
        TmColumn &col = list.Columns.Add();
        col.FieldName = QLatin1String(c.field);
        col.DisplayLabel = QString::fromUtf8(c.label);
        col.ReadOnly = true;
        if (c.money)
            col.DisplayFormat = QStringLiteral(",0.00");
    }
}

// Creates a list owned by the module and fills in what the drill-downs have in common. The
// returned reference stays valid as long as the module, so click handlers may capture it.
TSQLListSimple &detailList(TAssetReportModule &module, const QString &name, const QString &sql,
                           std::initializer_list<AssetRepColumn> columns, const QStringList &totals)
{
    TSQLListSimple &list = module.AddList(name);
    // One statement line per entry, which lets a drill function replace the last line without
    // touching the select above it.
    list.SQL = sql.split(QLatin1Char('\n'));
    // The same list serves every click with new parameter values, so it must run its query again
    // at each Show instead of presenting the previous rows.
    list.ReopenOnShow = true;
    list.AgregateFields = totals;
    addColumns(list, columns);
    return list;
}

// Two lines on purpose: the select, and a comment that holds the place of a restriction.
// amGrKindDrill blanks the second line, and amByAccDrill puts a where clause there.
const QString kWearDetailSql = QStringLiteral(
    "select * from VED_WEAR_LIST_DETAIL(:CDCLIENTSELF, :SHOWCHILD, :FROMDATE, :TODATE, :LOWPRICE, :CDOS_GROUPREF, "
    ":CDEQUIPKIND, :SHOWLIQ, :CDSIGNINV)\n/* ЗАПОЛНЯЕТСЯ ПЕРЕД ВЫЗОВОМ*/");

// The wear list shared by two reports, which differ in the heading of the COST_VIRGIN column.
// Callers rely on the last SQL line being the placeholder.
TSQLListSimple &wearDetail(TAssetReportModule &module, const QString &name, const char *virginLabel)
{
    TSQLListSimple &list = detailList(module, name, kWearDetailSql,
                                      {{"CDMAIN", "Код", false},
                                       {"NAMED", "Инв.№", false},
                                       {"OBOZN", "Наименование", false},
                                       {"COSTBALANS", "Баланс. стоимость"},
                                       {"COST_VIRGIN", virginLabel},
                                       {"OLD_SUMAMDED", "Амортизация (бух.)"},
                                       {"SUMAMDED", "Амортизация (нал.)"},
                                       {"GROUPCLASS", "Группа (1-4)", false}},
                                      {QStringLiteral("costbalans"), QStringLiteral("COST_VIRGIN"),
                                       QStringLiteral("OLD_SUMAMDED"), QStringLiteral("SUMAMDED")});
    // addColumns has just made every column read-only; this releases the one amount the user may
    // edit.
    list.Columns.Find(QStringLiteral("SUMAMDED"))->ReadOnly = false;
    list.SaveBtnLabel = QStringLiteral("Редактировать");
    return list;
}

// Binds a date value, not the text the reports use. Text that does not parse is bound as a null
// date.
void bindDate(TSQLListSimple &list, const char *param, const QVariant &text)
{
    list.ParamByName(QLatin1String(param)).setValue(assetRepDateOf(text));
}

void restoreCursor()
{
    // Override cursors in Qt form a stack and each restore removes one, so the loop runs until
    // none is left, whoever set them.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// The comparison is case-sensitive. Hover names arrive in upper case from SetDrillDown, so the
// candidates must be written in upper case too.
bool isOneOf(const QString &object, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (object == QLatin1String(n))
            return true;
    return false;
}

// A missing argument gives 0 here, not the -1 that the asset operations use.
int kindArg(const QVariantList &args, int index = 0)
{
    return args.value(index, 0).toInt();
}

QString sessionFirmName()
{
    // The name kept by the session wins; the reference lookup is made only when it is empty, and
    // it may come back empty as well.
    return shell::ClientSelfGlb.isEmpty() ? detail::firmName(detail::sessionFirm()) : shell::ClientSelfGlb;
}

// One run: the module made, its drill-down installed, the report
// previewed and the module freed whatever happens.
bool runReport(const QString &file, const QString &reportName, const QString &dialogName, const QStringList &names,
               const QVariantList &values, const QStringList &answerNames,
               const std::function<void(TAssetReportModule &)> &setUp = {})
{
    TAssetReportModule module(file);
    // The drill-down has to be in place before the preview, since the handlers act on objects of
    // the prepared report.
    if (setUp)
        setUp(module);
    return module.Preview(reportName, dialogName, names, values, answerNames);
}

// The period's dates as the reports see them.
QString fromText()
{
    return assetRepDateText(assetRepPeriod(false));
}

QString toText()
{
    return assetRepDateText(assetRepPeriod(true));
}

// Opens the assets behind a balance cost figure. The clicked object carries its keys as parameter
// lines: 0 firm, 1 group, 2 equipment kind, 3 to 5 the parts of the title, 6 the SHOWLIQ flag. The
// dates, price limit and asset kind come from the report's globals instead. These positions must
// match the report file.
void amGrKindDrill(TAssetReportModule &m)
{
    TSQLListSimple &list = wearDetail(m, QStringLiteral("AmorByGroupNKind_Detail"), "Перв. стоимость");
    m.SetDrillDown(
        m.Report(QStringLiteral("AmorByGroupNKindFR")),
        [](const QString &object) { return object == QLatin1String("COSTBALANS"); },
        [&list](report::Report &, const report::PreparedObject &o) {
            // The click handler is called for other objects as well and gets the name as the
            // report spells it, so it is checked again here in upper case. False hands the click
            // to the handler the report had before.
            if (o.name.toUpper() != QLatin1String("COSTBALANS"))
                return false;
            // The list's select holds no restriction here.
            list.SQL.last().clear();
            bindDate(list, "FROMDATE", assetRepGlobal(QStringLiteral("FromDate")));
            bindDate(list, "TODATE", assetRepGlobal(QStringLiteral("ToDate")));
            list.ParamByName(QStringLiteral("CDCLIENTSELF")).setValue(MemoLine(o, 0).toInt());
            list.ParamByName(QStringLiteral("CDOS_GROUPREF")).setValue(MemoLine(o, 1).toInt());
            list.ParamByName(QStringLiteral("CDEQUIPKIND")).setValue(MemoLine(o, 2).toInt());
            list.ParamByName(QStringLiteral("LOWPRICE")).setValue(report::toNumber(assetRepGlobal("LowPrice")));
            list.ParamByName(QStringLiteral("SHOWCHILD")).setValue(0);
            list.ParamByName(QStringLiteral("SHOWLIQ")).setValue(MemoLine(o, 6).toInt());
            list.ParamByName(QStringLiteral("CDSIGNINV")).setValue(report::toInteger(assetRepGlobal("cdSignInv")));
            // Lines ending in "=X", "=Y" and "=Z" give the title "X,  Y,  Z".
            list.Title =
                MemoLine(o, 3) + QStringLiteral(",  ") + MemoLine(o, 4) + QStringLiteral(",  ") + MemoLine(o, 5);
            list.Show();
            restoreCursor();
            return true;
        });
}

// Uses the same wear list restricted to one account. Here the parameter lines are 0 firm, 1 the
// first part of the title, 2 account, 3 the SHOWLIQ flag.
void amByAccDrill(TAssetReportModule &m)
{
    TSQLListSimple &list = wearDetail(m, QStringLiteral("AmorByAccount_Detail"), "Стоимость в НУ");
    // Replaces the placeholder once, at set-up. This must come before a click binds DEBET_sel,
    // because the parameter exists only in this clause.
    list.SQL.last() = QStringLiteral("where DEBET = :DEBET_sel");
    m.SetDrillDown(
        m.Report(QStringLiteral("AmorByAccountFR")),
        [](const QString &object) { return object == QLatin1String("COSTBALANS"); },
        [&list](report::Report &, const report::PreparedObject &o) {
            if (o.name.toUpper() != QLatin1String("COSTBALANS"))
                return false;
            bindDate(list, "FROMDATE", assetRepGlobal(QStringLiteral("FromDate")));
            bindDate(list, "TODATE", assetRepGlobal(QStringLiteral("ToDate")));
            list.ParamByName(QStringLiteral("CDSIGNINV")).setValue(report::toInteger(assetRepGlobal("cdSignInv")));
            list.ParamByName(QStringLiteral("CDCLIENTSELF")).setValue(MemoLine(o, 0).toInt());
            // This report breaks down by account, so group and equipment kind are passed as -1 and
            // the price limit as 0, not taken from the object.
            list.ParamByName(QStringLiteral("CDOS_GROUPREF")).setValue(-1);
            list.ParamByName(QStringLiteral("CDEQUIPKIND")).setValue(-1);
            list.ParamByName(QStringLiteral("LOWPRICE")).setValue(0.0);
            list.ParamByName(QStringLiteral("SHOWCHILD")).setValue(0);
            list.ParamByName(QStringLiteral("SHOWLIQ")).setValue(MemoLine(o, 3).toInt());
            // The account is bound as text, without conversion to a number.
            list.ParamByName(QStringLiteral("DEBET_sel")).setValue(MemoLine(o, 2));
            list.Title = MemoLine(o, 1) + QStringLiteral(", счет ") + MemoLine(o, 2);
            list.Show();
            restoreCursor();
            return true;
        });
}

// Prepares two lists over the same query, one for bookkeeping and one for tax accounting, which
// differ in columns and totals. The accounting type picks one of them at click time, because the
// user chooses it in the dialog after this function has run.
void amByKindDrill(TAssetReportModule &m)
{
    const QString sql = QStringLiteral("select * from aid_amor_payout_Detail(:SDATE, :CDEQUIPKIND, :UCHTYPE, :MINCOST, "
                                       ":CDCLIENTSELF, :SHOWLIQ, :CDSIGNINV) order by costdate");
    TSQLListSimple &buh = detailList(m, QStringLiteral("ShowDetailQBuhL"), sql,
                                     {{"COSTDATE", "Дата начисл.", false},
                                      {"INVNUM", "Инв.№", false},
                                      {"OBOZN", "Наименование", false},
                                      {"AMORT_OUT", "Амортизация"},
                                      {"COSTBALANS", "Балансовая стоимость"}},
                                     {QStringLiteral("AMORT_OUT"), QStringLiteral("COSTBALANS")});
    TSQLListSimple &nal =
        detailList(m, QStringLiteral("ShowDetailQNalL"), sql,
                   {{"COSTDATE", "Дата начисл.", false},
                    {"INVNUM", "Инв.№", false},
                    {"OBOZN", "Наименование", false},
                    {"AMORT_OUT", "Амортизация"},
                    {"WEARBU2002", "Износ на 01.01.02"},
                    {"COSTBASE", "Стоимость в НУ"}},
                   {QStringLiteral("AMORT_OUT"), QStringLiteral("WEARBU2002"), QStringLiteral("COSTBASE")});
    for (TSQLListSimple *l : {&buh, &nal})
        l->SaveBtnLabel = QStringLiteral("Кто там?");
    m.SetDrillDown(
        m.Report(QStringLiteral("AmByKindFR")), [](const QString &object) { return object == QLatin1String("MEMO2"); },
        [&buh, &nal](report::Report &, const report::PreparedObject &o) {
            if (o.name.toUpper() != QLatin1String("MEMO2"))
                return false;
            const int uchType = static_cast<int>(report::toInteger(assetRepGlobal(QStringLiteral("UchType"))));
            // Type 0 is tax accounting and other values are bookkeeping; the title below follows
            // the same test.
            TSQLListSimple &list = uchType == 0 ? nal : buh;
            bindDate(list, "SDATE", assetRepGlobal(QStringLiteral("ToDate")));
            list.ParamByName(QStringLiteral("UCHTYPE")).setValue(uchType);
            list.ParamByName(QStringLiteral("CDEQUIPKIND")).setValue(MemoLine(o, 0).toInt());
            // The firm comes from the session here, not from the clicked object as in the two wear
            // reports.
            list.ParamByName(QStringLiteral("CDCLIENTSELF")).setValue(detail::sessionFirm());
            list.ParamByName(QStringLiteral("MINCOST")).setValue(report::toNumber(assetRepGlobal("LowPrice")));
            list.ParamByName(QStringLiteral("SHOWLIQ")).setValue(report::toInteger(assetRepGlobal("ShowLiq")));
            list.ParamByName(QStringLiteral("CDSIGNINV")).setValue(report::toInteger(assetRepGlobal("cdSignInv")));
            list.Title =
                MemoLine(o, 1).toUpper()
                + (uchType == 0 ? QStringLiteral(" (налоговый учет)") : QStringLiteral(" (бухгалтерский учет)"));
            list.Show();
            return true;
        });
}

// Three lists over one procedure, whose last argument selects the figures: 0 receipts, 1 expenses,
// 2 the opening sum. Each has its own amount column, matching the object that was clicked.
void vedMoveAmDrill(TAssetReportModule &m)
{
    // arg() replaces only a percent sign followed by a digit, so the quoted '%' passes through to
    // the procedure unchanged and %1 becomes 0, 1 or 2.
    const QString sql =
        QStringLiteral("select * from i_vedmovam_detail(:DCURR, '%', :VCDBLNACC, :VCDTHINGGROUP, :VCDCLIENT, %1)");
    TSQLListSimple &in = detailList(m, QStringLiteral("DetailMovAmInQ"), sql.arg(0),
                                    {{"NAMED", "Инв.№", false},
                                     {"OBOZN", "Наименование", false},
                                     {"VSHOP", "Цех", false},
                                     {"VSUMAMDEDIN", "Приход"},
                                     {"VTHINGGROUP", "Аналитика", false},
                                     {"VDEBET", "Счет", false}},
                                    {QStringLiteral("VSUMAMDEDIN")});
    TSQLListSimple &out = detailList(m, QStringLiteral("DetailMovAmOutQ"), sql.arg(1),
                                     {{"NAMED", "Инв.№", false},
                                      {"OBOZN", "Наименование", false},
                                      {"VSHOP", "Цех", false},
                                      {"VSUMAMDEDOUT", "Расход"},
                                      {"VTHINGGROUP", "Аналитика", false},
                                      {"VDEBET", "Счет", false}},
                                     {QStringLiteral("VSUMAMDEDOUT")});
    TSQLListSimple &beg = detailList(m, QStringLiteral("DetailMovAmBegQ"), sql.arg(2),
                                     {{"CDMAIN", "Код", false},
                                      {"NAMED", "Инв.№", false},
                                      {"OBOZN", "Наименование", false},
                                      {"SUMAMBEG", "Сумма на нач.мес."},
                                      {"VDEBET", "Счет", false},
                                      {"VSHOP", "Цех", false},
                                      {"VTHINGGROUP", "Аналитика", false}},
                                     {QStringLiteral("SUMAMBEG")});
    m.SetDrillDown(
        m.Report(QStringLiteral("VedMovAmFR")),
        [](const QString &object) {
            // These names must agree with the branches of the click handler; an object listed in
            // only one place would look clickable and do nothing, or the reverse.
            return isOneOf(object, {"SUMAMDEDIN", "SUMAMDEDOUT", "SUMAMBEG"});
        },
        [&in, &out, &beg](report::Report &, const report::PreparedObject &o) {
            const QString name = o.name.toUpper();
            TSQLListSimple *list = nullptr;
            QString title;
            if (name == QLatin1String("SUMAMDEDIN")) {
                list = &in;
                title = QStringLiteral("Приход");
            } else if (name == QLatin1String("SUMAMDEDOUT")) {
                list = &out;
                title = QStringLiteral("Расход");
            } else if (name == QLatin1String("SUMAMBEG")) {
                list = &beg;
                title = QStringLiteral("Сумма на начало периода");
            } else {
                // Not one of the three figures: the click goes on to the report's former handler.
                return false;
            }
            bindDate(*list, "DCURR", assetRepGlobal(QStringLiteral("OnDate")));
            // The account is the card's text, not a number.
            list->ParamByName(QStringLiteral("VCDBLNACC")).setValue(MemoLine(o, 0));
            list->ParamByName(QStringLiteral("VCDTHINGGROUP")).setValue(MemoLine(o, 1).toInt());
            list->ParamByName(QStringLiteral("VCDCLIENT")).setValue(MemoLine(o, 2).toInt());
            list->Title = title;
            list->Show();
            return true;
        });
}

// Registers a call unless the name is taken. A name found already registered is neither replaced
// nor recorded, so UnregisterAssetReports leaves it with whoever added it.
void registerCall(const QString &name, std::function<QVariant(const QVariantList &)> body)
{
    views::TEntryPoints &points = views::TEntryPoints::instance();
    if (points.HasCall(name))
        return;
    points.RegisterCall(name, std::move(body));
    registeredEntries().append(name);
}

// The period, the current firm, its name and the kind, as most reports take them.
bool runPeriodKind(const char *file, const char *rep, const char *dlg, const char *firmName, int kind,
                   const QStringList &answerNames, const std::function<void(TAssetReportModule &)> &setUp = {})
{
    return runReport(QLatin1String(file), QLatin1String(rep), QLatin1String(dlg),
                     {QStringLiteral("FromDate"), QStringLiteral("ToDate"), QLatin1String(firmName),
                      QStringLiteral("ClientSelfGlb"), QStringLiteral("cdSignInv")},
                     {fromText(), toText(), detail::sessionFirm(), sessionFirmName(), kind}, answerNames, setUp);
}

// Builds the register's module at the first print and uses it again for later ones, so the report
// file is loaded once. UnregisterAssetReports releases it.
bool runPrintInvList(const QString &rep, const QString &dlg, QStringList names, QVariantList values,
                     const QStringList &answerNames)
{
    std::unique_ptr<TAssetReportModule> &module = printInvListDM();
    if (!module)
        module = std::make_unique<TAssetReportModule>(QStringLiteral("prn_inv_lst.xml"));
    return module->Preview(rep, dlg, std::move(names), std::move(values), answerNames);
}

// Calculates depreciation for one month over the assets of a firm and kind, after asking for the
// month. Returns false if the dialog is cancelled. Database errors pass to the caller, and the
// closing message is then not shown.
bool RunAmCalc(int firm, int kind)
{
    // The engine's globals a calculation dialog of the report engine reads.
    report::globalVariables().set(QStringLiteral("DateWear"), toText());
    report::globalVariables().set(QStringLiteral("cdClientSelf"), firm);
    report::globalVariables().set(QStringLiteral("cdSignInv"), kind);
    TAssetOperationDlg dialog(kind == 2 ? QStringLiteral("Обработка документов")
                                        : QStringLiteral("Начисление амортизации"));
    dialog.setObjectName(QStringLiteral("AmCalcDlgFR"));
    dialog.SetHeading(QStringLiteral("Месяц начисления:"));
    const QDate stop = assetRepPeriod(true);
    dialog.AddDate("DateWearE", QStringLiteral("Месяц"), QDate(stop.year(), stop.month(), 1));
    if (!RunOperationDialog(dialog))
        return false;
    const QDate chosen = dialog.DateOf("DateWearE");
    // The day is dropped: 17.03.2024 becomes 01.03.2024. The same date is sent as start and end,
    // so exactly one month is calculated.
    const QDate month(chosen.year(), chosen.month(), 1);
    detail::execSql(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE (:DTWEAR, :DTWEAREND, :CDMAIN, "
                                   ":CDSIGNINV, :CDCLIENTSELF)"),
                    {{QStringLiteral("DTWEAR"), month},
                     {QStringLiteral("DTWEAREND"), month},
                     {QStringLiteral("CDMAIN"), -1},
                     {QStringLiteral("CDSIGNINV"), kind},
                     {QStringLiteral("CDCLIENTSELF"), firm}});
    ui::DialogService::instance().MessageBox(QStringLiteral("Информация"),
                                             QStringLiteral("Амортизация за %1 начислена.").arg(SvodMonthText(month)),
                                             ui::MessageKind::Information, {ui::Button::Ok});
    return true;
}

// Previews the summary of fixed assets, by workshop for mode 0 and overall for other modes. The
// registered date form asks for the month, so the report gets no dialog of its own and no answers
// are remembered.
bool RunSvod(int mode)
{
    // The cast gives null when the form is not registered or is of another class; both end in the
    // error below.
    auto *form = qobject_cast<views::TEnterDateForm *>(shell::GetRegisteredForm(QStringLiteral("EnterDateForm")));
    if (!form)
        throw rtl::Error(QStringLiteral("Нет окна ввода даты"));
    form->SetTexts(mode == 0 ? QStringLiteral("Свод основных средств по цехам.\n\rМесяц, на первое число которого "
                                              "составляется отчет:")
                             : QStringLiteral("Свод основных средств.\n\rМесяц, на первое число которого "
                                              "составляется отчет:"),
                   QStringLiteral("Дата отчета"));
    double d1 = 0;
    double d2 = 0;
    // Execute fills both dates, but the summary needs only the first.
    if (!form->Execute(d1, d2))
        return false;
    const QDate chosen = rtl::dateOf(d1);
    const QDate month(chosen.year(), chosen.month(), 1);
    TAssetReportModule module(QStringLiteral("svod.xml"));
    report::Report &rep = module.Report(mode == 0 ? QStringLiteral("Report") : QStringLiteral("MainReport"));
    const QString monthText = SvodMonthText(month);
    // Taken before the new handler is set, so that names other than CurrentMonth are still
    // answered as before.
    const report::Report::ValueHandler next = rep.valueHandler();
    // Supplies the month in words when the report asks for CurrentMonth, in any letter case. The
    // text is captured by value, so the handler does not depend on the locals of this function.
    rep.setValueHandler([monthText, next](const QString &name, QVariant &value) {
        if (name.compare(QLatin1String("CurrentMonth"), Qt::CaseInsensitive) == 0) {
            value = monthText;
            return true;
        }
        return next ? next(name, value) : false;
    });
    // D1 is the first of the chosen month, D2 the month before and D3 the month after. For
    // 15.01.2024 they are 01.01.2024, 01.12.2023 and 01.02.2024.
    return report::PreviewReport(rep, nullptr,
                                 {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3"),
                                  QStringLiteral("ClientSelfGlb"), QStringLiteral("cdClientSelfGlb")},
                                 {assetRepDateText(month), assetRepDateText(month.addMonths(-1)),
                                  assetRepDateText(month.addMonths(1)), sessionFirmName(), detail::sessionFirm()});
}

} // namespace

// Returns one parameter line of a report object without its label: "cd=15" gives "15". Only the
// first equals sign counts, so "a=b=c" gives "b=c", and a line without one is returned whole. An
// index outside the list gives an empty string, which toInt() turns into 0.
QString MemoLine(const report::PreparedObject &object, int index)
{
    if (index < 0 || index >= object.params.size())
        return QString();
    const QString &line = object.params.at(index);
    const int eq = line.indexOf(QLatin1Char('='));
    return eq >= 0 ? line.mid(eq + 1) : line;
}

// Affects modules constructed afterwards. An empty function leaves the reports with the dialog
// handling they have by default.
void SetAssetReportDialogRunner(std::function<int(QDialog &)> runner)
{
    dialogRunner() = std::move(runner);
}

QString SvodMonthText(const QDate &month)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // The standalone form is the nominative, "март 2024"; the ordinary month name would be the
    // genitive used inside full dates. The locale is fixed to Russian, so the system's language
    // has no influence.
    return ru.standaloneMonthName(month.month(), QLocale::LongFormat).toLower() + QLatin1Char(' ')
           + QString::number(month.year());
}

// Loads a report file from the resources and connects it to the main database. Without the data
// module mainBase() throws, so a module cannot be created without a session. The file name also
// serves as the object name.
TAssetReportModule::TAssetReportModule(const QString &file, QObject *parent)
    : QObject(parent)
    , m_module(std::make_unique<report::Module>())
{
    ++g_liveModules;
    setObjectName(file);
    m_module->setQueryExecutor(std::make_shared<report::DataQueryExecutor>(detail::mainBase()));
    m_module->loadFile(QStringLiteral(":/assets/reports/") + file);
    // Comes after loading, because the reports that receive the runner do not exist until then.
    if (dialogRunner())
        for (report::Report *r : m_module->reports())
            r->setDialogRunner(dialogRunner());
}

TAssetReportModule::~TAssetReportModule()
{
    --g_liveModules;
}

// Number of modules alive; the register's shared module counts until UnregisterAssetReports resets
// it.
int TAssetReportModule::LiveCount()
{
    return g_liveModules;
}

// The first report whose name matches without regard to case. The reference belongs to the module
// and must not outlive it. Unlike List, a missing name throws.
report::Report &TAssetReportModule::Report(const QString &name) const
{
    for (report::Report *r : m_module->reports())
        if (r->name().compare(name, Qt::CaseInsensitive) == 0)
            return *r;
    throw rtl::Error(QStringLiteral("Нет отчета ") + name);
}

TSQLListSimple &TAssetReportModule::AddList(const QString &name)
{
    // The module is the parent, so the list is deleted with it and callers must not delete it.
    auto *list = new TSQLListSimple(this);
    list->setObjectName(name);
    return *list;
}

TSQLListSimple *TAssetReportModule::List(const QString &name) const
{
    // Searches only the module's own children, not deeper ones, and gives null when no list has
    // that name.
    return findChild<TSQLListSimple *>(name, Qt::FindDirectChildrenOnly);
}

// Puts the module's handlers in front of those the report already has. A handler that returns true
// ends the matter; false, or an empty function, lets the former one answer. Calling it twice on a
// report stacks the handlers, with the latest asked first.
void TAssetReportModule::SetDrillDown(report::Report &report, Hover hover, Click click)
{
    // What the report had answers the objects the module leaves alone.
    report::Report *r = &report;
    const report::Report::HoverHandler nextHover = report.mouseOverObjectHandler();
    const report::Report::ObjectHandler nextClick = report.objectClickHandler();
    report.setMouseOverObjectHandler([hover, nextHover](const report::PreparedObject &o) {
        // Hover receives the name in upper case, while click receives the object itself and has to
        // convert the name on its own.
        if (hover && hover(o.name.toUpper()))
            return true;
        return nextHover ? nextHover(o) : false;
    });
    report.setObjectClickHandler([click, nextClick, r](const report::PreparedObject &o) {
        if (click && click(*r, o))
            return;
        if (nextClick)
            nextClick(o);
    });
}

// Runs a report with the caller's variables followed by the dialog's remembered answers. names and
// values are taken by value because they are extended here, and they must be of equal length on
// entry. An empty dialogName means no dialog; an unknown one throws.
bool TAssetReportModule::Preview(const QString &reportName, const QString &dialogName, QStringList names,
                                 QVariantList values, const QStringList &answerNames)
{
    report::Report &rep = Report(reportName);
    report::Report *dialog = dialogName.isEmpty() ? nullptr : &Report(dialogName);
    QVariantMap &kept = answers()[dialogName];
    for (const QString &name : answerNames) {
        names << name;
        // The kept answer wins over the default. If the user entered 100 as LowPrice last time,
        // the dialog opens with 100 instead of 0.
        values << kept.value(name, assetRepDefault(name));
    }
    return report::PreviewReport(rep, dialog, names, values, [&kept, answerNames](report::Report &) {
        for (const QString &name : answerNames)
            if (report::globalVariables().contains(name))
                kept[name] = report::globalVariables().get(name);
    });
}

// Names of the report calls. The list is written out separately from RegisterAssetReports, so a
// call added there must be added here as well.
QStringList AssetReportEntries()
{
    return {QStringLiteral("RunAmGrKind"),      QStringLiteral("RunAmByKind"),    QStringLiteral("RunAmByAcc"),
            QStringLiteral("RunAmortMn"),       QStringLiteral("RunIntoOS"),      QStringLiteral("RunIntroOS"),
            QStringLiteral("RunVedMoveAm"),     QStringLiteral("RunNalRegAll"),   QStringLiteral("RunMovedOS"),
            QStringLiteral("RunNalReg02"),      QStringLiteral("RunNalReg00"),    QStringLiteral("RunNalReg0306"),
            QStringLiteral("RunSvod"),          QStringLiteral("RunAmCalc"),      QStringLiteral("PrintAvail"),
            QStringLiteral("PrintAvailA4"),     QStringLiteral("PrintInvBook"),   QStringLiteral("PrintAvailByGroup"),
            QStringLiteral("PrintAvailByKind"), QStringLiteral("PrintInventVed"), QStringLiteral("RunAmortNA"),
            QStringLiteral("ShowAverCostFR")};
}

// Publishes the report calls. The bodies are stored and run long after this function has returned,
// so they capture helpers and lists by value. They return the preview's result as a boolean;
// missing arguments count as 0.
void RegisterAssetReports()
{
    // Despite its name this holds two dialog answers, the price limit and the ShowLiq flag, which
    // several reports share.
    const QStringList dates{QStringLiteral("LowPrice"), QStringLiteral("ShowLiq")};
    registerCall(QStringLiteral("RunAmGrKind"), [dates](const QVariantList &a) {
        return QVariant(runPeriodKind("am_gr_kind.xml", "AmorByGroupNKindFR", "AmorByGroupNKindDLgFR", "cdClientSelf",
                                      kindArg(a), dates + QStringList{"cdOS_GroupRef", "cdEquipKind"}, &amGrKindDrill));
    });
    registerCall(QStringLiteral("RunAmByKind"), [dates](const QVariantList &a) {
        // The month's report: the period's stop only.
        return QVariant(runReport(QStringLiteral("am_by_kind.xml"), QStringLiteral("AmByKindFR"),
                                  QStringLiteral("AmByKindDlgFR"),
                                  {QStringLiteral("ToDate"), QStringLiteral("cdClientSelf"),
                                   QStringLiteral("ClientSelfGlb"), QStringLiteral("cdSignInv")},
                                  {toText(), detail::sessionFirm(), sessionFirmName(), kindArg(a)},
                                  dates + QStringList{"UchType"}, &amByKindDrill));
    });
    registerCall(QStringLiteral("RunAmByAcc"), [dates](const QVariantList &a) {
        return QVariant(runPeriodKind("am_by_acc.xml", "AmorByAccountFR", "AmorByAccountDlgFR", "cdClientSelf",
                                      kindArg(a), dates, &amByAccDrill));
    });
    registerCall(QStringLiteral("RunAmortMn"), [](const QVariantList &a) {
        return QVariant(
            runPeriodKind("amort_mn.xml", "AmortMnFR", "AmortMnDlgFR", "cdClientSelf", kindArg(a), {"ShowLiq"}));
    });
    registerCall(QStringLiteral("RunIntoOS"), [](const QVariantList &a) {
        return QVariant(
            runPeriodKind("into_os.xml", "IntoFR", "IntoDlgFR", "cdClientSelfGlb", kindArg(a), {"LowPrice"}));
    });
    registerCall(QStringLiteral("RunIntroOS"), [](const QVariantList &a) {
        return QVariant(
            runPeriodKind("intro_os.xml", "IntroFR", "IntroDlgFR", "cdClientSelf", kindArg(a), {"LowPrice"}));
    });
    // For reports that take the period and the firm but no asset kind; their arguments are
    // ignored.
    const auto firmPeriod = [](const char *file, const char *rep, const char *dlg, const char *firmVar,
                               const QStringList &answerNames,
                               const std::function<void(TAssetReportModule &)> &setUp = {}) {
        return runReport(QLatin1String(file), QLatin1String(rep), QLatin1String(dlg),
                         {QStringLiteral("FromDate"), QStringLiteral("ToDate"), QLatin1String(firmVar),
                          QStringLiteral("ClientSelfGlb")},
                         {fromText(), toText(), detail::sessionFirm(), sessionFirmName()}, answerNames, setUp);
    };
    registerCall(QStringLiteral("RunVedMoveAm"), [firmPeriod](const QVariantList &) {
        return QVariant(firmPeriod("ved_move_am.xml", "VedMovAmFR", "VedMovAmDlgFR", "cdClientSelfGlb", {"OnDate"},
                                   &vedMoveAmDrill));
    });
    registerCall(QStringLiteral("RunNalRegAll"), [firmPeriod](const QVariantList &) {
        return QVariant(firmPeriod("nal_reg_all.xml", "NalogRegAllFR", "NalogRegAllDlgFR", "cdClientSelfGlb", {}));
    });
    registerCall(QStringLiteral("RunMovedOS"), [firmPeriod](const QVariantList &) {
        return QVariant(firmPeriod("moved_os.xml", "MovedOSFR", "MovedOSDlgFR", "cdClientSelf", {}));
    });
    // The register reports take a single date, the end of the period. PAGE is passed only when a
    // page is given, which RunNalReg0306 does from its first argument.
    const auto nalReg = [](const char *file, const char *rep, const char *dlg, std::optional<int> page) {
        QStringList names{QStringLiteral("OnDate"), QStringLiteral("cdClientSelfGlb"), QStringLiteral("ClientSelfGlb")};
        QVariantList values{toText(), detail::sessionFirm(), sessionFirmName()};
        if (page) {
            names << QStringLiteral("PAGE");
            values << *page;
        }
        return runReport(QLatin1String(file), QLatin1String(rep), QLatin1String(dlg), names, values, {});
    };
    registerCall(QStringLiteral("RunNalReg02"), [nalReg](const QVariantList &) {
        return QVariant(nalReg("nal_reg02.xml", "NalReg02FR", "NalReg02DlgFR", std::nullopt));
    });
    registerCall(QStringLiteral("RunNalReg00"), [nalReg](const QVariantList &) {
        return QVariant(nalReg("nal_reg00.xml", "NalReg00FR", "NalRegDlg00FR", std::nullopt));
    });
    registerCall(QStringLiteral("RunNalReg0306"), [nalReg](const QVariantList &a) {
        return QVariant(nalReg("nal_reg0306.xml", "NalReg0306FR", "NalReg0306DlgFR", kindArg(a)));
    });
    // The first argument is the mode; without it the mode is 0, the summary by workshop.
    registerCall(QStringLiteral("RunSvod"), [](const QVariantList &a) { return QVariant(RunSvod(kindArg(a))); });
    registerCall(QStringLiteral("RunAmCalc"),
                 [](const QVariantList &a) { return QVariant(RunAmCalc(kindArg(a, 0), kindArg(a, 1))); });
    // Asks for a year as well: OnYear starts from the year in which the working period ends.
    registerCall(QStringLiteral("RunAmortNA"), [](const QVariantList &a) {
        return QVariant(runReport(QStringLiteral("amort_na.xml"), QStringLiteral("AmortNAFR"),
                                  QStringLiteral("AmortNADlgFR"),
                                  {QStringLiteral("cdClientSelf"), QStringLiteral("OnDate"),
                                   QStringLiteral("CLIENTSELFGLB"), QStringLiteral("cdSignInv")},
                                  {detail::sessionFirm(), toText(), sessionFirmName(), kindArg(a)}, {"OnYear"}));
    });
    registerCall(QStringLiteral("ShowAverCostFR"), [](const QVariantList &) {
        return QVariant(runReport(QStringLiteral("aver_cost.xml"), QStringLiteral("AverCostFR"),
                                  QStringLiteral("AverCostDlgFR"),
                                  {QStringLiteral("FromDate"), QStringLiteral("ToDate"),
                                   QStringLiteral("ClientSelfGlb"), QStringLiteral("cdClientSelfGlb")},
                                  {fromText(), toText(), sessionFirmName(), detail::sessionFirm()}, {}));
    });
    // The register's prints: the register's firm and kind.
    const QStringList availAnswers{QStringLiteral("LowPrice"), QStringLiteral("ShowLiq"), QStringLiteral("UchType")};
    // Builds the body for prints that take a date, firm and kind. The returned function keeps the
    // bare name pointers, so rep and dlg must be string literals, which live as long as the
    // program.
    const auto onDatePrint = [](const char *rep, const char *dlg, const QStringList &answerNames) {
        return [rep, dlg, answerNames](const QVariantList &a) {
            return QVariant(
                runPrintInvList(QLatin1String(rep), QLatin1String(dlg),
                                {QStringLiteral("OnDate"), QStringLiteral("cdClientSelf"), QStringLiteral("cdSignInv")},
                                {toText(), kindArg(a, 0), kindArg(a, 1)}, answerNames));
        };
    };
    registerCall(QStringLiteral("PrintAvail"), onDatePrint("AvailFR", "AvailDlgFR", availAnswers));
    registerCall(QStringLiteral("PrintAvailA4"),
                 onDatePrint("AvailFRA4", "AvailDlgFRA4", availAnswers + QStringList{"flDateIntro", "DateIntro"}));
    registerCall(QStringLiteral("PrintAvailByGroup"), onDatePrint("AvailByGroupFR", "AvailByGroupDlgFR", availAnswers));
    registerCall(QStringLiteral("PrintAvailByKind"), onDatePrint("AvailByKindFR", "AvailByKindDlgFR", {}));
    // Covers a period where the other register prints take one date, so it cannot use onDatePrint.
    registerCall(QStringLiteral("PrintInvBook"), [](const QVariantList &a) {
        return QVariant(runPrintInvList(QStringLiteral("InvBookFR"), QStringLiteral("InvBookDlgFR"),
                                        {QStringLiteral("FromDate"), QStringLiteral("ToDate"),
                                         QStringLiteral("cdClientSelf"), QStringLiteral("cdSignInv")},
                                        {fromText(), toText(), kindArg(a, 0), kindArg(a, 1)},
                                        {QStringLiteral("LowPrice")}));
    });
    registerCall(QStringLiteral("PrintInventVed"), [](const QVariantList &a) {
        // The sheet lists the register's firm's assets under that firm's name.
        const int firm = kindArg(a, 0);
        return QVariant(runPrintInvList(QStringLiteral("InventVedFR"), QStringLiteral("InventVedDlgFR"),
                                        {QStringLiteral("OnDate"), QStringLiteral("cdClientSelf"),
                                         QStringLiteral("ClientSelf"), QStringLiteral("cdSignInv")},
                                        {toText(), firm, detail::firmName(firm), kindArg(a, 1)}, {}));
    });
}

// Undoes RegisterAssetReports and frees what the reports kept. Afterwards registration can be
// repeated, because registerCall no longer finds the names taken.
void UnregisterAssetReports()
{
    views::TEntryPoints &points = views::TEntryPoints::instance();
    for (const QString &name : registeredEntries())
        points.Unregister(name);
    // Cleared only after the loop, which needs the names. The calls are gone before the module is
    // released, so none of them can create it again.
    registeredEntries().clear();
    printInvListDM().reset();
    answers().clear();
}

} // namespace assets
