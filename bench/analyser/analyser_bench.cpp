// The analyser's rebuild of a 60-line select with joins, a filter and an
// ordering against the engine's own prepare of the resulting statement. The
// rebuild is what a filter or ordering change costs (the statement analysed
// already); the first analysis of a new statement is measured beside it.
// Ends with: RESULT rebuild_vs_prepare=… analyse_vs_prepare=…
#include "bench/support/bench_support.h"
#include "controls/sql_analyzer.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "tests/support/test_environment.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

QString sixtyLineSelect()
{
    QStringList lines = {QStringLiteral("select")};
    for (int i = 0; i < 25; ++i)
        lines << QStringLiteral("  d.f%1, /* column %1 */ g.f%1 as g%1,").arg(i);
    lines << QStringLiteral("  sum(d.f1) over () total, 'where, order by' label");
    lines << QStringLiteral("from docs d") << QStringLiteral("  left join goods g on g.id = d.id")
          << QStringLiteral("  left join goods h on h.id = (select max(x.id) from goods x where x.f1 = d.f2)")
          << QStringLiteral("  inner join docs e on e.id = d.id");
    lines << QStringLiteral("where d.f3 > 0 -- positive only") << QStringLiteral("  or d.f4 in (1, 2, 3)");
    while (lines.size() < 59)
        lines << QStringLiteral("  and d.f%1 is not null").arg(lines.size() % 25);
    lines << QStringLiteral("order by d.f1");
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

// Nanoseconds per call in the fastest of the rounds.
template <class F>
double best(int rounds, int repeats, F &&f)
{
    return bench::bestNanoseconds(rounds,
                                  [&] {
                                      for (int i = 0; i < repeats; ++i)
                                          f();
                                  })
           / repeats;
}

} // namespace

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    QCoreApplication app(argc, argv);
    bench::ScratchDatabase scratch(QStringLiteral("analyser.fdb"));
    data::Connection &db = scratch.connection();
    QString columns;
    for (int i = 0; i < 25; ++i)
        columns += QStringLiteral(", f%1 integer").arg(i);
    db.ExecSQL(QStringLiteral("create table docs (id integer not null primary key%1)").arg(columns));
    db.ExecSQL(QStringLiteral("create table goods (id integer not null primary key%1)").arg(columns));

    const QString sql = sixtyLineSelect();
    const QString filter = QStringLiteral("(UPPER (d.f5) like '%AB%' and e.f6= '5')");
    const QString order = QStringLiteral("d.f2 desc, g.f3");
    QString result;
    const double analyse = best(5, 2000, [&] {
        controls::TSQLAnalyzer a;
        a.SetSQL(sql);
        a.SetAddWhere(filter);
        a.SetOrderBy(order);
        result = a.GetResultSQL();
    });
    controls::TSQLAnalyzer analysed;
    analysed.SetSQL(sql);
    (void)analysed.GetResultSQL();
    int flip = 0;
    const double rebuild = best(5, 20000, [&] {
        // a changed filter and ordering each time, as the grid's user makes them
        analysed.SetAddWhere(++flip & 1 ? filter : filter + QLatin1String(" "));
        analysed.SetOrderBy(order);
        result = analysed.GetResultSQL();
    });
    data::Query q(db);
    q.setParamCheck(false);
    q.setSQL(result);
    const double prepare = best(5, 50, [&] {
        q.Prepare();
        q.UnPrepare();
    });
    std::printf("statement of %d lines, %lld characters\n", static_cast<int>(sql.count(QLatin1Char('\n'))),
                static_cast<long long>(sql.size()));
    std::printf("rebuild %.2f us, first analysis %.1f us, prepare %.1f us\n", rebuild / 1000, analyse / 1000,
                prepare / 1000);
    std::printf("RESULT rebuild_vs_prepare=%.4f analyse_vs_prepare=%.4f\n", rebuild / prepare, analyse / prepare);
    return 0;
}
