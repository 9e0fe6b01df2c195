// The dBase exchange on the demo database with 100 000 rows. Export: the
// rows written as a dBase table against the same query fetched to its end.
// Import: the table loaded by a stored insert (the import's portion, one
// transaction) against the same inserts by one prepared query with the
// values ready. Each side is the best of its rounds; the loaded rows are
// deleted between rounds.
// Ends with: RESULT export_vs_fetch=… import_vs_inserts=…
#include "bench/support/bench_support.h"
#include "bench/support/demo_module.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/system/dbf_table.h"
#include "reports/exchange/ref_exchange.h"
#include "shell/services/drug_data_module.h"
#include "tests/support/temporary_database.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

namespace {

constexpr int Rows = 100000;
constexpr int Rounds = 2;

// Row 1 gets the sum (1 * 7 + 3) / 4.0 = 2.5 and the date 2020-01-02. Dates repeat after 3000
// rows.
const char *const Fill = "execute block as\n"
                         "declare i integer = 0;\n"
                         "begin\n"
                         "  while (i < %1) do begin\n"
                         "    insert into BENCH_ROWS (ID, NAME, SUMMA, D) values (:i, 'Клиент ' || :i,\n"
                         "      (:i * 7 + 3) / 4.0, dateadd(mod(:i, 3000) day to cast('2020-01-01' as date)));\n"
                         "    i = i + 1;\n"
                         "  end\n"
                         "end";
// Both import sides run this same text, and the bare loop looks its parameters up by these names.
const QString Insert = QStringLiteral("insert into BENCH_LOAD (ID, NAME, SUMMA, D) values (:ID, :NAME, :SUMMA, :D)");

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    support::TemporaryDatabase copy;
    shell::TDrugDataModule module;
    data::Connection &db = bench::OpenDemoModule(module, copy.path());
    // Two tables of one shape: BENCH_ROWS is the source of the export, BENCH_LOAD the target of
    // both imports.
    for (const char *table : {"BENCH_ROWS", "BENCH_LOAD"})
        db.ExecSQL(QStringLiteral("create table %1 (ID integer, NAME varchar(40), SUMMA double precision, D date)")
                       .arg(QLatin1String(table)));
    db.ExecSQL(QString::fromUtf8(Fill).arg(Rows));

    // The column order matters beyond the query, because the insert loop reads the dBase table
    // back by position, 0 for ID to 3 for D.
    const QString select = QStringLiteral("select ID, NAME, SUMMA, D from BENCH_ROWS order by ID");
    QByteArray dbf;
    QString error;
    // Each round replaces dbf, so the bytes of the last round are what gets read back and loaded
    // below.
    const double exported = bench::bestNanoseconds(Rounds, [&] {
        data::Transaction tr(db);
        data::Query q(db);
        q.setSQL(select);
        q.Open();
        dbf = reports::ExportQueryToDbf(q, {QStringLiteral("SUMMA")}, {}, {}, &error);
        tr.commit();
    });
    int fetched = 0;
    const double fetch = bench::bestNanoseconds(Rounds, [&] {
        data::Transaction tr(db);
        data::Query q(db);
        q.setSQL(select);
        q.Open();
        // Moving to the last record makes the query fetch through to its end, so the row count
        // taken next can be compared with Rows.
        q.Last();
        fetched = q.RecordCount();
        tr.commit();
    });
    sys::DbfTable table;
    // Besides checking, this condition fills table, the input of both imports. An empty export
    // stops before Read, and a wrong count on either side ends the run before anything is loaded.
    if (dbf.isEmpty() || !table.Read(dbf, QStringLiteral("bench.dbf"), 866, &error) || table.recordCount() != Rows
        || fetched != Rows) {
        std::fprintf(stderr, "export: %s, %d rows read back, %d fetched\n", qPrintable(error), table.recordCount(),
                     fetched);
        return 1;
    }

    reports::TLoadPortion portion;
    const double imported = bench::bestNanoseconds(Rounds, [&] {
        // The delete is inside the timed body here and in the bare inserts alike, so both sides of
        // the ratio carry its cost.
        db.ExecSQL(QStringLiteral("delete from BENCH_LOAD"));
        portion = reports::LoadPortion(db, Insert, table, 0, 0);
    });
    const double inserts = bench::bestNanoseconds(Rounds, [&] {
        db.ExecSQL(QStringLiteral("delete from BENCH_LOAD"));
        data::Transaction tr(db);
        data::Query q(db);
        q.setSQL(Insert);
        // Prepared once before the loop, so the rounds measure repeated execution and not repeated
        // parsing.
        q.Prepare();
        // The parameters are looked up by name once and kept as references into q, which keeps
        // name searches out of the loop of 100 000 rows.
        data::Param &id = q.ParamByName(QStringLiteral("ID"));
        data::Param &name = q.ParamByName(QStringLiteral("NAME"));
        data::Param &summa = q.ParamByName(QStringLiteral("SUMMA"));
        data::Param &date = q.ParamByName(QStringLiteral("D"));
        // Dates are passed as days since this origin, so 2020-01-01 becomes 43831.
        const QDate origin(1899, 12, 30);
        for (int r = 0; r < Rows; ++r) {
            id.setAsInteger(table.value(r, 0).toInt());
            name.setAsString(table.value(r, 1).toString());
            summa.setAsFloat(table.value(r, 2).toDouble());
            date.setAsDate(double(origin.daysTo(table.value(r, 3).toDate())));
            q.ExecSQL();
        }
        // A single commit covers the whole load, to match the import's one transaction.
        tr.commit();
    });
    // Looks at the last round's portion, as each round assigns a new one.
    if (portion.done != Rows) {
        std::fprintf(stderr, "import: %d rows, record %d: %s\n", portion.done, portion.failedRecord,
                     qPrintable(portion.error));
        return 1;
    }
    std::printf("%d rows exported to dBase %.1f ms, fetched %.1f ms; loaded %.1f ms, bare inserts %.1f ms\n", Rows,
                exported / 1e6, fetch / 1e6, imported / 1e6, inserts / 1e6);
    std::printf("RESULT export_vs_fetch=%.2f import_vs_inserts=%.2f\n", exported / fetch, imported / inserts);
    // Clears the global pointer before the local module is destroyed on return.
    shell::DrugDataModule = nullptr;
    return 0;
}
