// The monthly wear list over 20 000 assets with a year of history each:
// REPORT_WEAR_MONTH for one month, every row fetched, against the floor, a
// plain select of that month's history rows joined to their cards with the
// same conditions.
// Ends with: RESULT procedure_vs_select=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "shell/services/drug_data_module.h"
#include "tests/support/temporary_database.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Adds 20 000 assets with twelve monthly history rows each to a copy of the demo database, then
// times two queries for June 2026. Both go through fetchAll, which counts the rows, and both are
// given the same firm. The ratio shows what the procedure costs on top of the plain select, and
// the exit code checks that it returned no fewer rows.
constexpr int Assets = 20000;
constexpr int Months = 12;
constexpr int Rounds = 5;
constexpr int Firm = 1010;

// Of each new asset's twelve history rows only the one dated 2026-06-01 matches. The generated
// data meets the other conditions too: cdSignInv is 0, CostBalans 10000 and SumAm_BU 119.05.
const QString FloorSelect = QStringLiteral(
    "select E.cdMain, R.Obozn, R.Named, H.SumAm_BU, H.CostRest_BU, H.CostBalans, E.CodeOKOF, E.DateIntro, "
    "E.Coefficient, E.cdClient, C.Client from EquipCostList H join EquipRef E on E.cdMain = H.cdMain "
    "join MainRef R on R.cdMain = E.cdMain left join ClientRef C on C.cdClient = E.cdClient "
    "where H.CostDate = '2026-06-01' and E.cdSignInv = 0 and E.cdClientSelf = %1 and H.CostBalans > 0 "
    "and H.SumAm_BU <> 0 order by R.Named");

// Builds a new query on each call, so setting up the statement is part of every timed run. It
// counts the rows without reading their values.
int fetchAll(data::Connection &db, const QString &sql)
{
    data::Query q(db);
    q.setSQL(sql);
    q.Open();
    int rows = 0;
    for (; !q.Eof(); q.Next())
        ++rows;
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    // Asset i gets the key 400000 + i in both card tables before its history refers to it. Month m
    // is counted from January 2026, so m = 5 gives 2026-06-01 with 10000 - 119.05 * 6 = 9285.70
    // left; 119.05 is 10000 / 84 rounded. The args fill the markers by number, not by place:
    // assets, months, firm.
    db.ExecSQL(
        QStringLiteral(
            "execute block as declare i integer = 0; declare m integer; declare k integer; begin "
            "while (i < %1) do begin k = 400000 + :i; "
            "insert into mainref (cdmain, main, obozn, named, cdsign, cdmsh) values "
            "(:k, 'Станок ' || :i, 'Станок ' || :i, 'ИН-' || lpad(:i, 6, '0'), 245, 796); "
            "insert into equipref (cdmain, cdsigninv, cdclientself, cdclient, cdamor, costbalans, "
            "cost_virgin, usefulltimeinmonths, dateintro) values (:k, 0, %3, 4032, 2, 10000 + mod(:i, 900), "
            "10000 + mod(:i, 900), 84, '2024-01-01'); "
            "m = 0; while (m < %2) do begin "
            "insert into equipcostlist (cdequipcost, cdmain, costdate, costbalans, sumam, sumam_bu, "
            "costrest_bu) values (gen_id(gen_equipcostlist, 1), :k, dateadd(:m month to cast('2026-01-01' as date)), "
            "10000, 119.05, 119.05, 10000 - 119.05 * (:m + 1)); m = m + 1; end "
            "i = i + 1; end end")
            .arg(Assets)
            .arg(Months)
            .arg(Firm));

    int floorRows = 0;
    const double floor = bench::bestNanoseconds(Rounds, [&] { floorRows = fetchAll(db, FloorSelect.arg(Firm)); });
    int rows = 0;
    const double procedure = bench::bestNanoseconds(Rounds, [&] {
        // The procedure is given a day in mid-June, while the floor select names the first of the
        // month, the date the history rows carry.
        rows = fetchAll(db, QStringLiteral("select * from Report_Wear_Month ('2026-06-15', %1, 0, 0, 0)").arg(Firm));
    });
    std::printf("floor: %d rows in %.1f ms; procedure: %d rows in %.1f ms\n", floorRows, floor / 1e6, rows,
                procedure / 1e6);
    std::printf("RESULT procedure_vs_select=%.2f\n", procedure / floor);
    // With a floor of 20 000 rows, 19 999 from the procedure fail the run; so does an empty
    // result, even when the floor is empty too.
    return rows >= floorRows && rows > 0 ? 0 : 1;
}
