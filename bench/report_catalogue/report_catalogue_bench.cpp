// A group of 500 demo-size reports: the first menu build into an empty cache
// (every body fetched and written) against a second build (modules listed,
// files checked), and a run's read of one report from the cache against one
// that must fetch its body.
#include "bench/support/bench_support.h"
#include "platform/data/connection.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/report/module.h"
#include "reports/menu_generator.h"
#include "reports/report_crc.h"
#include "shell/services/store_vars.h"
#include "tests/support/temporary_database.h"
#include "tests/support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Fills a temporary database with numbered reports, then times reports::TMenuGenerator in two
// pairs. The menu pair gives each round a cache folder of its own, so its first build is cold and
// the later ones reuse that round's files. The load pair shares one folder, and the fetch pass
// must come first because it leaves the files that the hit pass reads. Keys and file names come
// from one counter starting at 1000, which lets main() delete a cached file by name.
constexpr int Reports = 500;
constexpr int Runs = 100;

// Putting n into the title gives each report different bytes and so its own checksum; n = 1000
// turns the title into "Список клиентов 1000". A file that cannot be opened gives an empty body.
QByteArray demoBody(int n)
{
    QFile f(QStringLiteral(ERP_REPORT_DEMO_FILE));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray body = f.readAll();
    body.replace("Список клиентов", QStringLiteral("Список клиентов %1").arg(n).toUtf8());
    return body;
}

void fill(data::Connection &db)
{
    db.StartTransaction();
    data::Query r(db);
    r.setSQL(QStringLiteral("insert into REPORTS (CDON, FILENAME, CRC32, REPORTBODY, FILESIZE) values (:K, :F, :C, "
                            ":B, :S)"));
    data::Query g(db);
    // All rows share the group name 'Bench', the same name BuildReportMenu() is asked for below.
    g.setSQL(QStringLiteral("insert into REPORT_GROUPS (CDON, GROUPNAME, REPORTTYPE, ROOTMENU, POSIT) values (:K, "
                            "'Bench', 0, '', :K)"));
    for (int k = 1000; k < 1000 + Reports; ++k) {
        const QByteArray body = demoBody(k);
        r.ParamByName(QStringLiteral("K")).setAsInteger(k);
        r.ParamByName(QStringLiteral("F")).setAsString(QStringLiteral("bench_%1.xml").arg(k));
        // The checksum and the size are taken from the very bytes stored as the blob, so the three
        // columns agree.
        r.ParamByName(QStringLiteral("C")).setAsInteger(reports::reportCrc32(body));
        r.ParamByName(QStringLiteral("B")).setAsBlob(body);
        r.ParamByName(QStringLiteral("S")).setAsInteger(int(body.size()));
        r.ExecSQL();
        g.ParamByName(QStringLiteral("K")).setAsInteger(k);
        g.ExecSQL();
    }
    db.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    QApplication app(argc, argv);
    support::TemporaryDatabase database;
    data::Connection db(shell::kMainDatabase);
    data::ConnectionParams p;
    p.database = database.path();
    db.setParams(p);
    db.Open();
    fill(db);

    double cold = 0;
    double warm = 1e300;
    for (int round = 0; round < 3; ++round) {
        QTemporaryDir cache;
        reports::TMenuGenerator generator(cache.path());
        QMenu menu;
        // Timed once only: a repeat in the same folder would find the files of the first build and
        // no longer be cold.
        const double first =
            bench::bestNanoseconds(1, [&] { generator.BuildReportMenu(&menu, QStringLiteral("Bench")); });
        cold = round == 0 ? first : std::min(cold, first);
        generator.RemoveReportItems(&menu);
        // Removing the old items first keeps repeated builds from piling up in one menu; that
        // removal is part of the warm time.
        warm = std::min(warm, bench::bestNanoseconds(3, [&] {
                            generator.RemoveReportItems(&menu);
                            generator.BuildReportMenu(&menu, QStringLiteral("Bench"));
                        }));
    }

    QTemporaryDir cache;
    reports::TMenuGenerator generator(cache.path());
    report::Module module;
    const double fetch = bench::bestNanoseconds(3, [&] {
        for (int k = 1000; k < 1000 + Runs; ++k) {
            // Deleting the file before each load forces the fetch, and the deletion is timed with
            // it. In the first pass the folder is still empty and remove() simply returns false.
            QFile::remove(cache.filePath(QStringLiteral("bench_%1.xml").arg(k)));
            generator.LoadReportModule(module, k);
        }
    });
    const double hit = bench::bestNanoseconds(3, [&] {
        for (int k = 1000; k < 1000 + Runs; ++k)
            generator.LoadReportModule(module, k);
    });
    std::printf("cold build %.1f ms, warm build %.1f ms; %d runs: fetch %.1f ms, cache hit %.1f ms\n", cold / 1e6,
                warm / 1e6, Runs, fetch / 1e6, hit / 1e6);
    // Below 1 the cache pays off: a 20 ms hit pass against a 100 ms fetch pass prints 0.200.
    std::printf("RESULT warm_vs_cold=%.3f hit_vs_fetch=%.3f\n", warm / cold, hit / fetch);
    return 0;
}
