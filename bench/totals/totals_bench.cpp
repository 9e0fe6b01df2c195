// A post on a grid query with running totals costs the same on 100 000 rows
// as on 100: the totals are kept incrementally.
// Ends with: RESULT post_100k_vs_100=…
#include "bench/support/bench_support.h"
#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Builds a table of 100 rows and one of 100 000 in a scratch database and runs the same edit loop
// over each. The query keeps an aggregate on AMOUNT, so a total recomputed from all rows on a post
// would push the ratio of the two costs far above 1.
constexpr int Posts = 200;

// One block inserts ids from 0 to rows - 1, each with half its id as the amount, so id 3 holds
// 1.5.
void fill(data::Connection &db, const QString &table, int rows)
{
    db.ExecSQL(QStringLiteral("create table %1 (id integer not null primary key, amount double precision)").arg(table));
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into %2 values (:i, :i * 0.5); i = i + 1; end end")
                   .arg(rows)
                   .arg(table));
}

// Per post, edits in cached mode so the engine's write is not measured.
double postCost(data::Connection &db, const QString &table)
{
    controls::TKivQuery q(db);
    q.SetSQL(QStringLiteral("select id, amount from %1 order by id").arg(table));
    q.setRequestLive(true);
    q.setCachedUpdates(true);
    q.Aggregates().Add(QStringLiteral("AMOUNT"));
    q.Open();
    // Brings in every row before the timer starts, so that fetching 100 000 rows is not charged to
    // the posts.
    q.FetchAll();
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        // Rewinds outside the timer, so each round walks the table from the same first row.
        q.First();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Posts; ++i) {
            q.Edit();
            q.FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(i);
            q.Post();
            q.Next();
        }
        // The cost covers Edit, the assignment, Post and Next together: a round of 1 ms over 200
        // posts counts as 5000 ns.
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / Posts);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    QCoreApplication app(argc, argv);
    bench::ScratchDatabase scratch(QStringLiteral("totals.fdb"));
    data::Connection &db = scratch.connection();
    fill(db, QStringLiteral("small"), 100);
    fill(db, QStringLiteral("big"), 100000);
    const double small = postCost(db, QStringLiteral("small"));
    const double big = postCost(db, QStringLiteral("big"));
    std::printf("post on 100 rows %.2f us, on 100 000 rows %.2f us\n", small / 1000, big / 1000);
    std::printf("RESULT post_100k_vs_100=%.3f\n", big / small);
    return 0;
}
