// The whole-firm payroll calculation on generated firms of 1 000 and 10 000
// employees in 10 subdivisions (salary, per-cent premium, advance and
// deduction lines, a base calendar): the full run, each replacing the
// rows of the one before, timed per employee; against the floor, the same
// number of PayRoll rows written by one prepared insert each after one
// select of the lines, in one transaction. The floor and both runs take
// turns in rounds (the floor first in even rounds, last in odd ones); the
// figures are the medians of the rounds' ratios.
// Ends with: RESULT run_vs_floor=… flat_10k_vs_1k=… ms_per_employee=…
#include "bench/support/bench_support.h"
#include "payroll/payroll_run.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "tests/support/temporary_database.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Generates two firms that differ in size, runs the payroll once on each to create their rows,
// then times further runs and the floor round by round. The number of rows from the large firm's
// first run sets how many the floor inserts. Every round must leave the tables as it found them: a
// run replaces its firm's rows and the floor rolls its own back, and the row counts are compared
// at the end to check this. A failed run comes back as a negative time, and main then stops with
// 1.
constexpr int kSubdivisions = 10;
// Main inserts this kind of pay before the firms are made, because their deduction lines refer to
// it.
constexpr int kDeductionKind = 950001;
constexpr int kRounds = 5;

// The firm's key is also the base of its other keys: subdivisions at +1 to +10, employees from
// +100, and documents at +122, +1000, +1004 and +1016 in a table of their own.
struct PayrollCalcFirm
{
    int firm = 0;
    int employees = 0;
};

// Runs a statement; a failure names it.
void payrollExec(data::Connection &db, const QString &sql)
{
    try {
        db.ExecSQL(sql);
    } catch (const std::exception &error) {
        // The bare rethrow keeps the exception's own type; the caller still sees the failure.
        std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(sql), error.what());
        throw;
    }
}

// A firm with its subdivisions, employees, moves and lines of the period.
PayrollCalcFirm makePayrollFirm(data::Connection &db, int firm, int employees, int period)
{
    // One transaction for the whole firm, so an error part way commits nothing. Employees go round
    // the subdivisions: in firm 960000 employee 0 is 960100 in subdivision 960001, and employee 10
    // is back in 960001. Each gets four lines, numbered on from the highest key present, so the
    // second firm's lines follow the first's.
    db.StartTransaction();
    payrollExec(db,
                QStringLiteral("insert into ClientRef (cdClient, Client, ClientShort, cdSignClient, cdClientParent) "
                               "values (%1, 'Фирма %1', 'Фирма %1', 3, 1004)")
                    .arg(firm));
    payrollExec(db, QStringLiteral("insert into OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF) "
                                   "values ('ZOBRAN', 'Display_Modes', 'CALC_PAYROLL', '1', %1)")
                        .arg(firm));
    payrollExec(db,
                QStringLiteral("insert into CalendarRef (cdCalendar, Name, cdClientSelf, CalendarYear, BaseCalendar) "
                               "values (%1, 'Календарь', %1, 2029, 1)")
                    .arg(firm));
    // The calendar makes its days itself.
    for (int i = 1; i <= kSubdivisions; ++i)
        payrollExec(db, QStringLiteral("insert into ClientRef (cdClient, Client, ClientShort, cdSignClient, "
                                       "cdClientParent) values (%1, 'Цех %2', 'Цех %2', 4, %3)")
                            .arg(firm + i)
                            .arg(i)
                            .arg(firm));
    // The number is both the document's kind and its offset from the firm's key, so 1004 in firm
    // 960000 becomes document 961004. The employees' lines below name these keys, so the documents
    // go in first.
    for (const int doc : {1000, 1004, 1016, 122})
        payrollExec(db,
                    QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                                   "cdClientSelf, cdPeriod, Options) values (%1, %2, 0, '1', '2029-03-01', %3, %4, 0)")
                        .arg(firm + doc)
                        .arg(doc)
                        .arg(firm)
                        .arg(period));
    // Salary, a per-cent premium, the advance and a deduction for everyone.
    payrollExec(
        db,
        QStringLiteral(
            "execute block as declare i integer = 0; declare e integer; declare w integer; declare l integer; "
            "begin l = (select max(cdClientDoc) from ClientDocList) + 1; while (i < %2) do begin "
            "e = %1 + 100 + :i; w = %1 + 1 + mod(:i, %3); "
            "insert into ClientRef (cdClient, Client, cdSignClient, cdClientParent) values (:e, 'Сотрудник ' || :i, "
            "1, %1); "
            "execute statement ('insert into EmployeeMove (cdEmployeeMove, cdClient, cdClientSelf, "
            "cdEmployeeMoveType, DateStart, cdClientWhere, Tarif, TabNom) values (?, ?, ?, 1, ''2029-01-01'', ?, "
            "30000, ?)') (:e, :e, %1, :w, :i); "
            "insert into ClientDocList (cdClientDoc, cdDocum, cdSignDocum, cdClient, cdValType, ValueDP, cdKindOfPay, "
            "cdPeriod, cdClientSelf) values (:l, %1 + 1000, 1000, :e, 1, 30000, 1, %4, :w); "
            "insert into ClientDocList (cdClientDoc, cdDocum, cdSignDocum, cdClient, cdValType, ValueDP, cdKindOfPay, "
            "cdPeriod, cdClientSelf) values (:l + 1, %1 + 1004, 1004, :e, 0, 20, 175, %4, :w); "
            "insert into ClientDocList (cdClientDoc, cdDocum, cdSignDocum, cdClient, cdValType, ValueDP, cdKindOfPay, "
            "cdPeriod, cdClientSelf) values (:l + 2, %1 + 1016, 1016, :e, 1, 10000, 2, %4, :w); "
            "insert into ClientDocList (cdClientDoc, cdDocum, cdSignDocum, cdClient, cdValType, ValueDP, cdKindOfPay, "
            "cdPeriod, cdClientSelf) values (:l + 3, %1 + 122, 122, :e, 1, 500, %5, %4, :w); "
            "l = l + 4; i = i + 1; end end")
            .arg(firm)
            .arg(employees)
            .arg(kSubdivisions)
            .arg(period)
            .arg(kDeductionKind));
    db.Commit();
    return {firm, employees};
}

// Used twice: to size the floor, and to check at the end that no round added or lost rows.
int payRows(data::Connection &db, int firm, int period)
{
    data::Query q(db);
    q.setSQL(QStringLiteral("select count(*) from PayRoll where cdClientFirm = :F and cdPeriod = :P"));
    q.ParamByName(QStringLiteral("F")).setAsInteger(firm);
    q.ParamByName(QStringLiteral("P")).setAsInteger(period);
    q.Open();
    return q.Fields(0)->AsInteger();
}

// What a round leaves behind (the rows a run replaced, the floor's rows
// rolled back) is collected here, untimed, rather than by the next path
// that reads the table.
void payrollSweep(data::Connection &db)
{
    for (const char *table : {"PayRoll", "PayRoll_Hours"}) {
        data::Query q(db);
        // Firebird keeps no stored row count, so this visits every record, and the visit is what
        // clears old versions. The number itself is not used.
        q.setSQL(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        q.Open();
        q.Close();
    }
}

// One full run in nanoseconds, its commit included; -1 when it failed.
double payrollRun(data::Connection &db, const PayrollCalcFirm &f, int period)
{
    // Outside the timed part, as is building the run object.
    payrollSweep(db);
    payroll::TPayrollRun run(db);
    payroll::PayrollRunResult result;
    const double ns = bench::nanoseconds([&] { result = run.Run({f.firm, period, QDate(2029, 3, 1), 0, 2}); });
    // The time counts only if the run committed; no real duration is negative, so callers test for
    // less than zero.
    if (!result.committed) {
        std::printf("run failed: %s\n", qPrintable(result.error));
        return -1;
    }
    return ns;
}

// One select of the lines, then the rows one prepared insert each, in
// nanoseconds; rolled back so that the run's rows stay as they are.
double payrollFloor(data::Connection &db, const PayrollCalcFirm &f, int period, int rows)
{
    payrollSweep(db);
    // Started after the sweep; from here the transaction start, the select, the prepare and the
    // inserts are all counted.
    const auto t0 = std::chrono::steady_clock::now();
    db.StartTransaction();
    data::Query lines(db);
    lines.setSQL(QStringLiteral("select L.cdClientDoc, L.cdClient, L.cdClientSelf, L.cdKindOfPay, L.ValueDP from "
                                "ClientDocList L join DocumRef D on D.cdDocum = L.cdDocum where D.cdClientSelf = "
                                ":F and L.cdPeriod = :P"));
    lines.ParamByName(QStringLiteral("F")).setAsInteger(f.firm);
    lines.ParamByName(QStringLiteral("P")).setAsInteger(period);
    lines.Open();
    // The members follow the order of the selected columns, since each row is filled in by
    // position.
    struct Line
    {
        int doc, employee, dept, kind;
        double value;
    };
    std::vector<Line> all;
    for (; !lines.Eof(); lines.Next())
        all.push_back({lines.Fields(0)->AsInteger(), lines.Fields(1)->AsInteger(), lines.Fields(2)->AsInteger(),
                       lines.Fields(3)->AsInteger(), lines.Fields(4)->AsFloat()});
    lines.Close();
    data::Query insert(db);
    insert.setSQL(QStringLiteral(
        "insert into PayRoll (cdPayRoll, cdDocum, cdPeriod, cdClientSelf, cdClientFirm, cdClient, cdKindOfPay, "
        "cdClientDoc, DateStart, DateStop, SummaPay) values (gen_id(GEN_PAYROLL, 1), 0, :P, :D, :F, :E, :K, "
        ":L, '2029-03-01', '2029-03-31', :S)"));
    insert.Prepare();
    for (int i = 0; i < rows; ++i) {
        const Line &l = all[std::size_t(i) % all.size()];
        insert.ParamByName(QStringLiteral("P")).setAsInteger(period);
        insert.ParamByName(QStringLiteral("D")).setAsInteger(l.dept);
        insert.ParamByName(QStringLiteral("F")).setAsInteger(f.firm);
        insert.ParamByName(QStringLiteral("E")).setAsInteger(l.employee);
        insert.ParamByName(QStringLiteral("K")).setAsInteger(l.kind);
        insert.ParamByName(QStringLiteral("L")).setAsInteger(l.doc);
        // The line's value is written as it stands, so a 20 per cent premium goes in as 20: the
        // floor calculates nothing.
        insert.ParamByName(QStringLiteral("S")).setAsFloat(l.value);
        insert.ExecSQL();
    }
    // Read before the rollback, so undoing the rows is not counted.
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    db.Rollback();
    return ns;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    support::TemporaryDatabase copy;
    data::Connection db;
    data::ConnectionParams params;
    params.database = copy.path();
    db.setParams(params);
    db.Open();
    payrollExec(db,
                QStringLiteral("insert into KindOfPayRef (cdKindOfPay, Name, CodePay, cdTypeOfPay, cdPayCalcMethod, "
                               "CalcOrder, cdValType, Round_To_Digits, cdTypeSumm, cdWhen) values (%1, 'Удержание', "
                               "'950', 0, 0, 8, 1, 2, 0, 0)")
                    .arg(kDeductionKind));
    data::Query q(db);
    // The period is found by its first day, the same date the documents and the run use.
    q.setSQL(QStringLiteral("select cdPeriod from PeriodRef where FromDate = '2029-03-01'"));
    q.Open();
    const int period = q.Fields(0)->AsInteger();
    q.Close();

    // An unset, non-numeric, zero or negative variable gives the default. The printed names keep
    // 10k and 1k whatever sizes are set.
    const int small = qEnvironmentVariableIntValue("ERP_BENCH_PAYROLL_SMALL") > 0
                          ? qEnvironmentVariableIntValue("ERP_BENCH_PAYROLL_SMALL")
                          : 1000;
    const int large = qEnvironmentVariableIntValue("ERP_BENCH_PAYROLL_LARGE") > 0
                          ? qEnvironmentVariableIntValue("ERP_BENCH_PAYROLL_LARGE")
                          : 10000;
    // The firms' bases are 10 000 apart and employees start at +100, so the small firm has room
    // for 9 900 employees before its keys reach the large one's.
    const PayrollCalcFirm a = makePayrollFirm(db, 960000, small, period);
    const PayrollCalcFirm b = makePayrollFirm(db, 970000, large, period);
    // The first runs make the rows every later run replaces.
    if (payrollRun(db, a, period) < 0 || payrollRun(db, b, period) < 0)
        return 1;
    const int rowsA = payRows(db, a.firm, period);
    const int rowsB = payRows(db, b.firm, period);
    std::vector<double> runsA, runsB, floors;
    const bool traceRounds = std::getenv("ERP_BENCH_ROUNDS") != nullptr;
    for (int round = 0; round < kRounds; ++round) {
        double runA = 0;
        double runB = 0;
        double floorB = 0;
        // The two orders mirror each other, with the large run always in the middle, next to both
        // figures it is compared with.
        if (round % 2 == 0) {
            floorB = payrollFloor(db, b, period, rowsB);
            runB = payrollRun(db, b, period);
            runA = payrollRun(db, a, period);
        } else {
            runA = payrollRun(db, a, period);
            runB = payrollRun(db, b, period);
            floorB = payrollFloor(db, b, period, rowsB);
        }
        // Tested before anything is stored, so a failed run's -1 never gets into the ratios.
        if (runA < 0 || runB < 0)
            return 1;
        if (traceRounds)
            std::printf("  round %d: %d employees %.2f s, %d employees %.2f s, floor %.2f s\n", round + 1, a.employees,
                        runA / 1e9, b.employees, runB / 1e9, floorB / 1e9);
        // Runs are kept per employee, the floor as a whole; the same index in each vector means
        // the same round, which the pairing relies on.
        runsA.push_back(runA / a.employees);
        runsB.push_back(runB / b.employees);
        floors.push_back(floorB);
    }
    // An equal count shows that the runs replaced their rows instead of adding to them, and that
    // the floor's rows are gone.
    if (payRows(db, a.firm, period) != rowsA || payRows(db, b.firm, period) != rowsB) {
        std::printf("a run left other rows than the first\n");
        return 1;
    }
    // The floor covers all of the large firm's rows, so the time per employee is multiplied back:
    // 1 ms each for 10 000 employees is 10 s.
    std::vector<double> wholeB;
    for (const double perEmployee : runsB)
        wholeB.push_back(perEmployee * b.employees);
    const bench::Ratio vsFloor = bench::pairedRatio(wholeB, floors);
    const bench::Ratio flat = bench::pairedRatio(runsB, runsA);
    std::printf("%d employees: %d rows; %d employees: %d rows\n", a.employees, rowsA, b.employees, rowsB);
    bench::printRatio("run_vs_floor", vsFloor, "run", "floor");
    bench::printRatio("flat_10k_vs_1k", flat, "large run per employee", "small run per employee");
    std::printf("RESULT run_vs_floor=%.2f flat_10k_vs_1k=%.2f ms_per_employee=%.3f\n", vsFloor.median, flat.median,
                vsFloor.measuredNs / b.employees / 1e6);
    return 0;
}
