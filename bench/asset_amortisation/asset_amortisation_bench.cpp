// Twelve months of depreciation of 5 000 fixed assets of one firm written by
// WEAR_CALCULATEANDUPDATE, against one INSERT … SELECT writing the same
// history rows (the floor); then the amortisation sheet by groups and kinds
// prepared to its last page, against fetching its procedure's rows (the
// floor). The assets carry no business operation, so the calculation writes
// the history alone, as the floor does. Each figure's path and floor take
// turns in rounds; the figure is the median of the rounds' ratios.
// Ends with: RESULT calc_vs_insert=… sheet_vs_fetch=…
#include "bench/support/bench_support.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/report/data_query_executor.h"
#include "platform/report/module.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/report/variables.h"
#include "tests/support/temporary_database.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

// The filling block makes cdMain 500000 to 504999, and the deletes, counts and the floor's insert
// find these assets by cdMain >= 500000, not by this number. Twelve months of them are 60 000
// history rows.
constexpr int Assets = 5000;
constexpr int Firm = 1010;
constexpr int Department = 4032;
// An odd number of rounds has a middle ratio for the median.
constexpr int CalcRounds = 7;
constexpr int SheetRounds = 7;

// First column of the first row as an integer. An empty result gives 0, which a caller can't tell
// from a counted zero.
int amortScalar(data::Connection &db, const QString &sql)
{
    data::Query q(db);
    q.setSQL(sql);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
}

// The year's rows go; they are read once here, untimed, so that the engine
// collects them now rather than in the next timed path's look-ups.
void clearYear(data::Connection &db, int year)
{
    // The delete has a transaction of its own, which ends before the count below: the engine can
    // collect a deleted row only once its delete is committed.
    db.StartTransaction();
    db.ExecSQL(QStringLiteral("delete from EquipCostList where CostDate between '%1-01-01' and '%1-12-31' and cdMain "
                              ">= 500000")
                   .arg(year));
    db.Commit();
    amortScalar(db, QStringLiteral("select count(*) from EquipCostList"));
}

// From and to are the first days of January and December, so one call covers twelve months.
// Building the query, starting the transaction and committing all fall inside the caller's clock,
// and insertYear likewise commits inside its own.
void calculate(data::Connection &db, int year)
{
    data::Query q(db);
    q.setSQL(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE (:F, :T, -1, 0, %1)").arg(Firm));
    q.ParamByName(QStringLiteral("F")).setValue(QDate(year, 1, 1));
    q.ParamByName(QStringLiteral("T")).setValue(QDate(year, 12, 1));
    db.StartTransaction();
    q.ExecSQL();
    db.Commit();
}

// The same rows at once: each asset's straight-line month, accumulated.
void insertYear(data::Connection &db, int year)
{
    // The cross join with M, whose N runs from 0 to 11, turns each asset into twelve rows. N = 2
    // gives 1 March and an accumulated wear of three months. The month's amount is rounded before
    // it is multiplied by N + 1, so the accumulated sum is an exact multiple of the month's.
    db.StartTransaction();
    db.ExecSQL(
        QStringLiteral(
            "insert into EquipCostList (cdEquipCost, cdMain, CostDate, CostBalans, SumAm, SumAmDed, Old_SumAmDed, "
            "CostRest, Wear, SumAm_BU, CostRest_BU, Wear_BU, cdClient, cdClientMAF, cdEconomy, cdDocum, cdBlnAcc, "
            "Kind_Credit, cdOS_Group, RunMonth, RunAll, StateNum, UsefullTimeInMonths) "
            "select gen_id(GEN_EQUIPCOSTLIST, 1), E.cdMain, dateadd(M.N month to cast('%1-01-01' as timestamp)), "
            "E.CostBalans, round(E.CostBalans / E.UsefullTimeInMonths, 2), "
            "round(E.CostBalans / E.UsefullTimeInMonths, 2) * (M.N + 1), "
            "round(E.CostBalans / E.UsefullTimeInMonths, 2) * (M.N + 1), "
            "E.CostBalans - round(E.CostBalans / E.UsefullTimeInMonths, 2) * (M.N + 1), "
            "round(E.CostBalans / E.UsefullTimeInMonths, 2) * (M.N + 1), round(E.CostBalans / E.UsefullTimeInMonths, "
            "2), "
            "E.CostBalans - round(E.CostBalans / E.UsefullTimeInMonths, 2) * (M.N + 1), "
            "round(E.CostBalans / E.UsefullTimeInMonths, 2) * (M.N + 1), E.cdClient, E.cdClientMAF, 0, 0, E.cdBlnAcc, "
            "E.Kind_Credit, E.cdOS_GroupRef, 0, 0, E.StateNum, E.UsefullTimeInMonths "
            "from EquipRef E cross join (select 0 as N from rdb$database union all select 1 from rdb$database "
            "union all select 2 from rdb$database union all select 3 from rdb$database union all select 4 from "
            "rdb$database union all select 5 from rdb$database union all select 6 from rdb$database union all "
            "select 7 from rdb$database union all select 8 from rdb$database union all select 9 from rdb$database "
            "union all select 10 from rdb$database union all select 11 from rdb$database) M "
            "where E.cdMain >= 500000")
            .arg(year));
    db.Commit();
}

// The firm is fixed in the text, while the two dates stay parameters that fetchSheet binds for its
// year.
const QString kSheet =
    QStringLiteral("select * from SELECT_VED_WEAR_LIST(:FROMDATE, :TODATE, %1, 1, 1, 0, -1, -1, '', 0, 0)").arg(Firm);

// Walks to Eof so that every row is fetched, not only the first. No field is read, which keeps
// this the bare cost of the procedure and its fetch.
int fetchSheet(data::Connection &db, int year)
{
    data::Query q(db);
    q.setSQL(kSheet);
    q.ParamByName(QStringLiteral("FROMDATE")).setValue(QDate(year, 1, 1));
    q.ParamByName(QStringLiteral("TODATE")).setValue(QDate(year, 12, 31));
    q.Open();
    int rows = 0;
    for (; !q.Eof(); q.Next())
        ++rows;
    return rows;
}

// Gives the page count, or -1 when the template can't be opened, the report fails to prepare or no
// report has the expected name; main turns -1 into a failing exit code. The caller times the whole
// function, so reading and loading the template count towards the sheet's figure.
int prepareSheet(data::Connection &db, int year)
{
    report::Module module;
    module.setQueryExecutor(std::make_shared<report::DataQueryExecutor>(db));
    // The dialog page's controls belong to the program's report subsystem;
    // the sheet itself is what is timed.
    QFile file(QStringLiteral(ERP_ASSET_SHEET));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray body = file.readAll();
    // The dialog page is cut out of the template's text before loading. The end is searched for
    // from the start tag on, so it is the first closing tag after it; if either tag is missing the
    // body stays whole.
    const qsizetype from = body.indexOf("<report name=\"AmorByGroupNKindDLgFR\"");
    const qsizetype to = body.indexOf("</report>", from);
    // sizeof counts the terminating zero, hence the - 1: the closing tag is 9 bytes. With from =
    // 100 and to = 400 the cut is 400 + 9 - 100 = 309 bytes, up to and including the tag.
    if (from >= 0 && to > from)
        body.remove(from, to + int(sizeof("</report>")) - 1 - from);
    module.load(body);
    report::Variables &g = report::globalVariables();
    // The variables are global and outlive the module, so those of the previous round are dropped
    // before this one's are set.
    g.clear();
    // The dates go in as day.month.year text, unlike the QDate values fetchSheet binds.
    g.set(QStringLiteral("FromDate"), QStringLiteral("01.01.%1").arg(year));
    g.set(QStringLiteral("ToDate"), QStringLiteral("31.12.%1").arg(year));
    g.set(QStringLiteral("cdClientSelf"), Firm);
    g.set(QStringLiteral("ClientSelfGlb"), QStringLiteral("ООО «Ромашка»"));
    g.set(QStringLiteral("cdSignInv"), 0);
    for (const char *name : {"LowPrice", "ShowLiq", "cdOS_GroupRef", "cdEquipKind"})
        g.set(QLatin1String(name), 0);
    for (report::Report *r : module.reports())
        if (r->name() == QLatin1String("AmorByGroupNKindFR")) {
            if (!r->prepare())
                return -1;
            // The count is taken here because the module, and the prepared pages with it, is local
            // to this call.
            return r->preparedReport().pageCount();
        }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    // The sheet lays its texts out with fonts.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Qt picks its platform plugin while this object is built, so the variable has to be set
    // before it. A platform already named in the environment is kept.
    QGuiApplication app(argc, argv);
    // Declared before the connection and so destroyed after it: the connection goes first, then
    // the database it was open on.
    support::TemporaryDatabase copy;
    data::Connection db;
    data::ConnectionParams params;
    params.database = copy.path();
    db.setParams(params);
    db.Open();
    // 5 000 machines of ООО «Ромашка» in eight groups and kinds.
    db.ExecSQL(
        QStringLiteral("execute block as declare i integer = 0; declare k integer; begin while (i < %1) do begin "
                       "k = 500000 + :i; "
                       "insert into mainref (cdmain, main, obozn, named, cdsign, cdmsh) values "
                       "(:k, 'Станок ' || :i, 'Станок ' || :i, 'АА-' || lpad(:i, 6, '0'), 245, 796); "
                       "insert into equipref (cdmain, cdsigninv, cdclient, cdamor, costbalans, cost_virgin, "
                       "usefulltimeinmonths, dateintro, cdeconomy, cdblnacc, iscalculated, iscalculated_nu, "
                       "cdos_groupref, cdequipkind) values "
                       "(:k, 0, %2, 2, 12000 + mod(:i, 900) * 10, 12000 + mod(:i, 900) * 10, 84, '2020-01-01', 0, "
                       "'01', 'Y', 'Y', 1 + mod(:i, 2), 1 + mod(:i, 4)); i = i + 1; end end")
            .arg(Assets)
            .arg(Department));

    // A run in 2026 works on 2028. This one value goes to the calculation, the floor and the
    // sheet, so all of them cover the same twelve months.
    const int year = QDate::currentDate().year() + 2;
    // The same condition as the delete in clearYear, so the count takes in just the rows written
    // since the last clearing.
    const QString yearRows =
        QStringLiteral("select count(*) from EquipCostList where CostDate between '%1-01-01' and '%1-12-31' and cdMain "
                       ">= 500000")
            .arg(year);
    int calcRows = 0;
    int insertRows = 0;
    const bench::Ratio calc = bench::interleavedRatio(
        CalcRounds,
        [&] {
            // Clearing and counting stay outside the clock; only the calculation itself is timed.
            clearYear(db, year);
            const double ns = bench::nanoseconds([&] { calculate(db, year); });
            calcRows = amortScalar(db, yearRows);
            return ns;
        },
        [&] {
            // The floor clears the year too, or the rows of the path before it would still be
            // there and be counted with its own.
            clearYear(db, year);
            const double ns = bench::nanoseconds([&] { insertYear(db, year); });
            insertRows = amortScalar(db, yearRows);
            return ns;
        });
    // The sheet reads the calculation's rows.
    clearYear(db, year);
    // Run once, untimed. The rows stay for all the sheet's rounds, as nothing after this clears
    // the year.
    calculate(db, year);
    int rows = 0;
    int pages = 0;
    const bench::Ratio sheet = bench::interleavedRatio(
        SheetRounds, [&] { return bench::nanoseconds([&] { pages = prepareSheet(db, year); }); },
        [&] { return bench::nanoseconds([&] { rows = fetchSheet(db, year); }); });
    std::printf("%d assets, 12 months: calculation %d rows, insert-select %d rows; sheet %d pages of %d rows\n", Assets,
                calcRows, insertRows, pages, rows);
    bench::printRatio("calc_vs_insert", calc, "calculation", "insert-select");
    bench::printRatio("sheet_vs_fetch", sheet, "sheet", "its rows fetched");
    std::printf("RESULT calc_vs_insert=%.2f sheet_vs_fetch=%.2f\n", calc.median, sheet.median);
    // The run succeeds when both paths wrote equally many rows in their last round and the sheet
    // had at least one page. The ratios themselves are not judged.
    return calcRows == insertRows && pages > 0 ? 0 : 1;
}
