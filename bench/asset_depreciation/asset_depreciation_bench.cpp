// A month of depreciation of 10 000 fixed assets of one firm: the history
// month, the firm's depreciation document, an operation per asset and its
// postings, written by WEAR_CALCULATEANDUPDATE, against the same rows put in
// by prepared data::Query inserts in one transaction (the floor: the history
// row and the operation, whose postings the table's own trigger writes, and
// the document's balance recounted once at the end, as the calculation does).
// Each run takes a month of its own that has no history yet, the raw one and
// the calculation in turn, so both find the same earlier months.
// Ends with: RESULT calc_vs_raw=…
#include "bench/support/bench_support.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "tests/support/temporary_database.h"

#include <QCoreApplication>
#include <QDate>

#include <cmath>
#include <cstdio>

namespace {

// Sets both the number of machines created and, with 1000 to spare, the size of the key block
// insertRaw reserves.
constexpr int Assets = 10000;
// Each round uses up two months, one for each path, so three rounds fill six months in a row.
constexpr int Rounds = 3;
constexpr int Firm = 1010;
constexpr int Department = 4032;

// First column of the first row, or 0 for an empty result. The default month is an invalid date,
// which leaves :M unbound, so a statement that names :M must be given a month.
int scalar(data::Connection &db, const QString &sql, const QDate &month = QDate())
{
    data::Query q(db);
    q.setSQL(sql);
    if (month.isValid())
        q.ParamByName(QStringLiteral("M")).setValue(month);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
}

// The last month taken away again with its operations and postings.
void removeMonth(data::Connection &db, const QDate &month)
{
    db.StartTransaction();
    // The procedure is a selectable one and does its work while its rows are read. Counting them
    // runs it to its last row in a single fetch; the count itself is not used.
    scalar(db, QStringLiteral("select count(*) from WEAR_DELETE (:M, -1, 0, %1)").arg(Firm), month);
    db.Commit();
}

int postings(data::Connection &db, const QDate &month)
{
    // A posting has no month of its own here: it is reached through the history row whose
    // cdEquipCost it carries, and that row's CostDate decides.
    return scalar(db,
                  QStringLiteral("select count(*) from EconomyPost P join EquipCostList L on L.cdEquipCost = "
                                 "P.cdEquipCost where L.CostDate = :M"),
                  month);
}

void calculate(data::Connection &db, const QDate &month)
{
    data::Query q(db);
    // From and to are the same parameter, so exactly one month is calculated.
    q.setSQL(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE (:M, :M, -1, 0, %1)").arg(Firm));
    q.ParamByName(QStringLiteral("M")).setValue(month);
    db.StartTransaction();
    q.ExecSQL();
    db.Commit();
}

// Writes the month in one transaction: the document first, since its key goes into the rows below,
// then a history row and an operation per asset, and at the end the document's balance and total,
// which need all the operations in place.
void insertRaw(data::Connection &db, const QDate &month)
{
    // The day before the next month's first: 1 February 2026 gives 1 March, then 28 February.
    const QDate monthEnd = month.addMonths(1).addDays(-1);
    db.StartTransaction();
    // The flag lives in the transaction's context, so it can be set only after StartTransaction.
    // It stays on while the operations go in and is taken off before the one recount at the end.
    db.ExecSQL(
        QStringLiteral("execute block as begin rdb$set_context('USER_TRANSACTION', 'ECONOMY_SALDO_DEFER', '1'); end"));
    const int docum = scalar(db, QStringLiteral("select gen_id(GEN_DOCUMREF, 1) from rdb$database"));
    data::Query doc(db);
    doc.setSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, RealDate, cdClientSelf, "
                              "cdClient, Comment) values (:D, 117, :N, :E, :E, :F, :F, 'Начисление амортизации')"));
    doc.ParamByName(QStringLiteral("D")).setValue(docum);
    doc.ParamByName(QStringLiteral("N")).setValue(QStringLiteral("%1/%2").arg(month.month()).arg(month.year()));
    doc.ParamByName(QStringLiteral("E")).setValue(monthEnd);
    doc.ParamByName(QStringLiteral("F")).setValue(Firm);
    doc.ExecSQL();

    // An asset counts from the month after its introduction: one introduced on 10 March is left
    // out for 1 March and taken for 1 April. One disposed of on 10 April is still taken for 1
    // April but not for 1 May. A null FlagCons fails the comparison and leaves the asset out. The
    // loop reads these columns by position, so their order must not change alone.
    data::Query assets(db);
    assets.setSQL(
        QStringLiteral(
            "select E.cdMain, E.CostBalans, E.UsefullTimeInMonths, E.cdClient, E.cdClientMAF, E.cdEconomy, E.cdBlnAcc, "
            "E.Kind_Credit, E.cdOS_GroupRef, E.StateNum, E.Old_Coefficient, E.Coefficient, E.IsCalculated, "
            "E.IsCalculated_NU from EquipRef E where E.cdClientSelf = %1 and E.cdSignInv = 0 and E.DateIntro < :M "
            "and (E.DateLiquid is null or E.DateLiquid >= :M) and E.FlagCons <> 'Y' order by E.cdMain")
            .arg(Firm));
    assets.ParamByName(QStringLiteral("M")).setValue(month);
    assets.Open();
    // One block of keys for the history rows.
    int key = scalar(db, QStringLiteral("select gen_id(GEN_EQUIPCOSTLIST, %1) from rdb$database").arg(Assets + 1000))
              - (Assets + 1000);

    // One parameter serves several columns: :T fills SumAm, SumAmDed and Wear, while :B fills
    // Old_SumAmDed, SumAm_BU and Wear_BU.
    data::Query history(db);
    history.setSQL(QStringLiteral(
        "insert into EquipCostList (cdEquipCost, cdMain, CostDate, CostBalans, SumAm, SumAmDed, Old_SumAmDed, "
        "CostRest, Wear, SumAm_BU, CostRest_BU, Wear_BU, cdClient, cdClientMAF, cdEconomy, cdDocum, cdBlnAcc, "
        "Kind_Credit, cdOS_Group, RunMonth, RunAll, StateNum, UsefullTimeInMonths) values (:K, :A, :M, :C, :T, :T, "
        ":B, :CT, :T, :B, :CB, :B, :CL, :MAF, :EC, :D, :ACC, :KC, :G, 0, 0, :SN, :L)"));
    // Prepared once ahead of the loop, so each asset costs only its parameters and an execute.
    history.Prepare();
    data::Query operation(db);
    operation.setSQL(QStringLiteral("insert into EconomyDocum (cdDocum, cdEconomy, cdClientSelf, cdClient, DocDate, "
                                    "Summa, SummaVisible, cdSignDocum, cdMain, cdEquipCost) values (:D, :EC, :F, :F, "
                                    ":E, :B, :B, 117, :A, :K)"));
    operation.Prepare();
    const auto p = [](data::Query &q, const char *name) -> data::Param & { return q.ParamByName(QLatin1String(name)); };
    for (; !assets.Eof(); assets.Next()) {
        const double cost = assets.Fields(1)->AsFloat();
        const int life = assets.Fields(2)->AsInteger();
        // Fields 12 and 10 are the switch and coefficient of the book amount, 13 and 11 those of
        // the tax amount.
        const bool bookOn = assets.Fields(12)->AsString() == QLatin1String("Y");
        const bool taxOn = assets.Fields(13)->AsString() == QLatin1String("Y");
        // Rounded to two decimals by way of hundredths: 12000 over 84 months with a coefficient of
        // 1 is 142.857, times 100 is 14285.7, rounded 14286, so 142.86. A life of zero or less
        // gives 0 instead of a division by zero.
        const double book = bookOn && life > 0 ? std::round(cost / life * assets.Fields(10)->AsFloat() * 100) / 100 : 0;
        const double tax = taxOn && life > 0 ? std::round(cost / life * assets.Fields(11)->AsFloat() * 100) / 100 : 0;
        const int economy = assets.Fields(5)->AsInteger();
        // The generator returned the end of the reserved block and key began just before its
        // start, so it is raised before use. From a generator at 50000 the call returns 61000, key
        // starts at 50000 and the first row gets 50001. The block holds Assets + 1000 keys; more
        // assets than that would run into keys the generator hands out next.
        ++key;
        p(history, "K").setValue(key);
        p(history, "A").setValue(assets.Fields(0)->Value());
        p(history, "M").setValue(month);
        p(history, "C").setValue(cost);
        p(history, "T").setValue(tax);
        p(history, "B").setValue(book);
        p(history, "CT").setValue(cost - tax);
        p(history, "CB").setValue(cost - book);
        p(history, "CL").setValue(assets.Fields(3)->Value());
        p(history, "MAF").setValue(assets.Fields(4)->Value());
        p(history, "EC").setValue(economy);
        // A history row names the document only if the asset has an operation in it, otherwise 0.
        p(history, "D").setValue(economy != 0 ? docum : 0);
        p(history, "ACC").setValue(assets.Fields(6)->Value());
        p(history, "KC").setValue(assets.Fields(7)->Value());
        p(history, "G").setValue(assets.Fields(8)->Value());
        p(history, "SN").setValue(assets.Fields(9)->Value());
        p(history, "L").setValue(life);
        // The history row goes in before the operation, which refers to it by the same :K.
        history.ExecSQL();
        // Without a business operation the asset gets its history row alone. The machines made in
        // main all carry 6540 and so go on to the insert below.
        if (economy == 0)
            continue;
        p(operation, "D").setValue(docum);
        p(operation, "EC").setValue(economy);
        p(operation, "F").setValue(Firm);
        p(operation, "E").setValue(monthEnd);
        // The operation takes the book amount; the tax amount stays in the history row.
        p(operation, "B").setValue(book);
        p(operation, "A").setValue(assets.Fields(0)->Value());
        p(operation, "K").setValue(key);
        operation.ExecSQL();
    }
    db.ExecSQL(
        QStringLiteral("execute block as begin rdb$set_context('USER_TRANSACTION', 'ECONOMY_SALDO_DEFER', null); end"));
    // Runs before the commit, in the transaction that wrote the operations, and so sees them.
    data::Query recount(db);
    recount.setSQL(QStringLiteral("execute procedure ECONOMYDOCUMSALDO_RECALC_V2 (:D, 0)"));
    recount.ParamByName(QStringLiteral("D")).setValue(docum);
    recount.ExecSQL();
    data::Query sum(db);
    // A sum over no operations is null, which coalesce turns into 0.
    sum.setSQL(QStringLiteral("update DocumRef set SummaDocum = coalesce((select sum(Summa) from EconomyDocum where "
                              "cdDocum = :D), 0) where cdDocum = :D"));
    sum.ParamByName(QStringLiteral("D")).setValue(docum);
    sum.ExecSQL();
    db.Commit();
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
    // 10 000 machines of ООО «Ромашка» on the demo's depreciation template.
    db.ExecSQL(
        QStringLiteral("execute block as declare i integer = 0; declare k integer; begin while (i < %1) do begin "
                       "k = 400000 + :i; "
                       "insert into mainref (cdmain, main, obozn, named, cdsign, cdmsh) values "
                       "(:k, 'Станок ' || :i, 'Станок ' || :i, 'АМ-' || lpad(:i, 6, '0'), 245, 796); "
                       "insert into equipref (cdmain, cdsigninv, cdclient, cdamor, costbalans, cost_virgin, "
                       "usefulltimeinmonths, dateintro, cdeconomy, cdblnacc, iscalculated, iscalculated_nu) values "
                       "(:k, 0, %2, 2, 12000 + mod(:i, 900) * 10, 12000 + mod(:i, 900) * 10, 84, '2024-01-01', 6540, "
                       "'01', 'Y', 'Y'); i = i + 1; end end")
            .arg(Assets)
            .arg(Department));

    const QDate today = QDate::currentDate();
    // The first day of the month after the current one: a run on 15 December 2026 starts at 1
    // January 2027.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(1);
    int rawRows = 0, rawPosts = 0, calcRows = 0, calcPosts = 0;
    const QString monthRows = QStringLiteral("select count(*) from EquipCostList where CostDate = :M");
    // Starts at the largest double so that the first round's time replaces it.
    double raw = std::numeric_limits<double>::max();
    double calc = std::numeric_limits<double>::max();
    for (int round = 0; round < Rounds; ++round) {
        // Round 0 takes months 0 and 1 counted from first, round 1 takes 2 and 3, round 2 takes 4
        // and 5. The months must run on without a gap or a repeat, so that each path finds the
        // earlier ones written and its own empty.
        const QDate rawMonth = first.addMonths(2 * round);
        const QDate calcMonth = rawMonth.addMonths(1);
        // A single run per call, as a month can be written only once; the best of the rounds is
        // kept by std::min instead.
        raw = std::min(raw, bench::bestNanoseconds(1, [&] { insertRaw(db, rawMonth); }));
        // Counted outside the clock and overwritten each round, so the printed numbers are the
        // last round's.
        rawRows = scalar(db, monthRows, rawMonth);
        rawPosts = postings(db, rawMonth);
        calc = std::min(calc, bench::bestNanoseconds(1, [&] { calculate(db, calcMonth); }));
        calcRows = scalar(db, monthRows, calcMonth);
        calcPosts = postings(db, calcMonth);
    }
    // With three rounds this is first plus 5 months, the calculation's month in the last round and
    // the latest one with history.
    const QDate last = first.addMonths(2 * Rounds - 1);
    const double removal = bench::bestNanoseconds(1, [&] { removeMonth(db, last); });
    // What is printed as months are history rows, one per asset. The last figure is queried after
    // the removal and shows what it left of that month.
    std::printf("%d assets; raw inserts %.1f ms (%d months, %d postings), calculation %.1f ms (%d months, %d "
                "postings); its deletion %.1f ms (%d months left)\n",
                Assets, raw / 1e6, rawRows, rawPosts, calc / 1e6, calcRows, calcPosts, removal / 1e6,
                scalar(db, monthRows, last));
    // The best calculation over the best raw run; above 1 the calculation is the slower. The row
    // and posting counts are printed for comparison and do not affect the exit code.
    std::printf("RESULT calc_vs_raw=%.2f\n", calc / raw);
    return 0;
}
