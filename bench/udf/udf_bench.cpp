// Our text-library functions against Firebird's stock function libraries
// (ib_udf, fbudf) and the engine's built-ins over the same rows of a Russian
// text and a date, in one run: fifteen short alternating rounds over 200,000
// rows each (three million rows a side), the best round of each counting, so
// that a busy machine's bursts miss some rounds of every side:
//   scripts/bench udf [ROWS]
// The stock libraries are copied into the build's UDF folder for the run and
// removed afterwards. Last line: RESULT vs_ib_udf=<worst ours/stock>
// vs_builtin=<worst ours/built-in> (below 1 is faster).
#include "tests/db/raw_client.h"
#include "tests/support/temporary_database.h"
#include "tests/support/test_environment.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Contest
{
    const char *name;
    std::string ours;
    std::string stock;
    std::string builtin;
};

// The stock libraries of the installed server, found beside its own files.
const char *const StockFolders[] = {"/usr/lib/x86_64-linux-gnu/firebird/3.0/UDF", "/usr/lib/firebird/3.0/UDF",
                                    "/opt/firebird/UDF"};

QString stockFolder()
{
    for (const char *folder : StockFolders)
        if (QFile::exists(QString::fromLatin1(folder) + QStringLiteral("/ib_udf.so")))
            return QString::fromLatin1(folder);
    return {};
}

// One run of a query, in seconds.
double timeQuery(dbtest::RawConnection &db, const std::string &expression)
{
    const std::string sql = "select max(" + expression + ") from bench_rows";
    const auto start = std::chrono::steady_clock::now();
    db.select(sql);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    const long rows = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 200000L;
    constexpr int Rounds = 15;

    const QString stock = stockFolder();
    if (stock.isEmpty()) {
        std::fprintf(stderr, "bench udf: the stock ib_udf/fbudf libraries are not installed (firebird3.0-server)\n");
        return 1;
    }
    const QString udfFolder = support::firebirdRoot() + QStringLiteral("/UDF/");
    const QStringList copied = {QStringLiteral("ib_udf.so"), QStringLiteral("fbudf.so")};
    for (const QString &file : copied) {
        QFile::remove(udfFolder + file);
        if (!QFile::copy(stock + "/" + file, udfFolder + file)) {
            std::fprintf(stderr, "bench udf: cannot copy %s\n", qPrintable(file));
            return 1;
        }
    }
    struct Cleanup
    {
        QString folder;
        QStringList files;
        ~Cleanup()
        {
            for (const QString &file : files)
                QFile::remove(folder + file);
        }
    } cleanup{udfFolder, copied};

    double worstStock = 0;
    double worstBuiltin = 0;
    try {
        support::TemporaryDatabase database; // declares textudfplus
        dbtest::RawConnection db(database.path().toStdString(), "SYSDBA", "", "WIN1251");
        for (const char *declaration : {
                 "declare external function IB_SUBSTR cstring(255), smallint, smallint returns cstring(255) free_it "
                 "entry_point 'IB_UDF_substr' module_name 'ib_udf'",
                 "declare external function IB_STRLEN cstring(32767) returns integer by value "
                 "entry_point 'IB_UDF_strlen' module_name 'ib_udf'",
                 "declare external function IB_LTRIM cstring(255) returns cstring(255) free_it "
                 "entry_point 'IB_UDF_ltrim' module_name 'ib_udf'",
                 "declare external function IB_RTRIM cstring(255) returns cstring(255) free_it "
                 "entry_point 'IB_UDF_rtrim' module_name 'ib_udf'",
                 "declare external function IB_LOWER cstring(255) returns cstring(255) free_it "
                 "entry_point 'IB_UDF_lower' module_name 'ib_udf'",
                 "declare external function FB_ADDMONTH timestamp, int returns timestamp "
                 "entry_point 'addMonth' module_name 'fbudf'",
                 "create table bench_rows (name varchar(120) character set win1251, dt timestamp)",
             })
            db.execute(declaration);
        // "  Общество с ограниченной ответственностью "Ромашка" N " in Windows-1251.
        const std::string prefix = "  \xCE\xE1\xF9\xE5\xF1\xF2\xE2\xEE \xF1 \xEE\xE3\xF0\xE0\xED\xE8\xF7\xE5\xED\xED"
                                   "\xEE\xE9 \xEE\xF2\xE2\xE5\xF2\xF1\xF2\xE2\xE5\xED\xED\xEE\xF1\xF2\xFC\xFE "
                                   "\"\xD0\xEE\xEC\xE0\xF8\xEA\xE0\" N ";
        db.execute("execute block as declare i integer = 0; begin while (i < " + std::to_string(rows)
                   + ") do begin insert into bench_rows (name, dt) values ('" + prefix
                   + "' || :i || '  ', cast('01.01.2000' as date) + :i / 1000.0); i = i + 1; end end");

        const std::vector<Contest> contests = {
            {"copy", "ACOPYSTR(name, 3, 20)", "IB_SUBSTR(name, 3, 22)", "substring(name from 3 for 20)"},
            {"length", "ALENSTR(name)", "IB_STRLEN(name)", "char_length(name)"},
            {"trim", "ATRIM(name)", "IB_RTRIM(IB_LTRIM(name))", "trim(name)"},
            {"case", "AUPCASESTR(name)", "IB_LOWER(name)", "upper(name)"},
            {"date_step", "AGETINCREMENTDATE(dt, 4, 1)", "FB_ADDMONTH(dt, 1)", "dateadd(month, 1, dt)"},
        };
        std::printf("%-10s %10s %10s %10s %9s %9s\n", "function", "ours s", "stock s", "builtin s", "/stock",
                    "/builtin");
        for (const Contest &c : contests) {
            // Rounds alternate between the three so that a busy machine
            // hurts each alike, and each round starts with another of them,
            // so that none always runs right after the same one.
            double ours = 1e300, stockTime = 1e300, builtin = 1e300;
            for (int round = 0; round < Rounds; ++round) {
                for (int turn = 0; turn < 3; ++turn) {
                    switch ((round + turn) % 3) {
                    case 0:
                        ours = std::min(ours, timeQuery(db, c.ours));
                        break;
                    case 1:
                        stockTime = std::min(stockTime, timeQuery(db, c.stock));
                        break;
                    default:
                        builtin = std::min(builtin, timeQuery(db, c.builtin));
                        break;
                    }
                }
            }
            const double vsStock = ours / stockTime;
            const double vsBuiltin = ours / builtin;
            worstStock = std::max(worstStock, vsStock);
            worstBuiltin = std::max(worstBuiltin, vsBuiltin);
            std::printf("%-10s %10.3f %10.3f %10.3f %9.2f %9.2f\n", c.name, ours, stockTime, builtin, vsStock,
                        vsBuiltin);
        }
        std::printf(
            "rows=%ld, best of %d rounds (the case contest holds our upper case against the stock lower case, which "
            "the stock libraries offer in place of an upper)\n",
            rows, Rounds);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench udf: %s\n", e.what());
        return 1;
    }
    std::printf("RESULT vs_ib_udf=%.2f vs_builtin=%.2f\n", worstStock, worstBuiltin);
    return 0;
}
