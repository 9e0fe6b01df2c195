// The firm-rights triggers' cost: 10 000 lines inserted into a document of a
// firm the storekeeper may work in, as the storekeeper's session, with the
// checks in place against the same inserts with the firm-rights triggers of
// the lines and the documents switched off. Each round writes a document of
// its own in one transaction; the best of the rounds counts.
// Ends with: RESULT checks_vs_none=…
#include "bench/support/bench_support.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "tests/support/demo_session.h"
#include "tests/support/temporary_database.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Lines = 10000;
constexpr int Rounds = 3;
constexpr int Firm = 1020; // Склад «Центральный», the storekeeper's

void switchChecks(const QString &database, bool active)
{
    for (const char *trigger : {"MOVELIST_FIRM_RIGHT", "DOCUMREF_FIRM_RIGHT"})
        support::runAsOwner(
            database, QStringLiteral("alter trigger %1 %2")
                          .arg(QLatin1String(trigger), active ? QStringLiteral("active") : QStringLiteral("inactive")));
}

// Nanoseconds of one document with its lines, written and committed.
double writeDocument(data::Connection &db, int cdDocum)
{
    return bench::bestNanoseconds(1, [&] {
        data::Transaction tr(db);
        data::Query header(db);
        header.setSQL(QStringLiteral("insert into documref (cddocum, cdsigndocum, docnumber, docdate, cdclientself) "
                                     "values (:D, 5, :N, '2026-03-01', :F)"));
        header.ParamByName(QStringLiteral("D")).setAsInteger(cdDocum);
        header.ParamByName(QStringLiteral("N")).setAsString(QString::number(cdDocum));
        header.ParamByName(QStringLiteral("F")).setAsInteger(Firm);
        header.ExecSQL();
        data::Query line(db);
        line.setSQL(QStringLiteral("insert into movelist (cddocum, cdmain, howmany, price, summa, linepos) "
                                   "values (:D, :M, :Q, 2.5, :S, :P)"));
        line.Prepare();
        for (int i = 0; i < Lines; ++i) {
            line.ParamByName(QStringLiteral("D")).setAsInteger(cdDocum);
            line.ParamByName(QStringLiteral("M")).setAsInteger(1 + i % 2);
            line.ParamByName(QStringLiteral("Q")).setAsFloat(1 + i % 7);
            line.ParamByName(QStringLiteral("S")).setAsFloat(2.5 * (1 + i % 7));
            line.ParamByName(QStringLiteral("P")).setAsInteger(i + 1);
            line.ExecSQL();
        }
        tr.commit();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    support::TemporaryDatabase copy;
    double checked = 1e300;
    double bare = 1e300;
    int cdDocum = 700000;
    for (int round = 0; round < Rounds; ++round) {
        for (const bool active : {true, false}) {
            switchChecks(copy.path(), active);
            data::Connection db;
            support::openAsUser(db, copy.path(), QStringLiteral("ZIR_SKLAD"), QStringLiteral("кладовщик"));
            const double ns = writeDocument(db, ++cdDocum);
            (active ? checked : bare) = std::min(active ? checked : bare, ns);
            db.Close();
        }
    }
    switchChecks(copy.path(), true);
    std::printf("lines=%d checks_ms=%.1f none_ms=%.1f\n", Lines, checked / 1e6, bare / 1e6);
    std::printf("RESULT checks_vs_none=%.3f\n", checked / bare);
    return 0;
}
