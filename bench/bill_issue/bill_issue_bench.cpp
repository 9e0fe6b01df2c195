// A bill of 500 lines issued into an outgoing invoice by the database's
// copy (COPYDOCUM: the open remainder of each line as a new line pointing at
// it, the trigger counting each on its source line, the commit), against
// one "insert ... select" of the same lines and one update of the source
// lines' executed quantities in a transaction (the floor). Interleaved
// rounds, each on bills of its own; the median of the rounds' ratios.
// Ends with: RESULT issue_vs_raw=…
#include "bench/support/bench_support.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "tests/support/temporary_database.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int Lines = 500;
constexpr int Firm = 1010;
constexpr int FirstItem = 320000;
constexpr int Rounds = 9;

// A bill of 500 goods lines of 3 pieces each; its key.
int makeBill(data::Connection &db, int key)
{
    data::Transaction tr(db);
    db.ExecSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                              "cdClientSelf, cdClient) values (%1, 3, 10, 'С-' || %1, cast('TODAY' as date), %2, 1031)")
                   .arg(key)
                   .arg(Firm));
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into MoveList (cdDocum, cdMain, cdMsh, HowManyVisible, DocHowManyVisible, "
                              "PriceVisible, SummaVisible, LinePos) values (%2, %3 + :i, 796, 3, 0, 10, 30, :i + 1); "
                              "i = i + 1; end end")
                   .arg(Lines)
                   .arg(key)
                   .arg(FirstItem));
    tr.commit();
    return key;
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
    db.ExecSQL(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into MainRef (cdMain, Obozn, cdSign, cdSignSub, cdMsh, NDS) values "
                              "(%2 + :i, 'Товар счёта ' || :i, 10, 1001, 796, 20); i = i + 1; end end")
                   .arg(Lines)
                   .arg(FirstItem));

    // Each round issues a bill of its own and copies another by hand; the
    // last round's issued bill is checked.
    int nextKey = 880001;
    int issued = 0;
    int invoice = 0;
    const auto copyPath = [&] {
        issued = makeBill(db, nextKey++);
        return bench::nanoseconds([&] {
            data::Transaction tr(db);
            data::Query q(db);
            q.setSQL(QStringLiteral("select cdDocumTo from CopyDocum (:S, 0, 2, 100, 1, 1, 1, 0)"));
            q.ParamByName(QStringLiteral("S")).setAsInteger(issued);
            q.Open();
            invoice = q.Fields(0)->AsInteger();
            q.Close();
            tr.commit();
        });
    };
    const auto rawPath = [&] {
        const int raw = makeBill(db, nextKey++);
        const int to = nextKey++;
        return bench::nanoseconds([&] {
            data::Transaction tr(db);
            db.ExecSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                                      "cdClientSelf, cdClient) values (%2, 2, 100, 'Р', cast('TODAY' as date), %1, "
                                      "1031)")
                           .arg(Firm)
                           .arg(to));
            db.ExecSQL(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, HowManyVisible, "
                                      "DocHowManyVisible, PriceVisible, SummaVisible, LinePos) "
                                      "select gen_id(GEN_MOVELIST, 1), %2, cdMain, cdMsh, HowManyVisible, "
                                      "HowManyVisible, PriceVisible, SummaVisible, LinePos from MoveList "
                                      "where cdDocum = %1")
                           .arg(raw)
                           .arg(to));
            db.ExecSQL(
                QStringLiteral("update MoveList set DocHowManyVisible = HowManyVisible where cdDocum = %1").arg(raw));
            tr.commit();
        });
    };
    const bench::Ratio ratio = bench::interleavedRatio(Rounds, copyPath, rawPath);

    data::Query check(db);
    check.setSQL(QStringLiteral("select count(*), sum(DocHowManyVisible) from MoveList where cdDocum = :S"));
    check.ParamByName(QStringLiteral("S")).setAsInteger(issued);
    check.Open();
    if (invoice == 0 || check.Fields(0)->AsInteger() != Lines || check.Fields(1)->AsFloat() != 3.0 * Lines) {
        std::fprintf(stderr, "the bill was not executed whole\n");
        return 1;
    }
    check.Close();
    std::printf("%d lines a bill\n", Lines);
    bench::printRatio("issue_vs_raw", ratio, "copy", "raw");
    std::printf("RESULT issue_vs_raw=%.2f\n", ratio.median);
    return 0;
}
